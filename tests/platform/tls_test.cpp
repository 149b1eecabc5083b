// The transport with TLS on: a server with a certificate made for the test,
// clients that trust its authority, another one or none, and the two sides
// disagreeing about TLS.
#include "connection.h"
#include "errors.h"
#include "rawpeer.h"
#include "rpcserver.h"
#include "tlstestcert.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

using qv::SQLConnection;
using qv::rpc::CallContext;
using qv::rpc::RpcServer;
using qv::wire::Value;
using WT = qv::wire::WireType;

namespace {

// Builds a Filters JSON text holding only a TLS object with its TrustFile; the "no trust file"
// case below passes an empty string here and expects the system store to be used.
QString tlsFilter(const std::string &trustFile)
{
    return QStringLiteral("{\"TLS\":{\"TrustFile\":\"%1\"}}")
        .arg(QString::fromStdString(trustFile));
}

// Registers Echo with one String input, no out parameters and a String result, returning its input
// unchanged; clients below call it as TServerMethods1.Echo.
void registerEcho(RpcServer &server)
{
    server.registerMethod({QStringLiteral("Echo"), {WT::String}, {}, WT::String},
                          [](CallContext &c) { c.setResult(c.in(0)); });
}

class TlsTest : public ::testing::Test
{
protected:
    // The certificate files are made in the fixture's temporary directory, and the server gets
    // them through setTls before start. Port 0 lets the system choose a free port, which
    // connection() reads back through server.port().
    void SetUp() override
    {
        // ASSERT stops the test here, because every PKI file is written into this directory.
        ASSERT_TRUE(dir.isValid());
        pki = qvtest::makeTestPki(dir.path().toStdString());
        registerEcho(server);
        // The logger runs on server connection threads, so each line is appended under logMutex;
        // serverLog reads under the same lock.
        server.setLogger([this](const std::string &line) {
            std::lock_guard lock(logMutex);
            log += line + "\n";
        });
        server.setTls(pki.certificateFile, pki.privateKeyFile);
        server.start("127.0.0.1", 0);
    }

    // Returns an unopened connection to the fixture server's port with the given host and Filters
    // text; callers may replace Port afterwards, as the refusal tests do.
    std::unique_ptr<SQLConnection> connection(const QString &host, const QString &filters)
    {
        auto c = std::make_unique<SQLConnection>();
        c->params()[QStringLiteral("HostName")] = host;
        c->params()[QStringLiteral("Port")] = QString::number(server.port());
        c->params()[QStringLiteral("Filters")] = filters;
        return c;
    }

    // Opens the connection when it is not connected, including after close(), then runs one Echo
    // call; parameter 0 is the input and parameter 1 holds the String result after ExecuteUpdate.
    static QString echo(SQLConnection &c, const QString &text)
    {
        if (!c.connected())
            c.open();
        auto cmd = c.DBXConnection_()->CreateCommand();
        cmd->Text = QStringLiteral("TServerMethods1.Echo");
        cmd->Prepare({WT::String}, {}, WT::String);
        cmd->Parameter(0).SetWideString(text);
        cmd->ExecuteUpdate();
        return cmd->Parameter(1).GetWideString();
    }

    // The error of opening c and making one call, empty when it worked.
    static std::string failure(SQLConnection &c)
    {
        // Only qv::Error is caught, so any other exception escapes and fails the test.
        try {
            echo(c, QStringLiteral("x"));
        } catch (const qv::Error &e) {
            return e.what();
        }
        return {};
    }

    // Returns a copy taken under the lock, so the caller gets a fixed snapshot while server
    // threads may still append.
    std::string serverLog()
    {
        std::lock_guard lock(logMutex);
        return log;
    }

    // Members are destroyed in reverse order, so dir, which holds the PKI files, outlives the
    // server, the log and the mutex.
    QTemporaryDir dir;
    // Holds the file paths used below: certificateFile, privateKeyFile, authorityFile and
    // otherAuthorityFile.
    qvtest::TestPki pki;
    std::mutex logMutex;
    std::string log;
    // Last, so it is stopped first: its connection threads still log while
    // they wind down.
    RpcServer server;
};

TEST_F(TlsTest, CallsTravelEncryptedToATrustedServer)
{
    // Both the IP literal and the name localhost are tried, so the certificate has to be accepted
    // for each form of the host.
    for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        SCOPED_TRACE(host.toStdString());
        auto c = connection(host, tlsFilter(pki.authorityFile));
        // Several calls on one connection, one of them spanning many records.
        EXPECT_EQ(echo(*c, QStringLiteral("Şifre: \"1234\"")), QStringLiteral("Şifre: \"1234\""));
        // 300 * 1024 = 307200 characters, far more than one record carries.
        const QString big(300 * 1024, QLatin1Char('q'));
        EXPECT_EQ(echo(*c, big), big);
        EXPECT_EQ(echo(*c, QStringLiteral("son")), QStringLiteral("son"));
        // After close, echo sees connected() false and opens again, so the last call checks a
        // second handshake on the same SQLConnection object.
        c->close();
        EXPECT_EQ(echo(*c, QStringLiteral("yeniden")), QStringLiteral("yeniden"));
    }
}

TEST_F(TlsTest, ClientRefusesACertificateItCannotVerify)
{
    // The same certificate served on another loopback address it does not name.
    RpcServer elsewhere;
    registerEcho(elsewhere);
    elsewhere.setTls(pki.certificateFile, pki.privateKeyFile);
    elsewhere.start("127.0.0.2", 0);

    struct Case
    {
        const char *name;
        QString host;
        std::uint16_t port;
        std::string trustFile;
        const char *text;
    };
    // Each case expects its text as a substring of the error; the part after the colon is the
    // verification reason reported by the TLS library.
    const Case cases[] = {
        {"another authority",
         QStringLiteral("127.0.0.1"),
         server.port(),
         pki.otherAuthorityFile,
         "The server's TLS certificate is not trusted: unable to get local issuer certificate"},
        {"no trust file: the system store does not know the test authority",
         QStringLiteral("127.0.0.1"),
         server.port(),
         "",
         "The server's TLS certificate is not trusted"},
        {"address not in the certificate",
         QStringLiteral("127.0.0.2"),
         elsewhere.port(),
         pki.authorityFile,
         "The server's TLS certificate is not trusted: IP address mismatch"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // connection() sets the fixture server's port; the next line replaces it, so the third
        // case reaches elsewhere instead.
        auto conn = connection(c.host, tlsFilter(c.trustFile));
        conn->params()[QStringLiteral("Port")] = QString::number(c.port);
        const std::string error = failure(*conn);
        EXPECT_NE(error.find(c.text), std::string::npos) << error;
        // A failed handshake must leave the connection closed, not half-open.
        EXPECT_FALSE(conn->connected());
    }
    // The refused handshakes left the servers serving.
    auto good = connection(QStringLiteral("127.0.0.1"), tlsFilter(pki.authorityFile));
    EXPECT_EQ(echo(*good, QStringLiteral("a")), QStringLiteral("a"));
}

TEST_F(TlsTest, PlainClientAndTlsServerDisagreeWithAClearError)
{
    // "{}" is a Filters object with no TLS entry, so this client sends plain HTTP to the TLS port.
    auto plain = connection(QStringLiteral("127.0.0.1"), QStringLiteral("{}"));
    // The whole message is compared here, not a substring.
    EXPECT_EQ(failure(*plain),
              "This server accepts only TLS connections (HTTPS); turn TLS on in the "
              "connection's filters");
    // The server logs its own side of the refusal; serverLog is read a second time only to show
    // the log when the check fails.
    EXPECT_NE(serverLog().find("refused: plain HTTP on the TLS port"), std::string::npos)
        << serverLog();

    // plainServer never gets setTls, so it answers in plain HTTP.
    RpcServer plainServer;
    registerEcho(plainServer);
    plainServer.start("127.0.0.1", 0);
    auto tls = connection(QStringLiteral("127.0.0.1"), tlsFilter(pki.authorityFile));
    tls->params()[QStringLiteral("Port")] = QString::number(plainServer.port());
    const std::string error = failure(*tls);
    EXPECT_NE(error.find("The server does not answer in TLS"), std::string::npos) << error;
    // The error also names the address as [host:port], checked with the port plainServer actually
    // got.
    EXPECT_NE(error.find("[127.0.0.1:" + std::to_string(plainServer.port()) + "]"),
              std::string::npos)
        << error;
}

// A plain test, not a fixture one: it needs no server, only a listener that accepts TCP and never
// answers.
TEST(TlsTransport, ServerSilentInTheHandshakeTimesOut)
{
    // Listening, so the TCP connect succeeds, but never answering.
    qvtest::SilentListener listener;
    ASSERT_TRUE(listener.listening());

    SQLConnection c;
    c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
    c.params()[QStringLiteral("Port")] = QString::number(listener.port());
    // A TLS object with no properties: TLS is on and no trust file is named, which does not matter
    // because no handshake reply ever comes.
    c.params()[QStringLiteral("Filters")] = QStringLiteral("{\"TLS\":{}}");
    // connectTimeout bounds the wait for the handshake; the same 300 ms must appear in the error
    // text.
    c.connectTimeout = std::chrono::milliseconds(300);
    try {
        c.open();
        // ADD_FAILURE instead of FAIL, so the connected() check below still runs.
        ADD_FAILURE() << "opened";
    } catch (const qv::Error &e) {
        EXPECT_NE(std::string(e.what()).find("No TLS handshake from the server within 300 ms"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(c.connected());
}

TEST_F(TlsTest, FiltersOtherThanTlsOrMalformedAreRefused)
{
    struct Case
    {
        QString filters;
        const char *text;
    };
    // Cases run from an unsupported filter, through a TLS value that is not an object and an
    // unknown property, to unterminated JSON and a trust file path in the temporary directory that
    // is never created.
    const Case cases[] = {
        {QStringLiteral("{\"ZLibCompression\":{\"CompressMoreThan\":\"1024\"}}"),
         "The transport filter ZLibCompression is not supported"},
        {QStringLiteral("{\"TLS\":true}"), "The transport filter TLS wants an object"},
        {QStringLiteral("{\"TLS\":{\"Verify\":\"false\"}}"),
         "The transport filter TLS has no property Verify"},
        {QStringLiteral("{\"TLS\":"), "is not a JSON object"},
        {tlsFilter(dir.filePath(QStringLiteral("yok.pem")).toStdString()),
         "Cannot read the TLS trust file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filters.toStdString());
        auto conn = connection(QStringLiteral("127.0.0.1"), c.filters);
        const std::string error = failure(*conn);
        EXPECT_NE(error.find(c.text), std::string::npos) << error;
        // Filter errors must leave the connection closed as well.
        EXPECT_FALSE(conn->connected());
    }
}

// Only setTls runs here and no server is started, so each expected error must come from setTls
// itself.
TEST_F(TlsTest, ServerRefusesUnusableCertificateFiles)
{
    // A second PKI in a subdirectory gives a private key that does not belong to pki's
    // certificate.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("other")));
    const qvtest::TestPki other
        = qvtest::makeTestPki(dir.filePath(QStringLiteral("other")).toStdString());
    struct Case
    {
        const char *name;
        std::string cert;
        std::string key;
        const char *text;
    };
    const Case cases[] = {
        {"no certificate file",
         dir.filePath(QStringLiteral("yok.pem")).toStdString(),
         pki.privateKeyFile,
         "Cannot use the TLS certificate"},
        {"no key file",
         pki.certificateFile,
         dir.filePath(QStringLiteral("yok.key")).toStdString(),
         "Cannot use the TLS private key"},
        {"key of another certificate",
         pki.certificateFile,
         other.privateKeyFile,
         "Cannot use the TLS private key"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so no case sees the state left by another.
        RpcServer s;
        try {
            s.setTls(c.cert, c.key);
            // FAIL returns from the test at once, so a setTls that accepts ends the test at the
            // first such case.
            FAIL() << "accepted";
        } catch (const qv::Error &e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
}

} // namespace
