// The remote-method wire end to end: an in-process server with test methods,
// real sockets, and raw bytes where the client would never send them.
#include "connection.h"
#include "devserverfixture.h"
#include "errors.h"
#include "httpclient.h"
#include "marshal.h"
#include "rawpeer.h"
#include "rawsocket.h"
#include "rpcserver.h"

#include <QBuffer>
#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

using qv::DBXCommand;
using qv::SQLConnection;
using qv::rpc::CallContext;
using qv::rpc::MethodSignature;
using qv::rpc::RpcServer;
using qv::wire::Value;
using WT = qv::wire::WireType;

namespace {

// A record with one field of each scalar kind; the server knows it as deneme.TDeneme, the type
// name the raw requests below use.
class TDeneme : public qv::wire::Record
{
public:
    QString FAd;
    std::int32_t FSayi = 0;
    double FOran = 0;
    bool FVar = false;

    // The function-local static builds the class description once, on the first call; the factory
    // lets the unmarshaller create an instance by name, and field() ties each JSON field name to a
    // member pointer.
    static const qv::wire::RecordClass &staticClass()
    {
        using qv::wire::field;
        static const qv::wire::RecordClass cls("deneme",
                                               "TDeneme",
                                               [] { return std::make_unique<TDeneme>(); },
                                               {field("FAd", &TDeneme::FAd),
                                                field("FSayi", &TDeneme::FSayi),
                                                field("FOran", &TDeneme::FOran),
                                                field("FVar", &TDeneme::FVar)});
        return cls;
    }
    const qv::wire::RecordClass &recordClass() const override { return staticClass(); }
};

std::shared_ptr<qv::TableData> sampleTable(int rows)
{
    auto t = std::make_shared<qv::TableData>();
    t->addField({QStringLiteral("ADI"), qv::FieldType::String, 50});
    t->addField({QStringLiteral("STOKNO"), qv::FieldType::Integer, 0});
    t->addField({QStringLiteral("FIYAT"), qv::FieldType::Float, 0});
    t->addField({QStringLiteral("VAR"), qv::FieldType::Boolean, 0});
    for (int r = 0; r < rows; ++r) {
        const QVariant name
            = r % 3 == 2 ? QVariant() : QVariant(QStringLiteral("Şaft \"%1\" ığüç").arg(r));
        // STOKNO is r - 1, so a five-row table gives -1 to 3, as the reader test expects.
        t->appendRow({name, QVariant(r - 1), QVariant(r * 0.1), QVariant(r % 2 == 0)});
    }
    return t;
}

// The ASSERTs stop before the cell loop would index past the shorter table.
void expectSameTable(const qv::TableData &a, const qv::TableData &b)
{
    ASSERT_EQ(a.fieldDefs(), b.fieldDefs());
    ASSERT_EQ(a.rowCount(), b.rowCount());
    for (std::size_t r = 0; r < a.rowCount(); ++r)
        for (int c = 0; c < a.fieldCount(); ++c)
            EXPECT_EQ(a.value(r, c), b.value(r, c)) << "row " << r << " column " << c;
}

// Exchanges raw bytes with a server; the reply is whatever arrives until the
// server closes (requests ask for "Connection: close").
struct RawReply
{
    int status = 0; // 0: the server closed without answering
    std::string body;
    bool closedByServer = false; // as opposed to the test's own receive guard
};

qvtest::RawSocket connectLoopback(std::uint16_t port)
{
    const qvtest::RawSocket fd = qvtest::openRaw();
    qvtest::setRawReceiveTimeout(fd, 60); // only a guard against a hung test
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The socket is closed before returning kNoSocket, so the descriptor is not leaked.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        qvtest::closeRaw(fd);
        return qvtest::kNoSocket;
    }
    return fd;
}

// Sends all the bytes, optionally shuts its own write side, then reads until the server closes or
// the guard ends the read. The status comes from the first line, and the body is everything after
// the first blank line; "HTTP/1.1 413 ...", for example, gives 413 from characters 9 to 11.
RawReply rawExchange(std::uint16_t port, const std::string &bytes, bool halfClose = false)
{
    RawReply reply;
    const qvtest::RawSocket fd = connectLoopback(port);
    if (fd == qvtest::kNoSocket)
        return reply;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take fewer bytes than offered, so the loop advances by n until everything is
        // sent.
        const auto n
            = ::send(fd, bytes.data() + sent, int(bytes.size() - sent), qvtest::kRawSendFlags);
        if (n <= 0)
            break; // the server may stop reading an oversize body
        sent += std::size_t(n);
    }
    // Half-closing tells the server no more input follows, which the truncated-body case relies on
    // to have the server close without replying.
    if (halfClose)
        ::shutdown(fd, qvtest::kShutWrite);
    std::string all;
    char buf[4096];
    for (;;) {
        const auto n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            // A reset counts as closed by the server; a failure of the receive guard leaves
            // closedByServer false, which the tests check.
            reply.closedByServer = n == 0 || qvtest::lastRawErrorWasReset();
            break;
        }
        all.append(buf, std::size_t(n));
    }
    qvtest::closeRaw(fd);
    // A reply that does not start with "HTTP/1.1 " keeps status 0.
    if (all.rfind("HTTP/1.1 ", 0) == 0)
        reply.status = std::stoi(all.substr(9, 3));
    if (auto p = all.find("\r\n\r\n"); p != std::string::npos)
        reply.body = all.substr(p + 4);
    return reply;
}

// A well-formed POST to TServerMethods1/method with an exact Content-Length and Connection: close,
// so rawExchange's read ends when the server closes after replying.
std::string post(const std::string &method, const std::string &body)
{
    return "POST /datasnap/rest/TServerMethods1/" + method
           + " HTTP/1.1\r\nHost: test\r\nConnection: close\r\nContent-Type: "
             "application/json\r\nContent-Length: "
           + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class WireTest : public ::testing::Test
{
protected:
    // Registers EchoN for each of eight wire types, N being int(t); the tests call Echo1, Echo5
    // and Echo9 by name, so they depend on those enum values.
    void SetUp() override
    {
        for (WT t : {WT::Integer,
                     WT::Int64,
                     WT::Double,
                     WT::Boolean,
                     WT::String,
                     WT::Object,
                     WT::Stream,
                     WT::DataPacket}) {
            server.registerMethod({QStringLiteral("Echo") + QString::number(int(t)), {t}, {}, t},
                                  [](CallContext &c) { c.setResult(c.in(0)); });
        }
        // Resim returns n bytes where byte i is char(i * 7), and an Int64 out of 2^40 + n, a value
        // that needs more than 32 bits; for n = 3000 the out is 1099511630776.
        server.registerMethod({QStringLiteral("Resim"), {WT::Integer}, {WT::Int64}, WT::Stream},
                              [](CallContext &c) {
                                  QByteArray b(int(c.in(0).i), '\0');
                                  for (int i = 0; i < b.size(); ++i)
                                      b[i] = char(i * 7);
                                  c.setOut(0, Value::int64((std::int64_t(1) << 40) + b.size()));
                                  c.setResult(Value::stream(b));
                              });
        server.registerMethod(
            {QStringLiteral("Tablo"), {WT::Integer}, {}, WT::DataPacket},
            [](CallContext &c) { c.setResult(Value::dataPacket(sampleTable(int(c.in(0).i)))); });
        server.registerMethod({QStringLiteral("Okuyucu"), {}, {}, WT::Reader},
                              [](CallContext &c) { c.setResult(Value::reader(sampleTable(5))); });
        // Bos has no result and stores its input in lastBos, which is atomic because the handler
        // runs on a server thread while the test reads it.
        server.registerMethod({QStringLiteral("Bos"), {WT::Integer}, {}, WT::None},
                              [this](CallContext &c) { lastBos = int(c.in(0).i); });
        // Hata always throws, so its text must arrive at the caller unchanged.
        server.registerMethod({QStringLiteral("Hata"), {}, {}, WT::Integer}, [](CallContext &) {
            throw qv::Error(QStringLiteral("Stok bulunamadı: \"A-1\""));
        });
        // NesneOku unmarshals its Object input as TDeneme and returns FAd, or "<null>" when
        // unmarshalAs gives nothing, as it does for a null object.
        server.registerMethod({QStringLiteral("NesneOku"), {WT::Object}, {}, WT::String},
                              [](CallContext &c) {
                                  auto r = qv::wire::unmarshalAs<TDeneme>(c.in(0).json);
                                  c.setResult(Value::string(r ? r->FAd : QStringLiteral("<null>")));
                              });
        // Metin returns a string whatever the client declared, for the declaration-mismatch test.
        server.registerMethod({QStringLiteral("Metin"), {}, {}, WT::String},
                              [](CallContext &c) { c.setResult(Value::string("metin")); });
        // Each call writes one line, which MethodWithoutResultAndSocketReuse reads to compare the
        // client's address.
        server.setLogger([this](const std::string &line) {
            std::lock_guard lock(logMutex);
            log.push_back(line);
        });
        server.start("127.0.0.1", 0);
        // Only conn's parameters are set here; prepared opens it on first use.
        conn.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        conn.params()[QStringLiteral("Port")] = QString::number(server.port());
    }

    // Opens conn if needed and prepares a command for TServerMethods1.method. Parameters are laid
    // out as inputs, then outs, then the result, so with one input and a result the result is
    // parameter 1.
    std::unique_ptr<DBXCommand> prepared(const QString &method,
                                         std::vector<WT> inputs,
                                         std::vector<WT> outs,
                                         WT result)
    {
        if (!conn.connected())
            conn.open();
        auto cmd = conn.DBXConnection_()->CreateCommand();
        cmd->CommandType = QStringLiteral("DataSnap.ServerMethod");
        cmd->Text = QStringLiteral("TServerMethods1.") + method;
        cmd->Prepare(inputs, outs, result);
        return cmd;
    }

    // Calls the EchoN that matches v's wire type, sends v as the input and returns the result
    // parameter's value.
    Value echo(const Value &v)
    {
        auto cmd
            = prepared(QStringLiteral("Echo") + QString::number(int(v.type)), {v.type}, {}, v.type);
        cmd->Parameter(0).value() = v;
        cmd->ExecuteUpdate();
        return cmd->Parameter(1).value();
    }

    // A good call on a fresh connection: the server is still serving.
    void expectServing()
    {
        SQLConnection fresh;
        fresh.params() = conn.params();
        fresh.open();
        auto cmd = fresh.DBXConnection_()->CreateCommand();
        cmd->Text = QStringLiteral("TServerMethods1.Echo1");
        cmd->Prepare({WT::Integer}, {}, WT::Integer);
        cmd->Parameter(0).SetInt32(7);
        cmd->ExecuteUpdate();
        EXPECT_EQ(cmd->Parameter(1).GetInt32(), 7);
    }

    // Returns a copy taken under the lock while server threads may still log.
    std::vector<std::string> logLines()
    {
        std::lock_guard lock(logMutex);
        return log;
    }

    std::atomic<int> lastBos{0};
    std::mutex logMutex;
    std::vector<std::string> log;
    // After what its handlers and logger touch, so it is stopped before
    // they go; the connection goes before the server.
    RpcServer server;
    SQLConnection conn;
};

// ---- values ----

TEST_F(WireTest, ScalarValuesRoundTripExactly)
{
    // Each value makes a real HTTP round trip. 5e-324 is the smallest positive subnormal double,
    // and 18446744073709551616.0 is 2^64, one past the largest unsigned 64-bit value.
    const std::vector<Value> cases = {
        Value::integer(0),
        Value::integer(std::numeric_limits<std::int32_t>::min()),
        Value::integer(std::numeric_limits<std::int32_t>::max()),
        Value::int64(std::numeric_limits<std::int64_t>::min()),
        Value::int64(std::numeric_limits<std::int64_t>::max()),
        Value::dbl(0.1),
        Value::dbl(-1.0 / 3.0),
        Value::dbl(1e300),
        Value::dbl(5e-324),
        Value::dbl(45678.999988426),
        // Once written as "-0" (read back as the integer 0) and as a whole
        // number beyond 64 bits that the reading side refused.
        Value::dbl(-0.0),
        Value::dbl(18446744073709551616.0),
        Value::dbl(-98765432109876543210.0),
        Value::boolean(true),
        Value::boolean(false),
        Value::string(QString()),
        Value::string(QStringLiteral("İĞÜŞÖÇ ığüşöç \"tırnak\" \\ / \r\n\t \x01 €")),
    };
    // Every field of Value is compared, not only the one matching the type, so a stray value in
    // another field also shows.
    for (const Value &v : cases) {
        SCOPED_TRACE(qv::wire::wireTypeName(v.type));
        const Value r = echo(v);
        EXPECT_EQ(r.type, v.type);
        EXPECT_EQ(r.i, v.i);
        // Doubles are compared bit for bit with memcmp, because EXPECT_EQ treats -0.0 and 0.0 as
        // equal.
        EXPECT_EQ(std::memcmp(&r.d, &v.d, sizeof(double)), 0) << r.d << " vs " << v.d;
        EXPECT_EQ(r.b, v.b);
        EXPECT_EQ(r.s, v.s);
    }
}

TEST_F(WireTest, ObjectsAndNullObjectRoundTrip)
{
    TDeneme d;
    d.FAd = QStringLiteral("Çağrı \"ş\"");
    d.FSayi = -5;
    d.FOran = 18.25;
    d.FVar = true;
    // The echo must return this JSON text byte for byte.
    const std::string json = qv::wire::marshal(&d);
    EXPECT_EQ(echo(Value::object(json)).json, json);
    // A null object is sent as null and must come back as a null object.
    EXPECT_TRUE(echo(Value::nullObject()).isNullObject());

    auto cmd = prepared(QStringLiteral("NesneOku"), {WT::Object}, {}, WT::String);
    cmd->Parameter(0).SetJSONValue(json);
    cmd->ExecuteUpdate();
    EXPECT_EQ(cmd->Parameter(1).GetWideString(), d.FAd);
    // The same prepared command is reused; SetNull sends a null object, which NesneOku answers
    // with "<null>".
    cmd->Parameter(0).SetNull();
    cmd->ExecuteUpdate();
    EXPECT_EQ(cmd->Parameter(1).GetWideString(), QStringLiteral("<null>"));
}

// Exercises only the record marshaller, with no server, on doubles whose sign or size JSON text
// can lose.
TEST(WireRecords, DoubleFieldsKeepSignAndMagnitude)
{
    for (double v : {-0.0, 18446744073709551616.0, 1e300}) {
        TDeneme d;
        d.FOran = v;
        const std::string json = qv::wire::marshal(&d);
        const auto back = qv::wire::unmarshalAs<TDeneme>(json);
        ASSERT_TRUE(back) << json;
        EXPECT_EQ(std::memcmp(&back->FOran, &v, sizeof v), 0) << json;
    }
}

TEST_F(WireTest, StreamsRoundTripEmptyAndBinary)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // Four cases: empty, all 256 byte values once, the same repeated to 5120 bytes, and a single
    // NUL byte.
    for (const QByteArray &b : {QByteArray(), all, all.repeated(20), QByteArray(1, '\0')}) {
        const Value r = echo(Value::stream(b));
        EXPECT_EQ(r.bytes, b) << b.size();
    }
}

TEST_F(WireTest, StreamResultWithInt64Length)
{
    auto cmd = prepared(QStringLiteral("Resim"), {WT::Integer}, {WT::Int64}, WT::Stream);
    // One input, one out and the return value make three parameters.
    ASSERT_EQ(cmd->ParameterCount(), 3); // input, out, return value
    cmd->Parameter(0).SetInt32(3000);
    cmd->ExecuteUpdate();
    EXPECT_EQ(cmd->Parameter(1).GetInt64(), (std::int64_t(1) << 40) + 3000);
    QIODevice *s = cmd->Parameter(2).GetStream();
    ASSERT_NE(s, nullptr);
    const QByteArray bytes = s->readAll();
    ASSERT_EQ(bytes.size(), 3000);
    // The last byte checks that the content arrived, not only the length.
    EXPECT_EQ(bytes[2999], char(2999 * 7));
}

TEST_F(WireTest, DataPacketsKeepStructureRowsAndNulls)
{
    // Zero rows checks a table that has field definitions and no rows.
    for (int rows : {0, 1, 50}) {
        auto cmd = prepared(QStringLiteral("Tablo"), {WT::Integer}, {}, WT::DataPacket);
        cmd->Parameter(0).SetInt32(rows);
        cmd->ExecuteUpdate();
        auto t = cmd->Parameter(1).GetDataPacket();
        ASSERT_TRUE(t);
        expectSameTable(*t, *sampleTable(rows));
    }
    const Value r = echo(Value::dataPacket(sampleTable(4)));
    ASSERT_TRUE(r.table);
    expectSameTable(*r.table, *sampleTable(4));
}

// The reader is left after its first row while another command runs on the same connection; its
// remaining rows must still be readable afterwards.
TEST_F(WireTest, ReaderStaysReadableWhileAnotherCommandRuns)
{
    auto reading = prepared(QStringLiteral("Okuyucu"), {}, {}, WT::Reader);
    reading->ExecuteUpdate();
    qv::TableReader *reader = reading->Parameter(0).GetDBXReader();
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->next());

    auto other = prepared(QStringLiteral("Tablo"), {WT::Integer}, {}, WT::DataPacket);
    other->Parameter(0).SetInt32(100);
    other->ExecuteUpdate();

    // The first value comes from the row already made current, then the loop reads the rest:
    // STOKNO = r - 1 for r = 0 to 4.
    std::vector<int> stokno{reader->intValue(1)};
    while (reader->next())
        stokno.push_back(reader->intValue(1));
    EXPECT_EQ(stokno, (std::vector<int>{-1, 0, 1, 2, 3}));
    EXPECT_EQ(reader->columnName(0), QStringLiteral("ADI"));
}

TEST_F(WireTest, MethodWithoutResultAndSocketReuse)
{
    auto cmd = prepared(QStringLiteral("Bos"), {WT::Integer}, {}, WT::None);
    // With WT::None no result parameter is added, so only the input remains.
    EXPECT_EQ(cmd->ParameterCount(), 1);
    cmd->Parameter(0).SetInt32(42);
    cmd->ExecuteUpdate();
    EXPECT_EQ(lastBos, 42);
    cmd->Parameter(0).SetInt32(43);
    cmd->ExecuteUpdate();
    EXPECT_EQ(lastBos, 43);

    // Both calls came from the same client port: one socket, kept alive.
    const auto lines = logLines();
    // Exactly two lines: one per call and none from opening.
    ASSERT_EQ(lines.size(), 2u);
    // Cuts each line at its last " ok ", keeping the part with the method and client address;
    // equal prefixes mean both calls came from the same client port.
    const auto peerOf = [](const std::string &l) {
        return l.substr(0, l.rfind(" ok "));
    };
    EXPECT_EQ(peerOf(lines[0]), peerOf(lines[1]));
    EXPECT_NE(lines[0].find("TServerMethods1.Bos 127.0.0.1:"), std::string::npos) << lines[0];
}

// ---- errors reaching the caller ----

TEST_F(WireTest, ServerErrorTextArrivesUnchanged)
{
    auto cmd = prepared(QStringLiteral("Hata"), {}, {}, WT::Integer);
    try {
        cmd->ExecuteUpdate();
        FAIL() << "no error";
    } catch (const qv::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Stok bulunamadı: \"A-1\""));
    }
    // The connection is still usable after an error reply.
    EXPECT_EQ(echo(Value::integer(9)).i, 9);
}

// The client checks the reply against what was declared, and Metin returns one string; declaring
// an Integer result, an extra Int64 out or no result must each fail, and the message must name the
// method.
TEST_F(WireTest, ReplyNotMatchingTheDeclarationIsAnError)
{
    struct Case
    {
        const char *name;
        std::vector<WT> outs;
        WT result;
        const char *text;
    };
    const Case cases[] = {
        {"wrong type", {}, WT::Integer, "expected Integer, got string"},
        {"wrong count", {WT::Int64}, WT::String, "has 1 values, 2 expected"},
        {"nothing expected", {}, WT::None, "has 1 values, 0 expected"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto cmd = prepared(QStringLiteral("Metin"), {}, c.outs, c.result);
        try {
            cmd->ExecuteUpdate();
            ADD_FAILURE() << "no error";
        } catch (const qv::Error &e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("TServerMethods1.Metin"), std::string::npos);
        }
    }
}

TEST_F(WireTest, UnknownMethodThroughTheClientNamesIt)
{
    auto cmd = prepared(QStringLiteral("YokBoyle"), {}, {}, WT::Integer);
    try {
        cmd->ExecuteUpdate();
        FAIL();
    } catch (const qv::Error &e) {
        EXPECT_EQ(std::string(e.what()), "Server method TServerMethods1.YokBoyle not found");
    }
}

TEST_F(WireTest, SettersOfTheWrongTypeAreRefused)
{
    auto cmd = prepared(QStringLiteral("Echo1"), {WT::Integer}, {}, WT::Integer);
    // The Integer parameter refuses both a string and a null.
    EXPECT_THROW(cmd->Parameter(0).SetWideString(QStringLiteral("x")), qv::Error);
    EXPECT_THROW(cmd->Parameter(0).SetNull(), qv::Error);
}

// ---- malformed input never stops the server ----

TEST_F(WireTest, MalformedRequestsGetClearErrorsAndServerKeepsServing)
{
    // Announces 17000000 bytes, above the 16777216-byte limit, then sends 64 KiB of body; the
    // server must refuse from the header, and rawExchange tolerates the send failing once the
    // server stops reading.
    const std::string oversize = "POST /datasnap/rest/TServerMethods1/Echo1 HTTP/1.1\r\nHost: "
                                 "t\r\nContent-Length: 17000000\r\n\r\n"
                                 + std::string(64 * 1024, '[');
    struct Case
    {
        const char *name;
        std::string request;
        bool halfClose;
        int status; // 0: closed without a reply
        const char *text;
    };
    // Malformed input gets 400, an unknown method 404, GET 405, a size over the limit 413 and a
    // failure in record handling 500; the truncated body expects no reply at all.
    const Case cases[] = {
        {"oversize body", oversize, false, 413, "larger than 16777216 bytes"},
        {"truncated body then close",
         "POST /datasnap/rest/TServerMethods1/Echo1 HTTP/1.1\r\nHost: t\r\nContent-Length: "
         "100\r\n\r\n{\"_param",
         true,
         0,
         ""},
        {"invalid HTTP", "BOZUK ISTEK\r\n\r\n", false, 400, "Invalid HTTP request"},
        {"binary junk", std::string("\x00\x01\x02\xff\r\n\r\n", 8), false, 400, "Invalid HTTP"},
        {"invalid JSON", post("Echo1", "{\"_parameters\":[1,"), false, 400, "not valid JSON"},
        {"no _parameters",
         post("Echo1", "{\"x\":[1]}"),
         false,
         400,
         "has no \\\"_parameters\\\" array"},
        {"_parameters not an array",
         post("Echo1", "{\"_parameters\":1}"),
         false,
         400,
         "has no \\\"_parameters\\\" array"},
        {"unknown method",
         post("Yok", "{\"_parameters\":[]}"),
         false,
         404,
         "Server method TServerMethods1.Yok not found"},
        {"wrong parameter count",
         post("Echo1", "{\"_parameters\":[1,2]}"),
         false,
         400,
         "TServerMethods1.Echo1 expects 1 parameters, got 2"},
        {"wrong parameter type",
         post("Echo1", "{\"_parameters\":[\"1\"]}"),
         false,
         400,
         "TServerMethods1.Echo1 parameter 0: expected Integer, got string"},
        {"integer out of range",
         post("Echo1", "{\"_parameters\":[2147483648]}"),
         false,
         400,
         "out of range"},
        {"bad base64 stream",
         post("Echo9", "{\"_parameters\":[\"@@@\"]}"),
         false,
         400,
         "not valid base64"},
        {"unknown record type",
         post("NesneOku", R"({"_parameters":[{"type":"deneme.TYok","id":1,"fields":{}}]})"),
         false,
         500,
         "Internal: Cannot instantiate type deneme.TYok"},
        {"unknown record field",
         post("NesneOku",
              R"({"_parameters":[{"type":"deneme.TDeneme","id":1,"fields":{"FYok":1}}]})"),
         false,
         500,
         "Internal: Field FYok cannot be found in type deneme.TDeneme"},
        {"GET",
         "GET /datasnap/rest/TServerMethods1/Echo1 HTTP/1.1\r\nHost: t\r\nConnection: "
         "close\r\n\r\n",
         false,
         405,
         "Only POST"},
    };
    // Builds TDeneme's class description before the record cases run, so deneme.TDeneme is known
    // when the server looks it up by name.
    TDeneme::staticClass();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RawReply r = rawExchange(server.port(), c.request, c.halfClose);
        EXPECT_EQ(r.status, c.status) << r.body;
        // The server must also end each connection itself, not leave it to the receive guard.
        EXPECT_TRUE(r.closedByServer);
        EXPECT_NE(r.body.find(c.text), std::string::npos) << r.body;
        // Every reply with a status must carry a JSON body beginning with {"error":".
        if (c.status) {
            EXPECT_EQ(r.body.rfind("{\"error\":\"", 0), 0u) << r.body;
        }
        expectServing();

        // The socket-free entry point (the fuzz targets') answers alike.
        const std::string written = server.serveBytes(c.request);
        // serveBytes returns the bytes the server would write, so the status is parsed the same
        // way as from the socket, 0 when there is none.
        EXPECT_EQ(written.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(written.substr(9, 3)) : 0,
                  c.status)
            << written;
        EXPECT_NE(written.find(c.text), std::string::npos) << written;
    }
}

// keep has no Connection: close and a body of exactly 19 bytes, so the connection stays open for
// what follows in the same buffer; post() asks to close, so the fourth request is never answered
// and three replies appear.
TEST_F(WireTest, BytesOfOneConnectionAreAnsweredInOrderUntilClose)
{
    const std::string keep = "POST /datasnap/rest/TServerMethods1/Echo1 HTTP/1.1\r\nHost: "
                             "t\r\nContent-Length: 19\r\n\r\n{\"_parameters\":[5]}";
    const std::string written
        = server.serveBytes(keep + keep + post("Echo5", "{\"_parameters\":[\"x\"]}") + keep);
    std::vector<std::string> statuses;
    for (std::size_t p = written.find("HTTP/1.1 "); p != std::string::npos;
         p = written.find("HTTP/1.1 ", p + 1))
        statuses.push_back(written.substr(p + 9, 3));
    EXPECT_EQ(statuses, (std::vector<std::string>{"200", "200", "200"})) << written;
    EXPECT_NE(written.find("{\"result\":[\"x\"]}"), std::string::npos) << written;
    // Empty input produces no output at all.
    EXPECT_EQ(server.serveBytes(""), "");
}

// The limits hold for what is announced, before the body is there, and for
// chunked bodies; a line that never ends is refused, not buffered.
TEST_F(WireTest, RequestSizeIsDecidedBeforeTheBodyArrives)
{
    const std::string head = "POST /datasnap/rest/TServerMethods1/Echo1 HTTP/1.1\r\nHost: t\r\n";
    const std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    const std::string eightMiB(8 * 1024 * 1024, ' ');
    struct Case
    {
        const char *name;
        std::string request;
        int status;
        const char *text;
    };
    // Worked sizes: hex 1000001 is 16777217, one byte over; hex 800000 is 8388608, so two such
    // chunks reach exactly 16777216 and the final one-byte chunk goes over. The 17 hex digits of
    // the third case are 68 bits.
    const Case cases[] = {
        {"length announced, no body",
         head + "Content-Length: 16777217\r\n\r\n",
         413,
         "larger than"},
        {"one chunk announced over the limit", chunked + "1000001\r\n", 413, "larger than"},
        {"chunk size beyond 64 bits", chunked + "fffffffffffffffff\r\n", 400, "Invalid HTTP"},
        {"chunks adding up over the limit",
         chunked + "800000\r\n" + eightMiB + "\r\n800000\r\n" + eightMiB + "\r\n1\r\n",
         413,
         "larger than"},
        {"chunk extension without end",
         chunked + "1;x=" + std::string(512 * 1024, 'a'),
         400,
         "Invalid HTTP request"},
        {"trailer without end",
         chunked + "1\r\n[\r\n0\r\nX-A: " + std::string(512 * 1024, 'a'),
         400,
         "Invalid HTTP request"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RawReply r = rawExchange(server.port(), c.request);
        EXPECT_EQ(r.status, c.status) << r.body;
        // Each refusal must also close the connection from the server side.
        EXPECT_TRUE(r.closedByServer);
        EXPECT_NE(r.body.find(c.text), std::string::npos) << r.body;
        expectServing();
    }
}

// The 17 Mi-character string is over the limit once encoded, so the client must refuse before
// sending; an empty server log shows no call arrived.
TEST_F(WireTest, OversizeCallIsRefusedBeforeSending)
{
    auto cmd = prepared(QStringLiteral("Echo5"), {WT::String}, {}, WT::String);
    cmd->Parameter(0).SetWideString(QString(17 * 1024 * 1024, QLatin1Char('a')));
    try {
        cmd->ExecuteUpdate();
        FAIL();
    } catch (const qv::Error &e) {
        EXPECT_NE(std::string(e.what()).find("larger than 16777216 bytes"), std::string::npos);
    }
    EXPECT_TRUE(logLines().empty());
}

// With a 200 ms idle timeout, a peer that sends nothing and one that stops inside the header must
// both be closed without a reply, well before the receive guard would end the read.
TEST(WireServer, StalledPeerIsDropped)
{
    RpcServer server;
    server.setIdleTimeout(std::chrono::milliseconds(200));
    server.start("127.0.0.1", 0);
    for (const char *partial : {"", "POST /datasnap/rest/TServerMethods1/X HTTP/1.1\r\nHost:"}) {
        const RawReply r = rawExchange(server.port(), partial);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.closedByServer);
    }
}

// Each connection has an io_context of its own (an epoll and an event
// descriptor); one whose loop had already ended when the server stopped
// used to stay allocated with them for good.
TEST(WireServer, StopReleasesConnectionsThatAlreadyEnded)
{
    // Counts the entries of /proc/self/fd, the process's open descriptors, which makes this test
    // Linux-only.
    const auto openDescriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
            .size();
    };
    const auto before = openDescriptors();
    {
        RpcServer server;
        server.setIdleTimeout(std::chrono::milliseconds(100));
        server.start("127.0.0.1", 0);
        // Each empty exchange returns only after the 100 ms idle drop, so all three connections
        // have ended before stop.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(rawExchange(server.port(), "").closedByServer);
        server.stop();
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(WireTest, ManyConnectionsAtOnce)
{
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    // 8 threads times 20 calls must give 160 matching echoes; each thread sends t * 100 + i, so a
    // reply crossed with another thread's would not count.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            SQLConnection c;
            c.params() = conn.params();
            c.open();
            auto cmd = c.DBXConnection_()->CreateCommand();
            cmd->Text = QStringLiteral("TServerMethods1.Echo1");
            cmd->Prepare({WT::Integer}, {}, WT::Integer);
            for (int i = 0; i < 20; ++i) {
                cmd->Parameter(0).SetInt32(t * 100 + i);
                cmd->ExecuteUpdate();
                if (cmd->Parameter(1).GetInt32() == t * 100 + i)
                    ++good;
            }
        });
    }
    // An idle peer that never sends must not hold up the others.
    const qvtest::RawSocket idle = connectLoopback(server.port());
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(good, 160);
    qvtest::closeRaw(idle);
}

// ---- transport failures ----

TEST(WireTransport, OpenOnAClosedPortGivesTheTransportText)
{
    SQLConnection c;
    c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
    // closedPort gives a port with no listener, so open fails with the system's refusal text.
    c.params()[QStringLiteral("Port")] = QString::number(qvtest::closedPort());
    try {
        c.open();
        FAIL();
    } catch (const qv::Error &e) {
        EXPECT_NE(std::string(e.what()).find("Connection refused"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(c.connected());
}

TEST(WireTransport, OpenCloseAndClone)
{
    RpcServer server;
    server.start("127.0.0.1", 0);
    SQLConnection c;
    c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
    c.params()[QStringLiteral("Port")] = QString::number(server.port());
    // DatasnapContext is "datasnap/" without being set, matching the /datasnap/ path of the raw
    // requests.
    EXPECT_EQ(c.params().value(QStringLiteral("DatasnapContext")), QStringLiteral("datasnap/"));
    // The clone carries the parameters but is not connected.
    auto copy = c.clone();
    EXPECT_FALSE(copy->connected());
    EXPECT_EQ(copy->params(), c.params());
    c.open();
    EXPECT_TRUE(c.connected());
    EXPECT_NE(c.DBXConnection_(), nullptr);
    c.close();
    EXPECT_FALSE(c.connected());
    EXPECT_EQ(c.DBXConnection_(), nullptr);
    // The clone opens its own connection while c is closed.
    copy->open();
    EXPECT_TRUE(copy->connected());
    server.stop(); // with a client still connected
}

// A listening socket that is never accepted: the connect succeeds, the
// request is never read and no reply comes.
TEST(WireTransport, ServerThatNeverAnswersTimesOut)
{
    qvtest::SilentListener listener;
    ASSERT_TRUE(listener.listening());

    SQLConnection c;
    c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
    c.params()[QStringLiteral("Port")] = QString::number(listener.port());
    // callTimeout bounds the wait for a reply; open succeeds because without TLS it needs only the
    // TCP connect.
    c.callTimeout = std::chrono::milliseconds(300);
    c.open();
    auto cmd = c.DBXConnection_()->CreateCommand();
    cmd->Text = QStringLiteral("TServerMethods1.Echo1");
    cmd->Prepare({WT::Integer}, {}, WT::Integer);
    cmd->Parameter(0).SetInt32(1);
    try {
        cmd->ExecuteUpdate();
        FAIL();
    } catch (const qv::Error &e) {
        EXPECT_NE(std::string(e.what()).find("No reply from the server within 300 ms"),
                  std::string::npos)
            << e.what();
    }
}

TEST(WireTransport, ServerDroppingTheConnectionMidReply)
{
    // The peer announces 200 bytes, sends 11 and then closes.
    qvtest::RawPeer peer("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                         "Content-Length: 200\r\n\r\n{\"result\":[",
                         qvtest::RawPeer::After::Close);

    SQLConnection c;
    c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
    c.params()[QStringLiteral("Port")] = QString::number(peer.port());
    c.open();
    auto cmd = c.DBXConnection_()->CreateCommand();
    cmd->Text = QStringLiteral("TServerMethods1.Echo1");
    cmd->Prepare({WT::Integer}, {}, WT::Integer);
    cmd->Parameter(0).SetInt32(1);
    try {
        cmd->ExecuteUpdate();
        ADD_FAILURE();
    } catch (const qv::Error &e) {
        EXPECT_NE(std::string(e.what()).find("closed the connection"), std::string::npos)
            << e.what();
    }
}

using qvtest::RawPeer;

// The client's reply limit is 268435456 bytes; 268435457 and hex 10000001 are each one byte over,
// announced before any body arrives.
TEST(WireTransport, ReplySizeIsDecidedBeforeTheBodyArrives)
{
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    struct Case
    {
        const char *name;
        std::string reply;
        const char *text;
    };
    const Case cases[] = {
        {"length announced over the limit",
         ok + "Content-Length: 268435457\r\n\r\n{",
         "The server's reply is larger than 268435456 bytes"},
        {"chunk announced over the limit",
         chunked + "10000001\r\n{",
         "The server's reply is larger than 268435456 bytes"},
        {"chunk extension without end",
         chunked + "1;x=" + std::string(512 * 1024, 'a'),
         "buffer overflow"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new peer and connection per case, each closed at the end of its iteration.
        RawPeer peer(c.reply);
        SQLConnection conn;
        conn.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        conn.params()[QStringLiteral("Port")] = QString::number(peer.port());
        // The error text differs for the extension case: the reply fails with buffer overflow
        // rather than the size message.
        conn.callTimeout = std::chrono::milliseconds(10000); // a guard; the error comes at once
        conn.open();
        auto cmd = conn.DBXConnection_()->CreateCommand();
        cmd->Text = QStringLiteral("TServerMethods1.Echo1");
        cmd->Prepare({WT::Integer}, {}, WT::Integer);
        cmd->Parameter(0).SetInt32(1);
        try {
            cmd->ExecuteUpdate();
            ADD_FAILURE() << "answered";
        } catch (const qv::Error &e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
        conn.close();
    }
}

// ---- proxy base and stream download ----

TEST(WireTransport, ReplyBytesReadAsACallReadsThem)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        const char *body; // nullptr: the read fails with text
        const char *text;
        bool keepAlive;
    };
    // readHttpReply parses a whole reply from bytes without a socket; keepAlive is false for
    // Connection: close and for a body read until close, and is not checked in the error cases.
    const Case cases[] = {
        {"length",
         "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n{\"result\":[]}",
         "{\"result\":[]}",
         "",
         true},
        {"close",
         "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\n{}",
         "{}",
         "",
         false},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{\"\r\n1\r\n}\r\n0\r\n\r\n",
         "{\"}",
         "",
         true},
        {"body until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n[1]", "[1]", "", false},
        {"error text",
         "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 20\r\n\r\n{\"error\":\"Stok yok\"}",
         nullptr,
         "Stok yok",
         false},
        {"status without error text",
         "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nyok",
         nullptr,
         "The server answered HTTP 404 Not Found",
         false},
        {"cut off",
         "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{\"re",
         nullptr,
         "The server closed the connection while reading the reply",
         false},
        {"nothing", "", nullptr, "The server closed the connection while reading the reply", false},
        {"over the limit",
         "HTTP/1.1 200 OK\r\nContent-Length: 268435457\r\n\r\n{",
         nullptr,
         "The server's reply is larger than 268435456 bytes",
         false},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", nullptr, "(while reading the reply)", false},
        // A reply without a body announcing a length beyond the limit once
        // had that length reserved (bad_alloc instead of the call's error).
        {"interim status with a huge length",
         "HTTP/1.0 100 K\r\nContent-Length:0000000000000000000200000000000368917\r\n\r\n",
         nullptr,
         "The server answered HTTP 100",
         false},
        {"no content with a huge length",
         "HTTP/1.1 204 No Content\r\nContent-Length: 200000000000368917\r\n\r\n",
         nullptr,
         "The server answered HTTP 204",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Exactly one of the two branches must run for each case: a body is expected only when
            // no error is.
            const auto reply = qv::wire::readHttpReply(c.bytes);
            ASSERT_NE(c.body, nullptr) << "read " << reply.body;
            EXPECT_EQ(reply.body, c.body);
            EXPECT_EQ(reply.keepAlive, c.keepAlive);
        } catch (const qv::Error &e) {
            ASSERT_EQ(c.body, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
}

TEST(WireProxy, NullHandleIsRefusedWithTheText)
{
    try {
        // The constructor itself throws for a null connection.
        qv::DSAdminClient client(nullptr);
        FAIL();
    } catch (const qv::Error &e) {
        EXPECT_EQ(std::string(e.what()),
                  "Connection cannot be nil.  Make sure the connection has been opened.");
    }
}

// DownloadStream reads from the start of the device whatever its position, and gives a value only
// when the length equals the announced size.
TEST(WireDownload, LengthMustMatchTheAnnouncedSize)
{
    struct Case
    {
        int size;
        std::int64_t announced;
        bool accepted;
    };
    const Case cases[] = {
        {1024, 1024, true},
        {2048, 2048, true},
        {1500, 1500, true},
        {1, 1, true},
        {100, 200, false},   // shorter than announced
        {3000, 2048, false}, // longer than announced
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        QByteArray data(c.size, 'x');
        // The last byte differs, so a read that stopped one byte short would not compare equal.
        data[c.size - 1] = 'z';
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(c.size / 2); // the download starts from the beginning anyway
        const auto got = qv::DownloadStream(&buffer, c.announced);
        EXPECT_EQ(got.has_value(), c.accepted);
        if (got) {
            EXPECT_EQ(*got, data);
        }
    }
}

TEST(WireDownload, AnnouncedZeroReadsNothing)
{
    QByteArray data("abc");
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(1);
    EXPECT_FALSE(qv::DownloadStream(&buffer, 0).has_value());
    // Announcing zero neither reads nor moves the device: the position stays at 1.
    EXPECT_EQ(buffer.pos(), 1);
}

} // namespace
