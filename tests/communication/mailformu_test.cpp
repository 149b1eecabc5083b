// The mail window: how the message is joined into one text, the order of its
// checks, and what reaches the development server when a mail is sent.

#include "mailformu.h"

#include "accountqueries.h"
#include "baglantiu.h"
#include "connection.h"
#include "database.h"
#include "devserverfixture.h"
#include "machinefacts.h"
#include "messageseam.h"
#include "mobilstokunit.h"
#include "sqlutil.h"
#include "testmachine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString NoConnection = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");
const QString MailFailed = QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !");
const QString MailSent = QStringLiteral("Mail Gönderildi !");

// Polls the condition while letting the event loop run in 20 ms slices, for at most 60 seconds.
// The send's completion reaches the window through that loop, so a plain sleep would never see it.
// The condition is checked once more after the deadline, so a send that ends at the last moment
// still counts as done.
bool waitFor(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// --- joining the memo's lines ---

struct JoinCase
{
    // name becomes the generated test name, memo is the text typed into the message box, and sent
    // is the single line expected from CommaText.
    const char *name;
    const char *memo;
    const char *sent;
};

class MemoJoin : public ::testing::TestWithParam<JoinCase>
{
};

// MemoLines splits the memo at its line breaks and CommaText joins the lines with commas, quoting
// where needed.
TEST_P(MemoJoin, GivesTheCommaText)
{
    const JoinCase c = GetParam();
    EXPECT_EQ(CommaText(MemoLines(QString::fromUtf8(c.memo))), QString::fromUtf8(c.sent));
}

// A line is quoted when it holds a blank, quote, comma or tab, and inner quotes are doubled. For
// example, 5" becomes "5""" with outer quotes added. Apostrophes and semicolons pass unquoted. An
// empty line keeps an empty field between two commas, CR LF counts as one break, and a trailing
// break adds no empty last field.
INSTANTIATE_TEST_SUITE_P(
    Lines,
    MemoJoin,
    ::testing::Values(
        JoinCase{"BlankQuotesTheLine", "a\nb c", "a,\"b c\""},
        JoinCase{"InnerQuotesDoubled", "dedi ki \"tamam\"", "\"dedi ki \"\"tamam\"\"\""},
        JoinCase{"QuoteAloneQuotes", "5\"", "\"5\"\"\""},
        JoinCase{"CommaQuotes", "x,y\nz", "\"x,y\",z"},
        JoinCase{"TabQuotes", "a\tb", "\"a\tb\""},
        JoinCase{"LeadingBlankQuotes", " a", "\" a\""},
        JoinCase{"TurkishAndPunctuationAsTheyAre", "Şubat'ta;gönder", "Şubat'ta;gönder"},
        JoinCase{"EmptyLineKeepsItsPlace", "a\n\nb", "a,,b"},
        JoinCase{"CrLfIsOneBreak", "a\r\nb", "a,b"},
        JoinCase{"FinalBreakOpensNoLine", "a\nb\n", "a,b"}),
    [](const ::testing::TestParamInfo<JoinCase> &p) { return std::string(p.param.name); });

// --- the window against the development server ---

class MailWindow : public ::testing::Test
{
protected:
    // One development server and one database handle serve every test in the suite. The server is
    // started with this computer's id registered to BAYI1, and the database is opened on the
    // server's own file so tests can read what the server stored. The database is deleted before
    // the server on teardown.
    static void SetUpTestSuite()
    {
        machine = MachineId(testMachine);
        server = new qvtest::DevServer(
            {QStringLiteral("--register-machine"), machine + QStringLiteral("=BAYI1")});
        db = new qv::DevDatabase(qv::DevDatabaseOptions{server->databasePath()});
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
        delete server;
        server = nullptr;
    }

    // Dialogs are recorded rather than shown and answered OK automatically, so warnings never
    // block a test. Each test starts pointed at the live server port.
    void SetUp() override
    {
        qv::MessageSeam::clear();
        qv::MessageSeam::setAutoAnswer(qv::mrOk);
        usePort(server->port());
    }
    // The window is hidden and destroyed before the dialog record is cleared, so nothing it shows
    // while closing leaks into the next test.
    void TearDown() override
    {
        if (form) {
            form->hide();
            form.reset();
        }
        qv::MessageSeam::clear();
    }

    // The window clones these parameters when it is built, so the port has to be set before open()
    // to take effect.
    void usePort(std::uint16_t port)
    {
        bag.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        bag.params()[QStringLiteral("Port")] = QString::number(port);
    }

    // The record's ADI matches the name registered for this computer in SetUpTestSuite.
    void open()
    {
        record.setADI(QStringLiteral("BAYI1"));
        form = std::make_unique<Tmailform>(nullptr, record, bag, testMachine);
        form->show();
        form->activateWindow();
    }

    // Child widgets are found by object name. Button2 is the send button and Button1 the close
    // button, as their captions in WindowAsDesigned show.
    QLineEdit *baslik() const { return form->findChild<QLineEdit *>(QStringLiteral("baslik")); }
    QPlainTextEdit *konu() const
    {
        return form->findChild<QPlainTextEdit *>(QStringLiteral("konu"));
    }
    QPushButton *gonder() const
    {
        return form->findChild<QPushButton *>(QStringLiteral("Button2"));
    }
    QPushButton *kapat() const { return form->findChild<QPushButton *>(QStringLiteral("Button1")); }

    // Clicks "Gönder" and waits until the send has ended.
    void send()
    {
        // The button stays disabled while a send runs, so its turning enabled again marks the end.
        // A failed ASSERT here leaves only this helper, not the calling test.
        QTest::mouseClick(gonder(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([this] { return gonder()->isEnabled(); }));
    }

    // The machine id is computed once from this shared test machine and reused as the registered
    // computer and as the sender id.
    static inline const qvtest::TestMachine testMachine{};
    static QString machine;
    static qvtest::DevServer *server;
    static qv::DevDatabase *db;
    // The connection and record handed to the window, which makes its own copies of both.
    qv::SQLConnection bag;
    TSonucBilgisi record;
    std::unique_ptr<Tmailform> form;
};

QString MailWindow::machine;
qvtest::DevServer *MailWindow::server = nullptr;
qv::DevDatabase *MailWindow::db = nullptr;

TEST_F(MailWindow, WindowAsDesigned)
{
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Mail Gönder"));
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Konu:"));
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("Mail:"));
    EXPECT_EQ(gonder()->text(), QStringLiteral("Gönder"));
    EXPECT_EQ(kapat()->text(), QStringLiteral("Kapat"));
    // Gönder must sit to the left of Kapat.
    EXPECT_LT(gonder()->x(), kapat()->x());
    EXPECT_EQ(form->focusWidget(), baslik());
    // The window works on its own clone and its own copy of the record.
    ASSERT_NE(form->con, nullptr);
    EXPECT_NE(form->con.get(), &bag);
    EXPECT_EQ(form->con->params(), bag.params());
    EXPECT_NE(form->Bilgim.get(), &record);
    EXPECT_EQ(form->Bilgim->ADI(), QStringLiteral("BAYI1"));
    // idsi is the sender id that goes out with each mail.
    EXPECT_EQ(form->idsi, machine);
}

struct CheckCase
{
    const char *name;
    const char *subject;
    const char *message;
    const char *warning; // nullptr: the check passes
    const char *focused; // object name
};

class MailCheck : public MailWindow, public ::testing::WithParamInterface<CheckCase>
{
};

// Fills both fields, then calls the check directly, so no send can start.
TEST_P(MailCheck, WarnsInOrder)
{
    const CheckCase c = GetParam();
    open();
    baslik()->setText(QString::fromUtf8(c.subject));
    konu()->setPlainText(QString::fromUtf8(c.message));
    // Dialogs recorded while the fields were filled are discarded, so only what the check itself
    // shows is counted.
    qv::MessageSeam::clear();
    qv::MessageSeam::setAutoAnswer(qv::mrOk);

    const bool passed = form->CheckMailInput();
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    if (!c.warning) {
        EXPECT_TRUE(passed);
        EXPECT_TRUE(shown.isEmpty());
        return;
    }
    EXPECT_FALSE(passed);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QString::fromUtf8(c.warning));
    EXPECT_EQ(shown[0].kind, int(qv::DialogKind::Warning));
    EXPECT_EQ(shown[0].title, QStringLiteral("Uyarı"));
    EXPECT_EQ(shown[0].buttons, qv::buttonSet({qv::mbOK}));
    // When the check passes, the focused name is not used.
    QWidget *focused = form->findChild<QWidget *>(QString::fromLatin1(c.focused));
    EXPECT_EQ(form->focusWidget(), focused);
    // Blanks that made the field count as empty are selected for overtyping.
    if (focused == baslik() && !baslik()->text().isEmpty()) {
        EXPECT_EQ(baslik()->selectedText(), baslik()->text());
    }
    if (focused == konu() && !konu()->toPlainText().isEmpty()) {
        // Only lengths are compared, because QTextCursor::selectedText returns paragraph
        // separators where the text has line breaks.
        EXPECT_EQ(konu()->textCursor().selectedText().size(), konu()->toPlainText().size());
    }
}

// The subject is checked before the message, so when both are empty only the subject warning
// appears. Fields holding only blanks, tabs or line breaks count as empty. A subject and message
// with blanks around real text pass.
INSTANTIATE_TEST_SUITE_P(
    Inputs,
    MailCheck,
    ::testing::Values(
        CheckCase{"BothEmptySubjectFirst", "", "", "Lütfen Başlık Giriniz !", "baslik"},
        CheckCase{"BlankSubject", "   ", "metin", "Lütfen Başlık Giriniz !", "baslik"},
        CheckCase{"EmptyMessage", "Konu", "", "Lütfen Konu Giriniz !", "konu"},
        CheckCase{"BlankMessage", "Konu", " \n\t\n ", "Lütfen Konu Giriniz !", "konu"},
        CheckCase{"Filled", " Konu ", " a ", nullptr, "baslik"}),
    [](const ::testing::TestParamInfo<CheckCase> &p) { return std::string(p.param.name); });

TEST_F(MailWindow, FailedCheckSendsNothing)
{
    // Only the subject is filled, so the message check must fail and stop the send.
    open();
    const std::size_t before = qv::receivedMails(*db).size();
    baslik()->setText(QStringLiteral("Konu"));
    QTest::mouseClick(gonder(), Qt::LeftButton);
    // A send the click started would have run its course once the background
    // pool is idle and the completion it posted has been delivered.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    // Delivers the completion that a finished background send would have posted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(gonder()->isEnabled());
    ASSERT_EQ(qv::MessageSeam::shown().size(), 1);
    EXPECT_EQ(qv::MessageSeam::shown()[0].text, QStringLiteral("Lütfen Konu Giriniz !"));
    // The server's mail table has no new row.
    EXPECT_EQ(qv::receivedMails(*db).size(), before);
}

TEST_F(MailWindow, SentTwiceArrivesAsTypedWithTheCompanyDetails)
{
    // Company details with blanks, quotes and Turkish letters, to see them
    // travel unchanged from the server to the window and back.
    qv::DevQuery(db->connection(),
                 QStringLiteral("UPDATE CARI SET ADRES1 = ?, ADRES2 = ?, YETKILI = ? WHERE "
                                "CARINO = (SELECT CARINO FROM KULLANICI WHERE BILGISAYARID = ?)"))
        .bindAll({QStringLiteral("  Çarşı Cd. \"No: 5\"  "),
                  QStringLiteral(""),
                  QStringLiteral("Ayşe, Öztürk"),
                  machine})
        .exec();
    // The company details the server holds for this computer, after the update above. The window
    // sends these along with each mail.
    const std::unique_ptr<TMobilCariBilgisi> cari = qv::customerDetails(*db, machine);
    ASSERT_NE(cari, nullptr);
    ASSERT_FALSE(cari->CARIADI().isEmpty());

    open();
    const QString subject = QStringLiteral("  Sipariş hakkında; \"acil\"  ");
    baslik()->setText(subject);
    konu()->setPlainText(QStringLiteral("Merhaba,\nsipariş \"42\" eksik geldi\nTeşekkürler"));
    // Kept so the second send can be shown to reuse the same connection object.
    const qv::SQLConnection *connection = form->con.get();
    const std::size_t before = qv::receivedMails(*db).size();

    send();
    ASSERT_FALSE(qv::MessageSeam::shown().isEmpty());
    const qv::DialogRecord done = qv::MessageSeam::shown().constLast();
    EXPECT_EQ(done.text, MailSent);
    EXPECT_EQ(done.kind, int(qv::DialogKind::Information));
    EXPECT_EQ(done.title, QStringLiteral("Bilgi"));
    EXPECT_EQ(done.buttons, qv::buttonSet({qv::mbOK}));
    // The connection is closed again after each send.
    EXPECT_FALSE(form->con->connected());
    // The texts stay, so the same mail can go again on the same connection.
    EXPECT_EQ(baslik()->text(), subject);
    send();
    EXPECT_EQ(qv::MessageSeam::shown().constLast().text, MailSent);
    EXPECT_EQ(form->con.get(), connection);
    EXPECT_TRUE(form->isVisible());

    // tur, bilgisayarId and the company fields come back exactly as stored, with blanks, quotes
    // and commas untouched. The empty ADRES2 arrives as an empty text.
    qv::DevMail expected;
    expected.tur = 0;
    expected.bilgisayarId = machine;
    expected.baslik = subject;
    expected.firmaAdi = cari->CARIADI();
    expected.adres1 = QStringLiteral("  Çarşı Cd. \"No: 5\"  ");
    expected.adres2 = QString();
    expected.ilce = cari->ILCE();
    expected.sehir = cari->SEHIR();
    expected.telefon = cari->TEL1();
    expected.fax = cari->FAX1();
    expected.vd = cari->VERGIDAIRESI();
    expected.vn = cari->VERGINO();
    expected.yetkili = QStringLiteral("Ayşe, Öztürk");
    expected.kullaniciAdi = cari->KULLANICIADI();
    expected.sifre = cari->SIFRE();
    expected.mail = cari->MAIL();
    expected.kargoAmbar = QString();
    // The three memo lines become three fields. Merhaba, is quoted for its comma. The second line
    // is quoted for its blanks, and its quotes are doubled. Teşekkürler stays bare.
    expected.konu = QStringLiteral("\"Merhaba,\",\"sipariş \"\"42\"\" eksik geldi\",Teşekkürler");
    const std::vector<qv::DevMail> mails = qv::receivedMails(*db);
    ASSERT_EQ(mails.size(), before + 2);
    // Sequence number and date are assigned by the server, so they are copied from each received
    // row. Every other field must match, including the subject's surrounding blanks.
    for (std::size_t i = before; i < mails.size(); ++i) {
        qv::DevMail e = expected;
        e.sirano = mails[i].sirano;
        e.tarih = mails[i].tarih;
        EXPECT_EQ(mails[i], e) << "mail " << i - before + 1 << " konu "
                               << mails[i].konu.toStdString();
    }
}

TEST_F(MailWindow, UnknownComputerSendsWithoutCompanyDetails)
{
    open();
    // An id the server has no registration for, set directly on the window's sender field.
    form->idsi = QStringLiteral("PC-KAYITSIZ-1");
    baslik()->setText(QStringLiteral("Kayıt"));
    konu()->setPlainText(QStringLiteral("a b"));
    send();
    EXPECT_EQ(qv::MessageSeam::shown().constLast().text, MailSent);

    const qv::DevMail last = qv::receivedMails(*db).back();
    EXPECT_EQ(last.bilgisayarId, QStringLiteral("PC-KAYITSIZ-1"));
    EXPECT_EQ(last.baslik, QStringLiteral("Kayıt"));
    // One line with a blank becomes one quoted field.
    EXPECT_EQ(last.konu, QStringLiteral("\"a b\""));
    EXPECT_TRUE(last.firmaAdi.isEmpty());
    EXPECT_TRUE(last.mail.isEmpty());
}

TEST_F(MailWindow, NoConnectionReportsTwiceAndTheWindowCannotCloseMeanwhile)
{
    // A port where nothing listens, so connecting fails.
    usePort(qvtest::closedPort());
    open();
    baslik()->setText(QStringLiteral("Konu"));
    konu()->setPlainText(QStringLiteral("metin"));

    // At the connection check's first message the send is under way.
    bool looked = false;
    bool disabledMeanwhile = false;
    bool openAfterClosing = false;
    // At the first recorded dialog with plain set, the callback notes whether Gönder is disabled.
    // It then tries four ways of closing the window and notes whether it is still visible. Every
    // dialog is answered OK.
    qv::MessageSeam::setAnswerFunction([&](const qv::DialogRecord &r) {
        if (r.plain && !looked) {
            looked = true;
            disabledMeanwhile = !gonder()->isEnabled();
            form->Button1Click();
            QTest::mouseClick(kapat(), Qt::LeftButton);
            form->close();
            form->reject();
            openAfterClosing = form->isVisible();
        }
        return int(qv::mrOk);
    });
    send();
    // Removes the callback so later dialogs fall back to the automatic OK.
    qv::MessageSeam::setAnswerFunction(nullptr);

    EXPECT_TRUE(looked);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(openAfterClosing);
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    // The connection message comes second to last and the send-failure error comes last.
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown[shown.size() - 2].text, NoConnection);
    const qv::DialogRecord last = shown.constLast();
    EXPECT_EQ(last.text, MailFailed);
    EXPECT_EQ(last.kind, int(qv::DialogKind::Error));
    EXPECT_EQ(last.title, QStringLiteral("Hata"));
    EXPECT_EQ(last.buttons, qv::buttonSet({qv::mbOK}));
    // Both texts survive the failure, so the user can retry without retyping.
    EXPECT_EQ(baslik()->text(), QStringLiteral("Konu"));
    EXPECT_EQ(konu()->toPlainText(), QStringLiteral("metin"));

    // Idle again, "Kapat" closes.
    QTest::mouseClick(kapat(), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

} // namespace
