/*
 * Implements the client side of remote method calls. SQLConnection keeps string settings and opens
 * a transport handle from them. DSAdminClient makes one prepared DBXCommand per server method on
 * first use. Each DBXCommand writes its input parameters into a JSON body, posts it through the
 * handle, and decodes the reply's result array back into its remaining parameters. DBXParameter
 * holds one typed value whose type, once fixed by Prepare or a first setter, survives every reply.
 */
#include "connection.h"

#include "errors.h"
#include "httpclient.h"
#include "marshal.h"
#include "wirejson.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

namespace qv {

// ---- SQLConnection ----

namespace {

// The transport filters of the connection settings: a JSON object of filter
// name to its properties. Only "TLS" is known; a filter we cannot apply is
// refused rather than left out, so a connection never goes out less
// protected than its settings ask.
void applyFilters(const QString &filters, wire::HttpEndpoint &ep)
{
    // An empty or blank setting means no filter; the default "{}" parses to an empty object, so
    // the loop adds nothing either.
    if (filters.trimmed().isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(filters.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw Error("The connection's Filters setting is not a JSON object: " + filters);
    const QJsonObject all = doc.object();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.key() != QLatin1String("TLS"))
            throw Error("The transport filter " + it.key() + " is not supported");
        if (!it.value().isObject())
            throw Error(QStringLiteral("The transport filter TLS wants an object of properties"));
        const QJsonObject props = it.value().toObject();
        for (auto p = props.begin(); p != props.end(); ++p) {
            // Any key other than TrustFile, or a TrustFile that is not a string, is refused rather
            // than skipped.
            if (p.key() != QLatin1String("TrustFile") || !p.value().isString())
                throw Error("The transport filter TLS has no property " + p.key()
                            + " (it takes TrustFile, a PEM file name)");
        }
        ep.tls = true;
        // With "{\"TLS\":{}}" TLS is still switched on, and the trust file name is empty because a
        // missing key reads as an empty string.
        ep.tlsTrustFile = props.value(QLatin1String("TrustFile")).toString().toStdString();
    }
}

} // namespace

// HostName starts empty, so open() refuses until a host is set.
SQLConnection::SQLConnection()
{
    m_params.insert(QStringLiteral("DriverName"), QStringLiteral("DataSnap"));
    m_params.insert(QStringLiteral("CommunicationProtocol"), QStringLiteral("tcp/ip"));
    m_params.insert(QStringLiteral("HostName"), QString());
    m_params.insert(QStringLiteral("Port"), QStringLiteral("9090"));
    m_params.insert(QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/"));
    m_params.insert(QStringLiteral("DSProxyPort"), QStringLiteral("8090"));
    m_params.insert(QStringLiteral("Filters"), QStringLiteral("{}"));
}

SQLConnection::~SQLConnection() = default;

// Copies settings and timeouts but not the handle, so the clone starts closed even when this one
// is open.
std::unique_ptr<SQLConnection> SQLConnection::clone() const
{
    auto c = std::make_unique<SQLConnection>();
    c->ConnectionName = ConnectionName;
    c->DriverName = DriverName;
    c->LoginPrompt = LoginPrompt;
    c->m_params = m_params;
    c->callTimeout = callTimeout;
    c->connectTimeout = connectTimeout;
    return c;
}

void SQLConnection::open()
{
    // Opening an open connection does nothing; changed settings only apply after close() and
    // open() again.
    if (m_dbx)
        return;
    wire::HttpEndpoint ep;
    // Host and port are trimmed; the context is not, and its default applies only when the key is
    // absent, not when it is empty.
    ep.host = m_params.value(QStringLiteral("HostName")).trimmed().toStdString();
    ep.port = m_params.value(QStringLiteral("Port")).trimmed().toStdString();
    ep.context = m_params.value(QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/"))
                     .toStdString();
    ep.connectTimeout = connectTimeout;
    ep.callTimeout = callTimeout;
    // The host and port are checked before the filters, so a missing host is reported even when
    // the filters are also wrong.
    if (ep.host.empty())
        throw Error("No server host name is set for the connection");
    if (ep.port.empty())
        throw Error("No server port is set for the connection");
    applyFilters(m_params.value(QStringLiteral("Filters")), ep);
    // If connectHttp throws, the assignment never happens and connected() stays false.
    m_dbx = wire::connectHttp(ep);
}

void SQLConnection::close()
{
    m_dbx.reset();
}

bool SQLConnection::connected() const
{
    return m_dbx != nullptr;
}

// ---- DBXParameter ----

namespace {

[[noreturn]] void wrongSetter(wire::WireType declared, const char *setter)
{
    throw Error(std::string("A parameter of type ") + wire::wireTypeName(declared)
                + " cannot be set with " + setter);
}

} // namespace

// An unprepared slot takes the setter's type; a declared one must match.
#define QV_SET(expected, setter)                                                                   \
    do {                                                                                           \
        if (m_value.type == wire::WireType::None)                                                  \
            m_value.type = expected;                                                               \
        else if (m_value.type != expected)                                                         \
            wrongSetter(m_value.type, setter);                                                     \
    } while (false)

// For example, on a slot still typed None, SetInt32 fixes it as Integer, and a later SetDouble on
// it throws.
void DBXParameter::SetInt32(std::int32_t v)
{
    QV_SET(wire::WireType::Integer, "SetInt32");
    m_value.i = v;
}

void DBXParameter::SetInt64(std::int64_t v)
{
    QV_SET(wire::WireType::Int64, "SetInt64");
    m_value.i = v;
}

void DBXParameter::SetDouble(double v)
{
    QV_SET(wire::WireType::Double, "SetDouble");
    m_value.d = v;
}

void DBXParameter::SetBoolean(bool v)
{
    QV_SET(wire::WireType::Boolean, "SetBoolean");
    m_value.b = v;
}

void DBXParameter::SetWideString(const QString &v)
{
    QV_SET(wire::WireType::String, "SetWideString");
    m_value.s = v;
}

void DBXParameter::SetJSONValue(std::string jsonText)
{
    QV_SET(wire::WireType::Object, "SetJSONValue");
    // An empty text is stored as "null", so an absent object is sent as JSON null.
    m_value.json = jsonText.empty() ? std::string("null") : std::move(jsonText);
}

void DBXParameter::SetNull()
{
    // SetNull is only allowed on object slots; on an Integer slot it throws.
    QV_SET(wire::WireType::Object, "SetNull");
    m_value.json = "null";
}

#undef QV_SET

std::int32_t DBXParameter::GetInt32() const
{
    // The getters do not check the slot's type; each one reads its own field of the value.
    return std::int32_t(m_value.i);
}

std::int64_t DBXParameter::GetInt64() const
{
    return m_value.i;
}

double DBXParameter::GetDouble() const
{
    return m_value.d;
}

bool DBXParameter::GetBoolean() const
{
    return m_value.b;
}

QString DBXParameter::GetWideString() const
{
    return m_value.s;
}

const std::string &DBXParameter::GetJSONValue() const
{
    // A function-local static, so the returned reference stays valid after the call.
    static const std::string null("null");
    return m_value.json.empty() ? null : m_value.json;
}

bool DBXParameter::IsNull() const
{
    // Scalars are never null; objects are null when they hold JSON null, tables when no table
    // arrived.
    switch (m_value.type) {
    case wire::WireType::Object:
        return m_value.isNullObject();
    case wire::WireType::DataPacket:
    case wire::WireType::Reader:
        return !m_value.table;
    default:
        return false;
    }
}

std::shared_ptr<TableData> DBXParameter::GetDataPacket() const
{
    return m_value.table;
}

TableReader *DBXParameter::GetDBXReader()
{
    // Created once and reused until setResult drops it; null when the value has no table.
    if (!m_reader && m_value.table)
        m_reader = std::make_unique<TableReader>(m_value.table);
    return m_reader.get();
}

QIODevice *DBXParameter::GetStream()
{
    // Built once and then reused; DownloadStream seeks back to the start before reading it.
    if (!m_stream) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(m_value.bytes); // shared, not copied
        buffer->open(QIODevice::ReadOnly);
        m_stream = std::move(buffer);
    }
    return m_stream.get();
}

void DBXParameter::setResult(wire::Value v)
{
    // The decoded value's type is replaced by the declared one, so later setters still check
    // against what Prepare declared.
    const auto declared = m_value.type;
    m_reader.reset();
    m_stream.reset();
    m_value = std::move(v);
    m_value.type = declared;
}

// ---- DBXCommand ----

DBXCommand::DBXCommand(DBXConnection *connection)
    : m_connection(connection)
{}

DBXCommand::~DBXCommand() = default;

// For inputs {String, Integer}, outs {Boolean} and result Object there are four slots: 0 and 1 are
// inputs, 2 is the out and 3 is the result. Preparing again discards all values.
void DBXCommand::Prepare(const std::vector<wire::WireType> &inputs,
                         const std::vector<wire::WireType> &outs,
                         wire::WireType result)
{
    m_params.clear();
    for (auto t : inputs)
        m_params.emplace_back(t);
    for (auto t : outs)
        m_params.emplace_back(t);
    if (result != wire::WireType::None)
        m_params.emplace_back(result);
    m_inputCount = inputs.size();
    m_prepared = true;
    ++m_prepareCount;
}

void DBXCommand::ownObject(std::unique_ptr<wire::Record> object)
{
    m_owned = std::move(object);
}

QString DBXCommand::methodName() const
{
    // Everything after the first dot, or the whole text when there is no dot.
    const auto dot = Text.indexOf(QLatin1Char('.'));
    return dot < 0 ? Text : Text.mid(dot + 1);
}

void DBXCommand::ExecuteUpdate()
{
    if (!m_prepared)
        throw Error("The command " + Text + " is executed without being prepared");
    if (!m_connection)
        throw Error("The command " + Text + " has no connection");

    // Results of the previous run belong to that run.
    m_owned.reset();

    // Only the inputs are sent; with two of them the body is {"_parameters":[v0,v1]}.
    std::string body = "{\"_parameters\":[";
    for (std::size_t i = 0; i < m_inputCount; ++i) {
        if (i)
            body.push_back(',');
        wire::appendValue(body, m_params[i].value(), m_params[i].type());
    }
    body += "]}";
    // The size limit is checked before anything goes on the wire.
    if (body.size() > wire::kMaxRequestBytes)
        throw Error("The call of " + Text + " is larger than "
                    + QString::number(qulonglong(wire::kMaxRequestBytes)) + " bytes");

    QString path = Text;
    // The first dot becomes a slash, so "TServerMethods1.Foo" is posted to "TServerMethods1/Foo".
    path.replace(Text.indexOf(QLatin1Char('.')), 1, QLatin1Char('/'));
    std::string reply = m_connection->post(path.toStdString(), body);

    const std::string name = Text.toStdString();
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    if (auto err = parser.parse(reply).get(doc))
        throw Error("The reply to " + name + " is not valid JSON: " + simdjson::error_message(err));
    // The document holds copies of all it needs. A large table peaks while it
    // is decoded, so its text goes before, not after.
    std::string().swap(reply);
    if (!doc.is_object())
        throw Error("The reply to " + name + " is not a JSON object");
    std::string_view errorText;
    // get() returns an error code, so a false result means an "error" string is present; its text
    // is thrown unchanged.
    if (!doc["error"].get_string().get(errorText))
        throw Error(std::string(errorText));
    simdjson::dom::array result;
    if (doc["result"].get_array().get(result))
        throw Error("The reply to " + name + " has no \"result\" array");

    // The reply must carry exactly one value per out and result slot; in the four-slot example
    // that is 4 - 2 = 2.
    const std::size_t expected = m_params.size() - m_inputCount;
    if (result.size() != expected)
        throw Error("The reply to " + name + " has " + std::to_string(result.size()) + " values, "
                    + std::to_string(expected) + " expected");
    // Reply values fill slots from the first non-input ordinal on; a decoding error is re-thrown
    // with that ordinal.
    std::size_t ordinal = m_inputCount;
    for (simdjson::dom::element e : result) {
        DBXParameter &p = m_params[ordinal];
        try {
            p.setResult(wire::decodeValue(e, p.type()));
        } catch (const Error &ex) {
            throw Error("The reply to " + name + ", value " + std::to_string(ordinal) + ": "
                        + ex.what());
        }
        ++ordinal;
    }
}

// ---- DBXConnection / DSAdminClient ----

DBXConnection::~DBXConnection() = default;

DSAdminClient::DSAdminClient(DBXConnection *connection)
    : FDBXConnection(connection)
{
    if (!connection)
        throw Error("Connection cannot be nil.  Make sure the connection has been opened.");
}

DSAdminClient::~DSAdminClient() = default;

DBXCommand &DSAdminClient::command(std::unique_ptr<DBXCommand> &slot,
                                   const char *method,
                                   const std::vector<wire::WireType> &inputs,
                                   const std::vector<wire::WireType> &outs,
                                   wire::WireType result)
{
    // Only the first call creates and prepares the command, so prepareCount() stays 1 however
    // often the method is called. The slot owns the command; this list only points to it.
    if (!slot) {
        slot = FDBXConnection->CreateCommand();
        slot->CommandType = QStringLiteral("DataSnap.ServerMethod");
        slot->Text = QStringLiteral("TServerMethods1.") + QLatin1String(method);
        slot->Prepare(inputs, outs, result);
        m_commands.push_back(slot.get());
    }
    return *slot;
}

const DBXCommand *DSAdminClient::findCommand(const QString &method) const
{
    // A linear search that returns the first command whose method name matches.
    for (const DBXCommand *c : m_commands)
        if (c->methodName() == method)
            return c;
    return nullptr;
}

// ---- DownloadStream ----

std::optional<QByteArray> DownloadStream(QIODevice *stream, std::int64_t announcedSize)
{
    // An announced size of 0 gives no result even when the stream holds bytes.
    if (announcedSize == 0 || !stream)
        return std::nullopt;
    constexpr qint64 kPiece = 1024;
    // Rewinding lets a stream that was read before be read again from the start.
    stream->seek(0);
    QByteArray bytes;
    char buffer[kPiece];
    for (;;) {
        const qint64 n = stream->read(buffer, kPiece);
        if (n > 0)
            bytes.append(buffer, qsizetype(n));
        // A short read ends the loop. For 2500 bytes the reads give 1024, 1024 and 452; for 2048
        // bytes a final read of 0 ends it.
        if (n < kPiece)
            break;
    }
    // Any difference from the announced length, too short or too long, gives no result.
    if (bytes.size() != announcedSize)
        return std::nullopt;
    return bytes;
}

} // namespace qv
