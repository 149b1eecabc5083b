#pragma once

// The all orders window "Sipariş Hareketleri": every order line of the
// signed-in account, for all stock items or for one. It only displays and
// exports. Created, filled, shown modally and freed by OpenAllOrders.

#include <QDialog>

#include <cstdint>
#include <memory>

class QPushButton;
class TSonucBilgisi;

namespace qv {
class DBGrid;
class Dataset;
class SQLConnection;
} // namespace qv

class Ttumsiparisler : public QDialog
{
    Q_OBJECT
public:
    explicit Ttumsiparisler(QWidget *parent = nullptr);
    ~Ttumsiparisler() override;

    // The column changes of the user type (MusteriTipi of the login record).
    void ApplyUserType(std::int32_t musteriTipi);
    // Opens bagim, fetches the lines and closes it again; throws on failure.
    void Getir();
    void Goster();       // place and size
    void Button1Click(); // "Kapat"
    void Button2Click(); // "Excel Kaydet"
    void cxGrid1Resize();

    // --- set by the opener ---
    std::unique_ptr<TSonucBilgisi> bilgi; // the window's copy of the login record
    std::int32_t stokno = 0;              // 0: every stock item
    std::unique_ptr<qv::SQLConnection> bagim;

    std::unique_ptr<qv::Dataset> bakiyesepet;

    // --- controls (owned by the window through their parents) ---
    qv::DBGrid *cxGrid1;
    QWidget *Panel1;
    QPushButton *Button1;
    QPushButton *Button2;

private:
    void DefineColumns();
};

// The common opening of "Tüm Siparişler" (stokno 0) and "Siparişleri
// Göster" (the focused stock item): the window gets a copy of the login
// record and its own clone of the main connection. A failing fetch goes to
// the default error box and the window is not shown; returns whether it was
// shown.
bool OpenAllOrders(QWidget *owner,
                   const qv::SQLConnection &bagc,
                   const TSonucBilgisi &sbilgi,
                   std::int32_t stokno);
