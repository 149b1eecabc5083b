#pragma once

// The listening half shared by the two HTTP servers (the remote-method
// server and the development web site): accepts connections and serves each
// on its own thread with its own io_context. Only those servers include it,
// so the HTTP library stays out of everyone else's headers.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qv {

// Most bytes a connection buffers beyond what the parser has taken: a header
// (64 KiB at most) or a chunk line with one read after it. A chunk line or
// trailer that never ends fails with buffer_overflow instead of growing it.
constexpr std::size_t kHttpBufferLimit = 256 * 1024;

// One accepted connection; touched only by its own thread.
struct HttpConnection
{
    boost::asio::io_context ioc;
    // Exactly one of the two carries the messages: the plain TCP stream, or
    // TLS over it when the listener has a certificate.
    std::optional<boost::beast::tcp_stream> stream;
    std::optional<boost::beast::ssl_stream<boost::beast::tcp_stream>> tls;
    boost::beast::flat_buffer buffer{kHttpBufferLimit};
    std::string peer; // "address:port"

    // The TCP layer, for timeouts and the socket itself.
    boost::beast::tcp_stream &tcpLayer() { return tls ? tls->next_layer() : *stream; }

    // Reads a request's header, or the rest of it, within the timeout.
    boost::beast::error_code readHeader(
        boost::beast::http::request_parser<boost::beast::http::string_body> &parser,
        std::chrono::milliseconds timeout);
    boost::beast::error_code read(
        boost::beast::http::request_parser<boost::beast::http::string_body> &parser,
        std::chrono::milliseconds timeout);

    // Runs the pending asynchronous operations to completion.
    void run()
    {
        ioc.restart();
        ioc.run();
    }

    boost::beast::error_code write(
        boost::beast::http::response<boost::beast::http::string_body> &res,
        std::chrono::seconds timeout);

    // Call after the last reply: stops sending, then swallows up to maxBytes
    // of what the peer still sends before closing, because closing with
    // unread input resets the connection and can lose the reply.
    void lingerBeforeClose(std::size_t maxBytes, const std::atomic<bool> &stopping);
};

class HttpListener
{
public:
    struct Options
    {
        std::size_t maxConnections = 0;
        std::string busyReply; // the whole HTTP answer to a connection over the cap
        std::function<void(const std::string &peer)> onBusy;
        // The server's request loop; runs on the connection's own thread.
        std::function<void(HttpConnection &)> serve;

        // With a context every connection is TLS. A peer whose first byte is
        // not a TLS handshake gets plainReply in plain HTTP and is closed.
        std::shared_ptr<boost::asio::ssl::context> tls;
        std::string plainReply;
        std::chrono::milliseconds handshakeTimeout{30000};
        std::function<void(const std::string &peer, const std::string &why)> onTlsFailure;
    };

    explicit HttpListener(Options options);
    ~HttpListener();
    HttpListener(const HttpListener &) = delete;
    HttpListener &operator=(const HttpListener &) = delete;

    // Before start(): serve TLS (see Options::tls) or, with nullptr, plain HTTP.
    void setTls(std::shared_ptr<boost::asio::ssl::context> context, std::string plainReply);

    // Port 0 picks a free one. Throws qv::Error when the address cannot be bound.
    void start(const std::string &address, std::uint16_t port);
    std::uint16_t port() const;
    std::string address() const; // the bound address, e.g. "127.0.0.1"
    bool isStarted() const;
    // Set from stop() on; request loops end when they see it.
    const std::atomic<bool> &stopping() const;
    void stop(); // closes the listener and every open connection, joins threads

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv
