/*
 * Gives the socket calls, flags and error checks one set of names over both platform APIs, so the
 * raw peers compile unchanged on either. On Windows, Winsock starts once, at the first openRaw; if
 * that start fails, every later openRaw returns kNoSocket.
 */
#pragma once

// Plain loopback sockets for the transport tests, the same on POSIX and on
// Winsock (the Windows tests under Wine).

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace qvtest {

#ifdef _WIN32
using RawSocket = SOCKET;
inline const RawSocket kNoSocket = INVALID_SOCKET;
constexpr int kRawSendFlags = 0;
constexpr int kShutWrite = SD_SEND;
constexpr int kShutBoth = SD_BOTH;

inline void closeRaw(RawSocket s)
{
    ::closesocket(s);
}

inline bool lastRawErrorWasReset()
{
    return WSAGetLastError() == WSAECONNRESET;
}

inline void setRawReceiveTimeout(RawSocket s, int seconds)
{
    // Winsock takes the receive timeout as a DWORD of milliseconds, so 5 seconds becomes 5000;
    // POSIX takes a timeval instead.
    const DWORD ms = DWORD(seconds) * 1000;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&ms), sizeof ms);
}

inline RawSocket openRaw()
{
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started ? ::socket(AF_INET, SOCK_STREAM, 0) : kNoSocket;
}
#else
using RawSocket = int;
constexpr RawSocket kNoSocket = -1;
// MSG_NOSIGNAL stops a send to a peer that has already closed from raising SIGPIPE and ending the
// test process; the send returns an error instead.
constexpr int kRawSendFlags = MSG_NOSIGNAL;
constexpr int kShutWrite = SHUT_WR;
constexpr int kShutBoth = SHUT_RDWR;

inline void closeRaw(RawSocket s)
{
    ::close(s);
}

inline bool lastRawErrorWasReset()
{
    return errno == ECONNRESET;
}

inline void setRawReceiveTimeout(RawSocket s, int seconds)
{
    timeval tv{seconds, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

inline RawSocket openRaw()
{
    return ::socket(AF_INET, SOCK_STREAM, 0);
}
#endif

} // namespace qvtest
