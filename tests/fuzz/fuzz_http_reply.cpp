// The client's side of a call: the bytes a server sent, read by the HTTP
// parser setup of a call, then the reply body decoded by commands of every
// declared result type and used the way the proxy's callers use the results.

#include "fuzzcommon.h"

#include "baglantiu.h"
#include "connection.h"
#include "dataset.h"
#include "errors.h"
#include "httpclient.h"
#include "marshal.h"
#include "mobilstokunit.h"

#include <QIODevice>
#include <QLocale>

#include <vector>

namespace {

using WT = qv::wire::WireType;

// Hands every call the same reply body.
class CannedConnection final : public qv::DBXConnection
{
public:
    // Takes the body by value and moves it in, so one decoded reply can be handed over without a
    // second copy.
    explicit CannedConnection(std::string body)
        : m_body(std::move(body))
    {}
    // Ignores the path and the request text, so every command run on this connection decodes the
    // same bytes, whatever signature it was prepared with.
    std::string post(const std::string &, const std::string &) override { return m_body; }
    QString context() const override { return QStringLiteral("datasnap/"); }

private:
    std::string m_body;
};

// The out parameters and result type a command is prepared with; the only input is a String, set
// in LLVMFuzzerTestOneInput.
struct Signature
{
    std::vector<WT> outs;
    WT result;
};

// Each result type alone, then a Stream result after an Int64 out, and an Object result after
// String and Integer outs, so one body is tried against every shape of call.
const Signature kSignatures[] = {
    {{}, WT::None},
    {{}, WT::Integer},
    {{}, WT::Int64},
    {{}, WT::Double},
    {{}, WT::Boolean},
    {{}, WT::String},
    {{}, WT::Object},
    {{}, WT::DataPacket},
    {{}, WT::Reader},
    {{WT::Int64}, WT::Stream},
    {{WT::String, WT::Integer}, WT::Object},
};

void walk(const qv::Dataset &ds)
{
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    for (std::size_t r = 0; r < ds.recordCount(); ++r)
        for (int c = 0; c < ds.fieldCount(); ++c)
            (void)ds.displayText(r, c, turkish);
}

// Starts at 1 because parameter 0 is the String input; the outs and the result follow it.
void useResults(qv::DBXCommand &cmd)
{
    // Carries an Int64 out to the Stream result after it, as DownloadStream's announced size;
    // stays 0 when no Int64 comes first.
    std::int64_t announced = 0;
    for (int i = 1; i < cmd.ParameterCount(); ++i) {
        qv::DBXParameter &p = cmd.Parameter(i);
        switch (p.type()) {
        case WT::Int64:
            announced = p.GetInt64();
            break;
        case WT::Object:
            if (!p.IsNull())
                qv::wire::marshal(qv::wire::unmarshal(p.GetJSONValue()).get());
            break;
        case WT::DataPacket: {
            qv::Dataset ds;
            ds.setData(*p.GetDataPacket());
            qv::FormatFloatFields(ds);
            walk(ds);
            break;
        }
        case WT::Reader: {
            qv::Dataset ds;
            qv::CopyReaderToDataset(*p.GetDBXReader(), ds);
            walk(ds);
            break;
        }
        case WT::Stream:
            qv::DownloadStream(p.GetStream(), announced);
            break;
        default:
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The record classes a reply may name.
    TSonucBilgisi::staticClass();
    TAcilisEkranlariki::staticClass();

    qv::wire::HttpReply reply;
    try {
        // A reply the HTTP reader rejects throws qv::Error and ends the run; only the body of a
        // parsed reply goes further.
        reply = qv::wire::readHttpReply(qvfuzz::bytes(data, size));
    } catch (const qv::Error &) {
        return 0;
    }
    CannedConnection connection(std::move(reply.body));
    for (const Signature &sig : kSignatures) {
        qv::DBXCommand cmd(&connection);
        cmd.Text = QStringLiteral("TServerMethods1.Fuzz");
        cmd.Prepare({WT::String}, sig.outs, sig.result);
        cmd.Parameter(0).SetWideString(QStringLiteral("ABC"));
        // A body that does not decode as this signature throws, and that ends only this signature;
        // the loop goes on with the next.
        try {
            cmd.ExecuteUpdate();
            useResults(cmd);
        } catch (const qv::Error &) {
        }
    }
    return 0;
}
