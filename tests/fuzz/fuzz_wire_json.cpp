// The JSON layer of parameters and results: one JSON value decoded as every
// declared type. What is accepted must be written back in a form that reads
// back to the same text.

#include "fuzzcommon.h"

#include "errors.h"
#include "wirejson.h"

#include <simdjson.h>

namespace {

using WT = qv::wire::WireType;

const WT kTypes[] = {WT::Integer,
                     WT::Int64,
                     WT::Double,
                     WT::Boolean,
                     WT::String,
                     WT::Object,
                     WT::DataPacket,
                     WT::Reader,
                     WT::Stream};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    const std::string_view input = qvfuzz::bytes(data, size);
    if (parser.parse(input.data(), input.size(), true).get(doc))
        return 0;
    for (WT t : kTypes) {
        std::string written;
        try {
            qv::wire::appendValue(written, qv::wire::decodeValue(doc, t), t);
        } catch (const qv::Error &) {
            continue;
        }
        simdjson::dom::parser again;
        simdjson::dom::element back;
        if (again.parse(written).get(back))
            qvfuzz::fail("a decoded value is written as invalid JSON", written);
        std::string rewritten;
        try {
            qv::wire::appendValue(rewritten, qv::wire::decodeValue(back, t), t);
        } catch (const qv::Error &e) {
            qvfuzz::fail("a written value is not accepted back", written + "\n" + e.what());
        }
        if (rewritten != written)
            qvfuzz::fail("a value changes on its way back", written + "\n" + rewritten);
    }
    return 0;
}
