// The server's side of a call: the bytes one connection sent, read by the
// request parser setup of a served connection and answered by methods of
// every declared parameter type. Whatever the server writes must be a valid
// HTTP reply whose body is a JSON result (200) or a JSON error text.

#include "fuzzcommon.h"

#include "baglantiu.h"
#include "errors.h"
#include "httpbytes_p.h"
#include "marshal.h"
#include "mobilstokunit.h"
#include "rpcserver.h"

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <simdjson.h>

namespace {

using WT = qv::wire::WireType;
using qv::rpc::CallContext;

qv::rpc::RpcServer &server()
{
    static qv::rpc::RpcServer *s = [] {
        TSonucBilgisi::staticClass();
        TAcilisEkranlariki::staticClass();
        auto *srv = new qv::rpc::RpcServer;
        // Echo<n>: one parameter of type n, returned as the result.
        for (WT t : {WT::Integer,
                     WT::Int64,
                     WT::Double,
                     WT::Boolean,
                     WT::String,
                     WT::DataPacket,
                     WT::Reader,
                     WT::Stream}) {
            srv->registerMethod({QStringLiteral("Echo") + QString::number(int(t)), {t}, {}, t},
                                [](CallContext &c) { c.setResult(c.in(0)); });
        }
        // Records are read and written back the way the dev server does.
        srv->registerMethod(
            {QStringLiteral("Echo6"), {WT::Object}, {}, WT::Object}, [](CallContext &c) {
                const auto record = qv::wire::unmarshal(c.in(0).json);
                c.setResult(qv::wire::Value::object(qv::wire::marshal(record.get())));
            });
        srv->registerMethod({QStringLiteral("Resim"), {WT::Integer}, {WT::Int64}, WT::Stream},
                            [](CallContext &c) {
                                const QByteArray bytes(int(c.in(0).i & 0xff), 'x');
                                c.setOut(0, qv::wire::Value::int64(bytes.size()));
                                c.setResult(qv::wire::Value::stream(bytes));
                            });
        srv->registerMethod({QStringLiteral("Bos"), {WT::Integer, WT::String}, {}, WT::None},
                            [](CallContext &) {});
        srv->registerMethod({QStringLiteral("Hata"), {WT::String}, {}, WT::Integer},
                            [](CallContext &c) { throw qv::Error(c.in(0).s); });
        return srv;
    }();
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string written = server().serveBytes(qvfuzz::bytes(data, size));
    if (written.empty())
        return 0;
    // The first reply as the client's parser reads it: 200 with a result
    // array, or another status with an error text.
    namespace http = boost::beast::http;
    http::response_parser<http::string_body> parser;
    parser.body_limit(qv::wire::kMaxReplyBytes);
    std::string_view rest = written;
    if (qv::wire::detail::parseFromBytes(parser, rest, [](auto &) {}))
        qvfuzz::fail("the server wrote an unreadable reply", written);
    const auto &reply = parser.get();
    simdjson::dom::parser json;
    simdjson::dom::element doc;
    if (json.parse(reply.body()).get(doc))
        qvfuzz::fail("a reply body that is not JSON", written);
    if (reply.result() == http::status::ok) {
        simdjson::dom::array result;
        if (doc["result"].get_array().get(result))
            qvfuzz::fail("a 200 reply without a result array", written);
    } else {
        std::string_view text;
        if (doc["error"].get_string().get(text))
            qvfuzz::fail("an error reply without an error text", written);
    }
    return 0;
}
