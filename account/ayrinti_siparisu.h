#pragma once

// The order detail window "Sipariş Ayrıntısı": the lines of one sent order,
// its delivery and cargo information, both parties' notes and its totals.
// Created, filled, shown modally and freed by OpenOrderDetail.

#include "ordertotals.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;
class TSiparisDipAyrinti;
class TSonucBilgisi;

namespace qv {
class DBGrid;
class Dataset;
class SQLConnection;
} // namespace qv

// The totals of every line of an order (SumOrderLines); throws when the
// lines carry no amounts, as when they could not be fetched.
TSiparisToplami OrderTotals(qv::Dataset &lines);

class Tayrinti_siparis : public QDialog
{
    Q_OBJECT
public:
    explicit Tayrinti_siparis(QWidget *parent = nullptr);
    ~Tayrinti_siparis() override;

    void FormCreate();
    void FormDestroy();
    // Totals, order information and the window's size and place. Throws
    // qv::Error when the lines have no amounts (they could not be loaded).
    void SepetHesapla();
    void Button1Click(); // "Kapat"
    void Button2Click(); // "Excel Kaydet"
    void cxGrid2Resize();

    std::unique_ptr<qv::Dataset> sepet;
    std::unique_ptr<TSiparisDipAyrinti> asagi;

    // --- controls (owned by the window through their parents) ---
    qv::DBGrid *cxGrid2;
    QWidget *Panel1;
    QLabel *_sipdurun;
    QLabel *_teslimcinsi;
    QLabel *_kargocinsi;
    QLabel *_kargo;
    QLabel *_veren;
    QPlainTextEdit *_sizin;
    QPlainTextEdit *_bizim;
    QLabel *aratoplaml;
    QLabel *indiriml;
    QLabel *nettutarl;
    QLabel *vergil;
    QLabel *geneltoplaml;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3; // "Tekrar Sipariş"
    bool reorderChosen = false;

private:
    void DefineColumns();
};

// The detail's two fetches, on the UI thread over the main connection, which
// they close again. CheckConnection reports a connection that cannot be
// opened; they then return false and leave their target as it was.
bool LoadOrderLines(qv::SQLConnection &bagc,
                    const TSonucBilgisi &sbilgi,
                    qv::Dataset &sepet,
                    int IDNO);
bool LoadOrderFooter(qv::SQLConnection &bagc, TSiparisDipAyrinti &asagi, int IDNO);

// "Siparişi İncele": creates the detail window of the order IDNO over owner,
// fills it, shows it modally and frees it. A failure goes to the default
// error box and the window is not shown; returns whether it was shown.
// With reorder, "Tekrar Sipariş" closes the window and hands the order on.
bool OpenOrderDetail(QWidget *owner,
                     qv::SQLConnection &bagc,
                     const TSonucBilgisi &sbilgi,
                     int IDNO,
                     const std::function<void(int IDNO)> &reorder = {});
