// Tables as they arrive in data packets and readers: a JSON array of table
// objects (or one table object), each decoded by the table codec and loaded
// with CopyReaderToDataset into the same datasets one after the other, as a
// page reloads its list. One dataset takes the layout of the loads, the other
// has its fields declared in advance with other types, so every load
// converts. A decoded table must encode to a text that decodes to the same.

#include "fuzzcommon.h"

#include "dataset.h"
#include "errors.h"
#include "tablecodec.h"

#include <QLocale>

#include <simdjson.h>

#include <memory>

namespace {

void checkRoundTrip(const qv::TableData &table)
{
    std::string text;
    qv::encodeTable(table, text);
    std::string again;
    try {
        qv::encodeTable(qv::decodeTableJson(text), again);
    } catch (const qv::Error &e) {
        qvfuzz::fail("an encoded table does not decode", text + "\n" + e.what());
    }
    if (again != text)
        qvfuzz::fail("a table changes on its way back", text + "\n" + again);
}

void checkAndWalk(const qv::Dataset &ds)
{
    const qv::TableData &t = ds.data();
    for (int c = 0; c < t.fieldCount(); ++c)
        if (t.column(c).size() != t.rowCount())
            qvfuzz::fail("a column of a loaded dataset has another length than its rows");
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    for (std::size_t r = 0; r < ds.recordCount(); ++r)
        for (int c = 0; c < ds.fieldCount(); ++c) {
            (void)ds.value(r, c);
            (void)ds.displayText(r, c, turkish);
        }
}

void load(const std::shared_ptr<qv::TableData> &table, qv::Dataset &ds, bool skipFirstRow)
{
    qv::TableReader reader(table);
    if (skipFirstRow)
        reader.next();
    try {
        qv::CopyReaderToDataset(reader, ds);
    } catch (const qv::Error &) {
    }
    checkAndWalk(ds);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    const std::string_view input = qvfuzz::bytes(data, size);
    if (parser.parse(input.data(), input.size(), true).get(doc))
        return 0;
    std::vector<simdjson::dom::element> values;
    simdjson::dom::array list;
    if (!doc.get_array().get(list)) {
        for (simdjson::dom::element e : list)
            values.push_back(e);
    } else {
        values.push_back(doc);
    }

    qv::Dataset loaded;
    qv::Dataset declared;
    bool first = true;
    std::size_t n = 0;
    for (simdjson::dom::element v : values) {
        auto table = std::make_shared<qv::TableData>();
        try {
            qv::decodeTable(v, *table);
        } catch (const qv::Error &) {
            continue;
        }
        checkRoundTrip(*table);
        if (first) {
            // The next type for every field: Float for Integer, Boolean for
            // Currency, String for Blob...
            for (const qv::FieldDef &f : table->fieldDefs())
                declared.addFieldDef({f.name, qv::FieldType((int(f.type) + 1) % 9), f.size});
            qv::FormatFloatFields(declared);
            first = false;
        }
        load(table, loaded, n % 2 == 1);
        load(table, declared, false);
        ++n;
    }
    return 0;
}
