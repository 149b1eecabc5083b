/*
 * Relays HTTP between a client and the development server with Boost.Asio coroutines running on
 * one background thread. Each accepted connection gets a session that reads a request and looks up
 * the fault for the request's method in settings shared under a mutex. The session then forwards,
 * withholds, cuts or alters the request or its reply. Test threads change the settings through the
 * public setters. setFault also opens or closes the listener on the proxy thread and waits for
 * that to finish, and it resets both counters.
 */
#include "faultproxy.h"

#include "wirevalue.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <future>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace qvtest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;

namespace {

// The proxy passes what the ends send; limits are theirs to enforce. (An
// empty optional compares below every length in this Beast, so a number.)
constexpr std::uint64_t kNoLimit = std::uint64_t(1) << 40;

// "SepetEkle2" of "/datasnap/rest/TServerMethods1/SepetEkle2".
std::string methodOf(std::string_view target)
{
    // The query is dropped first: "/x/SepetEkle2?a=1" gives "SepetEkle2". A target without a slash
    // is returned whole.
    if (auto q = target.find('?'); q != std::string_view::npos)
        target = target.substr(0, q);
    const auto slash = target.rfind('/');
    return std::string(slash == std::string_view::npos ? target : target.substr(slash + 1));
}

// Serialises a parsed message back into its wire form (start line, headers and body), for the
// faults that send only part of it.
template<class Message>
std::string wireBytes(const Message &m)
{
    std::ostringstream os;
    os << m;
    return os.str();
}

// Half-closes so the peer reads an orderly end instead of a reset.
void closeGently(beast::tcp_stream &s)
{
    beast::error_code ignored;
    // shutdown sends the end-of-stream before close releases the socket. Errors are ignored
    // because the peer may already be gone.
    s.socket().shutdown(tcp::socket::shutdown_send, ignored);
    s.socket().close(ignored);
}

// Returns when the peer has closed its side (or the read fails).
awaitable<void> untilPeerCloses(beast::tcp_stream &s)
{
    char sink[4096];
    // Whatever arrives is discarded. The loop ends only through the error that async_read_some
    // throws once the peer closes or the read fails.
    for (;;)
        co_await s.socket().async_read_some(asio::buffer(sink), use_awaitable);
}

} // namespace

struct FaultProxy::Impl
{
    asio::io_context ioc;
    // Keeps the thread alive while nothing listens (Refuse).
    asio::executor_work_guard<asio::io_context::executor_type> work{ioc.get_executor()};
    tcp::endpoint server;
    std::uint16_t port = 0;
    // acceptLoop holds its own shared_ptr copy, so resetting this one leaves the acceptor alive
    // until its pending accept completes with an error.
    std::shared_ptr<tcp::acceptor> acceptor;
    std::thread thread;

    mutable std::mutex mutex;
    Fault fault = Fault::None;
    std::string method;
    std::chrono::milliseconds delay{0};
    std::function<std::string(const std::string &)> rewrite;
    // Atomic because test threads read and reset these counters without taking the mutex.
    std::atomic<int> faulted{0};
    std::atomic<int> answered{0};

    // Refuse maps to None here: a refused connect never reaches a session, so connections accepted
    // before the refusal pass unchanged. An empty method matches every call.
    Fault faultFor(const std::string &m)
    {
        std::lock_guard lock(mutex);
        if (fault == Fault::None || fault == Fault::Refuse)
            return Fault::None;
        return method.empty() || method == m ? fault : Fault::None;
    }

    // Runs on the proxy's thread and waits for it there.
    template<class F>
    void onProxyThread(F f)
    {
        // Blocks the caller until f has run, and get() rethrows any exception from f in the
        // caller. Calling this from the proxy thread itself would wait forever, because the posted
        // handler could never run.
        std::promise<void> done;
        asio::post(ioc, [&] {
            try {
                f();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        });
        done.get_future().get();
    }

    void listen()
    {
        // The same port again after a refusal, so the client's settings hold.
        auto a = std::make_shared<tcp::acceptor>(ioc);
        const tcp::endpoint ep(asio::ip::address_v4::loopback(), port);
        a->open(ep.protocol());
        // reuse_address lets the port be bound again at once after the previous acceptor was
        // closed.
        a->set_option(tcp::acceptor::reuse_address(true));
        a->bind(ep);
        a->listen();
        // The first call binds port 0 and keeps the system's choice; later calls bind that same
        // port again.
        port = a->local_endpoint().port();
        acceptor = a;
        asio::co_spawn(ioc, acceptLoop(a), asio::detached);
    }

    void stopListening()
    {
        if (acceptor) {
            beast::error_code ignored;
            acceptor->close(ignored);
            acceptor.reset();
        }
    }

    awaitable<void> acceptLoop(std::shared_ptr<tcp::acceptor> a)
    {
        for (;;) {
            // Once stopListening closes the acceptor, the pending accept throws, and this loop
            // ends.
            tcp::socket s = co_await a->async_accept(use_awaitable);
            asio::co_spawn(ioc, session(std::move(s)), asio::detached);
        }
    }

    awaitable<void> session(tcp::socket socket);
};

awaitable<void> FaultProxy::Impl::session(tcp::socket socket)
{
    // Each client connection gets its own upstream connection. It is opened at the first forwarded
    // request and reused for later requests on the same keep-alive connection.
    beast::tcp_stream client(std::move(socket));
    beast::tcp_stream upstream(co_await asio::this_coro::executor);
    beast::flat_buffer clientBuffer;
    // A separate buffer for each stream keeps bytes read past one message for the next read on
    // that same stream.
    beast::flat_buffer upstreamBuffer;
    for (;;) {
        http::request_parser<http::string_body> requestParser;
        // A Beast parser handles a single message, so a new one is made for each request.
        requestParser.body_limit(kNoLimit);
        co_await http::async_read(client, clientBuffer, requestParser, use_awaitable);
        http::request<http::string_body> req = requestParser.release();
        const Fault f
            = faultFor(methodOf(std::string_view(req.target().data(), req.target().size())));
        if (f != Fault::None)
            ++faulted;

        if (f == Fault::Hang) {
            // Never connects upstream, so the server sees nothing. The session ends only when the
            // client closes.
            co_await untilPeerCloses(client);
            co_return;
        }
        if (!upstream.socket().is_open())
            co_await upstream.async_connect(server, use_awaitable);
        if (f == Fault::CutRequest) {
            const std::string raw = wireBytes(req);
            // Sends half the serialized bytes; a 200-byte request sends 100.
            co_await asio::async_write(
                upstream, asio::buffer(raw.data(), raw.size() / 2), use_awaitable);
            closeGently(upstream);
            closeGently(client);
            co_return;
        }
        co_await http::async_write(upstream, req, use_awaitable);
        http::response_parser<http::string_body> responseParser;
        responseParser.body_limit(kNoLimit);
        co_await http::async_read(upstream, upstreamBuffer, responseParser, use_awaitable);
        http::response<http::string_body> res = responseParser.release();
        // Counted before the reply fault is applied, so Delay, CloseMidReply and the oversize
        // faults still count a call the server answered.
        ++answered;

        switch (f) {
        case Fault::Delay: {
            std::chrono::milliseconds wait;
            {
                std::lock_guard lock(mutex);
                // Read under the mutex because setDelay may change it from the test thread.
                wait = delay;
            }
            asio::steady_timer timer(co_await asio::this_coro::executor);
            timer.expires_after(wait);
            co_await timer.async_wait(use_awaitable);
            break;
        }
        case Fault::CloseMidReply: {
            const std::string raw = wireBytes(res);
            co_await asio::async_write(
                client, asio::buffer(raw.data(), raw.size() / 2), use_awaitable);
            closeGently(client);
            co_return;
        }
        case Fault::TruncateReply:
            // A 10-byte body becomes 5 bytes, and prepare_payload sets Content-Length to 5. The
            // HTTP framing stays valid and only the JSON is cut.
            res.body().resize(res.body().size() / 2);
            res.prepare_payload();
            break;
        case Fault::OversizeReply: {
            // Announces one byte more than qv::wire::kMaxReplyBytes and then sends only the start
            // of a JSON body. The client can stop only by checking the announced length.
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                     "Content-Length: "
                                     + std::to_string(qv::wire::kMaxReplyBytes + 1)
                                     + "\r\n\r\n{\"result\":[";
            co_await asio::async_write(client, asio::buffer(head), use_awaitable);
            co_await untilPeerCloses(client);
            co_return;
        }
        case Fault::OversizeStream: {
            // No length up front: the limit must hold for a chunk as it comes.
            std::ostringstream head;
            head << "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                    "Transfer-Encoding: chunked\r\n\r\n"
                 << std::hex << (qv::wire::kMaxReplyBytes + 1) << "\r\n{\"result\":[";
            const std::string bytes = head.str();
            co_await asio::async_write(client, asio::buffer(bytes), use_awaitable);
            co_await untilPeerCloses(client);
            co_return;
        }
        case Fault::InvalidJson:
            // The status is forced to 200, whatever the server returned.
            res.result(http::status::ok);
            res.body() = "<html><body>Bad gateway</body></html>";
            res.prepare_payload();
            break;
        case Fault::Rewrite: {
            std::function<std::string(const std::string &)> r;
            {
                std::lock_guard lock(mutex);
                // The function is copied out under the lock and called after it, so the mutex is
                // not held while the rewrite runs.
                r = rewrite;
            }
            if (r) {
                res.body() = r(res.body());
                res.prepare_payload();
            }
            break;
        }
        default:
            break;
        }
        co_await http::async_write(client, res, use_awaitable);
        // When the reply does not keep the connection alive, the client side is closed too;
        // otherwise the loop waits for the next request.
        if (!res.keep_alive()) {
            closeGently(client);
            co_return;
        }
    }
}

FaultProxy::FaultProxy(std::uint16_t serverPort)
    : d(std::make_unique<Impl>())
{
    // The upstream address is fixed here, and listen runs on the constructing thread before the
    // proxy thread exists, so no other thread touches Impl yet.
    d->server = tcp::endpoint(asio::ip::address_v4::loopback(), serverPort);
    d->listen();
    d->thread = std::thread([this] {
        // Sessions end with an exception when a peer goes away; that is
        // their normal end here.
        for (;;) {
            try {
                // run returns only after ioc.stop(), because the work guard keeps it from running
                // out of work.
                d->ioc.run();
                return;
            } catch (const std::exception &) {
            }
        }
    });
}

FaultProxy::~FaultProxy()
{
    d->ioc.stop();
    d->thread.join();
}

std::uint16_t FaultProxy::port() const
{
    return d->port;
}

void FaultProxy::setFault(Fault fault, const std::string &method)
{
    {
        std::lock_guard lock(d->mutex);
        d->fault = fault;
        d->method = method;
    }
    d->faulted = 0;
    d->answered = 0;
    // Refuse closes the acceptor. Any other fault reopens it on the same port if a Refuse had
    // closed it. The acceptor is touched only on the proxy thread.
    d->onProxyThread([this, fault] {
        if (fault == Fault::Refuse)
            d->stopListening();
        else if (!d->acceptor)
            d->listen();
    });
}

void FaultProxy::setDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(d->mutex);
    d->delay = delay;
}

void FaultProxy::setRewrite(std::function<std::string(const std::string &)> rewrite)
{
    std::lock_guard lock(d->mutex);
    d->rewrite = std::move(rewrite);
}

int FaultProxy::faulted() const
{
    return d->faulted;
}

int FaultProxy::answeredByServer() const
{
    return d->answered;
}

} // namespace qvtest
