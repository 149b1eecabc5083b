// The web-site stand-in over real sockets: pictures, payment page, request
// form, installer, and what bad input does to it.

#include "database.h"
#include "devserverfixture.h"
#include "webpages.h"
#include "website.h"

#include <QFile>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Tests a qv::WebSite over loopback TCP by sending hand-built HTTP/1.1 requests and splitting each
// reply into status, header block and body. One suite-wide fixture builds a temporary DevDatabase
// with 120 stock items, starts the site on a port picked by the system, and collects its log lines
// under a mutex, so every WebSiteTest case shares the same database, site and log. Tests read the
// STOK and GELEN_MAIL tables directly to choose items and to count stored mails before and after
// requests. The last tests call decodeQuery and answerWebRequest without a socket, or start a full
// DevServer and fetch from its web port.
struct RawReply
{
    int status = 0;
    QByteArray headers;
    QByteArray body;
};

// Sends the bytes as they are and reads until the server closes.
RawReply rawRequest(std::uint16_t port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    // The bounds only guard against a hang; the server closes after its reply.
    if (!socket.waitForConnected(30000))
        return {};
    socket.write(request);
    socket.waitForBytesWritten(30000);
    QByteArray all;
    // waitForReadyRead returns false once the peer closes or 30 s pass, which ends the loop.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(30000))
        all += socket.readAll();
    // Picks up bytes that arrived together with the close.
    all += socket.readAll();
    RawReply r;
    const qsizetype end = all.indexOf("\r\n\r\n");
    // A failed connect, an empty read or a reply without a status line or blank line leaves status
    // 0, so the status checks in the tests fail instead of crashing.
    if (!all.startsWith("HTTP/1.1 ") || end < 0)
        return r;
    // "HTTP/1.1 " is 9 bytes, so the code sits at bytes 9 to 11: "HTTP/1.1 404 Not Found" gives
    // 404.
    r.status = all.mid(9, 3).toInt();
    // The header block keeps the status line and the '\r' of each line.
    r.headers = all.left(end);
    // Everything after the first blank line counts as body, including any later replies on the
    // same connection, which the keep-alive test relies on.
    r.body = all.mid(end + 4);
    return r;
}

RawReply get(std::uint16_t port, const QByteArray &target)
{
    // Connection: close makes the server end the connection after one reply, so the read loop in
    // rawRequest stops without waiting for the timeout.
    return rawRequest(
        port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

RawReply postForm(std::uint16_t port, const QByteArray &target, const QByteArray &body)
{
    // Content-Length is the byte size of the already percent-encoded body.
    return rawRequest(port,
                      "POST " + target
                          + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

// Case-insensitive lookup that returns the first matching header's trimmed value, or an empty
// array when none matches.
QByteArray header(const RawReply &r, const QByteArray &name)
{
    for (const QByteArray &line : r.headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // trimmed() drops the '\r' left by splitting on '\n'; colon > 0 skips lines with no name
        // before the colon.
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

class WebSiteTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        qv::DevDatabaseOptions o;
        o.path = dir->filePath(QStringLiteral("web.sqlite"));
        o.stockCount = 120;
        db = new qv::DevDatabase(o);
        site = new qv::WebSite(*db);
        site->setLogger([](const std::string &line) {
            std::lock_guard lock(logMutex);
            logLines.push_back(line);
        });
        // Port 0 lets the system choose a free port, which port() reads back from the site.
        site->start("127.0.0.1", 0);
    }
    static void TearDownTestSuite()
    {
        // The site goes first because it was built on the database, and the temporary directory
        // holding the database file goes last.
        delete site;
        delete db;
        delete dir;
    }

    // Returns the lowest STOKNO matching the SQL condition, or -1 when MIN yields NULL because no
    // row matches or the query fails.
    static int itemWhere(const QString &condition)
    {
        QSqlQuery q(db->connection());
        q.exec(QStringLiteral("SELECT MIN(STOKNO) FROM STOK WHERE ") + condition);
        return q.next() && !q.value(0).isNull() ? q.value(0).toInt() : -1;
    }

    static int mailCount()
    {
        QSqlQuery q(db->connection());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM GELEN_MAIL"));
        // -1 marks a failed query, so a broken table shows up as a count mismatch.
        return q.next() ? q.value(0).toInt() : -1;
    }

    static std::uint16_t port() { return site->port(); }

    static QTemporaryDir *dir;
    static qv::DevDatabase *db;
    static qv::WebSite *site;
    static std::mutex logMutex;
    static std::vector<std::string> logLines;
};

QTemporaryDir *WebSiteTest::dir = nullptr;
qv::DevDatabase *WebSiteTest::db = nullptr;
qv::WebSite *WebSiteTest::site = nullptr;
std::mutex WebSiteTest::logMutex;
std::vector<std::string> WebSiteTest::logLines;

TEST_F(WebSiteTest, PictureKindFollowsTheItem)
{
    // The expected types assume the site serves PNG for even item numbers and JPEG for odd ones
    // among items whose RESIM flag is 1.
    const int pngItem = itemWhere(QStringLiteral("RESIM = 1 AND STOKNO % 2 = 0"));
    const int jpegItem = itemWhere(QStringLiteral("RESIM = 1 AND STOKNO % 2 = 1"));
    const int noPicture = itemWhere(QStringLiteral("RESIM = 0"));
    ASSERT_GT(pngItem, 0);
    ASSERT_GT(jpegItem, 0);
    ASSERT_GT(noPicture, 0);

    struct Case
    {
        int stokno;
        int status;
        QByteArray contentType;
        QByteArray magic;
    };
    const Case cases[] = {
        {pngItem, 200, "image/png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {jpegItem, 200, "image/jpeg", QByteArray("\xff\xd8\xff", 3)},
        {noPicture, 404, {}, {}},
        {99999999, 404, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stokno);
        const RawReply r = get(port(), "/resimgoster.ashx?id=" + QByteArray::number(c.stokno));
        EXPECT_EQ(r.status, c.status);
        if (c.status != 200)
            continue;
        EXPECT_EQ(header(r, "Content-Type"), c.contentType);
        EXPECT_TRUE(r.body.startsWith(c.magic));
        // The declared length must match the bytes actually read before the close.
        EXPECT_EQ(header(r, "Content-Length").toLongLong(), r.body.size());
        // The same item always gives the same bytes.
        EXPECT_EQ(get(port(), "/resimgoster.ashx?id=" + QByteArray::number(c.stokno)).body, r.body);
    }
}

TEST_F(WebSiteTest, PaymentPageShowsTheValuesAsText)
{
    // firmasi decodes to "<script>alert(1)</script> ÖZ & OĞUL", which the page must show
    // HTML-escaped; bakiye keeps its comma unchanged.
    const RawReply r = get(port(),
                           "/brevakart.html?carino=1001&sube=MERKEZ&firmasi="
                           "%3Cscript%3Ealert(1)%3C%2Fscript%3E%20%C3%96Z%20%26%20O%C4%9EUL"
                           "&bakiye=1.234,56");
    ASSERT_EQ(r.status, 200);
    const QString page = QString::fromUtf8(r.body);
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(
        page.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt; ÖZ &amp; OĞUL")))
        << page.toStdString();
    // The >value< checks expect each value to be the whole text of one element.
    EXPECT_TRUE(page.contains(QStringLiteral(">1001<")));
    EXPECT_TRUE(page.contains(QStringLiteral(">MERKEZ<")));
    EXPECT_TRUE(page.contains(QStringLiteral(">1.234,56<")));
}

TEST_F(WebSiteTest, RequestFormIsStored)
{
    // The id value holds double quotes, which must come back as &quot; inside the hidden field's
    // value attribute.
    const RawReply form = get(port(), "/formmailgonder.aspx?carino=0&kullanici=%20&id=PC-%22X%22");
    ASSERT_EQ(form.status, 200);
    const QString page = QString::fromUtf8(form.body);
    EXPECT_TRUE(page.contains(QStringLiteral("<form")));
    EXPECT_TRUE(page.contains(QStringLiteral("name=\"id\" value=\"PC-&quot;X&quot;\"")));

    const int before = mailCount();
    // In a form body '+' must decode to a space and %0D%0A to a CRLF inside KONU; ADRES1 is not
    // sent at all.
    const RawReply done = postForm(port(),
                                   "/formmailgonder.aspx",
                                   "id=YENI-PC-77&FIRMAADI=%C3%96Z+T%C4%B0CARET&TELEFON=0212+555"
                                   "&YETKILI=Ali+Veli&MAIL=a%40b.com.tr&KONU=sat%C4%B1r1%0D%0Asat"
                                   "%C4%B1r2");
    ASSERT_EQ(done.status, 200);
    EXPECT_TRUE(QString::fromUtf8(done.body).contains(QStringLiteral("Teşekkür")));
    EXPECT_EQ(mailCount(), before + 1);

    QSqlQuery q(db->connection());
    // The highest SIRANO is taken as the row just inserted.
    q.exec(QStringLiteral("SELECT BILGISAYARID, FIRMAADI, TELEFON, YETKILI, MAIL, KONU, ADRES1 "
                          "FROM GELEN_MAIL ORDER BY SIRANO DESC LIMIT 1"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("YENI-PC-77"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("ÖZ TİCARET"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("0212 555"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("Ali Veli"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("a@b.com.tr"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("satır1\r\nsatır2"));
    // A field missing from the post is stored as an empty string.
    EXPECT_EQ(q.value(6).toString(), QString());
}

TEST_F(WebSiteTest, IncompleteOrForeignPostsAreNotStored)
{
    const int before = mailCount();
    struct Case
    {
        const char *name;
        QByteArray request;
        int status;
    };
    // Each Content-Length matches its body exactly (33 and 30 bytes), so the refusal is due to the
    // missing FIRMAADI or id field, or to the JSON content type, and not to truncation.
    const Case cases[] = {
        {"no firm name",
         "POST /formmailgonder.aspx HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: 33\r\n\r\n"
         "id=PC-1&TELEFON=1&YETKILI=A&X=123",
         400},
        {"no machine id",
         "POST /formmailgonder.aspx HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: 30\r\n\r\n"
         "FIRMAADI=F&TELEFON=1&YETKILI=A",
         400},
        {"not a form",
         "POST /formmailgonder.aspx HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
         "application/json\r\nContent-Length: 2\r\n\r\n{}",
         415},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rawRequest(port(), c.request).status, c.status);
    }
    // No refused post may add a row.
    EXPECT_EQ(mailCount(), before);
}

TEST_F(WebSiteTest, InstallerIsAFixedShellScript)
{
    // Both paths must give the same fixed script of 327680 bytes, equal to installerBytes().
    for (const char *target : {"/QuorvelSetup.exe", "/exe/QuorvelSetup.exe"}) {
        SCOPED_TRACE(target);
        const RawReply r = get(port(), target);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(header(r, "Content-Length"), "327680");
        EXPECT_EQ(r.body.size(), 327680);
        EXPECT_TRUE(r.body.startsWith("#!/bin/sh\n"));
        EXPECT_EQ(r.body.toStdString(), qv::installerBytes());
    }
}

TEST_F(WebSiteTest, ABuiltInstallerIsServedWhileItExists)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QuorvelSetup.exe"));
    // setInstallerFile changes global state, which the call at the end clears so later tests get
    // the script again.
    qv::setInstallerFile(path);
    struct Case
    {
        const char *name;
        QByteArray file; // empty: no file
        QByteArray expected;
    };
    // sizeof raw - 1 drops only the terminating NUL, so the embedded NUL stays in the content.
    static const char raw[] = "MZ\x90\0 a built installer";
    const QByteArray built(raw, sizeof raw - 1);
    // Order matters: the first case runs before the file is written, the second after.
    const Case cases[] = {
        {"no file yet: the stand-in script", {}, QByteArray::fromStdString(qv::installerBytes())},
        {"built: its bytes", built, built},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.file.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        // Calls the request handler directly, with no socket in between.
        const qv::WebReply r = qv::answerWebRequest(*db, "GET", "/exe/QuorvelSetup.exe", {}, {});
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(QByteArray::fromStdString(r.body), c.expected);
    }
    qv::setInstallerFile({});
}

TEST_F(WebSiteTest, BadRequestsAreRefusedAndTheSiteKeepsServing)
{
    struct Case
    {
        const char *name;
        QByteArray request;
        int status;
    };
    // A 40000-byte header and a 200000-byte body are meant to exceed the site's size limits,
    // giving 431 and 413.
    const QByteArray bigHeader
        = "GET / HTTP/1.1\r\nHost: x\r\nX-Pad: " + QByteArray(40000, 'a') + "\r\n\r\n";
    const QByteArray bigBody = "POST /formmailgonder.aspx HTTP/1.1\r\nHost: x\r\nContent-Type: "
                               "application/x-www-form-urlencoded\r\nContent-Length: 200000\r\n\r\n"
                               + QByteArray(200000, 'a');
    // The picture-id cases cover a non-numeric id, a missing id and an id past any integer range.
    const Case cases[] = {
        {"garbage", "HELLO THERE\r\n\r\n", 400},
        {"binary", QByteArray("\x00\x01\x02\r\n\r\n", 7), 400},
        {"unknown path", "GET /yok.aspx HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404},
        {"root", "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404},
        {"bad picture id",
         "GET /resimgoster.ashx?id=1%20OR%201 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         400},
        {"no picture id",
         "GET /resimgoster.ashx HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         400},
        {"huge picture id",
         "GET /resimgoster.ashx?id=99999999999999999999 HTTP/1.1\r\nHost: x\r\nConnection: "
         "close\r\n\r\n",
         400},
        {"wrong method",
         "DELETE /QuorvelSetup.exe HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         405},
        {"header too large", bigHeader, 431},
        {"body too large", bigBody, 413},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rawRequest(port(), c.request).status, c.status);
        // After each refused request a normal request must still get 200, showing the site keeps
        // serving.
        EXPECT_EQ(get(port(), "/brevakart.html?carino=1").status, 200);
    }
}

TEST_F(WebSiteTest, KeepAliveServesSeveralRequestsOnOneConnection)
{
    // Two pipelined requests: the first has no Connection: close, so the connection stays open for
    // the second.
    const RawReply r = rawRequest(port(),
                                  "GET /brevakart.html?carino=1 HTTP/1.1\r\nHost: x\r\n\r\n"
                                  "GET /brevakart.html?carino=2 HTTP/1.1\r\nHost: x\r\nConnection: "
                                  "close\r\n\r\n");
    EXPECT_EQ(r.status, 200);
    // The first reply's status line is taken out when rawRequest splits it, so exactly one more
    // status line inside the body is the second reply.
    EXPECT_EQ(r.body.count("HTTP/1.1 200 OK"), 1); // the second reply follows the first
    // ">2<" can only come from the page for carino=2.
    EXPECT_TRUE(r.body.contains(">2<"));
}

TEST_F(WebSiteTest, OneLogLinePerRequest)
{
    std::size_t before = 0;
    {
        std::lock_guard lock(logMutex);
        // The count is read under the lock because the logger callback appends to the same vector.
        before = logLines.size();
    }
    get(port(), "/yok.aspx?a=b");
    std::lock_guard lock(logMutex);
    ASSERT_EQ(logLines.size(), before + 1);
    const std::string &line = logLines.back();
    EXPECT_NE(line.find("GET /yok.aspx?a=b"), std::string::npos) << line;
    // The line must hold the method and full target with its query, and the status with a space on
    // each side.
    EXPECT_NE(line.find(" 404 "), std::string::npos) << line;
}

TEST(WebSiteQuery, Decoding)
{
    struct Case
    {
        const char *query;
        bool plusIsBlank;
        const char *key;
        QString value;
    };
    // Cases: '+' stays literal unless plusIsBlank is set, bad escapes are kept as written, the
    // first of two equal keys wins, empty pairs are skipped, and an empty value still counts as
    // present.
    const Case cases[] = {
        {"a=%C3%96Z%20T", false, "a", QStringLiteral("ÖZ T")},
        {"a=1+2", false, "a", QStringLiteral("1+2")},
        {"a=1+2", true, "a", QStringLiteral("1 2")},
        {"a=%zz%4", false, "a", QStringLiteral("%zz%4")},
        {"a=1&a=2", false, "a", QStringLiteral("1")},
        {"&&a=&b", false, "a", QStringLiteral("")},
        {"kullanici=%20&id=X", false, "kullanici", QStringLiteral(" ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        const auto m = qv::decodeQuery(c.query, c.plusIsBlank);
        ASSERT_TRUE(m.contains(QString::fromLatin1(c.key)));
        EXPECT_EQ(m.value(QString::fromLatin1(c.key)), c.value);
    }
}

TEST(WebSiteExecutable, ServesBesideTheApplicationServer)
{
    // DevServer runs the whole server, with the web site beside the application server on its own
    // port.
    qvtest::DevServer server;
    ASSERT_NE(server.webPort(), 0);
    const RawReply r = get(server.webPort(), "/QuorvelSetup.exe");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.size(), 327680);
    // waitForLog returns the log text it saw, which must contain the site's line for this request.
    EXPECT_TRUE(server.waitForLog(QStringLiteral("web GET /QuorvelSetup.exe"))
                    .contains(QStringLiteral("web GET /QuorvelSetup.exe")));
}

} // namespace
