/*
 * Converts between wire values and JSON. appendValue writes a Value by its declared WireType, and
 * decodeValue turns a parsed simdjson element back into a Value. Decoding checks the element
 * against the declared type and throws qv::Error with an "expected X, got Y" text on mismatch, or
 * with a range or base64 message. Strings and doubles go through qv helpers shared with table
 * encoding, and tables through encodeTable and decodeTable.
 */
#include "wirejson.h"

#include "errors.h"
#include "tablecodec.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qv::wire {

void appendJsonString(std::string &out, std::string_view s)
{
    qv::appendJsonString(out, s); // one escaping rule for tables and values
}

void appendJsonString(std::string &out, const QString &s)
{
    // Converted to UTF-8 first, so both overloads escape by the same rule.
    const QByteArray utf8 = s.toUtf8();
    appendJsonString(out, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void appendJsonDouble(std::string &out, double v)
{
    // NaN and infinity have no JSON form. The throw is what turns such a reply into a 500 error.
    if (!std::isfinite(v))
        throw qv::Error("A Double value that is not a finite number cannot be sent");
    qv::appendJsonDouble(out, v); // one number rule for tables and values
}

void appendJsonInt(std::string &out, std::int64_t v)
{
    // 24 chars hold any int64, as its longest form, "-9223372036854775808", is 20, so to_chars
    // cannot fail here.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendValue(std::string &out, const Value &v, WireType declared)
{
    // The declared type decides which field is read; v.type is not consulted. Integer and Int64
    // both come from v.i.
    switch (declared) {
    case WireType::None:
        out += "null";
        break;
    case WireType::Integer:
    case WireType::Int64:
        appendJsonInt(out, v.i);
        break;
    case WireType::Double:
        appendJsonDouble(out, v.d);
        break;
    case WireType::Boolean:
        out += v.b ? "true" : "false";
        break;
    case WireType::String:
        appendJsonString(out, v.s);
        break;
    case WireType::Object:
        // Marshalled text from our own record layer; empty means absent.
        out += v.json.empty() ? std::string_view("null") : std::string_view(v.json);
        break;
    case WireType::DataPacket:
    case WireType::Reader:
        // A null table is sent as an empty table rather than as null.
        encodeTable(v.table ? *v.table : TableData(), out);
        break;
    case WireType::Stream: {
        // Stream bytes are sent as a base64 JSON string, the form decodeValue expects back.
        const QByteArray b64 = v.bytes.toBase64();
        out.push_back('"');
        out.append(b64.constData(), std::size_t(b64.size()));
        out.push_back('"');
        break;
    }
    }
}

// Names element types in mismatch messages. A UINT64 element also counts as "integer" here.
const char *jsonTypeName(simdjson::dom::element e)
{
    using simdjson::dom::element_type;
    switch (e.type()) {
    case element_type::ARRAY:
        return "array";
    case element_type::OBJECT:
        return "object";
    case element_type::INT64:
    case element_type::UINT64:
        return "integer";
    case element_type::DOUBLE:
        return "number with fraction";
    case element_type::STRING:
        return "string";
    case element_type::BOOL:
        return "boolean";
    case element_type::NULL_VALUE:
        return "null";
    }
    return "unknown";
}

namespace {

[[noreturn]] void mismatch(simdjson::dom::element e, const char *expected)
{
    throw qv::Error(std::string("expected ") + expected + ", got " + jsonTypeName(e));
}

// Accepts only values that simdjson parsed as integers. A UINT64 element lies above the int64
// maximum, so it is out of range, and a fraction such as 1.0 is a type mismatch. For example,
// 3000000000 for an Integer fits int64 but exceeds the int32 maximum, giving "Integer value out of
// range: 3000000000".
std::int64_t integerOf(simdjson::dom::element e, std::int64_t lo, std::int64_t hi, const char *name)
{
    std::int64_t v = 0;
    if (e.is_int64())
        v = e.get_int64().value_unsafe();
    else if (e.is_uint64())
        throw qv::Error(std::string(name) + " value out of range");
    else
        mismatch(e, name);
    if (v < lo || v > hi)
        throw qv::Error(std::string(name) + " value out of range: " + std::to_string(v));
    return v;
}

} // namespace

// The result always carries the declared type. None ignores the element entirely.
Value decodeValue(simdjson::dom::element e, WireType declared)
{
    using simdjson::dom::element_type;
    Value v;
    v.type = declared;
    switch (declared) {
    case WireType::None:
        break;
    case WireType::Integer:
        v.i = integerOf(e,
                        std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max(),
                        "Integer");
        break;
    case WireType::Int64:
        v.i = integerOf(e,
                        std::numeric_limits<std::int64_t>::min(),
                        std::numeric_limits<std::int64_t>::max(),
                        "Int64");
        break;
    case WireType::Double:
        // Integers are accepted too, so 5 decodes as 5.0.
        if (!e.is_number())
            mismatch(e, "Double");
        v.d = e.get_double().value_unsafe();
        break;
    case WireType::Boolean:
        if (!e.is_bool())
            mismatch(e, "Boolean");
        v.b = e.get_bool().value_unsafe();
        break;
    case WireType::String: {
        if (!e.is_string())
            mismatch(e, "string");
        const std::string_view s = e.get_string().value_unsafe();
        v.s = QString::fromUtf8(s.data(), qsizetype(s.size()));
        break;
    }
    case WireType::Object:
        // An object is kept as minified JSON text, and null as the text "null". appendValue writes
        // either back verbatim.
        if (e.is_null())
            v.json = "null";
        else if (e.is_object())
            v.json = simdjson::minify(e);
        else
            mismatch(e, "object or null");
        break;
    case WireType::DataPacket:
    case WireType::Reader:
        if (!e.is_object())
            mismatch(e, declared == WireType::Reader ? "reader table" : "data packet table");
        v.table = std::make_shared<TableData>();
        decodeTable(e, *v.table);
        break;
    case WireType::Stream: {
        if (!e.is_string())
            mismatch(e, "stream (base64 string)");
        const std::string_view s = e.get_string().value_unsafe();
        // fromRawData avoids a copy, since the string stays in the parser during decoding.
        // AbortOnBase64DecodingErrors makes any invalid input fail instead of being skipped.
        auto r
            = QByteArray::fromBase64Encoding(QByteArray::fromRawData(s.data(), qsizetype(s.size())),
                                             QByteArray::AbortOnBase64DecodingErrors);
        if (!r)
            throw qv::Error("stream is not valid base64 text");
        v.bytes = std::move(*r);
        break;
    }
    }
    return v;
}

} // namespace qv::wire
