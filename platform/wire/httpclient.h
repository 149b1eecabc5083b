#pragma once

// The HTTP side of a client connection, kept apart so that only one source
// file of the client compiles the HTTP library.

#include "connection.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace qv::wire {

struct HttpEndpoint
{
    std::string host;
    std::string port;
    std::string context; // "datasnap/"
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds callTimeout{120000};
    // HTTPS: the server's certificate must chain to a certificate of the
    // trust file (PEM), or of the system's store when it is empty, and name
    // the host.
    bool tls = false;
    std::string tlsTrustFile;
};

// Connects (TCP) and returns the handle; throws qv::Error with the
// transport's text when the server cannot be reached.
std::unique_ptr<DBXConnection> connectHttp(const HttpEndpoint &endpoint);

struct HttpReply
{
    std::string body;
    bool keepAlive = true;
};

// Reads one reply out of the bytes a server sent before closing, with the
// parser limits of a call; throws qv::Error with the text the call would
// raise (without the endpoint) for a failed read or a status other than 200.
HttpReply readHttpReply(std::string_view bytes);

} // namespace qv::wire
