/*
 * Reads the first worksheet of an .xlsx workbook into SheetRows and decides, for ReadSheetFile,
 * which reader a file goes to. Workbook wraps the archive bytes in a QZipReader and checks each
 * central-directory entry against the bytes with entriesWithinBytes before anything is inflated.
 * part() refuses entries that fail that check or that state a size above MaxSheetFileSize.
 * ReadWorkbookData finds the first worksheet through workbook.xml and its relationships, loads the
 * shared strings, then streams the sheet XML and places each non-empty cell by its reference.
 * Structural faults raise qv::Error through broken with a Turkish message.
 */
#include "errors.h"
#include "sheets.h"
#include "sheets_p.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <QtGui/private/qzipreader_p.h>

namespace qv {

namespace {

// Excel's own limits; a reference beyond them is a broken file, and trusting
// it would make rows or columns by the million.
constexpr int MaxColumns = 16384;
constexpr int MaxRows = 1048576;

const QString WorksheetRelType = QStringLiteral("/worksheet");

// Never returns, so callers can stop at a fault without producing a value.
[[noreturn]] void broken(const QString &detail)
{
    throw Error(QStringLiteral("Çalışma kitabı bozuk: %1").arg(detail));
}

bool isOldExcel(const QByteArray &bytes)
{
    // The compound document of .xls (and of a password-protected .xlsx).
    static const char ole[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // Only the eight-byte signature is compared; shorter input simply does not match.
    return bytes.startsWith(QByteArray::fromRawData(ole, 8));
}

[[noreturn]] void refuseOldExcel()
{
    throw Error(QStringLiteral(
        "Dosya eski Excel biçiminde (.xls) ya da parola korumalı; okunamıyor. Dosyayı Excel'de "
        "\"Excel Çalışma Kitabı (.xlsx)\" ya da \"CSV\" olarak kaydedip yeniden deneyin."));
}

// Whether each entry of the archive's central directory, in its order, lies
// within the bytes. QZipReader trusts the directory: a compressed size past
// the end makes it inflate beyond the bytes it read, or (2 GB and more) grow
// its output buffer without end. The walk is the reader's own.
QList<bool> entriesWithinBytes(const QByteArray &b)
{
    // Little-endian reads, as the zip format stores its integers; u32 joins two u16 reads.
    const auto u16 = [&](qsizetype at) {
        return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8;
    };
    const auto u32 = [&](qsizetype at) {
        return u16(at) | u16(at + 2) << 16;
    };
    QList<bool> within;
    // The end record, searched backwards over at most a comment's length.
    qsizetype end = -1;
    // The end record's fixed part is 22 bytes and may be followed by a comment of up to 65535
    // bytes. The signature is therefore tried at each offset in that window, nearest the end
    // first. Finding none gives an empty list.
    for (qsizetype i = 0; i <= 65535; ++i) {
        const qsizetype at = b.size() - 22 - i;
        if (at < 0)
            break;
        if (u32(at) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return within;
    // The end record gives the directory's offset and entry count. The walk stops at the first
    // header that is cut off or lacks the signature, and the entries after it get no flag.
    qsizetype at = u32(end + 16);
    const quint32 entries = u16(end + 10);
    for (quint32 n = 0; n < entries; ++n) {
        if (at + 46 > b.size() || u32(at) != 0x02014b50)
            break;
        const qint64 compressed = u32(at + 20);
        const qint64 local = u32(at + 42);
        // A central header is 46 fixed bytes followed by the name, the extra field and the
        // comment, whose lengths sit at offsets 28, 30 and 32.
        const qsizetype next = at + 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
        if (next > b.size())
            break;
        // An entry counts as within only if its compressed size is below 2 GB and its data ends
        // inside the bytes. The data starts after the 30-byte local header plus that header's own
        // name and extra lengths.
        bool ok = compressed < 0x7FFFFFFF && local + 30 <= b.size();
        if (ok) {
            const qint64 data = local + 30 + u16(local + 26) + u16(local + 28);
            ok = data + compressed <= b.size();
        }
        within.append(ok);
        at = next;
    }
    return within;
}

// Owns a copy of the archive bytes and the reader over them. The fields must stay in their
// declared order: members are built in declaration order, m_buffer is built on m_bytes, and m_zip
// on m_buffer.
class Workbook
{
public:
    explicit Workbook(const QByteArray &bytes)
        : m_bytes(bytes)
        , m_buffer(&m_bytes)
        , m_zip(&m_buffer) // reads the archive only when first asked
    {
        m_buffer.open(QIODevice::ReadOnly);
        // The flags line up with the reader's list by position. An entry past the end of the flags
        // is marked false, and so is every entry when no end record was found.
        const QList<bool> within = entriesWithinBytes(m_bytes);
        const auto files = m_zip.fileInfoList();
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QZipReader::FileInfo &f = files.at(i);
            // The reader gives the first of entries of one name.
            if (f.isFile && !m_entries.contains(f.filePath))
                m_entries.insert(f.filePath, {f.size, i < within.size() && within.at(i)});
        }
        // An archive yielding no file entries is reported as broken here, before any sheet lookup.
        if (m_entries.isEmpty())
            broken(QStringLiteral("zip arşivi okunamıyor (dosya eksik ya da hasarlı olabilir)."));
    }

    bool has(const QString &part) const { return m_entries.contains(part); }

    QByteArray part(const QString &name) const
    {
        // An unknown name yields a default Entry whose within is false, so callers check has()
        // first; otherwise a missing part is reported as pointing outside the file.
        const Entry entry = m_entries.value(name);
        if (!entry.within)
            broken(
                QStringLiteral("%1 dosyanın dışını gösteriyor (dosya eksik olabilir).").arg(name));
        // The reader inflates to the size the archive states in one go.
        if (entry.size > MaxSheetFileSize)
            throw Error(QStringLiteral("Çalışma kitabı çok büyük: %1 bölümü %2 MB'tan büyük.")
                            .arg(name)
                            .arg(MaxSheetFileSize / (1024 * 1024)));
        QByteArray data = m_zip.fileData(name);
        // An empty result for an entry that states a non-zero size means it could not be inflated.
        if (data.isEmpty() && entry.size > 0)
            broken(QStringLiteral("%1 açılamadı.").arg(name));
        return data;
    }

private:
    struct Entry
    {
        qint64 size = 0; // uncompressed, as the archive states it
        bool within = false;
    };
    QByteArray m_bytes;
    QBuffer m_buffer;
    QZipReader m_zip;
    QHash<QString, Entry> m_entries;
};

// Called after a read loop ends, so an XML error that stopped it early is reported with the part
// and line.
void checkXml(const QXmlStreamReader &x, const QString &part)
{
    if (x.hasError())
        broken(
            QStringLiteral("%1, satır %2: %3").arg(part).arg(x.lineNumber()).arg(x.errorString()));
}

// A relationship's target relative to the folder of the part that names it.
QString resolveTarget(const QString &folder, const QString &target)
{
    // A leading slash means a path from the archive root; any other target is joined to the folder
    // step by step. With folder "xl", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and
    // "../x.xml" gives "x.xml". A ".." at the root is dropped.
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList path = folder.split(u'/', Qt::SkipEmptyParts);
    const auto steps = target.split(u'/', Qt::SkipEmptyParts);
    for (const QString &step : steps) {
        if (step == u"..") {
            if (!path.isEmpty())
                path.removeLast();
        } else if (step != u".") {
            path.append(step);
        }
    }
    return path.join(u'/');
}

QString firstSheetPart(const Workbook &book)
{
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    // Without workbook.xml or its relationships, the usual name of the first sheet is tried.
    if (!book.has(workbookPart) || !book.has(relsPart))
        return fallback;

    QStringList sheetIds; // in tab order
    {
        QXmlStreamReader x(book.part(workbookPart));
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"sheet")
                continue;
            const auto attributes = x.attributes();
            // Names are compared without prefix, so this matches an attribute whose local name is
            // id, such as r:id, and not sheetId.
            for (const QXmlStreamAttribute &a : attributes)
                if (a.name() == u"id")
                    sheetIds.append(a.value().toString());
        }
        checkXml(x, workbookPart);
    }
    QHash<QString, QString> worksheets; // relationship id -> part
    {
        QXmlStreamReader x(book.part(relsPart));
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"Relationship")
                continue;
            const auto a = x.attributes();
            // Only relationships whose type ends in /worksheet are kept, so chart sheets are never
            // candidates. Targets are resolved against xl, the folder of workbook.xml.
            if (a.value(QLatin1String("Type")).endsWith(WorksheetRelType))
                worksheets.insert(a.value(QLatin1String("Id")).toString(),
                                  resolveTarget(QStringLiteral("xl"),
                                                a.value(QLatin1String("Target")).toString()));
        }
        checkXml(x, relsPart);
    }
    // A chart sheet may come first; the data is on the first worksheet.
    for (const QString &id : std::as_const(sheetIds))
        if (worksheets.contains(id))
            return worksheets.value(id);
    return fallback;
}

// The text of a shared string or an inline string: the reader stands on its
// <si> or <is>; plain <t> and the runs' <t>, without the phonetic guides.
QString readStringItem(QXmlStreamReader &x)
{
    QString text;
    // Counts open <rPh> elements. A <t> met while the count is above zero belongs to a phonetic
    // guide and is skipped. readElementText consumes a whole <t>, so its end tag never reaches
    // this loop.
    int phonetic = 0;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (x.name() == u"rPh")
                ++phonetic;
            else if (x.name() == u"t" && phonetic == 0)
                text += x.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (token == QXmlStreamReader::EndElement) {
            // Stopping at the item's own end leaves the reader just past it, so sharedStrings can
            // go on to the next <si>.
            if (x.name() == u"rPh")
                --phonetic;
            else if (x.name() == u"si" || x.name() == u"is")
                break;
        }
    }
    return text;
}

QStringList sharedStrings(const Workbook &book)
{
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    QStringList strings;
    // A workbook without shared strings is accepted; a cell that then refers to one fails in
    // readSheet.
    if (!book.has(part))
        return strings;
    QXmlStreamReader x(book.part(part));
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si")
            strings.append(readStringItem(x));
    checkXml(x, part);
    return strings;
}

// A number as written in <v> ("5", "5.0", "1E+1", "8.690000123456E+12"):
// a whole one in plain digits, taken from the text so no digit is lost to a
// double; any other as written.
QString numberText(const QString &written)
{
    const QString v = written.trimmed();
    qsizetype i = 0;
    QString sign;
    if (i < v.size() && (v[i] == u'-' || v[i] == u'+'))
        sign = v[i++] == u'-' ? QStringLiteral("-") : QString();
    QString digits;
    qsizetype point = -1;
    // digits collects the digits without the point, and point counts how many of them come before
    // it.
    for (; i < v.size() && (v[i].isDigit() || v[i] == u'.'); ++i) {
        if (v[i] == u'.') {
            // A second point means it is not a number of this form, so the trimmed text is
            // returned.
            if (point >= 0)
                return v;
            point = digits.size();
        } else {
            digits += v[i];
        }
    }
    if (digits.isEmpty())
        return v;
    if (point < 0)
        point = digits.size();
    if (i < v.size()) {
        if (v[i] != u'e' && v[i] != u'E')
            return v;
        bool ok = false;
        const int exponent = v.mid(i + 1).toInt(&ok);
        // Beyond Excel's range of numbers; not worth spelling out.
        if (!ok || exponent > 308 || exponent < -308)
            return v;
        // The exponent shifts the point. In "8.690000123456E+12", 13 digits have the point after
        // the first; +12 moves it to 13, so all digits are whole. In "1E+1" the point moves past
        // the only digit, and a zero is filled in below to give "10".
        point += exponent;
    }
    // A point moved before the first digit, as in "5E-3", puts every digit in the fraction.
    if (point < 0)
        point = 0;
    // A non-zero digit after the point means a fraction, which keeps its written form: "0.5" stays
    // "0.5", while "5.0" becomes "5".
    for (qsizetype d = point; d < digits.size(); ++d)
        if (digits[d] != u'0')
            return v;
    QString whole = digits.left(point);
    if (point > digits.size())
        whole += QString(point - digits.size(), u'0');
    // Leading zeros go, keeping one, so "007" gives "7".
    while (whole.size() > 1 && whole.front() == u'0')
        whole.remove(0, 1);
    // A zero drops its sign, so "-0.0" gives "0".
    if (whole.isEmpty() || whole == u"0")
        return QStringLiteral("0");
    return sign + whole;
}

// "C7" -> 2; -1 without letters.
int columnOf(QStringView reference)
{
    // Letters are read in base 26 with A as 1. "AA" gives 27, so 26 after the final minus one;
    // "XFD" gives 16384, the last column allowed. A fourth letter or a larger value is rejected
    // before it can overflow.
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        if (++letters > 3 || column > MaxColumns)
            broken(QStringLiteral("geçersiz hücre başvurusu %1.").arg(reference.toString()));
    }
    return letters ? column - 1 : -1;
}

void place(SheetRows &rows, int row, int column, const QString &text)
{
    // Empty texts are never stored, so a row only reaches its last non-empty cell, and rows with
    // nothing in them stay empty lists.
    if (text.isEmpty())
        return;
    while (rows.size() <= row)
        rows.append(QStringList());
    QStringList &cells = rows[row];
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
}

SheetRows readSheet(const Workbook &book, const QString &part, const QStringList &shared)
{
    SheetRows rows;
    QXmlStreamReader x(book.part(part));
    int row = -1;
    int column = -1;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"row") {
            const auto r = x.attributes().value(QLatin1String("r"));
            // A row without r follows the one before it, and the first such row is row 0. r itself
            // is one-based.
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                const int number = r.toInt(&ok);
                if (!ok || number < 1 || number > MaxRows)
                    broken(QStringLiteral("%1: geçersiz satır numarası %2.").arg(part, r));
                row = number - 1;
            }
            // Cells without their own reference in the new row start from column 0.
            column = -1;
            continue;
        }
        if (x.name() != u"c")
            continue;
        // A <c> before any <row> has no row to go to.
        if (row < 0)
            broken(QStringLiteral("%1: satır dışında hücre.").arg(part));
        const auto attributes = x.attributes();
        const int referenced = columnOf(attributes.value(QLatin1String("r")));
        // A cell without a reference takes the column after the previous cell. columnOf caps
        // references at the last column, but counting on can still go past it, hence the check
        // below.
        column = referenced >= 0 ? referenced : column + 1;
        if (column >= MaxColumns)
            broken(QStringLiteral("%1: sütun sayısı Excel'in sınırını aşıyor.").arg(part));
        const QString type = attributes.value(QLatin1String("t")).toString();

        QString value;
        QString inlineText;
        bool hasInline = false;
        // Reads the cell's children up to its end tag; if several <v> appear, only the last is
        // kept.
        while (!x.atEnd()) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::EndElement && x.name() == u"c")
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == u"v") {
                value = x.readElementText();
            } else if (x.name() == u"is") {
                inlineText = readStringItem(x);
                hasInline = true;
            } else if (x.name() == u"f") {
                x.skipCurrentElement(); // the cached result in <v> is what is shown
            }
        }
        checkXml(x, part);

        QString text;
        if (type == u"s") {
            bool ok = false;
            // The index must fall inside the list loaded before the sheet, so a sheet with s cells
            // but no sharedStrings part fails here.
            const int index = value.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= shared.size())
                broken(QStringLiteral("%1: olmayan paylaşılan metin %2.").arg(part, value));
            text = shared.at(index);
        } else if (type == u"inlineStr") {
            // The text comes from <is>; a <v> is used only when the cell has no <is>.
            text = hasInline ? inlineText : value;
        } else if (type == u"b") {
            // "1" reads DOĞRU, any other written value reads YANLIŞ, and an empty value gives no
            // text.
            text = value.trimmed() == u"1" ? QStringLiteral("DOĞRU") : QStringLiteral("YANLIŞ");
            if (value.trimmed().isEmpty())
                text.clear();
        } else if (type == u"n" || type.isEmpty()) {
            text = numberText(value);
        } else {
            text = value; // str (a formula's text), e (an error such as #N/A), d (a date)
        }
        place(rows, row, column, text);
    }
    checkXml(x, part);
    return rows;
}

} // namespace

SheetRows ReadWorkbookData(const QByteArray &bytes)
{
    // The compound-document check comes first: such a file does not start with PK and would
    // otherwise get only the generic not-a-workbook message.
    if (isOldExcel(bytes))
        refuseOldExcel();
    if (!bytes.startsWith("PK"))
        throw Error(QStringLiteral("Dosya bir Excel çalışma kitabı (.xlsx) değil."));
    const Workbook book(bytes);
    const QString part = firstSheetPart(book);
    if (!book.has(part))
        throw Error(QStringLiteral("Çalışma kitabında sayfa bulunamadı."));
    // Shared strings are read in full before the sheet, since cells refer to them by index.
    return readSheet(book, part, sharedStrings(book));
}

namespace detail {

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("\"%1\" dosyası açılamadı.").arg(path));
    // The size is checked before reading, so an oversized file is never loaded.
    if (file.size() > MaxSheetFileSize)
        throw Error(QStringLiteral("\"%1\" dosyası çok büyük (%2 MB'tan büyük).")
                        .arg(path)
                        .arg(MaxSheetFileSize / (1024 * 1024)));
    QByteArray bytes = file.readAll();
    // An empty result alone does not tell an empty file from a failed read; the device error does.
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("\"%1\" dosyası okunamadı.").arg(path));
    return bytes;
}

} // namespace detail

SheetRows ReadWorkbook(const QString &path)
{
    return ReadWorkbookData(detail::readFileBytes(path));
}

SheetRows ReadSheetFile(const QString &path)
{
    const QByteArray bytes = detail::readFileBytes(path);
    if (isOldExcel(bytes))
        refuseOldExcel();
    // Only the zip local-header signature counts as a workbook here. Anything not refused by its
    // name below is read as delimited text, whatever its extension.
    if (bytes.startsWith("PK\x03\x04"))
        return ReadWorkbookData(bytes);
    // Web pages save tables as HTML under the name .xls.
    if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        refuseOldExcel();
    // A .xlsx or .xlsm name without zip content is refused rather than read as text.
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".xlsm"), Qt::CaseInsensitive))
        throw Error(QStringLiteral("Dosya bir Excel çalışma kitabı (.xlsx) değil."));
    return ReadDelimitedText(bytes);
}

} // namespace qv
