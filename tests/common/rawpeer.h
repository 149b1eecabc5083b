#pragma once

// Loopback peers made of plain sockets, for transport tests that need a
// server misbehaving below HTTP.

#include "rawsocket.h"

#include <cstdint>
#include <string>
#include <thread>

namespace qvtest {

// Listens on a free loopback port and never accepts by itself: a connect
// succeeds, but nothing is read and nothing is answered.
class SilentListener
{
public:
    SilentListener()
    {
        m_fd = openRaw();
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
            && ::listen(m_fd, 4) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
            m_port = ntohs(addr.sin_port);
    }
    ~SilentListener() { closeRaw(m_fd); }
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    bool listening() const { return m_port != 0; }
    std::uint16_t port() const { return m_port; }
    RawSocket fd() const { return m_fd; }

private:
    RawSocket m_fd = kNoSocket;
    std::uint16_t m_port = 0;
};

// Answers the first connection's request (read up to the end of its header)
// with the given bytes, then waits for the client to close, or closes at once.
class RawPeer
{
public:
    enum class After { WaitForClose, Close };

    explicit RawPeer(std::string reply, After after = After::WaitForClose)
    {
        m_thread = std::thread([this, reply = std::move(reply), after] {
            const RawSocket c = ::accept(m_listener.fd(), nullptr, nullptr);
            if (c == kNoSocket)
                return;
            char buf[4096];
            std::string got;
            while (got.find("\r\n\r\n") == std::string::npos) {
                const auto n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                got.append(buf, std::size_t(n));
            }
            ::send(c, reply.data(), int(reply.size()), kRawSendFlags);
            if (after == After::WaitForClose) {
                while (::recv(c, buf, sizeof buf, 0) > 0) {
                }
            }
            closeRaw(c);
        });
    }
    ~RawPeer()
    {
        // Wakes an accept that never got a client (a test that failed early).
        ::shutdown(m_listener.fd(), kShutBoth);
        m_thread.join();
    }
    RawPeer(const RawPeer &) = delete;
    RawPeer &operator=(const RawPeer &) = delete;

    std::uint16_t port() const { return m_listener.port(); }

private:
    SilentListener m_listener;
    std::thread m_thread;
};

} // namespace qvtest
