/*
 * Tests the payment-page helpers. EncodePaymentValue is checked against Qt's own percent-encoder,
 * PaymentAddress for its query layout, and the browser helpers for their Chrome path lists and
 * FindPaymentBrowser's choice. OpenPaymentPage is checked for its outcomes: Chrome started, no
 * balance, the default browser, and no browser at all. The PaymentPage fixture swaps the browser
 * launcher for a recorder and makes every message box answer OK, so no process or window appears.
 * Each test then reads back the recorded launches or the dialogs kept by MessageSeam. The last
 * test sends a real request to a DevServer and checks that the page shows every value as it was
 * sent.
 */
#include "odemesayfasi.h"

#include "baglantiu.h"
#include "connection.h"
#include "devserverfixture.h"
#include "messageseam.h"
#include "proxim.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Gives gtest each case's own name as the instance suffix instead of its index; gtest needs these
// names to be unique and made only of letters, digits and underscores.
struct CaseName
{
    template<typename T>
    std::string operator()(const ::testing::TestParamInfo<T> &param) const
    {
        return param.param.name;
    }
};

// The printable ASCII characters a value keeps as they are.
QByteArray keptCharacters()
{
    // These printable characters are percent-encoded. Every other character from '!' (0x21) up to
    // '~' (0x7E) is kept. The space (0x20), the control characters and every non-ASCII byte fall
    // outside the loop's range, so they are encoded too.
    const QByteArray encoded("*<>%\"{}|^[]`&=+#?/\\");
    QByteArray kept;
    for (char c = 0x21; c < 0x7F; ++c)
        if (!encoded.contains(c))
            kept += c;
    return kept;
}

// One encoding case: name becomes the test suffix and value is a UTF-16 literal; both point at
// static literals, so the struct can be copied freely.
struct EncodeCase
{
    const char *name;
    const char16_t *value;
};

class PaymentValue : public ::testing::TestWithParam<EncodeCase>
{
};

// The reference result comes from QUrl::toPercentEncoding, which encodes the UTF-8 bytes of each
// character. For "ÖZ TİCARET" it gives "%C3%96Z%20T%C4%B0CARET", as the PaymentAddress test also
// expects.
TEST_P(PaymentValue, AgreesWithAnIndependentEncoder)
{
    const QString value = QString::fromUtf16(GetParam().value);
    // The second argument of toPercentEncoding lists the characters left as they are, in addition
    // to the letters, digits and -._~ that it never encodes.
    const QString expected = QString::fromLatin1(QUrl::toPercentEncoding(value, keptCharacters()));
    EXPECT_EQ(EncodePaymentValue(value), expected);
    // And it reads back as it was.
    EXPECT_EQ(QUrl::fromPercentEncoding(EncodePaymentValue(value).toLatin1()), value);
}

// The cases cover Turkish letters, balances with a dot, a comma and a minus sign, every character
// of the encoded list, the query delimiters, and control characters including 0x7F, which lies
// outside the kept range. They also cover the kept punctuation, multi-byte UTF-8 and the empty
// string.
INSTANTIATE_TEST_SUITE_P(Values,
                         PaymentValue,
                         ::testing::Values(EncodeCase{"TurkishName", u"ÖZ TİCARET"},
                                           EncodeCase{"AllTurkishLetters", u"çğıöşü ÇĞİÖŞÜ"},
                                           EncodeCase{"Balance", u"1234.50"},
                                           EncodeCase{"NegativeGroupedBalance", u"-1.234,50"},
                                           EncodeCase{"Zero", u"0"},
                                           EncodeCase{"Unsafe", u"*<>%\"{}|^[]`"},
                                           EncodeCase{"Delimiters", u"A&B = C/D\\E?F#G+H"},
                                           EncodeCase{"Controls", u"a\tb\r\nc\x7f"},
                                           EncodeCase{"Kept", u"-._~!$'(),;:@"},
                                           EncodeCase{"NonLatin", u"€ ß 漢"},
                                           EncodeCase{"Empty", u""}),
                         CaseName());

// The address is the base followed by "brevakart.html?carino=<number>&sube=MERKEZ&firmasi=<encoded
// name>&bakiye=<encoded balance>". The first call compares the whole string; the second parses it
// back.
TEST(PaymentAddress, KeepsItsStructureAndEncodesTheValues)
{
    const QString base = QStringLiteral("https://odeme.quorvel.com.tr/");
    EXPECT_EQ(PaymentAddress(1001, QStringLiteral("ÖZ TİCARET"), QStringLiteral("1234.50"), base),
              QStringLiteral("https://odeme.quorvel.com.tr/brevakart.html?carino=1001&sube=MERKEZ"
                             "&firmasi=%C3%96Z%20T%C4%B0CARET&bakiye=1234.50"));

    // A name with the query's own delimiters still arrives whole.
    const QString name = QStringLiteral("A&B=C ORTAKLARI #1 + ŞÜKRÜ/İZMİR");
    // The name holds '&', '=', '#', '+' and '/'. Because each of them is encoded, the query still
    // splits into exactly four items and no fragment is cut off at '#'.
    const QUrl url(PaymentAddress(1042, name, QStringLiteral("-5,00"), base));
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.host(), QStringLiteral("odeme.quorvel.com.tr"));
    EXPECT_EQ(url.path(), QStringLiteral("/brevakart.html"));
    EXPECT_FALSE(url.hasFragment());
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItems().size(), 4);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("carino")), QStringLiteral("1042"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("sube")), QStringLiteral("MERKEZ"));
    // FullyDecoded is needed so that the encoded '+', space and '#' come back as themselves rather
    // than in their encoded form.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("firmasi"), QUrl::FullyDecoded), name);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("bakiye"), QUrl::FullyDecoded),
              QStringLiteral("-5,00"));

    // PaymentAddress joins the base and the page name without adding a separator, so the default
    // base must end in '/'. The three-argument call below uses that default, even with an empty
    // name.
    EXPECT_TRUE(PaymentSiteBase().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(PaymentAddress(1, QString(), QStringLiteral("0")).startsWith(PaymentSiteBase()));
}

// The candidates are in search order, and only the last one depends on the given user name, which
// fills the Users folder.
TEST(PaymentBrowser, WindowsPathsInTheirOrder)
{
    EXPECT_EQ(
        WindowsChromePaths(QStringLiteral("ayse")),
        QStringList({
            QStringLiteral("C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe"),
            QStringLiteral("C:\\Program Files (x86)\\Google\\Application\\chrome.exe"),
            QStringLiteral("C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"),
            QStringLiteral("C:\\Program Files\\Google\\Chrome\\chrome.exe"),
            QStringLiteral(
                "C:\\Users\\ayse\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe"),
        }));
#ifndef Q_OS_WIN
    // On other platforms the payment browser is looked for only in the Linux list.
    EXPECT_EQ(PaymentBrowserCandidates(), LinuxChromePaths());
#endif
}

// FindPaymentBrowser returns the first candidate that is an existing regular file. A missing path
// and a folder are skipped; no match or an empty list gives a null QString.
TEST(PaymentBrowser, FirstExistingFileWins)
{
    QTemporaryDir dir;
    // Creates an empty file and returns its path; the QFile closes when the lambda returns.
    const auto file = [&dir](const char *name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    };
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QDir().mkpath(folder);
    const QString second = file("chromium");
    const QString third = file("chrome");
    EXPECT_EQ(FindPaymentBrowser({missing, folder, second, third}), second);
    EXPECT_EQ(FindPaymentBrowser({missing, folder}), QString());
    EXPECT_EQ(FindPaymentBrowser({}), QString());
}

class PaymentPage : public ::testing::Test
{
protected:
    // Clears recorded dialogs, makes every box answer OK, and replaces the launcher with a
    // recorder that reports success. It also gives the record account 1001 with its name, and
    // creates an empty file named chrome to be the only candidate.
    void SetUp() override
    {
        qv::MessageSeam::clear();
        qv::MessageSeam::setAutoAnswer(qv::mrOk);
        SetBrowserLauncher([this](const QString &program, const QStringList &arguments) {
            launched.append({program, arguments});
            return true;
        });
        bilgi.setCARINO(1001);
        bilgi.setCariAdi(QStringLiteral("ÖZ TİCARET"));
        QFile f(dir.filePath(QStringLiteral("chrome")));
        f.open(QIODevice::WriteOnly);
        // fileName() of a QFile is the path it was built with, so browser is the full path inside
        // dir.
        browser = f.fileName();
    }
    // Puts back the real launcher so that a later test in this process does not record into a
    // destroyed fixture.
    void TearDown() override
    {
        SetBrowserLauncher(nullptr);
        qv::MessageSeam::setAutoAnswer(qv::mrNone);
        qv::MessageSeam::clear();
    }

    // Declared before browser and removed, with the chrome file, when the fixture is destroyed.
    QTemporaryDir dir;
    QString browser;
    TSonucBilgisi bilgi;
    // One entry per launcher call, in call order: the program and its argument list.
    QList<std::pair<QString, QStringList>> launched;
};

// Chrome gets the address as its single argument, unsplit. The check for "firmasi=...&" shows the
// encoded name is followed directly by the next parameter.
TEST_F(PaymentPage, StartsTheBrowserWithTheAddressAsItsOnlyArgument)
{
    // A balance of a single zero is a balance.
    EXPECT_TRUE(OpenPaymentPage(bilgi, QStringLiteral("0"), nullptr, {browser}));
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0].first, browser);
    EXPECT_EQ(launched[0].second,
              QStringList{PaymentAddress(1001, QStringLiteral("ÖZ TİCARET"), QStringLiteral("0"))});
    EXPECT_TRUE(launched[0].second[0].contains(QStringLiteral("firmasi=%C3%96Z%20T%C4%B0CARET&")));
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
}

// An empty balance launches nothing, returns false and shows exactly one box with the title
// "Hata".
TEST_F(PaymentPage, NoBalanceIsAConnectionError)
{
    EXPECT_FALSE(OpenPaymentPage(bilgi, QString(), nullptr, {browser}));
    EXPECT_TRUE(launched.isEmpty());
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("Bağlantı Hatası \r\nLütfen Sonra Tekrar Deneyiniz !"));
    EXPECT_EQ(shown[0].title, QStringLiteral("Hata"));
}

// Receives what QDesktopServices hands to the default browser.
class UrlReceiver : public QObject
{
    Q_OBJECT
public:
    // Each URL that QDesktopServices routes here, in arrival order.
    QList<QUrl> opened;
public slots:
    // setUrlHandler calls this slot by name, so it must be a slot; that needs Q_OBJECT and the moc
    // include at the end of the file.
    void open(const QUrl &url) { opened.append(url); }
};

// The only candidate does not exist, so OpenPaymentPage falls back to QDesktopServices::openUrl.
// The handler for the address's scheme catches that call instead of the system browser and is
// removed at once, so later tests are not redirected.
TEST_F(PaymentPage, WithoutChromeTheDefaultBrowserOpensTheAddress)
{
    const QString address = PaymentAddress(1001, QStringLiteral("ÖZ TİCARET"), QStringLiteral("5"));
    const QString scheme = QUrl(address).scheme();
    // An empty scheme would register the handler for no real address, so the test stops here and
    // prints the address.
    ASSERT_FALSE(scheme.isEmpty()) << address.toStdString();
    UrlReceiver receiver;
    QDesktopServices::setUrlHandler(scheme, &receiver, "open");
    EXPECT_TRUE(OpenPaymentPage(
        bilgi, QStringLiteral("5"), nullptr, {dir.filePath(QStringLiteral("none"))}));
    QDesktopServices::unsetUrlHandler(scheme);
    EXPECT_TRUE(launched.isEmpty());
    ASSERT_EQ(receiver.opened.size(), 1);
    // Comparing the fully encoded form with the address shows that the URL reached the handler
    // unchanged.
    EXPECT_EQ(receiver.opened[0].toString(QUrl::FullyEncoded), address);
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
}

// The default-browser opener is replaced by one that fails, so both ways fail. OpenPaymentPage
// still returns true; it shows one "Uyarı" warning after exactly one attempt with the default
// browser.
TEST_F(PaymentPage, NoBrowserAtAllIsAWarning)
{
    QList<QUrl> tried;
    SetDefaultBrowserOpener([&tried](const QUrl &url) {
        tried.append(url);
        return false;
    });
    EXPECT_TRUE(OpenPaymentPage(
        bilgi, QStringLiteral("1234.50"), nullptr, {dir.filePath(QStringLiteral("none"))}));
    SetDefaultBrowserOpener(nullptr);
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_EQ(tried.size(), 1);
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(
        shown[0].text,
        QStringLiteral(
            "Sisteminiz Güvenli Değil\r\nÖdeme Alamıyoruz !\r\nLütfen Windows'u güncelleyiniz"));
    EXPECT_EQ(shown[0].title, QStringLiteral("Uyarı"));
}

// Reads account 1001's balance through the server proxy, then fetches the payment address from the
// server's web port. The '&' in the name must arrive whole and come back HTML-escaped as &amp;.
TEST(PaymentSite, ReceivesTheAccountAsSent)
{
    qvtest::DevServer server;
    ASSERT_NE(server.webPort(), 0);
    qv::SQLConnection c;
    c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
    c.params()[QStringLiteral("Port")] = QString::number(server.port());
    // The connection must be open before the proxy is built on its DBX connection.
    c.open();
    TServerMethods1Client proxy(c.DBXConnection_());
    const QString bakiye = proxy.CariDurumVer(1001);
    ASSERT_FALSE(bakiye.isEmpty());

    const QString name = QStringLiteral("ÖZ TİCARET & ORTAKLARI");
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.webPort());
    QNetworkAccessManager net;
    QNetworkReply *reply = net.get(QNetworkRequest(QUrl(PaymentAddress(1001, name, bakiye, base))));
    // QNetworkAccessManager works asynchronously, so a local event loop runs until the reply
    // finishes; there is no timeout of its own.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    const QString page = QString::fromUtf8(reply->readAll());
    // The reply belongs to net, and deleteLater frees it once control returns to an event loop.
    reply->deleteLater();
    EXPECT_TRUE(page.contains(QStringLiteral("<td id=\"carino\">1001</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td id=\"sube\">MERKEZ</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td id=\"firmasi\">ÖZ TİCARET &amp; ORTAKLARI</td>")))
        << page.toStdString();
    EXPECT_TRUE(
        page.contains(QStringLiteral("<td id=\"bakiye\">") + bakiye + QStringLiteral("</td>")));
}

} // namespace

#include "odemesayfasi_test.moc"
