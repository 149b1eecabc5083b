/*
 * Converts a TableData to and from the JSON table form. Encoding appends to a caller's string
 * after one reserve sized by estimateBytes: first a descriptor array of [name, code, size]
 * triples, then one value array per column, keyed by name. Decoding walks a parsed simdjson DOM.
 * decodeTable checks every descriptor first, then builds the fields, then requires each column's
 * value array to exist with the first column's length before decodeColumn fills that typed column.
 * fieldTypeCode and fieldTypeFromCode fix the wire numbers that both directions share, and any
 * malformed input ends in a thrown Error that names the column and, for values, the zero-based
 * row.
 */
#include "tablecodec.h"

#include "errors.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace qv {

// Wire numbers run 1 to 9. A value matching no case falls through to -1, and encodeTable writes
// that number unchanged into the descriptor.
int fieldTypeCode(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return 1;
    case FieldType::Integer:
        return 2;
    case FieldType::LargeInt:
        return 3;
    case FieldType::Float:
        return 4;
    case FieldType::Currency:
        return 5;
    case FieldType::Boolean:
        return 6;
    case FieldType::DateTime:
        return 7;
    case FieldType::Memo:
        return 8;
    case FieldType::Blob:
        return 9;
    }
    return -1;
}

// This is the inverse of fieldTypeCode. decodeTable catches this Error and rethrows one that also
// names the offending column.
FieldType fieldTypeFromCode(std::int64_t code)
{
    switch (code) {
    case 1:
        return FieldType::String;
    case 2:
        return FieldType::Integer;
    case 3:
        return FieldType::LargeInt;
    case 4:
        return FieldType::Float;
    case 5:
        return FieldType::Currency;
    case 6:
        return FieldType::Boolean;
    case 7:
        return FieldType::DateTime;
    case 8:
        return FieldType::Memo;
    case 9:
        return FieldType::Blob;
    default:
        break;
    }
    throw Error(QStringLiteral("Unknown field type code %1").arg(code));
}

// --- Encoding --------------------------------------------------------------


namespace {

// This is evaluated at compile time. Bytes 0x00 to 0x1F, the quote and the backslash are marked;
// every byte from 0x80 up, including those of multi-byte UTF-8 sequences, passes through
// untouched.
constexpr std::array<std::uint8_t, 256> makeEscapeTable()
{
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[std::size_t(c)] = 1;
    t[std::size_t('"')] = 1;
    t[std::size_t('\\')] = 1;
    return t;
}

constexpr std::array<std::uint8_t, 256> kNeedsEscape = makeEscapeTable();

// Unescaped stretches are copied in one append each: run marks where the pending stretch starts,
// and it is flushed whenever an escapable byte appears and once more after the loop. For a"b, 'a'
// is flushed at index 1, then \" is written, run moves to 2, and 'b' is flushed at the end.
void appendEscaped(std::string &out, std::string_view s)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (!kNeedsEscape[c])
            continue;
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            const char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            out.append(u, 6);
            break;
        }
        }
    }
    out.append(s.data() + run, s.size() - run);
    out += '"';
}

void appendInteger(std::string &out, std::int64_t v)
{
    // 24 bytes are enough: the longest int64 text, its minimum, is 19 digits plus the sign.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendDouble(std::string &out, double v)
{
    // NaN and both infinities become null, so decodeColumn reads them back as null values rather
    // than numbers.
    if (!std::isfinite(v)) {
        out += "null"; // JSON has no infinities
        return;
    }
    appendJsonDouble(out, v);
}

// The result is only a reserve hint, so a low guess costs reallocations, not correctness. Each
// name is counted twice because it appears in the descriptor and again as a key. Text-like columns
// add half of memoryBytes() plus 3 per row; other columns add 12 per row.
std::size_t estimateBytes(const TableData &table)
{
    std::size_t n = 64;
    for (int col = 0; col < table.fieldCount(); ++col) {
        const Column &c = table.column(col);
        n += std::size_t(table.fieldDef(col).name.size()) * 2 + 32;
        switch (c.type()) {
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::Blob:
            n += c.memoryBytes() / 2 + c.size() * 3;
            break;
        default:
            n += c.size() * 12;
            break;
        }
    }
    return n;
}

} // namespace

void appendJsonDouble(std::string &out, double v)
{
    if (v == 0 && std::signbit(v)) {
        out += "-0.0"; // "-0" would read back as the integer 0
        return;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v); // shortest text that reads back exactly
    const std::string_view text(buf, std::size_t(r.ptr - buf));
    // Example: the double 12345678901234568 prints in shortest form as 17 plain digits, which is
    // over 16 with no '.' or 'e', so it is rewritten as 1.2345678901234568e+16. Whole numbers of
    // up to 16 digits stay as digits.
    if (text.size() > 16 && text.find_first_of(".e") == std::string_view::npos) {
        // A long whole number could exceed 64-bit integers when read back.
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    }
    out.append(buf, r.ptr);
}

void appendJsonString(std::string &out, std::string_view s)
{
    // Valid UTF-8 is escaped directly with no copy. Only invalid input pays for the QString round
    // trip.
    if (simdjson::validate_utf8(s.data(), s.size())) {
        appendEscaped(out, s);
        return;
    }
    // Broken bytes would make the whole message unreadable; send U+FFFD instead.
    const QByteArray fixed = QString::fromUtf8(s.data(), qsizetype(s.size())).toUtf8();
    appendEscaped(out, std::string_view(fixed.constData(), std::size_t(fixed.size())));
}

// out is appended to, never cleared. Names are converted to UTF-8 once, in the descriptor loop,
// and kept in names so that the value loop reuses the same bytes as object keys in the same column
// order.
void encodeTable(const TableData &table, std::string &out)
{
    out.reserve(out.size() + estimateBytes(table));
    std::vector<QByteArray> names;
    names.reserve(std::size_t(table.fieldCount()));
    out += "{\"table\":[";
    for (int col = 0; col < table.fieldCount(); ++col) {
        const FieldDef &def = table.fieldDef(col);
        names.push_back(def.name.toUtf8());
        if (col > 0)
            out += ',';
        out += '[';
        appendJsonString(
            out, std::string_view(names.back().constData(), std::size_t(names.back().size())));
        out += ',';
        appendInteger(out, fieldTypeCode(def.type));
        out += ',';
        appendInteger(out, def.size);
        out += ']';
    }
    out += ']';

    // Every column is read by index up to the table's rowCount(), so each value array gets exactly
    // this many entries. decodeTable later demands equal lengths across all columns.
    const std::size_t rows = table.rowCount();
    for (int col = 0; col < table.fieldCount(); ++col) {
        const Column &c = table.column(col);
        const QByteArray &name = names[std::size_t(col)];
        out += ',';
        appendJsonString(out, std::string_view(name.constData(), std::size_t(name.size())));
        out += ":[";
        for (std::size_t r = 0; r < rows; ++r) {
            if (r > 0)
                out += ',';
            if (c.isNull(r)) {
                out += "null";
                continue;
            }
            switch (c.type()) {
            case FieldType::String:
            case FieldType::Memo:
                appendJsonString(out, c.stringAt(r));
                break;
            // Base64 output contains no quote, backslash or control byte, so it is written between
            // quotes without going through appendEscaped.
            case FieldType::Blob: {
                const std::string_view b = c.stringAt(r);
                const QByteArray b64
                    = QByteArray::fromRawData(b.data(), qsizetype(b.size())).toBase64();
                out += '"';
                out.append(b64.constData(), std::size_t(b64.size()));
                out += '"';
                break;
            }
            case FieldType::Integer:
                appendInteger(out, c.intAt(r));
                break;
            case FieldType::LargeInt:
                appendInteger(out, c.int64At(r));
                break;
            case FieldType::Float:
            case FieldType::Currency:
            // These three types travel as JSON numbers; decodeColumn reads them back with
            // get_double.
            case FieldType::DateTime:
                appendDouble(out, c.doubleAt(r));
                break;
            case FieldType::Boolean:
                out += c.boolAt(r) ? "true" : "false";
                break;
            }
        }
        out += ']';
    }
    out += '}';
}

// --- Decoding --------------------------------------------------------------

namespace {

using simdjson::SUCCESS;
namespace dom = simdjson::dom;

QString utf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

[[noreturn]] void badValue(std::string_view column, std::size_t row, const char *expected)
{
    throw Error(QStringLiteral("Column '%1', row %2: expected %3")
                    .arg(utf8(column))
                    .arg(row)
                    .arg(QLatin1String(expected)));
}

[[noreturn]] void outOfRange(std::string_view column, std::size_t row)
{
    throw Error(
        QStringLiteral("Column '%1', row %2: integer out of range").arg(utf8(column)).arg(row));
}

// out's type comes from the FieldDef added by decodeTable. Every element must match that type or
// be null; otherwise an Error reports the zero-based row. Text and blob columns take two passes
// over the array: the first sums sizes so that reserveBytes is called once, and the second
// appends.
void decodeColumn(std::string_view name, dom::array values, Column &out)
{
    const std::size_t n = values.size();
    out.reserve(n);
    std::size_t row = 0;
    switch (out.type()) {
    case FieldType::String:
    case FieldType::Memo: {
        std::size_t bytes = 0;
        for (dom::element v : values) {
            std::string_view s;
            if (v.get_string().get(s) == SUCCESS)
                bytes += s.size();
        }
        out.reserveBytes(bytes);
        for (dom::element v : values) {
            std::string_view s;
            if (v.get_string().get(s) == SUCCESS)
                out.appendString(s);
            else if (v.is_null())
                out.appendNull();
            else
                badValue(name, row, "a string");
            ++row;
        }
        break;
    }
    case FieldType::Blob: {
        std::size_t bytes = 0;
        for (dom::element v : values) {
            std::string_view s;
            if (v.get_string().get(s) == SUCCESS)
                bytes += s.size() / 4 * 3 + 3;
        }
        out.reserveBytes(bytes);
        for (dom::element v : values) {
            std::string_view s;
            if (v.get_string().get(s) == SUCCESS) {
                // AbortOnBase64DecodingErrors makes any invalid character fail the status check
                // below instead of being skipped.
                const auto decoded = QByteArray::fromBase64Encoding(
                    QByteArray::fromRawData(s.data(), qsizetype(s.size())),
                    QByteArray::AbortOnBase64DecodingErrors);
                if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
                    throw Error(QStringLiteral("Column '%1', row %2: invalid base64")
                                    .arg(utf8(name))
                                    .arg(row));
                out.appendString(std::string_view(decoded.decoded.constData(),
                                                  std::size_t(decoded.decoded.size())));
            } else if (v.is_null()) {
                out.appendNull();
            } else {
                badValue(name, row, "base64 text");
            }
            ++row;
        }
        break;
    }
    case FieldType::Integer:
        for (dom::element v : values) {
            std::int64_t i = 0;
            const auto err = v.get_int64().get(i);
            if (err == SUCCESS) {
                // get_int64 accepts the whole 64-bit range, so Integer columns narrow here. For
                // example, 3000000000 succeeds as an int64 but exceeds 2147483647 and is rejected.
                if (i < std::numeric_limits<std::int32_t>::min()
                    || i > std::numeric_limits<std::int32_t>::max())
                    outOfRange(name, row);
                out.appendInt(std::int32_t(i));
            } else if (err == simdjson::NUMBER_OUT_OF_RANGE) {
                outOfRange(name, row);
            } else if (v.is_null()) {
                out.appendNull();
            } else {
                badValue(name, row, "an integer");
            }
            ++row;
        }
        break;
    case FieldType::LargeInt:
        for (dom::element v : values) {
            std::int64_t i = 0;
            const auto err = v.get_int64().get(i);
            if (err == SUCCESS)
                out.appendInt64(i);
            else if (err == simdjson::NUMBER_OUT_OF_RANGE)
                outOfRange(name, row);
            else if (v.is_null())
                out.appendNull();
            else
                badValue(name, row, "an integer");
            ++row;
        }
        break;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::DateTime:
        for (dom::element v : values) {
            double d = 0;
            // get_double also accepts JSON integers, so 5 is stored as 5.0.
            if (v.get_double().get(d) == SUCCESS)
                out.appendDouble(d);
            else if (v.is_null())
                out.appendNull();
            else
                badValue(name, row, "a number");
            ++row;
        }
        break;
    case FieldType::Boolean:
        for (dom::element v : values) {
            bool b = false;
            if (v.get_bool().get(b) == SUCCESS)
                out.appendBool(b);
            else if (v.is_null())
                out.appendNull();
            else
                badValue(name, row, "true or false");
            ++row;
        }
        break;
    }
}

} // namespace

// All decoding goes into a local table that is moved into out only at the end, so a thrown Error
// leaves out as it was. The names vector holds string_views into the parsed document, so it lives
// only as long as that document.
void decodeTable(simdjson::dom::element value, TableData &out)
{
    dom::object obj;
    if (value.get_object().get(obj) != SUCCESS)
        throw Error("Table value is not an object");
    dom::array descriptors;
    if (obj.at_key("table").get_array().get(descriptors) != SUCCESS)
        throw Error("Table value has no \"table\" array of column descriptors");

    TableData table;
    std::vector<std::string_view> names;
    names.reserve(descriptors.size());
    std::size_t position = 0;
    for (dom::element d : descriptors) {
        dom::array desc;
        std::string_view name;
        std::int64_t code = 0;
        std::int64_t size = 0;
        // Example of a passing descriptor: ["ID",2,0]. A two-element array, an empty name, a
        // string code, or a size of -1 or above INT_MAX all fail, and the error reports the
        // descriptor's zero-based position.
        if (d.get_array().get(desc) != SUCCESS || desc.size() != 3
            || desc.at(0).get_string().get(name) != SUCCESS || name.empty()
            || desc.at(1).get_int64().get(code) != SUCCESS
            || desc.at(2).get_int64().get(size) != SUCCESS || size < 0
            || size > std::numeric_limits<int>::max()) {
            throw Error(
                QStringLiteral(
                    "Bad column descriptor at position %1: expected [name, type code, size]")
                    .arg(position));
        }
        // Such a name would share its key with the descriptor array in the same object, and its
        // values could not be looked up.
        if (name == "table")
            throw Error("A column cannot be named \"table\"");
        FieldType fieldType;
        try {
            fieldType = fieldTypeFromCode(code);
        } catch (const Error &) {
            throw Error(QStringLiteral("Unknown field type code %1 for column '%2'")
                            .arg(code)
                            .arg(utf8(name)));
        }
        // This is a linear scan per descriptor, so the check is quadratic in the column count. A
        // duplicate would otherwise make two columns read the same value array.
        for (std::string_view seen : names) {
            if (seen == name)
                throw Error(QStringLiteral("Duplicate column name '%1'").arg(utf8(name)));
        }
        names.push_back(name);
        table.addField(FieldDef{utf8(name), fieldType, int(size)});
        ++position;
    }

    // The first column fixes the row count; every later array must match it. Keys in obj that are
    // not named by a descriptor are never read.
    std::size_t rows = 0;
    for (std::size_t col = 0; col < names.size(); ++col) {
        dom::array values;
        if (obj.at_key(names[col]).get_array().get(values) != SUCCESS)
            throw Error(
                QStringLiteral("Missing value array for column '%1'").arg(utf8(names[col])));
        const std::size_t n = values.size();
        if (col == 0)
            rows = n;
        else if (n != rows)
            throw Error(QStringLiteral("Column '%1' has %2 values, expected %3")
                            .arg(utf8(names[col]))
                            .arg(n)
                            .arg(rows));
        decodeColumn(names[col], values, table.column(int(col)));
    }
    // This runs once, after every column is filled and before the table is moved out.
    table.finishColumns();
    out = std::move(table);
}

// The parser is local, so the DOM and every string_view into it last only for this call. All use
// of them happens inside decodeTable, before the return.
TableData decodeTableJson(std::string_view json)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (const auto err = parser.parse(json.data(), json.size()).get(root); err != SUCCESS)
        throw Error(
            QStringLiteral("Invalid JSON: %1").arg(QLatin1String(simdjson::error_message(err))));
    TableData table;
    decodeTable(root, table);
    return table;
}

} // namespace qv
