/*
 * Tests the login window Tgirisform and the login path of the main window TForm1. LoginBase gives
 * each test its own XDG config folder so ayar.ini starts fresh, catches program ends in exitCode
 * and dialogs in MessageSeam, and empties the password store. LoginWindow adds a suite-wide
 * DevServer and opens the form for a given machine id. type() goes through QTest so that
 * UpperCaseEdit delivers capitals. login() clicks Giriş and runs the event loop until the window
 * is idle again, closed or ending the program. Further groups cover the update window, ayar.ini, a
 * run without a Secret Service, and the user type.
 */
#include "girisformu.h"

#include "Unit1.h"
#include "baglantiu.h"
#include "childprocess.h"
#include "connection.h"
#include "dbgrid.h"
#include "devserverfixture.h"
#include "dosyaindiru.h"
#include "exitseam.h"
#include "formistekyeniu.h"
#include "machinefacts.h"
#include "messageseam.h"
#include "passwordstore.h"
#include "sharedsettings.h"
#include "testmachine.h"
#include "uppercaseedit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The embedded browser of the request form cannot use its sandbox when the
// tests run as root; this has to be in place before it first starts.
const bool browserEnvironment = [] {
    // Runs during static initialization, before main, and so before QtWebEngine can read these
    // variables.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    return true;
}();

// Runs the event loop until done() holds or a generous deadline passes.
bool waitFor(const std::function<bool()> &done)
{
    // Processes events in 20 ms slices for up to 60 s. It returns done() once more, so a condition
    // that became true in the last slice still counts.
    QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Calls act with the first modal window of type W, once, from the event loop.
template<typename W>
void whenModal(const std::function<void(W &)> &act)
{
    // The timer is heap-allocated and deletes itself once the window is found. If no W ever
    // becomes modal, it keeps polling every 20 ms.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *w = dynamic_cast<W *>(QApplication::activeModalWidget())) {
            // Stopping before act keeps act to one call, even when it blocks in a nested loop such
            // as reject or Button1Click.
            timer->stop();
            timer->deleteLater();
            act(*w);
        }
    });
    timer->start();
}

QString fileText(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as an empty string, which contains no key at all.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // An ASSERT here only leaves this helper, so the calling test carries on after a failed write.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QList<qv::DialogRecord> messagesWithText(const QString &text)
{
    // Keeps only boxes whose text matches exactly, ignoring the other dialogs of the run.
    QList<qv::DialogRecord> out;
    for (const qv::DialogRecord &r : qv::MessageSeam::shown())
        if (r.text == text)
            out.append(r);
    return out;
}

const QString WrongCredentials
    = QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !");

// Set in the child run of a test that needs a process with no Secret Service.
const char *const NoSecretServiceChild = "QV_TEST_NO_SECRET_SERVICE";

// Settings in a folder of their own, no remembered password, exits and
// dialogs caught.
class LoginBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        // Set before any window reads its settings, so ayar.ini is created inside this temporary
        // folder.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
#ifdef Q_OS_WIN
        folders.emplace(config.path());
#endif
        qv::MessageSeam::clear();
        // Records the code the program would have ended with; exitCode stays empty when nothing
        // ended.
        qv::setTerminateHandler([this](int code) { exitCode = code; });
        // In the child run no store can be reached, so the checks that need one are skipped.
        if (qEnvironmentVariableIsSet(NoSecretServiceChild))
            return;
        ASSERT_TRUE(qv::PasswordStoreBuilt()) << "built without QtKeychain";
        // Empties the store, so that no password from an earlier test or run fills the edits.
        ASSERT_TRUE(qv::ForgetRememberedPassword())
            << "no Secret Service on the session bus; ctest runs these tests through "
               "tests/common/with-keyring.sh, which starts one";
    }
    void TearDown() override
    {
#ifdef Q_OS_WIN
        folders.reset();
#endif
        // Puts back the real update window runner, which the Update tests replace.
        Tgirisform::setUpdateWindowRunner(nullptr);
        qv::setTerminateHandler(nullptr);
        qv::MessageSeam::clear();
    }

    QString iniPath() const
    {
        return AppDataFolder() + QStringLiteral("/ayar.ini");
    }

    QTemporaryDir config;
#ifdef Q_OS_WIN
    std::optional<qvtest::MachineWithFoldersIn> folders;
#endif
    std::optional<int> exitCode;
};

// The login window against a real development server.
class LoginWindow : public LoginBase
{
protected:
    static void SetUpTestSuite() { server = new qvtest::DevServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        LoginBase::SetUp();
        // Each test talks to the suite server; tests that need a failure call usePort again with a
        // closed port.
        usePort(server->port());
    }
    void TearDown() override
    {
        // form is hidden and destroyed before the base teardown removes the exit handler and
        // clears the dialogs.
        if (form) {
            form->hide();
            form.reset();
        }
        LoginBase::TearDown();
    }

    void usePort(std::uint16_t port)
    {
        bag.params()[QStringLiteral("Port")] = QString::number(port);
    }

    void open(const QString &machine)
    {
        // form keeps plain pointers to bag and record, which are declared earlier and so outlive
        // it.
        form = std::make_unique<Tgirisform>(nullptr);
        form->bagim = &bag;
        form->Bilgim = &record;
        form->idsi = machine;
        form->show();
    }

    template<typename T>
    T *find(const char *name) const
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }
    qv::UpperCaseEdit *adi() const { return find<qv::UpperCaseEdit>("adi"); }
    qv::UpperCaseEdit *sifre() const { return find<qv::UpperCaseEdit>("sifre"); }
    QPushButton *giris() const { return find<QPushButton>("Button1"); }

    // Types as a user does, so the edits deliver upper case.
    void type(const QString &name, const QString &password)
    {
        // Clears both edits first, because the window may already have been filled from ayar.ini
        // and the store.
        adi()->clear();
        sifre()->clear();
        QTest::keyClicks(adi(), name);
        QTest::keyClicks(sifre(), password);
    }

    // Clicks "Giriş" and waits until the window is idle again, closed, or
    // the program ended.
    void login()
    {
        // A click and not Button1Click, so the test also sees the button's enabled state as a user
        // would.
        QTest::mouseClick(giris(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([this] {
            return giris()->isEnabled() || form->result() != 0 || exitCode.has_value();
        }));
    }

    static qvtest::DevServer *server;
    qv::SQLConnection bag;
    TSonucBilgisi record;
    std::unique_ptr<Tgirisform> form;
};

qvtest::DevServer *LoginWindow::server = nullptr;

// Checks the designed layout: 368x550 with no parent, a six-line RxLabel1, "Beni hatırla" ticked
// by default, the red label background and a hidden 28x28 busy animator. It also checks the
// server, web-site and picture address bases.
TEST_F(LoginWindow, WindowAsDesigned)
{
    open(QStringLiteral("DEMO-BAYI-0001"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Giriş"));
    EXPECT_EQ(form->size(), QSize(368, 550));
    EXPECT_EQ(form->parentWidget(), nullptr);
    EXPECT_EQ(find<QLabel>("RxLabel1")->text().count(QLatin1Char('\n')), 5);
    EXPECT_TRUE(find<QCheckBox>("benihatirla")->isChecked());
    EXPECT_EQ(find<QCheckBox>("benihatirla")->text(), QStringLiteral("Beni hatırla"));
    EXPECT_EQ(find<QLabel>("Label1")->text(), QStringLiteral(" Kullanıcı Adı:"));
    EXPECT_EQ(find<QLabel>("Label1")->palette().color(QPalette::Window), QColor(0xE2, 0x0A, 0x17));
    EXPECT_EQ(find<QLabel>("Label2")->text(), QStringLiteral(" Şifre:"));
    EXPECT_EQ(sifre()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(giris()->text(), QStringLiteral("Giriş"));
    EXPECT_EQ(find<QPushButton>("Button2")->text(), QStringLiteral("Vazgeç"));
    QWidget *busy = find<QWidget>("RxGIFAnimator1");
    EXPECT_TRUE(busy->isHidden());
    EXPECT_EQ(busy->size(), QSize(28, 28));
    EXPECT_FALSE(ServerHostName.isEmpty());
    EXPECT_TRUE(WebSiteBase.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(PictureUrlBase.endsWith(QStringLiteral("resimgoster.ashx?id=")));
}

// Against a closed port the connection check shows 11 plain messages. Then comes a single
// "Bağlantı Kurulamadı !" error with an OK button. The window then goes back to idle: the button
// enabled and reading "Giriş!", focus on the name, no result, no exit and no ayar.ini.
TEST_F(LoginWindow, NoConnectionReportsOnceAndGoesBackToIdle)
{
    usePort(qvtest::closedPort());
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    open(QStringLiteral("DEMO-BAYI-0001"));
    type(QStringLiteral("BAYI1"), QStringLiteral("1234"));
    login();

    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_FALSE(shown.isEmpty());
    int plain = 0;
    for (const qv::DialogRecord &r : shown)
        plain += r.plain ? 1 : 0;
    EXPECT_EQ(plain, 11); // the connection check's own attempts, silent at the end
    const qv::DialogRecord last = shown.constLast();
    EXPECT_EQ(last.text, QStringLiteral("Bağlantı Kurulamadı !"));
    EXPECT_EQ(last.kind, int(qv::DialogKind::Error));
    EXPECT_EQ(last.buttons, qv::buttonSet({qv::mbOK}));
    EXPECT_EQ(last.defaultButton, int(qv::mbOK));
    EXPECT_TRUE(messagesWithText(QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"))
                    .isEmpty());

    EXPECT_TRUE(giris()->isEnabled());
    EXPECT_EQ(giris()->text(), QStringLiteral("Giriş!"));
    EXPECT_TRUE(find<QWidget>("RxGIFAnimator1")->isHidden());
    EXPECT_EQ(form->focusWidget(), adi());
    EXPECT_EQ(form->result(), 0);
    EXPECT_FALSE(exitCode.has_value());
    EXPECT_FALSE(QFile::exists(iniPath()));
}

// --- the typed name and password against the registered ones ---

struct CredentialCase
{
    const char *machine;
    const char *typedName;
    const char *typedPassword;
    bool accepted;
    // saved: after the login, ayar.ini holds the name as typed and the store holds the password.
    bool saved; // the typed name in ayar.ini, the password in the store
};

class Credentials : public LoginWindow, public ::testing::WithParamInterface<CredentialCase>
{
};

// An accepted login fills the record's external address and machine id. A refused one shows one
// warning with an OK button and gives the focus back to the name. Whenever a save happens, the
// password goes to the store and never to ayar.ini.
TEST_P(Credentials, ComparedExactlyAndSavedOnMatch)
{
    const CredentialCase c = GetParam();
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    open(QString::fromLatin1(c.machine));
    type(QString::fromLatin1(c.typedName), QString::fromLatin1(c.typedPassword));
    login();

    EXPECT_FALSE(exitCode.has_value());
    EXPECT_EQ(form->result() == QDialog::Accepted, c.accepted);
    const QList<qv::DialogRecord> warnings = messagesWithText(WrongCredentials);
    if (c.accepted) {
        EXPECT_TRUE(warnings.isEmpty());
        EXPECT_EQ(record.Disip(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(record.BILGISAYARID(), MachineId());
    } else {
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings.first().kind, int(qv::DialogKind::Warning));
        EXPECT_EQ(warnings.first().buttons, qv::buttonSet({qv::mbOK}));
        EXPECT_EQ(warnings.first().defaultButton, int(qv::mbOK));
        EXPECT_TRUE(giris()->isEnabled());
        EXPECT_EQ(form->focusWidget(), adi());
    }

    LoginSettings saved;
    EXPECT_EQ(ReadLoginSettings(iniPath(), saved), c.saved);
    EXPECT_FALSE(saved.sifre.has_value());
    if (c.saved) {
        EXPECT_EQ(saved.isim, adi()->text());
        EXPECT_EQ(qv::ReadRememberedPassword(), sifre()->text());
    } else {
        EXPECT_EQ(qv::ReadRememberedPassword(), std::nullopt);
    }
}

// The name is compared exactly, so only "BAYI1"-style capitals match. An inactive dealer with the
// right name and password is saved before being refused.
INSTANTIATE_TEST_SUITE_P(Accounts,
                         Credentials,
                         ::testing::Values(
                             // the registered name is "Bayi8"; the edit delivers capitals
                             CredentialCase{"DEMO-BAYI-0008", "BAYI8", "1234", false, false},
                             CredentialCase{"DEMO-BAYI-0001", "BAYI1", "9999", false, false},
                             CredentialCase{"DEMO-BAYI-0001", "BAYI", "1234", false, false},
                             // inactive: right name and password are saved, then refused
                             CredentialCase{"DEMO-BAYI-0005", "BAYI5", "1234", false, true},
                             CredentialCase{"DEMO-BAYI-0001", "BAYI1", "1234", true, true},
                             // typed in lower case: the edit's capitals match the name
                             CredentialCase{"DEMO-BAYI-0001", "bayi1", "1234", true, true},
                             CredentialCase{"DEMO-BAYI-0004", "BAYI4", "1234", true, true}));

// An unregistered machine gets the request form instead of a comparison. The form is rejected
// through a zero-delay timer, so that reject runs inside its own modal loop. The program then ends
// with code 0, and nothing is written or warned about.
TEST_F(LoginWindow, UnregisteredComputerGetsTheRequestFormThenEnds)
{
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    open(QStringLiteral("DEMO-YOK-4711"));
    type(QStringLiteral("BAYI1"), QStringLiteral("1234"));
    QString caption;
    whenModal<Tformistekyeni>([&caption](Tformistekyeni &w) {
        caption = w.windowTitle();
        QTimer::singleShot(0, &w, &QDialog::reject);
    });
    login();

    EXPECT_EQ(caption, QStringLiteral("Quorvel Otomotiv B2B İstek Formu"));
    EXPECT_EQ(exitCode, 0);
    EXPECT_NE(form->result(), int(QDialog::Accepted));
    EXPECT_FALSE(QFile::exists(iniPath())); // neither compared nor saved
    EXPECT_TRUE(messagesWithText(WrongCredentials).isEmpty());
}

TEST_F(LoginWindow, CancelEndsTheProgram)
{
    // Button2 is "Vazgeç"; it ends the program with code 0 without a login.
    open(QStringLiteral("DEMO-BAYI-0001"));
    QTest::mouseClick(find<QPushButton>("Button2"), Qt::LeftButton);
    EXPECT_EQ(exitCode, 0);
}

// --- Enter in the edits ---

struct EnterCase
{
    const char *edit;
    const char *name;
    const char *password;
    const char *message;    // nullptr: none
    // focusAfter is an object name, looked up with find.
    const char *focusAfter; // the edit that has the focus afterwards
    bool loginStarts;
};

class EnterKey : public LoginWindow, public ::testing::WithParamInterface<EnterCase>
{
};

// Enter in the name field warns when the name is empty or only spaces; otherwise it moves the
// focus to the password. Enter in the password field warns when the password is blank. With both
// filled it starts the login and disables Giriş.
TEST_P(EnterKey, ChecksTheFieldAndMovesOn)
{
    const EnterCase c = GetParam();
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    open(QStringLiteral("DEMO-BAYI-0001"));
    adi()->setText(QString::fromUtf8(c.name));
    sifre()->setText(QString::fromUtf8(c.password));

    qv::UpperCaseEdit *pressed = find<qv::UpperCaseEdit>(c.edit);
    pressed->setFocus();
    QTest::keyClick(pressed, Qt::Key_Return);

    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    if (c.message) {
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.first().text, QString::fromUtf8(c.message));
        EXPECT_EQ(shown.first().kind, int(qv::DialogKind::Warning));
        EXPECT_EQ(shown.first().buttons, qv::buttonSet({qv::mbOK}));
    } else {
        EXPECT_TRUE(shown.isEmpty());
    }
    EXPECT_EQ(form->focusWidget(), find<QWidget>(c.focusAfter));
    EXPECT_EQ(!giris()->isEnabled(), c.loginStarts);
    if (c.loginStarts) {
        // Enter again while it runs does not start a second login.
        QTest::keyClick(sifre(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([this] { return form->result() != 0; }));
        EXPECT_EQ(form->result(), int(QDialog::Accepted));
        EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys,
    EnterKey,
    ::testing::Values(
        EnterCase{"adi", "", "1234", "Lütfen kullanıcı adını giriniz !", "adi", false},
        EnterCase{"adi", "   ", "", "Lütfen kullanıcı adını giriniz !", "adi", false},
        EnterCase{"adi", "BAYI1", "", nullptr, "sifre", false},
        EnterCase{"sifre", "BAYI1", " ", "Lütfen kullanıcı şifresini giriniz !", "sifre", false},
        EnterCase{"sifre", "BAYI1", "1234", nullptr, "sifre", true}));

// --- the update window comes before the comparison ---

class Update : public LoginBase, public ::testing::WithParamInterface<int>
{
};

// The server reports another program version, so the update window runs before the name and
// password are compared. The replaced runner records the version and the connection handed to it,
// and notes whether any box had already appeared. Returning 0 lets the login go on, so the wrong
// password still gets exactly one warning afterwards.
TEST_P(Update, OtherServerVersionOpensTheUpdateWindowFirst)
{
    const int version = GetParam();
    qvtest::DevServer server({QStringLiteral("--program-version"), QString::number(version)});
    qv::SQLConnection bag;
    bag.params()[QStringLiteral("Port")] = QString::number(server.port());
    TSonucBilgisi record;

    std::optional<int> shownVersion;
    qv::SQLConnection *handedOver = nullptr;
    bool comparedBefore = false;
    Tgirisform::setUpdateWindowRunner([&](Tdosyaindir &w, int v) {
        shownVersion = v;
        handedOver = w.bag;
        comparedBefore = !qv::MessageSeam::shown().isEmpty();
        return 0;
    });
    qv::MessageSeam::setAutoAnswer(qv::mrOk);

    Tgirisform form(nullptr);
    form.bagim = &bag;
    form.Bilgim = &record;
    form.idsi = QStringLiteral("DEMO-BAYI-0001");
    form.show();
    form.adi->setText(QStringLiteral("BAYI1"));
    form.sifre->setText(QStringLiteral("WRONG"));
    form.Button1Click();
    // Button1Click is called directly, so completion is judged by Giriş becoming enabled again.
    ASSERT_TRUE(waitFor([&form] { return form.Button1->isEnabled(); }));

    EXPECT_EQ(shownVersion, version);
    EXPECT_EQ(handedOver, &bag);
    EXPECT_FALSE(comparedBefore);
    // When the update window returns the login goes on.
    EXPECT_EQ(messagesWithText(WrongCredentials).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(ServerVersions, Update, ::testing::Values(5, 3));

// --- ayar.ini ---

// The password is not in it, in any form.
TEST_F(LoginWindow, SettingsFileIsReadableTextWithTheTurkishKey)
{
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    open(QStringLiteral("DEMO-BAYI-0001"));
    type(QStringLiteral("BAYI1"), QStringLiteral("1234"));
    login();
    ASSERT_EQ(form->result(), int(QDialog::Accepted));

    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("[kullanici]"));
    EXPECT_TRUE(bytes.contains("isim=BAYI1"));
    EXPECT_FALSE(bytes.contains("sifre"));
    EXPECT_FALSE(bytes.contains("1234"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("hatırla=1").toUtf8()));
    EXPECT_FALSE(bytes.contains('%'));
}

struct RememberCase
{
    bool ticked;
    const char *flag;
};

class RememberMe : public LoginWindow, public ::testing::WithParamInterface<RememberCase>
{
};

// The name is written either way; the password is stored when ticked and
// dropped from the store when not.
TEST_P(RememberMe, NameWrittenAlwaysPasswordStoredOnlyWhenTicked)
{
    const RememberCase c = GetParam();
    ASSERT_TRUE(qv::StoreRememberedPassword(QStringLiteral("ESKI"))); // an earlier login's
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    open(QStringLiteral("DEMO-BAYI-0001"));
    find<QCheckBox>("benihatirla")->setChecked(c.ticked);
    type(QStringLiteral("BAYI1"), QStringLiteral("1234"));
    login();
    ASSERT_EQ(form->result(), int(QDialog::Accepted));

    const QString text = fileText(iniPath());
    EXPECT_TRUE(text.contains(QStringLiteral("isim=BAYI1")));
    EXPECT_TRUE(text.contains(QStringLiteral("hatırla=") + QLatin1String(c.flag)));
    EXPECT_FALSE(text.contains(QStringLiteral("sifre")));
    EXPECT_EQ(qv::ReadRememberedPassword(),
              c.ticked ? std::optional(QStringLiteral("1234")) : std::nullopt);

    // The next start: the name from ayar.ini, the password from the store.
    form.reset();
    open(QStringLiteral("DEMO-BAYI-0001"));
    EXPECT_EQ(find<QCheckBox>("benihatirla")->isChecked(), c.ticked);
    EXPECT_EQ(adi()->text(), c.ticked ? QStringLiteral("BAYI1") : QString());
    EXPECT_EQ(sifre()->text(), c.ticked ? QStringLiteral("1234") : QString());
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Flag,
                         RememberMe,
                         ::testing::Values(RememberCase{true, "1"}, RememberCase{false, "0"}));

struct SettingsCase
{
    const char *name;
    // fileText is written byte for byte, so it also tests CRLF, LF and BOM endings.
    const char *fileText; // nullptr: no file
    const char *stored;   // in the store beforehand; nullptr: nothing
    bool ticked;
    const char *isim;
    const char *sifre;
    const char *storedAfter; // nullptr: nothing
};

class SettingsFile : public LoginBase, public ::testing::WithParamInterface<SettingsCase>
{
};

// A plain "sifre" an earlier version left is moved into the store and out of
// the file at once, so an upgrade loses nothing.
TEST_P(SettingsFile, FillsTheWindowAtCreation)
{
    const SettingsCase c = GetParam();
    if (c.fileText)
        writeFile(iniPath(), QByteArray(c.fileText));
    if (c.stored) {
        ASSERT_TRUE(qv::StoreRememberedPassword(QString::fromUtf8(c.stored)));
    }
    Tgirisform form(nullptr);
    EXPECT_EQ(form.benihatirla->isChecked(), c.ticked);
    EXPECT_EQ(form.adi->text(), QString::fromUtf8(c.isim));
    EXPECT_EQ(form.sifre->text(), QString::fromUtf8(c.sifre));

    EXPECT_EQ(qv::ReadRememberedPassword(),
              c.storedAfter ? std::optional(QString::fromUtf8(c.storedAfter)) : std::nullopt);
    LoginSettings after;
    if (ReadLoginSettings(iniPath(), after)) {
        EXPECT_FALSE(after.sifre.has_value());
    }
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());

    // The next start finds the same.
    Tgirisform again(nullptr);
    EXPECT_EQ(again.adi->text(), QString::fromUtf8(c.isim));
    EXPECT_EQ(again.sifre->text(), QString::fromUtf8(c.sifre));
}

// Without a file the store is not read and keeps its value. A plain password replaces the stored
// one, an empty one empties the store, and hatırla=0 clears it. A non-number flag counts as
// ticked, keys of another section are ignored, and a value may contain '='.
INSTANTIATE_TEST_SUITE_P(
    Files,
    SettingsFile,
    ::testing::Values(
        SettingsCase{"missing", nullptr, nullptr, true, "", "", nullptr},
        // the store is not asked without a file
        SettingsCase{"missingFileStoreUnread", nullptr, "1234", true, "", "", "1234"},
        SettingsCase{"remembered",
                     "[kullanici]\r\nisim=BAYI1\r\nhatırla=1\r\n",
                     "1234",
                     true,
                     "BAYI1",
                     "1234",
                     "1234"},
        SettingsCase{"plainFull",
                     "[kullanici]\r\nisim=BAYI1\r\nsifre=1234\r\nhatırla=1\r\n",
                     nullptr,
                     true,
                     "BAYI1",
                     "1234",
                     "1234"},
        // the file's password is the newer one
        SettingsCase{"plainOverStored",
                     "[kullanici]\nisim=BAYI2\nsifre=55\n",
                     "1234",
                     true,
                     "BAYI2",
                     "55",
                     "55"},
        // no longer wanted: out of the file and not stored
        SettingsCase{"plainNotRemembered",
                     "[kullanici]\nisim=BAYI1\nsifre=1234\nhatırla=0\n",
                     nullptr,
                     false,
                     "",
                     "",
                     nullptr},
        SettingsCase{
            "plainEmpty", "[kullanici]\nisim=BAYI1\nsifre=\n", "ESKI", true, "BAYI1", "", nullptr},
        SettingsCase{
            "notANumber", "[kullanici]\nisim=A\nhatırla=evet\n", nullptr, true, "A", "", nullptr},
        SettingsCase{"plainOtherSection",
                     "[baska]\nisim=X\nhatırla=0\n[kullanici]\nsifre=9\n",
                     nullptr,
                     true,
                     "",
                     "9",
                     "9"},
        SettingsCase{"withBom",
                     "\xEF\xBB\xBF[kullanici]\nisim=\xC5\x9E"
                     "AH\n",
                     nullptr,
                     true,
                     "\xC5\x9E"
                     "AH",
                     "",
                     nullptr},
        SettingsCase{
            "plainValueWithEquals", "[kullanici]\nsifre=a=b\n", nullptr, true, "", "a=b", "a=b"}),
    [](const ::testing::TestParamInfo<SettingsCase> &p) { return std::string(p.param.name); });

// A folder at the ini path makes the file unreadable and unwritable. The window keeps its
// defaults, and SaveSettings fails without a box or an exit.
TEST_F(LoginBase, UnreadableSettingsFileLeavesTheDefaults)
{
    ASSERT_TRUE(QDir().mkpath(iniPath())); // a folder where the file should be
    Tgirisform form(nullptr);
    EXPECT_TRUE(form.benihatirla->isChecked());
    EXPECT_TRUE(form.adi->text().isEmpty());
    form.adi->setText(QStringLiteral("BAYI1"));
    form.SaveSettings(); // cannot be written; nothing else happens
    EXPECT_TRUE(QFileInfo(iniPath()).isDir());
}

// Writing replaces isim and drops the SIFRE key of the kullanici section, whatever its case. It
// keeps the other keys there and the whole other section, including its own sifre. The flag is
// appended as hatırla=0.
TEST_F(LoginBase, WritingKeepsOtherSectionsAndKeys)
{
    writeFile(iniPath(),
              "[genel]\r\ntema=koyu\r\nsifre=baska\r\n\r\n[kullanici]\r\nisim=ESKI\r\n"
              "SIFRE=42\r\nnot=kalsin\r\n");
    ASSERT_TRUE(WriteLoginSettings(
        iniPath(), LoginSettings{QStringLiteral("YENİ"), false, QStringLiteral("42")}));
    // A plain password of ours goes; another section's key is not ours.
    EXPECT_EQ(fileText(iniPath()),
              QStringLiteral("[genel]\r\ntema=koyu\r\nsifre=baska\r\n\r\n[kullanici]\r\n"
                             "isim=YENİ\r\nnot=kalsin\r\nhatırla=0\r\n"));
}

// --- no Secret Service ---

struct NoStoreCase
{
    const char *name;
    const char *fileText; // nullptr: no file
    // toldAtCreation: the "not remembered" message comes when the window is created; otherwise it
    // comes at the first save.
    bool toldAtCreation;  // else at the first save
};

// The process must never have reached a Secret Service, so each case runs
// again in a child of this executable whose session bus leads nowhere.
class NoSecretService : public LoginWindow, public ::testing::WithParamInterface<NoStoreCase>
{
protected:
    // Runs this very test in the child and fails unless it passed there.
    void runInChild()
    {
        // Filters the child to exactly this test. The PASSED line below proves that one test ran,
        // so a filter matching nothing still fails.
        const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter
            = std::string("--gtest_filter=") + t->test_suite_name() + "." + t->name();
        // The child's session bus address points at a file that does not exist in the temporary
        // folder, so no Secret Service can be reached.
        qvchild::ChildProcess child(
            QCoreApplication::applicationFilePath().toStdString(),
            {filter},
            {{NoSecretServiceChild, "1"},
             {"DBUS_SESSION_BUS_ADDRESS",
              "unix:path=" + config.filePath(QStringLiteral("no-bus")).toStdString()}},
            qvchild::ChildProcess::Capture::StdoutAndStderr);
        const int code = child.wait(240000);
        const std::string output = child.output();
        EXPECT_EQ(code, 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    }

    // Logs in as BAYI1 and waits for the window to close.
    void loginOnce()
    {
        type(QStringLiteral("BAYI1"), QStringLiteral("1234"));
        login();
        ASSERT_EQ(form->result(), int(QDialog::Accepted));
    }
};

// The parent only runs the child. In the child the message comes exactly once per run: at creation
// when an old plain password must move to the store, else at the first save. The name is written
// without the password, and the next window shows the name alone.
TEST_P(NoSecretService, NameRememberedPasswordNotAndToldOncePerRun)
{
    if (!qEnvironmentVariableIsSet(NoSecretServiceChild)) {
        runInChild();
        return;
    }
    const NoStoreCase c = GetParam();
    if (c.fileText)
        writeFile(iniPath(), QByteArray(c.fileText));
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    open(QStringLiteral("DEMO-BAYI-0001"));
    EXPECT_EQ(messagesWithText(PasswordNotRememberedMessage).size(), c.toldAtCreation ? 1 : 0);
    if (c.fileText) {
        // An earlier version's password still serves this run.
        EXPECT_EQ(adi()->text(), QStringLiteral("BAYI1"));
        EXPECT_EQ(sifre()->text(), QStringLiteral("1234"));
        EXPECT_FALSE(fileText(iniPath()).contains(QStringLiteral("sifre")));
    }
    loginOnce();

    const QList<qv::DialogRecord> told = messagesWithText(PasswordNotRememberedMessage);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().kind, int(qv::DialogKind::Warning));
    EXPECT_EQ(told.first().buttons, qv::buttonSet({qv::mbOK}));
    const QString text = fileText(iniPath());
    EXPECT_TRUE(text.contains(QStringLiteral("isim=BAYI1")));
    EXPECT_TRUE(text.contains(QStringLiteral("hatırla=1")));
    EXPECT_FALSE(text.contains(QStringLiteral("sifre")));
    EXPECT_FALSE(text.contains(QStringLiteral("1234")));

    // The next window has the name only; another login is not told again.
    form.reset();
    open(QStringLiteral("DEMO-BAYI-0001"));
    EXPECT_EQ(adi()->text(), QStringLiteral("BAYI1"));
    EXPECT_EQ(sifre()->text(), QString());
    loginOnce();
    EXPECT_EQ(messagesWithText(PasswordNotRememberedMessage).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Starts,
    NoSecretService,
    ::testing::Values(
        NoStoreCase{"firstLogin", nullptr, false},
        NoStoreCase{"upgrade", "[kullanici]\r\nisim=BAYI1\r\nsifre=1234\r\nhatırla=1\r\n", true}),
    [](const ::testing::TestParamInfo<NoStoreCase> &p) { return std::string(p.param.name); });

// --- the main window side ---

class MainWindowLogin : public LoginBase
{
protected:
    static void SetUpTestSuite() { server = new qvtest::DevServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        LoginBase::SetUp();
        // CreateLoginRecord runs before the port is set, so the connection whose params are
        // changed here must already exist.
        form = std::make_unique<TForm1>();
        form->CreateLoginRecord();
        form->bagc->params()[QStringLiteral("Port")] = QString::number(server->port());
    }
    void TearDown() override
    {
        form.reset();
        LoginBase::TearDown();
    }

    // Answers the login window RunLogin shows.
    void signInAs(const QString &machine, const QString &name, const QString &password)
    {
        // Sets the machine id as well, because RunLogin builds the window and the test cannot
        // reach it earlier.
        whenModal<Tgirisform>([machine, name, password](Tgirisform &w) {
            w.idsi = machine;
            w.adi->setText(name);
            w.sifre->setText(password);
            w.Button1Click();
        });
    }

    bool campaignTabVisible() const
    {
        // isTabVisible needs an index, so the campaign page is looked up by its widget.
        return form->sPageControl1->isTabVisible(form->sPageControl1->indexOf(form->skampanyali));
    }

    static qvtest::DevServer *server;
    std::unique_ptr<TForm1> form;
};

qvtest::DevServer *MainWindowLogin::server = nullptr;

struct DealerCase
{
    const char *machine;
    const char *name;
    int type;
};

class DealerLogin : public MainWindowLogin, public ::testing::WithParamInterface<DealerCase>
{
};

// RunLogin shows the login window modally and then applies the user type. Type 4 hides the
// campaign tab and KAMPFIYAT, type 3 hides DURUM in the basket grid, and dealers never see the
// salesperson controls or the reports menu.
TEST_P(DealerLogin, EndsWithOkAndAppliesTheUserType)
{
    const DealerCase c = GetParam();
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    signInAs(QString::fromLatin1(c.machine), QString::fromLatin1(c.name), QStringLiteral("1234"));
    form->RunLogin();

    EXPECT_FALSE(exitCode.has_value());
    EXPECT_EQ(form->sbilgi->MusteriTipi(), c.type);
    EXPECT_EQ(form->sbilgi->ADI(), QString::fromLatin1(c.name));
    EXPECT_TRUE(form->musteritus->isHidden());
    EXPECT_FALSE(form->R1->isVisible());
    EXPECT_EQ(campaignTabVisible(), c.type != 4);
    EXPECT_EQ(form->cxGrid2->columnByFieldName(u"DURUM")->visible(), c.type != 3);
    EXPECT_EQ(form->cxGrid1->columnByFieldName(u"KAMPFIYAT")->visible(), c.type != 4);
}

INSTANTIATE_TEST_SUITE_P(Dealers,
                         DealerLogin,
                         ::testing::Values(DealerCase{"DEMO-BAYI-0001", "BAYI1", 0},
                                           DealerCase{"DEMO-BAYI-0003", "BAYI3", 3},
                                           DealerCase{"DEMO-BAYI-0004", "BAYI4", 4}));

TEST_F(MainWindowLogin, ClosingTheLoginWindowEndsTheProgram)
{
    whenModal<Tgirisform>([](Tgirisform &w) { w.close(); });
    form->RunLogin();
    EXPECT_EQ(exitCode, 0);
}

// Accepting while the external address holds only spaces ends the program with code 0, so a blank
// address counts as none.
TEST_F(MainWindowLogin, NoExternalAddressEndsTheProgram)
{
    whenModal<Tgirisform>([this](Tgirisform &w) {
        w.accept();
        form->sbilgi->setDisip(QStringLiteral("  "));
    });
    form->RunLogin();
    EXPECT_EQ(exitCode, 0);
}

struct TypeCase
{
    int type;
    bool salesperson;
    bool basketStatus;
    bool campaigns;
    bool reports; // "Raporlar", shown before
};

class UserType : public MainWindowLogin, public ::testing::WithParamInterface<TypeCase>
{
};

// Only types 1 and 2 show the salesperson controls and the stock columns. Type 3 hides the basket
// status and the reports, and type 4 hides the campaigns and the reports. Type 7 behaves like 0.
TEST_P(UserType, ChangesTheMainWindow)
{
    const TypeCase c = GetParam();
    // R1 starts visible, so the types that hide the reports are seen to hide it.
    form->R1->setVisible(true); // so that hiding it is seen
    form->sbilgi->setMusteriTipi(c.type);
    form->ApplyUserType();

    EXPECT_EQ(!form->musteritus->isHidden(), c.salesperson);
    EXPECT_EQ(form->R1->isVisible(), c.reports);
    for (qv::DBGrid *g : {form->cxGrid1, form->cxGrid6, form->cxkampanyali})
        for (const char16_t *f : {u"KALAN", u"ALINANSIPARIS", u"VERILENSIPARIS"}) {
            EXPECT_EQ(g->columnByFieldName(f)->visible(), c.salesperson);
            EXPECT_EQ(g->columnByFieldName(f)->offered(), c.salesperson);
        }
    EXPECT_EQ(form->cxGrid2->columnByFieldName(u"KALAN")->visible(), c.salesperson);
    EXPECT_EQ(form->cxGrid2->columnByFieldName(u"DURUM")->visible(), c.basketStatus);
    EXPECT_EQ(form->cxGrid2->columnByFieldName(u"DURUM")->offered(), c.basketStatus);
    EXPECT_EQ(campaignTabVisible(), c.campaigns);
    for (qv::DBGrid *g : {form->cxGrid1, form->cxGrid6})
        for (const char16_t *f : {u"KAMPFIYAT", u"K"}) {
            EXPECT_EQ(g->columnByFieldName(f)->visible(), c.campaigns);
            EXPECT_EQ(g->columnByFieldName(f)->offered(), c.campaigns);
        }
}

INSTANTIATE_TEST_SUITE_P(Types,
                         UserType,
                         ::testing::Values(TypeCase{0, false, true, true, true},
                                           TypeCase{1, true, true, true, true},
                                           TypeCase{2, true, true, true, true},
                                           TypeCase{3, false, false, true, false},
                                           TypeCase{4, false, true, false, false},
                                           TypeCase{7, false, true, true, true}));

TEST_F(MainWindowLogin, HeaderLabelsFromTheRecord)
{
    form->sbilgi->setADI(QStringLiteral("BAYI1"));
    form->sbilgi->setCariAdi(QStringLiteral("DEMO OTO"));
    form->sbilgi->setSaticiAdi(QStringLiteral("Ayşe"));
    form->sbilgi->setSaticiTelefon(QStringLiteral("0532"));
    form->sbilgi->setSaticiMail(QStringLiteral("a@b.c"));
    form->AnaBilgiAl();
    EXPECT_EQ(form->kullanicilbl->text(), QStringLiteral("BAYI1"));
    EXPECT_EQ(form->cariadilbl->text(), QStringLiteral("DEMO OTO"));
    // The salesperson label joins the name, "Telefonu:" and the phone, then "email:" and the mail,
    // with single spaces.
    EXPECT_EQ(form->saticilbl->text(), QStringLiteral("Ayşe Telefonu: 0532 email: a@b.c"));
}

} // namespace

namespace {

TEST_F(MainWindowLogin, StartupContentFillsTheHeaderOnTheUiThread)
{
    form->sbilgi->setADI(QStringLiteral("BAYI2"));
    form->sbilgi->setCariAdi(QStringLiteral("ÖRNEK OTO"));
    form->bagc->params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
    // The opening screens the server offers are closed unseen.
    form->execDialog = [](QDialog &d) {
        d.reject();
    };
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    form->StartStartupContent();
    // The step runs in the background and hands the labels over.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return form->kullanicilbl->text() == QStringLiteral("BAYI2"); }, 60000));
    EXPECT_EQ(form->cariadilbl->text(), QStringLiteral("ÖRNEK OTO"));
    // Waits for the step to finish, so that the form is not destroyed while it still runs.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->startupContentRunning(); }, 60000));
}

} // namespace
