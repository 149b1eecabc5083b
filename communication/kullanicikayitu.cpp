/*
 * Builds the password-change request dialog and fills it from two sources: the copied result info,
 * which gives the user and company names, and the server's account record for this machine, which
 * gives the other company boxes. The constructor clones the given connection into con, copies
 * bilgi into Bilgim, takes idsi from the machine facts and lays out the edits. It then calls
 * FillCompanyDetails before returning, so a slow or failing server delays the opening or shows an
 * error. Gönder runs CheckRequestInput and calls SendPasswordRequest only when every required box
 * is filled. Kapat rejects the dialog. Each server call closes con, checks it and opens it, then
 * closes it again whether the call returned or threw.
 */
#include "kullanicikayitu.h"

#include "baglantiu.h"
#include "checkconnection.h"
#include "connection.h"
#include "machinefacts.h"
#include "messagedialog.h"
#include "messageseam.h"
#include "mobilstokunit.h"
#include "proxim.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Used both as the window title and as the subject given to MailGonserCari, so changing it also
// changes what the server receives.
const QString RequestTitle = QStringLiteral("Şifre Değiştirme İsteği");

// Makes a bold caption row for the form. The label is parented to parent, so Qt owns and deletes
// it.
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

Tkullanicikayit::Tkullanicikayit(QWidget *owner,
                                 const TSonucBilgisi &bilgi,
                                 const qv::SQLConnection &bag,
                                 const MachineFacts &facts)
    : QDialog(owner)
    , con(bag.clone())
    , Bilgim(std::make_unique<TSonucBilgisi>())
    , idsi(MachineId(facts))
{
    // Bilgim is a fresh object filled from bilgi, so the dialog keeps no reference to the caller's
    // object.
    Bilgim->Kopyala(bilgi);
    setObjectName(QStringLiteral("kullanicikayit"));
    resize(480, 520);

    auto *layout = new QVBoxLayout(this);
    // The id is selectable with the mouse so it can be copied. It is the same idsi that goes to
    // the server.
    lblid = new QLabel(QStringLiteral("Bilgisayar ID: ") + idsi, this);
    lblid->setObjectName(QStringLiteral("lblid"));
    lblid->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblid);

    auto *form = new QFormLayout;
    // Makes a line edit owned by the dialog. Its object name lets findChild reach each box by
    // name.
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    // Puts two edits side by side in one form row. The form row takes over the returned layout.
    const auto pair = [this](QLineEdit *left, QLineEdit *right) {
        auto *row = new QHBoxLayout;
        row->addWidget(left);
        row->addWidget(right);
        return row;
    };

    form->addRow(heading(QStringLiteral("Firma Bilgileri"), this));
    firmaadi = edit("firmaadi");
    form->addRow(QStringLiteral("Firma Adı:"), firmaadi);
    adres1 = edit("adres1");
    form->addRow(QStringLiteral("Adres:"), adres1);
    adres2 = edit("adres2");
    form->addRow(QStringLiteral("Adres2:"), adres2);
    ilce = edit("ilce");
    sehir = edit("sehir");
    form->addRow(QStringLiteral("İlçe/Şehir:"), pair(ilce, sehir));
    telefon = edit("telefon");
    fax = edit("fax");
    form->addRow(QStringLiteral("Telefon/Fax:"), pair(telefon, fax));
    vd = edit("vd");
    vn = edit("vn");
    form->addRow(QStringLiteral("Vergi Dairesi / No:"), pair(vd, vn));
    // Two boxes share a caption; each needs its own name.
    ilce->setAccessibleName(QStringLiteral("İlçe"));
    sehir->setAccessibleName(QStringLiteral("Şehir"));
    telefon->setAccessibleName(QStringLiteral("Telefon"));
    fax->setAccessibleName(QStringLiteral("Fax"));
    vd->setAccessibleName(QStringLiteral("Vergi Dairesi"));
    vn->setAccessibleName(QStringLiteral("Vergi No"));
    form->addRow(heading(QStringLiteral("Kullanıcı Bilgileri"), this));
    kullaniciadi = edit("kullaniciadi");
    form->addRow(QStringLiteral("Kullanıcı Adı:"), kullaniciadi);
    sifre = edit("sifre"); // shown in clear: the user types the wished password
    form->addRow(QStringLiteral("Şifre:"), sifre);
    mail = edit("mail");
    form->addRow(QStringLiteral("Mail:"), mail);
    kargoambar = edit("kargoambar");
    form->addRow(QStringLiteral("Kargo Ambar:"), kargoambar);
    yetkili = edit("yetkili");
    form->addRow(QStringLiteral("Yetkili:"), yetkili);
    layout->addLayout(form);
    layout->addStretch(1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panelLayout = new QHBoxLayout(Panel1);
    Button2 = new QPushButton(QStringLiteral("Gönder"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Kapat"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    for (QPushButton *b : {Button2, Button1}) {
        // Enter in an edit must not send the request.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    panelLayout->addWidget(Button2);
    panelLayout->addStretch(1);
    panelLayout->addWidget(Button1);
    layout->addWidget(Panel1);

    connect(Button2, &QPushButton::clicked, this, &Tkullanicikayit::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &Tkullanicikayit::Button1Click);

    // Only the user name and company name come from Bilgim. FillCompanyDetails fills the address,
    // phone and tax boxes next.
    kullaniciadi->setText(Bilgim->ADI());
    firmaadi->setText(Bilgim->CariAdi());
    FillCompanyDetails();
    setWindowTitle(RequestTitle);
    // Set unconditionally after the layout is built, so a constructed window reports
    // MevcutKullanici rather than the header's default YeniKullanici.
    durum = MevcutKullanici;
}

Tkullanicikayit::~Tkullanicikayit() = default;

void Tkullanicikayit::FillCompanyDetails()
{
    con->close();
    if (!qv::CheckConnection(*con, true))
        return;
    try {
        con->open();
        // The proxy lives only inside the try, so it is gone before con is closed on either path.
        TServerMethods1Client proxy(con->DBXConnection_());
        // No account for this computer: nothing to fill.
        if (const TMobilCariBilgisi *cari = proxy.MobilCariBilgisiGetir(0, idsi)) {
            adres1->setText(cari->ADRES1());
            adres2->setText(cari->ADRES2());
            ilce->setText(cari->ILCE());
            sehir->setText(cari->SEHIR());
            telefon->setText(cari->TEL1());
            fax->setText(cari->FAX1());
            vd->setText(cari->VERGIDAIRESI());
            vn->setText(cari->VERGINO());
        }
    } catch (...) {
        con->close();
        qv::showDefaultError(std::current_exception());
        return;
    }
    con->close();
}

bool Tkullanicikayit::CheckRequestInput()
{
    // The boxes are checked in this order. The first one that is blank after trimming gets its
    // text selected, the focus and its warning, and no later box is checked. For example, a
    // firmaadi of two spaces trims to empty and fails. adres2, fax, vd, vn and kargoambar may stay
    // empty.
    const struct
    {
        QLineEdit *edit;
        const char *message;
    } required[] = {
        {firmaadi, "Firma Adı boş olamaz !"},
        {adres1, "Adres boş olamaz !"},
        {ilce, "İlçe Adı boş olamaz !"},
        {sehir, "Şehir Adı boş olamaz !"},
        {telefon, "Telefon  boş olamaz !"},
        {yetkili, "Yetkili  boş olamaz !"},
        {kullaniciadi, "Kullanıcı  boş olamaz !"},
        {sifre, "Şifre  boş olamaz !"},
        {mail, "Mail  boş olamaz !"},
    };
    for (const auto &r : required) {
        if (!r.edit->text().trimmed().isEmpty())
            continue;
        r.edit->selectAll();
        r.edit->setFocus();
        // The messages are UTF-8 char literals, so they are decoded with fromUtf8; Latin-1 would
        // garble the Turkish letters.
        ShowWarning(QString::fromUtf8(r.message), this);
        return false;
    }
    return true;
}

void Tkullanicikayit::SendPasswordRequest()
{
    con->close();
    if (!qv::CheckConnection(*con, true))
        return;
    try {
        con->open();
        TServerMethods1Client proxy(con->DBXConnection_());
        // As typed: blanks around a filled-in value are part of it.
        proxy.MailGonserCari(idsi,
                             RequestTitle,
                             firmaadi->text(),
                             adres1->text(),
                             adres2->text(),
                             ilce->text(),
                             sehir->text(),
                             telefon->text(),
                             fax->text(),
                             vd->text(),
                             vn->text(),
                             yetkili->text(),
                             kullaniciadi->text(),
                             sifre->text(),
                             mail->text(),
                             kargoambar->text());
    } catch (...) {
        con->close();
        qv::showDefaultError(std::current_exception());
        return;
    }
    // The confirmation appears only when MailGonserCari returned without throwing. The window
    // stays open afterwards.
    con->close();
    ShowMessageDialog(QStringLiteral("İsteğiniz Gönderildi!"),
                      int(qv::DialogKind::Information),
                      qv::buttonSet({qv::mbOK}),
                      qv::mbOK,
                      this);
}

void Tkullanicikayit::Button2Click()
{
    if (!CheckRequestInput())
        return;
    SendPasswordRequest();
}

// Closes without sending anything.
void Tkullanicikayit::Button1Click()
{
    reject();
}
