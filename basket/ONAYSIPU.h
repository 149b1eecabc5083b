#pragma once

// The confirmation of an order: delivery kind, cargo type, carrier and a
// message, with who orders for which account and the total repeated.

#include <QDialog>

#include <cstdint>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TSonucBilgisi;

namespace qv {
class Dataset;
class SQLConnection;
} // namespace qv

class TONAYSIP : public QDialog
{
    Q_OBJECT
public:
    // Borrows the connection and the login record; loads the lists at once.
    static TONAYSIP *Ac(QWidget *owner,
                        qv::SQLConnection *_c,
                        const QString &mesaj,
                        TSonucBilgisi *_sbilgi,
                        const QString &_toplam);
    ~TONAYSIP() override;

    void LoadDeliveryAndCargoTypes();
    void LoadCarriers(std::int32_t cargoType);
    void boxkargoClick();
    void kargocomboChange();
    void Button1Click();

    // The chosen delivery kind and cargo type: index in the group, -1 = none.
    int teslimIndex() const;
    int kargoIndex() const;
    void selectTeslim(int index);
    void selectKargo(int index); // as a click would: loads the carriers
    int teslimCount() const;
    int kargoCount() const;
    std::int32_t teslimId(int index) const;
    std::int32_t kargoId(int index) const;

    qv::SQLConnection *bagc = nullptr; // borrowed
    TSonucBilgisi *sbilgi = nullptr;   // borrowed
    QString toplam;
    std::int32_t td = 0;
    std::int32_t kt = 0;
    std::int32_t KN = 0;
    std::unique_ptr<qv::Dataset> kargo;

    QGroupBox *teslimbox;
    QGroupBox *boxkargo;
    QComboBox *kargocombo;
    QLabel *uyarikargo;
    QPlainTextEdit *aciklamagir;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QPushButton *Button1;
    QPushButton *Button2;

private:
    explicit TONAYSIP(QWidget *owner);
    void fillGroup(QGroupBox *box,
                   QButtonGroup *group,
                   qv::SQLConnection &connection,
                   bool delivery);

    QButtonGroup *m_teslim; // owned by the dialog
    QButtonGroup *m_kargo;  // owned by the dialog
};
