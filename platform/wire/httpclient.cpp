#include "httpclient.h"

#include "errors.h"
#include "httpbytes_p.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <simdjson.h>

#include <optional>

namespace qv::wire {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::uint32_t kHeaderLimit = 64 * 1024;

using ReplyParser = http::response_parser<http::string_body>;

void limitReply(ReplyParser &parser)
{
    parser.header_limit(kHeaderLimit);
    parser.body_limit(kMaxReplyBytes);
}

// Room for the parser's padding, so the body is parsed in place. Only for a
// body still to come: the parser checks the limit only then, and a 1xx, 204
// or 304 reply may announce any length.
void reserveReplyBody(ReplyParser &parser)
{
    const auto len = parser.content_length();
    if (len && !parser.is_done() && *len <= kMaxReplyBytes)
        parser.get().body().reserve(std::size_t(*len) + simdjson::SIMDJSON_PADDING);
}

// The text of a call that failed in the transport, without the endpoint.
std::string transportErrorText(beast::error_code ec,
                               const char *during,
                               std::chrono::milliseconds callTimeout)
{
    if (ec == beast::error::timeout)
        return "No reply from the server within " + std::to_string(callTimeout.count()) + " ms";
    if (ec == http::error::end_of_stream || ec == http::error::partial_message
        || ec == asio::error::eof || ec == asio::error::connection_reset
        || ec == asio::ssl::error::stream_truncated)
        return "The server closed the connection while " + std::string(during) + " (" + ec.message()
               + ")";
    if (ec == http::error::body_limit)
        return "The server's reply is larger than " + std::to_string(kMaxReplyBytes) + " bytes";
    return ec.message() + " (while " + during + ")";
}

std::string errorFromReply(const http::response<http::string_body> &res)
{
    // Our server puts its text into {"error":...}; anything else is shown
    // with the HTTP status so that the user still sees what happened.
    simdjson::dom::parser p;
    std::string_view text;
    auto doc = p.parse(res.body());
    if (!doc.error() && doc.value().is_object() && !doc.value()["error"].get_string().get(text))
        return std::string(text);
    return "The server answered HTTP " + std::to_string(res.result_int()) + " "
           + std::string(res.reason());
}

// The body of a 200 reply; any other status is the call's error.
HttpReply takeReply(http::response<http::string_body> &&res)
{
    if (res.result() != http::status::ok)
        throw qv::Error(errorFromReply(res));
    return {std::move(res.body()), res.keep_alive()};
}

// Bytes buffered beyond what the reply parser has taken: a header or a chunk
// line with one read after it; a line that never ends fails instead of
// growing the buffer.
constexpr std::size_t kReplyBufferLimit = 256 * 1024;

// Why a TLS handshake failed, in words that say which side to change.
std::string handshakeErrorText(beast::error_code ec, SSL *ssl, std::chrono::milliseconds timeout)
{
    if (ec == beast::error::timeout)
        return "No TLS handshake from the server within " + std::to_string(timeout.count()) + " ms";
    if (ec == asio::error::eof || ec == asio::error::connection_reset
        || ec == asio::ssl::error::stream_truncated)
        return "The server closed the connection during the TLS handshake (" + ec.message() + ")";
    if (ec.category() == asio::error::get_ssl_category()) {
        switch (ERR_GET_REASON(unsigned(ec.value()))) {
        case SSL_R_WRONG_VERSION_NUMBER:
        case SSL_R_PACKET_LENGTH_TOO_LONG:
        case SSL_R_UNKNOWN_PROTOCOL:
        case SSL_R_RECORD_LENGTH_MISMATCH:
            return "The server does not answer in TLS (" + ec.message()
                   + "); TLS is on in the connection's filters but not at the server";
        case SSL_R_CERTIFICATE_VERIFY_FAILED:
            return "The server's TLS certificate is not trusted: "
                   + std::string(X509_verify_cert_error_string(SSL_get_verify_result(ssl)));
        default:
            break;
        }
    }
    return "TLS handshake failed: " + ec.message();
}

// Async operations on a private io_context give us timeouts while the caller
// still sees one blocking call.
class HttpConnection final : public DBXConnection
{
public:
    explicit HttpConnection(HttpEndpoint endpoint)
        : m_ep(std::move(endpoint))
    {
        if (m_ep.context.empty() || m_ep.context.front() != '/')
            m_ep.context.insert(m_ep.context.begin(), '/');
        if (m_ep.context.back() != '/')
            m_ep.context.push_back('/');
        if (m_ep.tls)
            makeTlsContext();
        connect();
    }

    ~HttpConnection() override { closeSocket(); }

    QString context() const override { return QString::fromStdString(m_ep.context.substr(1)); }

    std::string post(const std::string &path, const std::string &body) override
    {
        // The server may have asked to close after its last reply.
        if (!tcpLayer().socket().is_open())
            connect();

        http::request<http::string_body> req{http::verb::post, m_ep.context + "rest/" + path, 11};
        req.set(http::field::host, m_ep.host + ":" + m_ep.port);
        req.set(http::field::content_type, "application/json");
        req.set(http::field::accept, "application/json");
        req.keep_alive(true);
        req.body() = body;
        req.prepare_payload();

        beast::error_code ec;
        // One deadline for the whole exchange: a server that accepts and then
        // never answers must not freeze the caller.
        tcpLayer().expires_after(m_ep.callTimeout);
        onStream([&](auto &stream) {
            http::async_write(stream, req, [&](beast::error_code e, std::size_t) { ec = e; });
        });
        run();
        if (ec)
            fail(ec, "sending the call");

        ReplyParser parser;
        limitReply(parser);
        onStream([&](auto &stream) {
            http::async_read_header(
                stream, m_buffer, parser, [&](beast::error_code e, std::size_t) { ec = e; });
        });
        run();
        if (ec)
            fail(ec, "reading the reply");
        reserveReplyBody(parser);
        onStream([&](auto &stream) {
            http::async_read(
                stream, m_buffer, parser, [&](beast::error_code e, std::size_t) { ec = e; });
        });
        run();
        if (ec)
            fail(ec, "reading the reply");
        tcpLayer().expires_never();

        auto res = parser.release();
        if (!res.keep_alive())
            closeSocket();
        return takeReply(std::move(res)).body;
    }

private:
    void run()
    {
        m_ioc.restart();
        m_ioc.run();
    }

    // The TCP layer, under TLS when it is on.
    beast::tcp_stream &tcpLayer() { return m_tls ? m_tls->next_layer() : *m_plain; }

    template<class F>
    void onStream(F &&f)
    {
        if (m_tls)
            f(*m_tls);
        else
            f(*m_plain);
    }

    void closeSocket()
    {
        if (!m_plain && !m_tls)
            return;
        beast::error_code ignored;
        tcpLayer().socket().shutdown(tcp::socket::shutdown_both, ignored);
        tcpLayer().close();
        m_buffer.clear();
    }

    void makeTlsContext()
    {
        namespace ssl = asio::ssl;
        m_tlsContext.emplace(ssl::context::tls_client);
        m_tlsContext->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2
                                  | ssl::context::no_sslv3 | ssl::context::no_tlsv1
                                  | ssl::context::no_tlsv1_1);
        beast::error_code ec;
        if (m_ep.tlsTrustFile.empty())
            m_tlsContext->set_default_verify_paths(ec);
        else
            m_tlsContext->load_verify_file(m_ep.tlsTrustFile, ec);
        if (ec)
            throw qv::Error(
                "Cannot read the TLS trust file "
                + (m_ep.tlsTrustFile.empty() ? std::string("(system default)") : m_ep.tlsTrustFile)
                + ": " + ec.message());
        m_tlsContext->set_verify_mode(ssl::verify_peer);
    }

    void handshake()
    {
        m_tls.emplace(std::move(*m_plain), *m_tlsContext);
        m_plain.reset();
        SSL *ssl = m_tls->native_handle();
        // The certificate must name the host we asked for: an address as an
        // IP entry, a name as a DNS entry (also sent as SNI).
        beast::error_code notAddress;
        asio::ip::make_address(m_ep.host, notAddress);
        if (notAddress) {
            SSL_set_tlsext_host_name(ssl, m_ep.host.c_str());
            SSL_set1_host(ssl, m_ep.host.c_str());
        } else {
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), m_ep.host.c_str());
        }
        beast::error_code ec;
        tcpLayer().expires_after(m_ep.connectTimeout);
        m_tls->async_handshake(asio::ssl::stream_base::client,
                               [&](beast::error_code e) { ec = e; });
        run();
        tcpLayer().expires_never();
        if (ec) {
            const std::string text = handshakeErrorText(ec, ssl, m_ep.connectTimeout);
            closeSocket();
            throw qv::Error(text + " [" + m_ep.host + ":" + m_ep.port + "]");
        }
    }

    [[noreturn]] void fail(beast::error_code ec, const char *during)
    {
        closeSocket();
        throw qv::Error(transportErrorText(ec, during, m_ep.callTimeout) + " [" + m_ep.host + ":"
                        + m_ep.port + "]");
    }

    void connect()
    {
        m_buffer.clear();
        m_tls.reset();
        m_plain.emplace(m_ioc);
        beast::error_code ec;
        tcp::resolver resolver(m_ioc);
        tcp::resolver::results_type results;
        asio::steady_timer timer(m_ioc);
        bool resolved = false;
        timer.expires_after(m_ep.connectTimeout);
        timer.async_wait([&](beast::error_code e) {
            if (!e && !resolved)
                resolver.cancel();
        });
        resolver.async_resolve(
            m_ep.host, m_ep.port, [&](beast::error_code e, tcp::resolver::results_type r) {
                resolved = true;
                ec = e;
                results = std::move(r);
                timer.cancel();
            });
        run();
        if (ec == asio::error::operation_aborted)
            throw qv::Error("Timed out resolving " + m_ep.host);
        if (ec)
            throw qv::Error(ec.message() + " [" + m_ep.host + ":" + m_ep.port + "]");

        m_plain->expires_after(m_ep.connectTimeout);
        m_plain->async_connect(results,
                               [&](beast::error_code e, const tcp::endpoint &) { ec = e; });
        run();
        m_plain->expires_never();
        if (ec) {
            m_plain->close();
            const std::string text = ec == beast::error::timeout
                                         ? "Connection timed out after "
                                               + std::to_string(m_ep.connectTimeout.count()) + " ms"
                                         : ec.message();
            throw qv::Error(text + " [" + m_ep.host + ":" + m_ep.port + "]");
        }
        m_plain->socket().set_option(tcp::no_delay(true), ec);
        if (m_tlsContext)
            handshake();
    }

    HttpEndpoint m_ep;
    asio::io_context m_ioc;
    std::optional<asio::ssl::context> m_tlsContext;
    // One of the two carries the calls: plain TCP, or TLS over it.
    std::optional<beast::tcp_stream> m_plain;
    std::optional<beast::ssl_stream<beast::tcp_stream>> m_tls;
    beast::flat_buffer m_buffer{kReplyBufferLimit};
};

} // namespace

std::unique_ptr<DBXConnection> connectHttp(const HttpEndpoint &endpoint)
{
    return std::make_unique<HttpConnection>(endpoint);
}

HttpReply readHttpReply(std::string_view bytes)
{
    ReplyParser parser;
    limitReply(parser);
    if (const auto ec = detail::parseFromBytes(parser, bytes, reserveReplyBody))
        throw qv::Error(transportErrorText(ec, "reading the reply", HttpEndpoint().callTimeout));
    return takeReply(parser.release());
}

} // namespace qv::wire
