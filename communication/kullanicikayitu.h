#pragma once

// The password-change request window: the customer checks the company
// details registered for this computer, types the user name, the wished
// password and a mail address, and the server passes the request on.

#include "machinefacts.h"

#include <QDialog>
#include <QString>

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TSonucBilgisi;

namespace qv {
class SQLConnection;
}

class Tkullanicikayit : public QDialog
{
    Q_OBJECT

public:
    // Kinds of request the window can send.
    enum Durum { YeniKullanici = 0, MevcutKullanici = 1 };

    // bag is only cloned; bilgi is copied. Fills the company details from
    // the server before it returns. The machine identity comes from facts.
    Tkullanicikayit(QWidget *owner,
                    const TSonucBilgisi &bilgi,
                    const qv::SQLConnection &bag,
                    const MachineFacts &facts = systemMachineFacts());
    ~Tkullanicikayit() override;

    void Button2Click(); // "Gönder"
    void Button1Click(); // "Kapat"
    void FillCompanyDetails();
    bool CheckRequestInput();
    void SendPasswordRequest();

    std::unique_ptr<qv::SQLConnection> con;
    std::unique_ptr<TSonucBilgisi> Bilgim;
    QString idsi;
    Durum durum = YeniKullanici;

    QLabel *lblid;
    QLineEdit *firmaadi;
    QLineEdit *adres1;
    QLineEdit *adres2;
    QLineEdit *ilce;
    QLineEdit *sehir;
    QLineEdit *telefon;
    QLineEdit *fax;
    QLineEdit *vd;
    QLineEdit *vn;
    QLineEdit *kullaniciadi;
    QLineEdit *sifre;
    QLineEdit *mail;
    QLineEdit *kargoambar;
    QLineEdit *yetkili;
    QFrame *Panel1;
    QPushButton *Button2;
    QPushButton *Button1;
};
