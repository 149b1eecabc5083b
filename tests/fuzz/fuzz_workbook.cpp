// Files the dealer brings to the quick order: the same bytes read as an
// .xlsx workbook and as delimited text. Either gives rows or a qv::Error;
// rows never end in empty cells or empty rows.

#include "fuzzcommon.h"

#include "errors.h"
#include "sheets.h"

namespace {

void check(const qv::SheetRows &rows)
{
    if (!rows.isEmpty() && rows.back().isEmpty())
        qvfuzz::fail("rows end in an empty row");
    for (const QStringList &row : rows)
        if (!row.isEmpty() && row.back().isEmpty())
            qvfuzz::fail("a row ends in an empty cell");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        check(qv::ReadWorkbookData(bytes));
    } catch (const qv::Error &) {
    }
    check(qv::ReadDelimitedText(bytes));
    return 0;
}
