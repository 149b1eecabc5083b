#pragma once

// A loopback HTTP proxy between the client and the development server that
// makes the transport misbehave on purpose, one fault at a time. It runs on
// its own thread; the test switches the fault between calls.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qvtest {

enum class Fault {
    None,           // every call passes unchanged
    Refuse,         // nothing listens: the connect is refused
    Hang,           // the connection is accepted, the call never answered
    Delay,          // the server answers, the proxy holds the reply back
    CutRequest,     // half the request reaches the server, then both sides close
    CloseMidReply,  // half the reply reaches the client, then it is closed
    TruncateReply,  // a complete HTTP reply with half the JSON body
    OversizeReply,  // announces a body over the client's reply limit
    OversizeStream, // a chunked body whose chunk is over the limit
    InvalidJson,    // status 200 with a body that is not JSON
    Rewrite,        // the reply body goes through the rewrite function
};

class FaultProxy
{
public:
    explicit FaultProxy(std::uint16_t serverPort);
    ~FaultProxy();
    FaultProxy(const FaultProxy &) = delete;
    FaultProxy &operator=(const FaultProxy &) = delete;

    std::uint16_t port() const;

    // The fault hits calls of `method` ("SepetEkle2"); an empty method means
    // every call. Other calls pass. Refuse concerns connects, not calls.
    void setFault(Fault fault, const std::string &method = {});
    void setDelay(std::chrono::milliseconds delay); // for Fault::Delay
    void setRewrite(std::function<std::string(const std::string &body)> rewrite);

    // Calls the fault was applied to, and calls the server answered, since
    // the last setFault.
    int faulted() const;
    int answeredByServer() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qvtest
