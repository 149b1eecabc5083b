#pragma once

// Reading an HTTP message out of bytes already in memory, for the client's
// and the server's socket-free entry points. Only the two HTTP sources
// include it.

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>

#include <string_view>

namespace qv::wire::detail {

// Feeds bytes to parser as a read of the header, then onHeader(parser), then
// a read of the rest would, with the end of the bytes being the peer closing
// its side. Returns the error such a read reports; bytes keeps what follows
// the message.
template<class Parser, class OnHeader>
boost::beast::error_code parseFromBytes(Parser &parser, std::string_view &bytes, OnHeader onHeader)
{
    namespace http = boost::beast::http;
    const auto feed = [&](auto done) -> boost::beast::error_code {
        boost::beast::error_code ec;
        while (!done()) {
            std::size_t used = 0;
            if (!bytes.empty()) {
                used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), ec);
                bytes.remove_prefix(used);
                if (ec && ec != http::error::need_more)
                    return ec;
                ec = {};
            }
            if (used == 0) {
                // Nothing more can be parsed from what is left: the peer closed.
                if (!parser.got_some())
                    return http::error::end_of_stream;
                parser.put_eof(ec);
                return ec;
            }
        }
        return ec;
    };
    if (auto ec = feed([&] { return parser.is_header_done(); }))
        return ec;
    onHeader(parser);
    return feed([&] { return parser.is_done(); });
}

} // namespace qv::wire::detail
