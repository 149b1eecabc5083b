/*
 * Turns the bytes of a delimited text file into SheetRows. decodeText picks the encoding from a
 * byte-order mark, or from whether the bytes are valid UTF-8, and otherwise falls back to the
 * Windows-1254 table. separatorOf then chooses the separator from the first non-blank line.
 * ReadDelimitedText makes a single pass over the decoded text with a small quoted/unquoted state
 * machine. ReadDelimitedFile only adds reading the file through detail::readFileBytes, which
 * applies the size limit.
 */
#include "errors.h"
#include "sheets.h"
#include "sheets_p.h"

#include <QStringDecoder>

namespace qv {

namespace {

// Windows-1254, 0x80-0xFF. Qt's converters for code pages other than UTF and
// Latin-1 come from ICU, which the Windows build's Qt lacks, so the page is
// spelled out here. 0xA0-0xFF is Latin-1 but for the six Turkish letters;
// the bytes the code page leaves undefined keep their C1 code, as Windows
// itself maps them.
QString decode1254(const QByteArray &bytes)
{
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F, // 88
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178, // 98
    };
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        char16_t c = u;
        if (u >= 0x80 && u < 0xA0)
            c = high[u - 0x80];
        else if (u == 0xD0)
            c = u'Ğ';
        else if (u == 0xDD)
            c = u'İ';
        else if (u == 0xDE)
            c = u'Ş';
        else if (u == 0xF0)
            c = u'ğ';
        else if (u == 0xFD)
            c = u'ı';
        else if (u == 0xFE)
            c = u'ş';
        text.append(QChar(c));
    }
    return text;
}

QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE,
                             QStringConverter::Flag::Default);
        return utf16.decode(bytes.mid(2));
    }
    // Without a BOM the bytes are tried as strict UTF-8 first. Any invalid sequence, such as a
    // lone 0xFE for 'ş' in Windows-1254, makes hasError true, and the whole text is then decoded
    // as Windows-1254. Plain ASCII is valid UTF-8 and gives the same text either way.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decode1254(bytes);
}

QChar separatorOf(QStringView text)
{
    // Lines end at CR or LF, so a CRLF leaves an empty line between them, which the blank check
    // skips.
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView line = text.mid(start, end - start);
        if (!line.trimmed().isEmpty()) {
            // Tab wins over ';' and ';' over ',': a first line such as "ad;soyad,x" gives ';'. A
            // line with none of the three gives ','.
            for (const QChar s : {QChar(u'\t'), QChar(u';'), QChar(u',')})
                if (line.contains(s))
                    return s;
            return u',';
        }
        start = end + 1;
    }
    return u',';
}

} // namespace

SheetRows ReadDelimitedText(const QByteArray &bytes)
{
    const QString text = decodeText(bytes);
    const QChar separator = separatorOf(text);
    SheetRows rows;
    QStringList row;
    QString cell;
    bool quoted = false;      // inside a quoted part of the cell
    bool cellStarted = false; // the record has a cell (or a separator) already
    const auto endCell = [&] {
        row.append(cell);
        cell.clear();
        cellStarted = true;
    };
    // Trailing empty cells are dropped, so "a,," gives ["a"]. A blank line still appends an empty
    // row, so later records keep their place.
    const auto endRecord = [&] {
        if (cellStarted || !cell.isEmpty())
            endCell();
        while (!row.isEmpty() && row.back().isEmpty())
            row.removeLast();
        rows.append(row);
        row.clear();
        cellStarted = false;
    };
    const qsizetype n = text.size();
    // A quote opens quoting only as the first character of a cell; anywhere else it is kept as
    // text, so a"b stays a"b.
    bool atCellStart = true;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // Inside quotes, "" is one literal quote and a lone quote closes quoting. Text
                // after the closing quote still joins the same cell, so "a"b gives ab.
                if (i + 1 < n && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else if (c == u'\r') {
                cell += u'\n';
                if (i + 1 < n && text[i + 1] == u'\n')
                    ++i;
            } else {
                cell += c;
            }
            continue;
        }
        if (c == u'"' && atCellStart) {
            quoted = true;
            atCellStart = false;
            cellStarted = true;
        } else if (c == separator) {
            endCell();
            atCellStart = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRecord();
            atCellStart = true;
        } else {
            cell += c;
            atCellStart = false;
            cellStarted = true;
        }
    }
    // Text with no line break after it still forms the last record.
    if (cellStarted || !cell.isEmpty())
        endRecord();
    // Only trailing empty rows go; empty rows between records stay.
    while (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    return rows;
}

SheetRows ReadDelimitedFile(const QString &path)
{
    return ReadDelimitedText(detail::readFileBytes(path));
}

} // namespace qv
