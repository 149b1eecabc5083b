#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <string>
#include <thread>

// The transfer limit of a reply: its bytes sent through a loopback socket by
// a peer thread, one whole body for every transfer() asked.
class LoopbackPeer
{
public:
    explicit LoopbackPeer(const std::string &body);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer &) = delete;
    LoopbackPeer &operator=(const LoopbackPeer &) = delete;

    void transfer();

private:
    const std::string &m_body;
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::ip::tcp::socket m_client;
    std::string m_in;
    std::thread m_peer;
};
