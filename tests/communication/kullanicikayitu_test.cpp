// The password-change request window: what it fills in from the server, the
// order of its checks, and what reaches the development server.

#include "kullanicikayitu.h"

#include "accountqueries.h"
#include "baglantiu.h"
#include "connection.h"
#include "database.h"
#include "devserverfixture.h"
#include "machinefacts.h"
#include "messageseam.h"
#include "mobilstokunit.h"
#include "testmachine.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shown both when the window opens without a reachable server and when sending fails; the tests
// compare it with the last dialog shown.
const QString NoConnection = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");
// The one information dialog a successful send shows; the no-connection test checks that no dialog
// carries it.
const QString RequestSent = QStringLiteral("İsteğiniz Gönderildi!");

// The checked fields in the order of the checks, with their warnings.
const struct
{
    const char *field;
    // Compared character for character with the dialog text, so each must match the window's
    // warning exactly, spaces included.
    const char *warning;
} Required[] = {
    {"firmaadi", "Firma Adı boş olamaz !"},
    {"adres1", "Adres boş olamaz !"},
    {"ilce", "İlçe Adı boş olamaz !"},
    {"sehir", "Şehir Adı boş olamaz !"},
    {"telefon", "Telefon  boş olamaz !"},
    {"yetkili", "Yetkili  boş olamaz !"},
    {"kullaniciadi", "Kullanıcı  boş olamaz !"},
    {"sifre", "Şifre  boş olamaz !"},
    {"mail", "Mail  boş olamaz !"},
};
// Fields the check lets stay blank; with the nine in Required they make the fourteen edits
// SendsEveryFieldAsTyped fills and compares.
const char *const Optional[] = {"adres2", "fax", "vd", "vn", "kargoambar"};

// The whole suite shares one development server and one database handle, while each test gets a
// fresh connection, login record and window. The server starts with this computer's identity
// registered as BAYI1, so the window can load company details for it.
class PasswordRequest : public ::testing::Test
{
protected:
    // The identity must be known before the server starts, because it goes on the server's command
    // line. The database is opened on the server's own file, so tests can read what the server
    // stored.
    static void SetUpTestSuite()
    {
        machine = MachineId(testMachine);
        server = new qvtest::DevServer(
            {QStringLiteral("--register-machine"), machine + QStringLiteral("=BAYI1")});
        db = new qv::DevDatabase(qv::DevDatabaseOptions{server->databasePath()});
    }
    static void TearDownTestSuite()
    {
        // The database handle is deleted before the server whose file it reads.
        delete db;
        db = nullptr;
        delete server;
        server = nullptr;
    }

    // Every dialog is recorded and answered with OK automatically, so no test blocks on a modal
    // box. The window copies the record's ADI and CariAdi into the user name and company edits.
    void SetUp() override
    {
        qv::MessageSeam::clear();
        qv::MessageSeam::setAutoAnswer(qv::mrOk);
        usePort(server->port());
        record.setADI(QStringLiteral("BAYI1"));
        record.setCariAdi(QStringLiteral("Demo Bayi Otomotiv"));
    }
    void TearDown() override
    {
        // form is still null when a test failed before calling open.
        if (form) {
            form->hide();
            form.reset();
        }
        qv::MessageSeam::clear();
    }

    // A test that needs a failing connection calls this again with another port before open, since
    // the window contacts the server as it opens.
    void usePort(std::uint16_t port)
    {
        bag.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        bag.params()[QStringLiteral("Port")] = QString::number(port);
    }

    void open()
    {
        // The connection must already point at the right port here. Activating the window gives it
        // focus, which the focus checks in RequestCheck rely on.
        form = std::make_unique<Tkullanicikayit>(nullptr, record, bag, testMachine);
        form->show();
        form->activateWindow();
    }

    QLineEdit *edit(const char *name) const
    {
        return form->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    QPushButton *button(const char *name) const
    {
        return form->findChild<QPushButton *>(QString::fromLatin1(name));
    }

    // Puts "x" in each required edit, so the check passes unless a test blanks some of them again.
    void fillRequired()
    {
        for (const auto &r : Required)
            edit(r.field)->setText(QStringLiteral("x"));
    }

    // The fixed disk serial makes MachineId the same on every computer, so the identity registered
    // on the server matches the one the window sends.
    static inline const qvtest::TestMachine testMachine{};
    static QString machine;
    static qvtest::DevServer *server;
    static qv::DevDatabase *db;
    qv::SQLConnection bag;
    TSonucBilgisi record;
    std::unique_ptr<Tkullanicikayit> form;
};

QString PasswordRequest::machine;
qvtest::DevServer *PasswordRequest::server = nullptr;
qv::DevDatabase *PasswordRequest::db = nullptr;

TEST_F(PasswordRequest, OpensWithTheRecordAndTheRegisteredCompanyDetails)
{
    // The address must not be empty, so the field comparisons below cannot pass merely because
    // both sides hold empty text.
    const std::unique_ptr<TMobilCariBilgisi> cari = qv::customerDetails(*db, machine);
    ASSERT_NE(cari, nullptr);
    ASSERT_FALSE(cari->ADRES1().isEmpty());
    open();

    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Şifre Değiştirme İsteği"));
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("lblid"))->text(),
              QStringLiteral("Bilgisayar ID: ") + machine);
    EXPECT_EQ(form->idsi, machine);
    EXPECT_EQ(form->durum, Tkullanicikayit::MevcutKullanici);
    EXPECT_EQ(edit("kullaniciadi")->text(), QStringLiteral("BAYI1"));
    EXPECT_EQ(edit("firmaadi")->text(), QStringLiteral("Demo Bayi Otomotiv"));
    EXPECT_EQ(edit("adres1")->text(), cari->ADRES1());
    EXPECT_EQ(edit("adres2")->text(), cari->ADRES2());
    EXPECT_EQ(edit("ilce")->text(), cari->ILCE());
    EXPECT_EQ(edit("sehir")->text(), cari->SEHIR());
    EXPECT_EQ(edit("telefon")->text(), cari->TEL1());
    EXPECT_EQ(edit("fax")->text(), cari->FAX1());
    EXPECT_EQ(edit("vd")->text(), cari->VERGIDAIRESI());
    EXPECT_EQ(edit("vn")->text(), cari->VERGINO());
    for (const char *untouched : {"yetkili", "sifre", "mail", "kargoambar"})
        EXPECT_TRUE(edit(untouched)->text().isEmpty()) << untouched;
    EXPECT_EQ(edit("sifre")->echoMode(), QLineEdit::Normal);
    // The window works on its own copies: its connection and record are separate objects from the
    // ones passed in, and it is not left connected after loading the details.
    EXPECT_FALSE(form->con->connected());
    EXPECT_NE(form->con.get(), &bag);
    EXPECT_NE(form->Bilgim.get(), &record);
    EXPECT_EQ(form->Bilgim->CariAdi(), record.CariAdi());
    EXPECT_EQ(button("Button2")->text(), QStringLiteral("Gönder"));
    EXPECT_EQ(button("Button1")->text(), QStringLiteral("Kapat"));
    EXPECT_LT(button("Button2")->x(), button("Button1")->x());

    // The edits stand top to bottom in this order.
    const char *order[] = {"firmaadi",
                           "adres1",
                           "adres2",
                           "ilce",
                           "telefon",
                           "vd",
                           "kullaniciadi",
                           "sifre",
                           "mail",
                           "kargoambar",
                           "yetkili"};
    // Tops are mapped into form coordinates because the edits may sit in different parent widgets,
    // whose own y values could not be compared.
    for (std::size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(edit(order[i - 1])->mapTo(form.get(), QPoint()).y(),
                  edit(order[i])->mapTo(form.get(), QPoint()).y())
            << order[i - 1] << " above " << order[i];
    // The district and city edits share a row, district on the left; city is therefore left out of
    // the top-to-bottom order above.
    EXPECT_EQ(edit("ilce")->y(), edit("sehir")->y());
    EXPECT_LT(edit("ilce")->x(), edit("sehir")->x());
}

// With one field and every later one blank, the warning names that field.
class RequestCheck : public PasswordRequest, public ::testing::WithParamInterface<std::size_t>
{
};

TEST_P(RequestCheck, WarnsAtTheFirstBlankField)
{
    // Example: for parameter 2 (ilce), firmaadi and adres1 keep "x", ilce gets three spaces and
    // sehir through mail are emptied. The check must warn only about ilce, count the spaces as
    // blank, put the focus on that edit and select them.
    const std::size_t first = GetParam();
    open();
    fillRequired();
    for (std::size_t i = first; i < std::size(Required); ++i)
        edit(Required[i].field)->setText(i == first ? QStringLiteral("   ") : QString());
    // Drops the dialogs shown while opening, so the count below sees only the check's own.
    qv::MessageSeam::clear();
    qv::MessageSeam::setAutoAnswer(qv::mrOk);

    EXPECT_FALSE(form->CheckRequestInput());
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QString::fromUtf8(Required[first].warning));
    EXPECT_EQ(shown[0].kind, int(qv::DialogKind::Warning));
    EXPECT_EQ(shown[0].title, QStringLiteral("Uyarı"));
    EXPECT_EQ(shown[0].buttons, qv::buttonSet({qv::mbOK}));
    QLineEdit *blank = edit(Required[first].field);
    EXPECT_EQ(form->focusWidget(), blank);
    EXPECT_EQ(blank->selectedText(), QStringLiteral("   "));
}

// One test per required field, named after it; the parameter is an index into Required.
INSTANTIATE_TEST_SUITE_P(Fields,
                         RequestCheck,
                         ::testing::Range<std::size_t>(0, std::size(Required)),
                         [](const ::testing::TestParamInfo<std::size_t> &p) {
                             return std::string(Required[p.param].field);
                         });

TEST_F(PasswordRequest, OptionalFieldsMayStayEmpty)
{
    open();
    fillRequired();
    // Clearing after filling also removes whatever the window loaded from the server into these
    // edits.
    for (const char *name : Optional)
        edit(name)->clear();
    qv::MessageSeam::clear();
    EXPECT_TRUE(form->CheckRequestInput());
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
}

TEST_F(PasswordRequest, SendsEveryFieldAsTyped)
{
    open();
    // The values carry outer spaces, quotes, a semicolon, Turkish letters and one empty field; the
    // stored mail must hold each exactly as typed.
    const struct
    {
        const char *field;
        QString typed;
    } typed[] = {
        {"firmaadi", QStringLiteral("  Öz Çağ Oto \"Yedek\" Ltd.  ")},
        {"adres1", QStringLiteral("Sanayi Cd. No: 7, Kat 2")},
        {"adres2", QString()},
        {"ilce", QStringLiteral(" Kadıköy")},
        {"sehir", QStringLiteral("İSTANBUL ")},
        {"telefon", QStringLiteral("0216 555 12 34")},
        {"fax", QStringLiteral("  ")},
        {"vd", QStringLiteral("Kozyatağı")},
        {"vn", QStringLiteral("1234567890")},
        {"yetkili", QStringLiteral("Ayşe Çelik")},
        {"kullaniciadi", QStringLiteral(" bayi1 ")},
        {"sifre", QStringLiteral(" ş'1\"2;-- ")},
        {"mail", QStringLiteral("ayse@example.com")},
        {"kargoambar", QStringLiteral("Aras, Yurtiçi")},
    };
    for (const auto &t : typed)
        edit(t.field)->setText(t.typed);
    // Counting before the click picks out the single new mail even though other tests add mails to
    // the same shared database.
    const std::size_t before = qv::receivedMails(*db).size();
    qv::MessageSeam::clear();
    qv::MessageSeam::setAutoAnswer(qv::mrOk);

    QTest::mouseClick(button("Button2"), Qt::LeftButton);

    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, RequestSent);
    EXPECT_EQ(shown[0].kind, int(qv::DialogKind::Information));
    EXPECT_EQ(shown[0].title, QStringLiteral("Bilgi"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->con->connected());

    const std::vector<qv::DevMail> mails = qv::receivedMails(*db);
    ASSERT_EQ(mails.size(), before + 1);
    const qv::DevMail &m = mails.back();
    qv::DevMail expected;
    // The server sets the sequence number and date, so they are copied from what arrived.
    expected.sirano = m.sirano;
    expected.tarih = m.tarih;
    expected.tur = 1;
    expected.bilgisayarId = machine;
    expected.baslik = QStringLiteral("Şifre Değiştirme İsteği");
    // Listed in the same order as typed, so entry i of one fills entry i of the other; reordering
    // one list without the other would compare the wrong fields.
    QString *fields[] = {&expected.firmaAdi,
                         &expected.adres1,
                         &expected.adres2,
                         &expected.ilce,
                         &expected.sehir,
                         &expected.telefon,
                         &expected.fax,
                         &expected.vd,
                         &expected.vn,
                         &expected.yetkili,
                         &expected.kullaniciAdi,
                         &expected.sifre,
                         &expected.mail,
                         &expected.kargoAmbar};
    for (std::size_t i = 0; i < std::size(typed); ++i)
        *fields[i] = typed[i].typed;
    EXPECT_EQ(m, expected) << "firma " << m.firmaAdi.toStdString() << " sifre "
                           << m.sifre.toStdString();
}

TEST_F(PasswordRequest, NoConnectionFillsNothingAndSendsNothing)
{
    // With no server answering, only the company name gets filled, because it comes from the login
    // record rather than from the server.
    usePort(qvtest::closedPort());
    open();
    ASSERT_FALSE(qv::MessageSeam::shown().isEmpty());
    EXPECT_EQ(qv::MessageSeam::shown().constLast().text, NoConnection);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Şifre Değiştirme İsteği"));
    EXPECT_EQ(edit("firmaadi")->text(), QStringLiteral("Demo Bayi Otomotiv"));
    EXPECT_TRUE(edit("adres1")->text().isEmpty());
    EXPECT_TRUE(edit("telefon")->text().isEmpty());

    fillRequired();
    const std::size_t before = qv::receivedMails(*db).size();
    qv::MessageSeam::clear();
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    // Sending must end in an error dialog, keep the window open and leave the number of stored
    // mails unchanged.
    form->Button2Click();

    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.constLast().text, NoConnection);
    EXPECT_EQ(shown.constLast().kind, int(qv::DialogKind::Error));
    for (const qv::DialogRecord &r : shown)
        EXPECT_NE(r.text, RequestSent);
    EXPECT_EQ(qv::receivedMails(*db).size(), before);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(PasswordRequest, KapatClosesWithCancel)
{
    open();
    // Kapat rejects the dialog, so a caller reading result() sees a cancel.
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), int(QDialog::Rejected));
}

} // namespace
