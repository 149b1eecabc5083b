/*
 * Serves remote method calls over HTTP/1.1. The listener hands each accepted connection to
 * Impl::serve, which reads one bounded request at a time, turns it into a reply through respond
 * and answer, and writes it back until either side stops keeping the connection alive. answer
 * checks the verb and the path against the prefix built by the constructor, and looks the method
 * up in a map that registerMethod fills under a mutex. It then decodes the "_parameters" array by
 * the method's signature, runs the handler, and encodes the outs followed by the result as a
 * "result" array. A request that cannot be read gets one closing error reply. serveBytes runs the
 * same parsing and answering over a byte buffer and collects the replies as text.
 */
#include "rpcserver.h"

#include "errors.h"
#include "httpbytes_p.h"
#include "httplistener.h"
#include "wirejson.h"

#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <simdjson.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

namespace qv::rpc {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// Limit on header bytes per request. A longer header ends in a 431 reply through readRejection.
constexpr std::uint32_t kHeaderLimit = 64 * 1024;
// Handed to the listener. Peers beyond this many open connections get the busy reply built in
// listenerOptions.
constexpr std::size_t kMaxConnections = 128;
// Bounds the writing of one reply, both a normal answer and a closing error.
constexpr std::chrono::seconds kWriteTimeout{60};

// A registered method. It is held through a shared_ptr to const, so answer can keep using it after
// releasing the map lock, even if registerMethod replaces it meanwhile.
struct Method
{
    MethodSignature signature;
    Handler handler;
};

// A request answered with an error text and an HTTP status.
struct Rejection
{
    http::status status;
    std::string text;
};

// Builds {"error":...} with the text written as a JSON string. reject, closeAfterError, the busy
// reply and the TLS refusal all use it.
std::string errorBody(std::string_view text)
{
    std::string body = "{\"error\":";
    wire::appendJsonString(body, text);
    body += "}";
    return body;
}

using RequestParser = http::request_parser<http::string_body>;

// Applied to every fresh parser, on sockets and in serveBytes alike, so both paths reject the same
// oversized input.
void limitRequest(RequestParser &parser)
{
    parser.header_limit(kHeaderLimit);
    parser.body_limit(wire::kMaxRequestBytes);
}

// Room for the JSON parser's padding, so the body is parsed in place; never
// more than the limit, whatever the header announced.
void reserveRequestBody(RequestParser &parser)
{
    // The reservation is skipped when the header gives no length or the message needs no body. A
    // larger announced length is left to the parser's body limit.
    const auto len = parser.content_length();
    if (len && !parser.is_done() && *len <= wire::kMaxRequestBytes)
        parser.get().body().reserve(std::size_t(*len) + simdjson::SIMDJSON_PADDING);
}

// The answer to a request that could not be read, after which the
// connection closes; none when the peer closed between requests or in the
// middle of one.
std::optional<Rejection> readRejection(beast::error_code ec)
{
    // The peer closed cleanly before sending any byte of a next request.
    if (ec == http::error::end_of_stream)
        return std::nullopt;
    if (ec == http::error::body_limit)
        return Rejection{http::status::payload_too_large,
                         "The request is larger than " + std::to_string(wire::kMaxRequestBytes)
                             + " bytes"};
    if (ec == http::error::header_limit)
        return Rejection{http::status::request_header_fields_too_large,
                         "The request header is larger than " + std::to_string(kHeaderLimit)
                             + " bytes"};
    // Any other error from Beast's HTTP category means a malformed request, matched by comparing
    // categories with a known HTTP error. partial_message is the exception: the peer closed
    // mid-request, so no one is left to answer. Errors of other categories, such as socket
    // failures or timeouts, get no reply.
    if (ec.category() == beast::error_code(http::error::bad_method).category()
        && ec != http::error::partial_message)
        return Rejection{http::status::bad_request, "Invalid HTTP request: " + ec.message()};
    return std::nullopt;
}

// Used after read failures, where the request's own version may be unusable. keep_alive(false)
// makes the peer expect the close, and prepare_payload sets Content-Length.
http::response<http::string_body> closingErrorReply(const Rejection &r, unsigned version)
{
    http::response<http::string_body> res{r.status, version};
    res.set(http::field::content_type, "application/json");
    res.keep_alive(false);
    res.body() = errorBody(r.text);
    res.prepare_payload();
    return res;
}

} // namespace

// State shared by every connection thread and by the public methods.
struct RpcServer::Impl
{
    // The constructor builds this with a leading and a trailing '/'. answer strips the query, then
    // requires the target to start with exactly this text.
    std::string prefix; // "/datasnap/rest/TServerMethods1/"
    std::string className;
    // Guards only the map. Lookups copy the shared_ptr out, so handlers run without holding it.
    std::mutex methodsMutex;
    std::map<std::string, std::shared_ptr<const Method>, std::less<>> methods;
    // A peer that sends nothing for this long (between or inside requests)
    // is dropped, so no thread waits on it forever.
    std::atomic<std::int64_t> idleTimeoutMs{60000};

    // Serializes logger calls coming from many connection threads against setLogger replacing the
    // logger.
    std::mutex logMutex;
    std::function<void(const std::string &)> logger;

    // Last, so it stops before the state its request loops use goes away.
    HttpListener listener{listenerOptions()};

    // Called from the listener's member initializer. The fields declared before listener already
    // exist, so the lambdas capturing this can use them. busyReply is raw HTTP text whose
    // Content-Length is computed from the body.
    HttpListener::Options listenerOptions()
    {
        const std::string body = errorBody("The server is busy; try again later");
        HttpListener::Options o;
        o.maxConnections = kMaxConnections;
        o.busyReply = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: "
                      "application/json\r\nConnection: close\r\nContent-Length: "
                      + std::to_string(body.size()) + "\r\n\r\n" + body;
        o.onBusy = [this](const std::string &peer) {
            log("- " + peer + " refused: too many connections");
        };
        // Runs once per accepted connection on the listener's threads and returns when that
        // connection is done.
        o.serve = [this](HttpConnection &c) {
            serve(c);
        };
        o.onTlsFailure = [this](const std::string &peer, const std::string &why) {
            log("- " + peer + " refused: " + why);
        };
        return o;
    }

    void log(const std::string &line)
    {
        std::lock_guard lock(logMutex);
        if (logger)
            logger(line);
    }

    void serve(HttpConnection &s);
    // The reply to a request that was read, keeping the connection only when
    // both sides want to.
    http::response<http::string_body> respond(const std::string &peer,
                                              simdjson::dom::parser &json,
                                              const http::request<http::string_body> &req);
    http::response<http::string_body> answer(const std::string &peer,
                                             simdjson::dom::parser &json,
                                             const http::request<http::string_body> &req);
    void closeAfterError(HttpConnection &s, const Rejection &rejection);
};

// Logs, then writes the closing reply. A failed write means the peer is gone, so it returns at
// once. After a successful write, lingerBeforeClose is called with a 64 MiB bound and the stop
// flag.
void RpcServer::Impl::closeAfterError(HttpConnection &s, const Rejection &rejection)
{
    log("- " + s.peer + " rejected: " + rejection.text);
    // 11 means HTTP/1.1, used because the request's version may never have been parsed.
    auto res = closingErrorReply(rejection, 11);
    if (s.write(res, kWriteTimeout))
        return;
    s.lingerBeforeClose(64 * 1024 * 1024, listener.stopping());
}

void RpcServer::Impl::serve(HttpConnection &s)
{
    // Checked before each request, and again after a read error, so a connection closed by
    // shutdown is not logged as dropped.
    const std::atomic<bool> &stopping = listener.stopping();
    // One JSON parser per connection, reused across its requests so its buffers are reused too.
    simdjson::dom::parser json;
    beast::error_code ec;
    // Read once when serving starts, so a later setIdleTimeout does not change this connection.
    const auto idleTimeout = std::chrono::milliseconds(idleTimeoutMs.load());
    while (!stopping) {
        // A fresh parser for each request, because a Beast parser holds only one message.
        RequestParser parser;
        limitRequest(parser);

        // The header is read first so that reserveRequestBody can size the body buffer, padding
        // included, from Content-Length before the body arrives.
        ec = s.readHeader(parser, idleTimeout);
        if (!ec) {
            reserveRequestBody(parser);
            ec = s.read(parser, idleTimeout);
        }
        if (ec) {
            // A clean close between requests, or any error during shutdown, ends the connection
            // without a log line.
            if (ec == http::error::end_of_stream || stopping)
                return;
            if (const auto rejection = readRejection(ec))
                closeAfterError(s, *rejection);
            else
                log("- " + s.peer + " dropped: " + ec.message());
            return;
        }

        // release moves the parsed request out of the parser instead of copying it.
        auto res = respond(s.peer, json, parser.release());
        ec = s.write(res, kWriteTimeout);
        if (ec) {
            log("- " + s.peer + " dropped while answering: " + ec.message());
            return;
        }
        // respond has already folded the client's keep-alive into the reply. Returning here closes
        // the connection.
        if (!res.keep_alive())
            return;
    }
}

http::response<http::string_body> RpcServer::Impl::respond(
    const std::string &peer,
    simdjson::dom::parser &json,
    const http::request<http::string_body> &req)
{
    // An answer keeps the connection only when both the request and the reply allow it. For
    // example, a client sending Connection: close gets a closing reply even for a successful call.
    auto res = answer(peer, json, req);
    res.keep_alive(req.keep_alive() && res.keep_alive());
    return res;
}

http::response<http::string_body> RpcServer::Impl::answer(
    const std::string &peer,
    simdjson::dom::parser &json,
    const http::request<http::string_body> &req)
{
    // Start time for the duration in each log line, covering decoding, the handler and encoding.
    const auto t0 = std::chrono::steady_clock::now();
    // Stays "-" in log lines for requests rejected before the path names a method.
    std::string methodName = "-";

    // Every answer goes through here, so each request yields exactly one log line: the method, the
    // peer, the outcome and the milliseconds.
    auto reply = [&](http::status status, std::string body, const std::string &outcome) {
        http::response<http::string_body> res{status, req.version()};
        res.set(http::field::content_type, "application/json");
        res.keep_alive(req.keep_alive());
        res.body() = std::move(body);
        res.prepare_payload();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - t0)
                            .count();
        log(methodName + " " + peer + " " + outcome + " " + std::to_string(ms) + " ms");
        return res;
    };
    auto reject = [&](http::status status, const std::string &text) {
        return reply(status, errorBody(text), "rejected: " + text);
    };

    if (req.method() != http::verb::post)
        return reject(http::status::method_not_allowed, "Only POST requests are served");
    // The query string plays no part in choosing a method.
    std::string_view target(req.target().data(), req.target().size());
    if (auto q = target.find('?'); q != std::string_view::npos)
        target = target.substr(0, q);
    // substr(0, n) on a shorter target returns the whole target, which then differs from prefix. A
    // bare "/" is therefore answered 404.
    if (target.substr(0, prefix.size()) != prefix)
        return reject(http::status::not_found, "Nothing is served at " + std::string(target));
    // The name is built for logging before the lookup, so an unknown method still shows up in its
    // rejection line.
    methodName = className + "." + std::string(target.substr(prefix.size()));
    std::shared_ptr<const Method> found;
    {
        std::lock_guard lock(methodsMutex);
        // The transparent std::less<> comparator lets a string_view find a std::string key without
        // allocating.
        auto it = methods.find(target.substr(prefix.size()));
        if (it != methods.end())
            found = it->second;
    }
    if (!found)
        return reject(http::status::not_found, "Server method " + methodName + " not found");
    const Method &method = *found;
    const MethodSignature &sig = method.signature;

    simdjson::dom::element doc;
    // The padding reserved while reading lets simdjson parse the body string without copying it.
    // The parsed document lives in this connection's parser until its next parse.
    if (auto err = json.parse(req.body()).get(doc))
        return reject(http::status::bad_request,
                      "The request to " + methodName
                          + " is not valid JSON: " + simdjson::error_message(err));
    simdjson::dom::array params;
    // Any other shape is rejected, whether the document is not an object or "_parameters" is
    // missing or not an array.
    if (!doc.is_object() || doc["_parameters"].get_array().get(params))
        return reject(http::status::bad_request,
                      "The request to " + methodName + " has no \"_parameters\" array");
    // The count must match exactly; no defaults fill in missing inputs.
    if (params.size() != sig.inputs.size())
        return reject(http::status::bad_request,
                      methodName + " expects " + std::to_string(sig.inputs.size())
                          + " parameters, got " + std::to_string(params.size()));

    CallContext ctx;
    ctx.m_peer = peer;
    ctx.m_in.reserve(sig.inputs.size());
    std::size_t ordinal = 0;
    // decodeValue throws on a type or range mismatch, which becomes a 400 naming the zero-based
    // parameter. For example, a string sent for the second Integer gives "... parameter 1:
    // expected Integer, got string".
    for (simdjson::dom::element e : params) {
        try {
            ctx.m_in.push_back(wire::decodeValue(e, sig.inputs[ordinal]));
        } catch (const std::exception &ex) {
            return reject(http::status::bad_request,
                          methodName + " parameter " + std::to_string(ordinal) + ": " + ex.what());
        }
        ++ordinal;
    }
    // Outs and the result start with their declared types and default values, so a handler that
    // sets none still yields a reply that can be encoded.
    for (auto t : sig.outs) {
        wire::Value v;
        v.type = t;
        ctx.m_out.push_back(std::move(v));
    }
    ctx.m_result.type = sig.result;

    std::string body;
    // The try block covers encoding as well as the handler. For example, a non-finite Double out
    // throws from appendJsonDouble and becomes a 500.
    try {
        method.handler(ctx);
        // For example, two outs and an Integer result of 7 give {"result":[o1,o2,7]}. A None
        // result adds nothing, and with no outs either the reply is {"result":[]}.
        body = "{\"result\":[";
        for (std::size_t i = 0; i < sig.outs.size(); ++i) {
            if (i)
                body.push_back(',');
            wire::appendValue(body, ctx.m_out[i], sig.outs[i]);
        }
        if (sig.result != wire::WireType::None) {
            if (!sig.outs.empty())
                body.push_back(',');
            wire::appendValue(body, ctx.m_result, sig.result);
        }
        body += "]}";
        // A reply too large to send is replaced by a 500 error instead.
        if (body.size() > wire::kMaxReplyBytes)
            throw Error("The reply of " + methodName + " is larger than "
                        + std::to_string(wire::kMaxReplyBytes) + " bytes");
    } catch (const std::exception &ex) {
        return reply(http::status::internal_server_error,
                     errorBody(ex.what()),
                     std::string("error: ") + ex.what());
    } catch (...) {
        return reply(http::status::internal_server_error,
                     errorBody("Unknown server error"),
                     "error: unknown");
    }
    return reply(http::status::ok, std::move(body), "ok");
}

// The context is normalized to slashes on both sides. For example, "api" becomes "/api/", giving
// the prefix "/api/rest/Cls/" for class Cls. An empty context gives "/rest/Cls/".
RpcServer::RpcServer(std::string context, std::string className)
    : d(std::make_unique<Impl>())
{
    if (context.empty() || context.front() != '/')
        context.insert(context.begin(), '/');
    if (context.back() != '/')
        context.push_back('/');
    d->prefix = context + "rest/" + className + "/";
    d->className = std::move(className);
}

RpcServer::~RpcServer()
{
    // Stopping here, while Impl still exists, ensures no connection thread outlives the state it
    // uses.
    stop();
}

void RpcServer::registerMethod(MethodSignature signature, Handler handler)
{
    // The map key is the UTF-8 form of the name. The new entry is built outside the lock, so the
    // lock covers only the assignment.
    const std::string name = signature.name.toStdString();
    auto method = std::make_shared<const Method>(Method{std::move(signature), std::move(handler)});
    std::lock_guard lock(d->methodsMutex);
    d->methods[name] = std::move(method);
}

void RpcServer::setIdleTimeout(std::chrono::milliseconds timeout)
{
    // Stored as a millisecond count in an atomic, because serve reads it on connection threads.
    d->idleTimeoutMs = timeout.count();
}

void RpcServer::start(const std::string &address, std::uint16_t port)
{
    // Throws rather than starting the listener a second time.
    if (d->listener.isStarted())
        throw Error("The server is already started");
    d->listener.start(address, port);
}

std::uint16_t RpcServer::port() const
{
    return d->listener.port();
}

std::string RpcServer::address() const
{
    return d->listener.address();
}

void RpcServer::setTls(const std::string &certificateFile, const std::string &privateKeyFile)
{
    namespace ssl = boost::asio::ssl;
    // A server context that refuses SSLv2, SSLv3, TLS 1.0 and TLS 1.1.
    auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
    beast::error_code ec;
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2
                         | ssl::context::no_sslv3 | ssl::context::no_tlsv1
                         | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    context->use_certificate_chain_file(certificateFile, ec);
    if (ec)
        throw Error("Cannot use the TLS certificate " + certificateFile + ": " + ec.message());
    context->use_private_key_file(privateKeyFile, ssl::context::pem, ec);
    if (ec)
        throw Error("Cannot use the TLS private key " + privateKeyFile + ": " + ec.message());
    // Confirms that the loaded key matches the certificate, so a mismatch fails here rather than
    // in each handshake.
    if (SSL_CTX_check_private_key(context->native_handle()) != 1)
        throw Error("The TLS private key " + privateKeyFile + " does not belong to the certificate "
                    + certificateFile);
    // This ready-made 400 reply, with Connection: close, is handed to the listener along with the
    // context.
    const std::string body = errorBody(
        "This server accepts only TLS connections (HTTPS); turn TLS on in the connection's "
        "filters");
    d->listener.setTls(std::move(context),
                       "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nConnection: "
                       "close\r\nContent-Length: "
                           + std::to_string(body.size()) + "\r\n\r\n" + body);
}

void RpcServer::stop()
{
    d->listener.stop();
}

std::string RpcServer::serveBytes(std::string_view bytes, const std::string &peer)
{
    simdjson::dom::parser json;
    std::ostringstream written;
    // The loop ends at the first read error or at the first reply without keep-alive. The end of
    // the bytes surfaces as a read error that readRejection answers with nothing.
    for (;;) {
        RequestParser parser;
        limitRequest(parser);
        const auto ec = wire::detail::parseFromBytes(parser, bytes, reserveRequestBody);
        if (ec) {
            if (const auto rejection = readRejection(ec)) {
                d->log("- " + peer + " rejected: " + rejection->text);
                // Error replies are appended to the output like normal ones, but there is no
                // socket to linger on.
                written << closingErrorReply(*rejection, 11);
            }
            break;
        }
        const auto res = d->respond(peer, json, parser.release());
        written << res;
        if (!res.keep_alive())
            break;
    }
    return std::move(written).str();
}

void RpcServer::setLogger(std::function<void(const std::string &)> logger)
{
    // Taken under logMutex, so no log call runs against a logger being replaced.
    std::lock_guard lock(d->logMutex);
    d->logger = std::move(logger);
}

} // namespace qv::rpc
