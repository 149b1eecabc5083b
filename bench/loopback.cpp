/*
 * Times the socket transfer of a body. A peer thread accepts one loopback connection and answers
 * each one-byte request with the whole body, which transfer() reads into an equally sized m_in.
 * The body is held by reference, so it must outlive the object; closing the client ends the peer's
 * read loop so that join returns.
 */
#include "loopback.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <cstdint>

namespace asio = boost::asio;

LoopbackPeer::LoopbackPeer(const std::string &body)
    : m_body(body)
    , m_acceptor(m_io, {asio::ip::address_v4::loopback(), 0})
    , m_client(m_io)
    , m_in(body.size(), '\0')
{
    const auto port = m_acceptor.local_endpoint().port();
    m_peer = std::thread([this] {
        asio::ip::tcp::socket s = m_acceptor.accept();
        std::uint8_t go = 0;
        boost::system::error_code ec;
        while (asio::read(s, asio::buffer(&go, 1), ec) == 1)
            asio::write(s, asio::buffer(m_body), ec);
    });
    m_client.connect({asio::ip::address_v4::loopback(), port});
}

LoopbackPeer::~LoopbackPeer()
{
    m_client.close();
    m_peer.join();
}

void LoopbackPeer::transfer()
{
    const std::uint8_t go = 1;
    asio::write(m_client, asio::buffer(&go, 1));
    asio::read(m_client, asio::buffer(m_in));
}
