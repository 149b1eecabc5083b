/*
 * Accepts TCP connections on one thread with its own io_context, and gives each accepted socket a
 * Session whose HttpConnection has a separate io_context and thread; that thread runs the TLS
 * handshake when TLS is set, then the caller's serve loop. Each blocking read or write on a
 * connection is an async operation under a deadline, run to completion on that connection's loop.
 * Sessions sit in a mutex-guarded list, and finished ones are joined when the next connection is
 * accepted. stop() closes the acceptor, then each connection's socket from inside its own loop,
 * then joins every thread. setTls() must come before start(), and after stop() the listener can be
 * started again.
 */
#include "httplistener.h"

#include "errors.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <list>
#include <mutex>
#include <thread>

namespace qv {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Runs one read or write on whichever stream the connection has, under a
// deadline, on the connection's own loop.
template<class Op>
beast::error_code runIo(HttpConnection &c, std::chrono::steady_clock::duration timeout, Op op)
{
    beast::error_code ec;
    // The deadline sits on the TCP layer, so under TLS it also bounds the encrypted stream's
    // operation; when it expires the operation ends with beast::error::timeout.
    c.tcpLayer().expires_after(timeout);
    const auto done = [&ec](beast::error_code e, std::size_t) {
        ec = e;
    };
    if (c.tls)
        op(*c.tls, done);
    else
        op(*c.stream, done);
    // run() returns only once the single queued operation has completed or timed out, so ec is
    // final when it is returned.
    c.run();
    return ec;
}

} // namespace

// Reading the header on its own lets the caller act on it before read() takes the rest; the shared
// buffer keeps any bytes read past the header for that next call.
beast::error_code HttpConnection::readHeader(http::request_parser<http::string_body> &parser,
                                             std::chrono::milliseconds timeout)
{
    return runIo(*this, timeout, [&](auto &s, auto done) {
        http::async_read_header(s, buffer, parser, done);
    });
}

beast::error_code HttpConnection::read(http::request_parser<http::string_body> &parser,
                                       std::chrono::milliseconds timeout)
{
    return runIo(
        *this, timeout, [&](auto &s, auto done) { http::async_read(s, buffer, parser, done); });
}

beast::error_code HttpConnection::write(http::response<http::string_body> &res,
                                        std::chrono::seconds timeout)
{
    return runIo(*this, timeout, [&](auto &s, auto done) { http::async_write(s, res, done); });
}

void HttpConnection::lingerBeforeClose(std::size_t maxBytes, const std::atomic<bool> &stopping)
{
    // Under TLS too the rest is read raw: it is only thrown away.
    beast::tcp_stream &raw = tcpLayer();
    beast::error_code ec;
    // Half-closing the send side tells the peer the reply is complete, while the read side stays
    // open to take what it still sends.
    raw.socket().shutdown(tcp::socket::shutdown_send, ec);
    // The deadline is set once for the whole drain rather than per read, so a peer that keeps
    // trickling bytes is cut off after two seconds with a timeout.
    raw.expires_after(std::chrono::seconds(2));
    std::array<char, 16 * 1024> scratch;
    std::size_t drained = 0;
    // Each read re-arms itself from its handler until an error (the peer's close or the deadline),
    // maxBytes or stopping; drained can pass maxBytes by up to one 16 KiB read.
    std::function<void()> drain = [&] {
        raw.async_read_some(asio::buffer(scratch), [&](beast::error_code e, std::size_t n) {
            drained += n;
            if (!e && drained < maxBytes && !stopping)
                drain();
        });
    };
    drain();
    // run() returns only when no read is pending, so scratch, drained and drain, captured by
    // reference, outlive every handler.
    run();
}

namespace {

// Shared by the accept handler, the list and the session thread, so the connection lives as long
// as its thread even after stop() has taken it off the list.
struct Session
{
    HttpConnection connection;
    std::thread thread;
    std::atomic<bool> done{false};
};

// A TLS client opens with a handshake record, and a record's first byte is its content type.
constexpr unsigned char kTlsHandshakeRecord = 0x16;

// The first byte the peer sends, without taking it; nullopt when it sends
// nothing in time or goes away.
std::optional<unsigned char> peekFirstByte(HttpConnection &c, std::chrono::milliseconds timeout)
{
    unsigned char first = 0;
    bool received = false;
    // When the timer fires it cancels the receive, which then completes with operation_aborted, so
    // received stays false.
    asio::steady_timer timer(c.ioc);
    timer.expires_after(timeout);
    timer.async_wait([&](beast::error_code e) {
        if (!e)
            c.tcpLayer().socket().cancel();
    });
    // message_peek leaves the byte in the socket, so the TLS handshake or the plain reply path
    // still sees the whole input.
    c.tcpLayer().socket().async_receive(asio::buffer(&first, 1),
                                        tcp::socket::message_peek,
                                        [&](beast::error_code e, std::size_t n) {
                                            received = !e && n == 1;
                                            timer.cancel();
                                        });
    c.run();
    if (!received)
        return std::nullopt;
    return first;
}

std::string tlsErrorText(const beast::error_code &ec)
{
    if (ec == beast::error::timeout)
        return "no TLS handshake in time";
    return ec.message();
}

} // namespace

struct HttpListener::Impl
{
    explicit Impl(Options options_)
        : options(std::move(options_))
    {}
    Options options;

    asio::io_context acceptIoc;
    std::optional<tcp::acceptor> acceptor;
    std::thread acceptThread;
    std::uint16_t port = 0;
    std::atomic<bool> stopping{false};
    bool started = false;
    std::string boundAddress;

    std::mutex sessionsMutex;
    std::list<std::shared_ptr<Session>> sessions;

    void accept();
    void reapFinished();
    // Makes a TLS connection ready for its request loop; false when the peer
    // is not served (plain HTTP, a failed handshake or silence).
    bool handshake(HttpConnection &c);
};

bool HttpListener::Impl::handshake(HttpConnection &c)
{
    // The peek is bounded by the handshake timeout, so a silent peer is dropped without a report.
    const auto first = peekFirstByte(c, options.handshakeTimeout);
    if (!first)
        return false;
    if (*first != kTlsHandshakeRecord) {
        // A plain HTTP client: answer it in plain HTTP so that it shows why.
        if (options.onTlsFailure)
            options.onTlsFailure(c.peer, "plain HTTP on the TLS port");
        beast::error_code ec;
        // Writing plainReply gets its own ten-second deadline.
        c.tcpLayer().expires_after(std::chrono::seconds(10));
        asio::async_write(c.tcpLayer(),
                          asio::buffer(options.plainReply),
                          [&](beast::error_code e, std::size_t) { ec = e; });
        c.run();
        if (!ec)
            c.lingerBeforeClose(64 * 1024 * 1024, stopping);
        return false;
    }
    beast::error_code ec;
    c.tcpLayer().expires_after(options.handshakeTimeout);
    c.tls->async_handshake(asio::ssl::stream_base::server, [&](beast::error_code e) { ec = e; });
    c.run();
    if (ec) {
        // Nothing is reported while stopping, since stop() closing the socket aborts handshakes in
        // progress.
        if (options.onTlsFailure && !stopping)
            options.onTlsFailure(c.peer, "TLS handshake failed: " + tlsErrorText(ec));
        return false;
    }
    return true;
}

void HttpListener::Impl::reapFinished()
{
    std::list<std::shared_ptr<Session>> finished;
    {
        std::lock_guard lock(sessionsMutex);
        // Joins happen after the lock is released, so the accept loop never holds sessionsMutex
        // while waiting for a thread.
        for (auto it = sessions.begin(); it != sessions.end();) {
            // done is the last thing a session thread sets, so joining it returns promptly.
            if ((*it)->done) {
                finished.push_back(*it);
                it = sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto &s : finished)
        if (s->thread.joinable())
            s->thread.join();
}

void HttpListener::Impl::accept()
{
    // The session is made before the accept so that the socket is opened on the session's own
    // io_context.
    auto session = std::make_shared<Session>();
    acceptor->async_accept(
        session->connection.ioc, [this, session](beast::error_code ec, tcp::socket socket) {
            // operation_aborted comes from stop() closing the acceptor; any other error is skipped
            // and accepting goes on.
            if (ec || stopping) {
                if (!stopping && ec != asio::error::operation_aborted)
                    accept();
                return;
            }
            // Reaping first keeps finished sessions from counting toward the cap.
            reapFinished();
            HttpConnection &c = session->connection;
            beast::error_code ignored;
            const auto remote = socket.remote_endpoint(ignored);
            c.peer = remote.address().to_string() + ":" + std::to_string(remote.port());
            std::size_t active = 0;
            {
                std::lock_guard lock(sessionsMutex);
                active = sessions.size();
            }
            // With maxConnections left at 0, every connection is turned away here.
            if (active >= options.maxConnections) {
                // The reply fits the socket's send buffer, so this never blocks.
                // A TLS client could not read it: it only sees the close.
                if (!options.tls)
                    asio::write(socket, asio::buffer(options.busyReply), ignored);
                socket.shutdown(tcp::socket::shutdown_both, ignored);
                socket.close(ignored);
                if (options.onBusy)
                    options.onBusy(c.peer);
                accept();
                return;
            }
            socket.set_option(tcp::no_delay(true), ignored);
            if (options.tls)
                c.tls.emplace(beast::tcp_stream(std::move(socket)), *options.tls);
            else
                c.stream.emplace(std::move(socket));
            {
                std::lock_guard lock(sessionsMutex);
                sessions.push_back(session);
            }
            // The thread captures the session by shared_ptr, so stop() can drop the list while the
            // thread still runs.
            session->thread = std::thread([this, session] {
                HttpConnection &conn = session->connection;
                if (!conn.tls || handshake(conn))
                    options.serve(conn);
                beast::error_code e;
                conn.tcpLayer().socket().shutdown(tcp::socket::shutdown_both, e);
                conn.tcpLayer().close();
                // Set after the socket is closed, so a reaped session holds no open socket.
                session->done = true;
            });
            accept();
        });
}

HttpListener::HttpListener(Options options)
    : d(std::make_unique<Impl>(std::move(options)))
{}

HttpListener::~HttpListener()
{
    stop();
}

void HttpListener::setTls(std::shared_ptr<asio::ssl::context> context, std::string plainReply)
{
    // options.tls is read by the accept handler once accepting has begun, so it is fixed from
    // start() on.
    if (d->started)
        throw Error("TLS must be set before the server starts");
    d->options.tls = std::move(context);
    d->options.plainReply = std::move(plainReply);
}

void HttpListener::start(const std::string &address, std::uint16_t port)
{
    beast::error_code ec;
    const auto addr = asio::ip::make_address(address, ec);
    if (ec)
        throw Error("Invalid listen address " + address + ": " + ec.message());
    const tcp::endpoint endpoint(addr, port);
    d->acceptor.emplace(d->acceptIoc);
    d->acceptor->open(endpoint.protocol(), ec);
    if (!ec)
        d->acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        d->acceptor->bind(endpoint, ec);
    if (!ec)
        d->acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        d->acceptor.reset();
        throw Error("Cannot listen on " + address + ":" + std::to_string(port) + ": "
                    + ec.message());
    }
    // With port 0 this reads back the port the system picked.
    d->port = d->acceptor->local_endpoint().port();
    d->boundAddress = d->acceptor->local_endpoint().address().to_string();
    d->stopping = false;
    d->started = true;
    // The first accept is queued before the loop runs, so run() has work and does not return at
    // once.
    d->accept();
    d->acceptThread = std::thread([this] { d->acceptIoc.run(); });
}

std::uint16_t HttpListener::port() const
{
    return d->port;
}

std::string HttpListener::address() const
{
    return d->boundAddress;
}

bool HttpListener::isStarted() const
{
    return d->started;
}

const std::atomic<bool> &HttpListener::stopping() const
{
    return d->stopping;
}

void HttpListener::stop()
{
    if (!d->started)
        return;
    d->stopping = true;
    // Closing on acceptIoc keeps the acceptor touched only by its thread; the aborted accept is
    // not re-armed while stopping, so the loop runs out of work and the join returns.
    asio::post(d->acceptIoc, [this] {
        beast::error_code ignored;
        d->acceptor->close(ignored);
    });
    if (d->acceptThread.joinable())
        d->acceptThread.join();
    d->acceptor.reset();

    std::list<std::shared_ptr<Session>> sessions;
    {
        std::lock_guard lock(d->sessionsMutex);
        // Later reaping finds an empty list; the swapped copy keeps each session alive until its
        // join.
        sessions.swap(d->sessions);
    }
    for (auto &s : sessions) {
        // Runs inside the session's own io_context, so the socket is only
        // ever touched by its thread. The connection is borrowed: a session
        // whose loop has already ended never runs it, and a shared owner
        // left queued in its own io_context would keep the session alive.
        asio::post(s->connection.ioc, [c = &s->connection] {
            beast::error_code ignored;
            c->tcpLayer().socket().shutdown(tcp::socket::shutdown_both, ignored);
            c->tcpLayer().socket().close(ignored);
        });
    }
    // Each join waits for the serve loop to end, either by seeing stopping or because its socket
    // was closed.
    for (auto &s : sessions)
        if (s->thread.joinable())
            s->thread.join();
    // Restarting the stopped acceptIoc lets a later start() run it again.
    d->acceptIoc.restart();
    d->started = false;
}

} // namespace qv
