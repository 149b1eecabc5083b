/*
 * Checks the spreadsheet readers, which turn an .xlsx workbook or delimited text into SheetRows, a
 * list of rows of cell text. Workbooks come from the project's own grid export or a stored
 * LibreOffice file. Others are assembled in memory with QZipWriter from hand-written XML parts, so
 * each rule for cells, rows, strings and sheet lookup can be tested alone. Failures go through
 * errorOf, which expects a qv::Error and compares the start of its Turkish message. ReadSheetFile
 * picks a reader from the file name, while ReadWorkbook and ReadDelimitedFile each read one kind.
 */
#include "dataset.h"
#include "dbgrid.h"
#include "errors.h"
#include "excelexport.h"
#include "qtprinters.h"
#include "sheets.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtGui/private/qzipwriter_p.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using Part = std::pair<QString, QByteArray>;

// Builds an in-memory zip of the given parts, in order. The writer sits in its own scope so it is
// destroyed, which finishes the archive, before the bytes are returned.
QByteArray zip(const QList<Part> &parts)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QZipWriter writer(&buffer);
        for (const auto &[name, data] : parts)
            writer.addFile(name, data);
    }
    return bytes;
}

// Wraps row XML in a minimal worksheet that uses the main spreadsheet namespace.
QByteArray sheetXml(const QByteArray &sheetData)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>"
           + sheetData + "</sheetData></worksheet>";
}

// A workbook of one sheet1.xml and, if given, shared strings; without
// workbook.xml, as the fallback reads it.
QByteArray bareWorkbook(const QByteArray &sheetData, const QByteArray &shared = {})
{
    QList<Part> parts{{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(sheetData)}};
    // Shared strings are added only when given, so cases can also show a workbook with no
    // sharedStrings.xml at all.
    if (!shared.isEmpty())
        parts.append({QStringLiteral("xl/sharedStrings.xml"),
                      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          + shared + "</sst>"});
    return zip(parts);
}

// Reads a Qt resource. A missing one is recorded as a test failure and yields empty bytes, so the
// checks that follow fail as well.
QByteArray resource(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing test resource " << name.toStdString();
    return f.readAll();
}

// The message of the qv::Error the call throws; a failure for anything else.
QString errorOf(const std::function<void()> &call)
{
    // qv::Error is caught before std::exception, so a project error returns its message. Any other
    // exception, or none at all, is recorded as a failure and gives empty text.
    try {
        call();
    } catch (const qv::Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        ADD_FAILURE() << "not a qv::Error: " << e.what();
        return {};
    }
    ADD_FAILURE() << "no error";
    return {};
}

// Takes char16_t literals, so Turkish letters reach the QString without passing through a narrow
// encoding.
QStringList row(std::initializer_list<const char16_t *> cells)
{
    QStringList r;
    for (const char16_t *c : cells)
        r.append(QString::fromUtf16(c));
    return r;
}

// --- Workbooks of the project's own export ---------------------------------

TEST(Workbook, ReadsBackTheGridExport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qv::TableData t;
    t.addField({QStringLiteral("KOD"), qv::FieldType::String, 0});
    t.addField({QStringLiteral("BARKOD"), qv::FieldType::LargeInt, 0});
    t.addField({QStringLiteral("ADET"), qv::FieldType::Integer, 0});
    t.addField({QStringLiteral("FIYAT"), qv::FieldType::Float, 0});
    t.addField({QStringLiteral("TARIH"), qv::FieldType::DateTime, 0});
    t.addField({QStringLiteral("AKTIF"), qv::FieldType::Boolean, 0});
    const QDateTime day(QDate(2025, 6, 30), QTime(0, 0));
    // The rows cover what an export could alter: a code with dots, a leading zero, a 13-digit
    // barcode past 32-bit range, Turkish letters, nulls and booleans.
    t.appendRow({QStringLiteral("0986-494.294"), qint64(8690000123456), 5, 1234.5, day, true});
    t.appendRow({QStringLiteral("TRW-ĞÜŞİÖÇ"), QVariant(), 12, 0.25, QVariant(), false});
    t.appendRow({QStringLiteral("0012"), qint64(1), 10000, 100.0, day, false});
    qv::Dataset ds;
    ds.setData(t);
    qv::DBGrid grid;
    grid.addColumn(QStringLiteral("KOD"), QStringLiteral("Parça No"));
    grid.addColumn(QStringLiteral("BARKOD"), QStringLiteral("Barkod"));
    grid.addColumn(QStringLiteral("ADET"), QStringLiteral("Adet"));
    grid.addColumn(QStringLiteral("FIYAT"), QStringLiteral("Fiyat"));
    grid.addColumn(QStringLiteral("TARIH"), QStringLiteral("Tarih"));
    grid.addColumn(QStringLiteral("AKTIF"), QStringLiteral("Aktif"));
    grid.setDataset(&ds);
    // The name is given without an extension; the returned path is the file actually written, and
    // it is what gets read back.
    const QString written = qv::ExportGridToExcelFile(grid, dir.filePath(QStringLiteral("liste")));
    grid.detach();

    const qv::SheetRows rows = qv::ReadWorkbook(written);
    // Reading gives text only. The barcode keeps all its digits, 100.0 becomes "100", the date
    // becomes its serial day number, booleans become DOĞRU and YANLIŞ, and null cells become empty
    // text.
    const qv::SheetRows expected{
        row({u"Parça No", u"Barkod", u"Adet", u"Fiyat", u"Tarih", u"Aktif"}),
        // 30 June 2025 is day 45838 of Excel's calendar.
        row({u"0986-494.294", u"8690000123456", u"5", u"1234.5", u"45838", u"DOĞRU"}),
        row({u"TRW-ĞÜŞİÖÇ", u"", u"12", u"0.25", u"", u"YANLIŞ"}),
        row({u"0012", u"1", u"10000", u"100", u"45838", u"YANLIŞ"}),
    };
    EXPECT_EQ(rows, expected);
    // The same through the file kind dispatch.
    EXPECT_EQ(qv::ReadSheetFile(written), expected);
}

// --- A workbook of LibreOffice ----------------------------------------------

// tests/data/sheets/libreoffice.xlsx was made once from libreoffice.fods
// beside it (flat OpenDocument, since CSV has no second sheet and no way to
// mark a digits-only code as text) with
//   soffice --headless --convert-to xlsx libreoffice.fods
// (LibreOffice 7.4): shared strings, a text code with a leading zero, a
// 13-digit barcode as a number, Turkish letters, a cell gap, an empty row
// and a second sheet that must not be read.
TEST(Workbook, ReadsTheFirstSheetOfALibreOfficeWorkbook)
{
    const QByteArray bytes = resource(QStringLiteral(":/sheets/libreoffice.xlsx"));
    // The empty row stays as an empty list so later rows keep their positions. The cell gap
    // becomes empty text, and the code with a leading zero keeps it.
    const qv::SheetRows expected{
        row({u"Parça No", u"Açıklama", u"Adet"}),
        row({u"0986494294", u"Fren balatası ön", u"5"}),
        row({u"8690000123456", u"Yağ filtresi ğüşıöç İ", u"2"}),
        row({u"W 712/75", u"", u"10"}),
        QStringList(),
        row({u"ÇĞİÖŞÜ-1", u"Şanzıman yağı", u"2.5"}),
    };
    EXPECT_EQ(qv::ReadWorkbookData(bytes), expected);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file name with Turkish letters and a space tests how the file is opened, not how it is
    // parsed.
    const QString path = dir.filePath(QStringLiteral("sipariş listesi.xlsx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    EXPECT_EQ(qv::ReadWorkbook(path), expected);
}

// --- Hand-made workbooks: what other writers do ---------------------------

TEST(Workbook, SharedRichTextAndInlineStrings)
{
    const QByteArray shared
        = "<si><t>düz</t></si>"
          // Runs with their formatting; a blank kept by xml:space; a phonetic
          // guide that is not part of the text.
          "<si><r><rPr><b/></rPr><t>W</t></r><r><t xml:space=\"preserve\"> 712/</t></r>"
          "<r><t>75</t></r><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si>"
          "<si><t/></si>";
    // Cell types read as follows. s indexes the shared strings, and inlineStr joins its runs. str
    // cells and untyped formulas give their cached v, and e gives the error text. b gives DOĞRU or
    // YANLIŞ. Shared index 2 is the empty <t/> and reads as empty text.
    const QByteArray cells
        = "<row r=\"1\">"
          "<c r=\"A1\" t=\"s\"><v>1</v></c>"
          "<c r=\"B1\" t=\"inlineStr\"><is><t>satır içi</t></is></c>"
          "<c r=\"C1\" t=\"inlineStr\"><is><r><t>zengin </t></r><r><t>metin</t></r></is></c>"
          "<c r=\"D1\" t=\"s\"><v>0</v></c>"
          "<c r=\"E1\" t=\"str\"><f>A1&amp;\"x\"</f><v>W 712/75x</v></c>"
          "<c r=\"F1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
          "<c r=\"G1\" t=\"b\"><v>1</v></c>"
          "<c r=\"H1\" t=\"s\"><v>2</v></c>"
          "<c r=\"I1\"><f>2+3</f><v>5</v></c>"
          "</row>";
    EXPECT_EQ(qv::ReadWorkbookData(bareWorkbook(cells, shared)),
              (qv::SheetRows{row({u"W 712/75",
                                  u"satır içi",
                                  u"zengin metin",
                                  u"düz",
                                  u"W 712/75x",
                                  u"#DIV/0!",
                                  u"DOĞRU",
                                  u"",
                                  u"5"})}));
}

TEST(Workbook, NumbersAsWritten)
{
    // Whole numbers lose any fraction or exponent: 8.690000123456E+12 gives 8690000123456 and
    // 20E-1 gives 2. Values with a fraction keep their text (1.5E-3, 15E-1), as do values beyond
    // double range and text that is not a number. 1234567890123456789 keeps every digit though it
    // exceeds a double's 53-bit precision.
    const struct
    {
        const char *v;
        const char *text;
    } cases[] = {
        {"5", "5"},
        {"5.0", "5"},
        {"5.000", "5"},
        {"1E+1", "10"},
        {"1e1", "10"},
        {"8690000123456", "8690000123456"},
        {"8.690000123456E+12", "8690000123456"},
        {"8.690000123456E12", "8690000123456"},
        {"1234567890123456789", "1234567890123456789"},
        {"0", "0"},
        {"0.0", "0"},
        {"-0", "0"},
        {"-3", "-3"},
        {"-3.0", "-3"},
        {"007", "7"},
        {"2.5", "2.5"},
        {"0.25", "0.25"},
        {"1.5E-3", "1.5E-3"},
        {"15E-1", "15E-1"},
        {"20E-1", "2"},
        {"1E+400", "1E+400"},
        {"abc", "abc"},
        {"1.2.3", "1.2.3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.v);
        // No r attribute and an explicit t="n", so only the number formatting is under test.
        const QByteArray cells = QByteArray("<row><c t=\"n\"><v>") + c.v + "</v></c></row>";
        EXPECT_EQ(qv::ReadWorkbookData(bareWorkbook(cells)),
                  (qv::SheetRows{QStringList{QString::fromLatin1(c.text)}}));
    }
}

TEST(Workbook, CellsAndRowsFindTheirPlace)
{
    const QByteArray cells
        // Rows without r follow on; cells without r take the next column.
        = "<row><c><v>1</v></c><c><v>2</v></c></row>"
          "<row><c r=\"C2\"><v>3</v></c><c><v>4</v></c></row>"
          // Rows 3 and 4 missing; an empty cell with a style only.
          "<row r=\"5\"><c r=\"AA5\"><v>5</v></c><c r=\"B5\" s=\"1\"/></row>"
          "<row><c r=\"b6\"><v>6</v></c></row>"
          // Trailing rows with styled empty cells only.
          "<row r=\"7\"><c r=\"A7\" s=\"2\"/></row>";
    // C2 puts 3 in the third column, and the next cell without r follows in the fourth. Missing
    // rows 3 and 4 come back as empty rows.
    qv::SheetRows expected{
        QStringList{QStringLiteral("1"), QStringLiteral("2")},
        QStringList{QString(), QString(), QStringLiteral("3"), QStringLiteral("4")},
        QStringList(),
        QStringList()};
    // AA is column 27 (26 letters to Z, plus 1), so 5 lands at index 26, and the styled empty B5
    // adds nothing.
    QStringList fifth(27);
    fifth[26] = QStringLiteral("5");
    expected.append(fifth);
    // The lower-case reference b6 still reads as column B. Row 7 holds only a styled empty cell
    // and is dropped as trailing.
    expected.append(QStringList{QString(), QStringLiteral("6")});
    EXPECT_EQ(qv::ReadWorkbookData(bareWorkbook(cells)), expected);
}

TEST(Workbook, TheFirstSheetInTabOrderThroughTheRelationships)
{
    // Grafik comes first in tab order but its relationship points to a chartsheet, so the reader
    // must pass over it to Liste. It must not pick Eski, even though Eski has the lower sheetId
    // and the part name sheet1.xml.
    const QByteArray workbook
        = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<sheets><sheet name=\"Grafik\" sheetId=\"3\" r:id=\"rId3\"/>"
          "<sheet name=\"Liste\" sheetId=\"2\" r:id=\"rId2\"/>"
          "<sheet name=\"Eski\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const auto rels = [](const QByteArray &listTarget) {
        return "<Relationships "
               "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" "
               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
               "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
               "<Relationship Id=\"rId2\" "
               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
               "worksheet\" Target=\""
               + listTarget
               + "\"/>"
                 "<Relationship Id=\"rId3\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                 "chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
                 "</Relationships>";
    };
    // The same part is named relative to xl/, absolute from the package root, and with dot
    // segments; each must lead to xl/worksheets/liste.xml.
    for (const QByteArray &target : {QByteArray("worksheets/liste.xml"),
                                     QByteArray("/xl/worksheets/liste.xml"),
                                     QByteArray("./worksheets/../worksheets/liste.xml")}) {
        SCOPED_TRACE(target.toStdString());
        const QByteArray bytes = zip({
            {QStringLiteral("xl/workbook.xml"), workbook},
            {QStringLiteral("xl/_rels/workbook.xml.rels"), rels(target)},
            {QStringLiteral("xl/worksheets/sheet1.xml"),
             sheetXml("<row><c t=\"inlineStr\"><is><t>eski</t></is></c></row>")},
            {QStringLiteral("xl/worksheets/liste.xml"),
             sheetXml("<row><c t=\"inlineStr\"><is><t>liste</t></is></c></row>")},
            {QStringLiteral("xl/chartsheets/sheet1.xml"), "<chartsheet/>"},
        });
        EXPECT_EQ(qv::ReadWorkbookData(bytes), (qv::SheetRows{{QStringLiteral("liste")}}));
    }
}

// Sets a field of every entry in a zip's central directory: the compressed
// size (20) or the uncompressed one (24).
QByteArray withDirectoryField(QByteArray bytes, int field, quint32 value)
{
    // Finds each central directory signature and rewrites four bytes at the given offset, least
    // significant first; for example, 0x7FFFFFFF becomes FF FF FF 7F. The search resumes four
    // bytes on, so every entry gets the same value.
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0;
         at = bytes.indexOf("PK\x01\x02", at + 4)) {
        for (int i = 0; i < 4; ++i)
            bytes[at + field + i] = char((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

TEST(Workbook, BrokenInputIsATurkishErrorNeverACrash)
{
    const QByteArray good = resource(QStringLiteral(":/sheets/libreoffice.xlsx"));
    const QString notWorkbook = QStringLiteral("Dosya bir Excel çalışma kitabı (.xlsx) değil.");
    const QString noSheet = QStringLiteral("Çalışma kitabında sayfa bulunamadı.");
    const QString corrupt = QStringLiteral("Çalışma kitabı bozuk: ");

    // The sheet's deflated bytes garbled in the middle.
    QByteArray garbled = bareWorkbook(QByteArray("<row><c t=\"inlineStr\"><is><t>")
                                      + QByteArray(4000, 'x') + "</t></is></c></row>");
    // Counts from just after the first occurrence of the entry name, taken as the local header's
    // file name; ten bytes from two bytes past that point are XORed with 0x5A.
    const qsizetype data = garbled.indexOf("sheet1.xml") + 10;
    for (qsizetype i = data + 2; i < data + 12; ++i)
        garbled[i] = char(garbled[i] ^ 0x5A);

    // Only the start of each message is compared, since the corrupt message goes on with details.
    // The expected start shows which check must catch the input: not a workbook, old .xls, no
    // sheet, corrupt, or too large. A missing shared string, row 0, row 99999999, column ZZZZ and
    // a cell outside a row are all corrupt rather than skipped.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString message; // the start of it
    } cases[] = {
        {"empty", QByteArray(), notWorkbook},
        {"text", "Parça No;Adet\n0986494294;5\n", notWorkbook},
        {"old binary Excel",
         QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'),
         QStringLiteral("Dosya eski Excel biçiminde (.xls)")},
        {"truncated", good.left(good.size() / 2), corrupt},
        {"only the zip's signature", "PK\x03\x04", corrupt},
        {"zip without a sheet",
         zip({{QStringLiteral("docProps/app.xml"), "<Properties/>"}}),
         noSheet},
        {"workbook naming a missing sheet",
         zip({{QStringLiteral("xl/workbook.xml"),
               "<workbook><sheets><sheet name=\"A\" r:id=\"rId1\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>"
               "</sheets></workbook>"},
              {QStringLiteral("xl/_rels/workbook.xml.rels"),
               "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
               "Target=\"worksheets/yok.xml\"/></Relationships>"}}),
         noSheet},
        {"malformed sheet XML",
         zip({{QStringLiteral("xl/worksheets/sheet1.xml"),
               "<worksheet><sheetData><row><c><v>1</v></row></sheetData></worksheet>"}}),
         corrupt},
        {"sheet XML cut short",
         zip({{QStringLiteral("xl/worksheets/sheet1.xml"),
               "<worksheet><sheetData><row><c><v>1</v>"}}),
         corrupt},
        {"malformed workbook.xml",
         zip({{QStringLiteral("xl/workbook.xml"), "<workbook><sheets>"},
              {QStringLiteral("xl/_rels/workbook.xml.rels"), "<Relationships/>"},
              {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml("")}}),
         corrupt},
        {"shared string out of range", bareWorkbook("<row><c t=\"s\"><v>3</v></c></row>"), corrupt},
        {"shared string index not a number",
         bareWorkbook("<row><c t=\"s\"><v>x</v></c></row>", "<si><t>a</t></si>"),
         corrupt},
        {"column beyond Excel's", bareWorkbook("<row><c r=\"ZZZZ1\"><v>1</v></c></row>"), corrupt},
        {"row beyond Excel's", bareWorkbook("<row r=\"99999999\"><c><v>1</v></c></row>"), corrupt},
        {"row number zero", bareWorkbook("<row r=\"0\"><c><v>1</v></c></row>"), corrupt},
        {"cell outside a row", bareWorkbook("<c><v>1</v></c>"), corrupt},
        {"garbled compressed data", garbled, corrupt},
        {"a part stated larger than allowed",
         withDirectoryField(bareWorkbook("<row><c><v>1</v></c></row>"), 24, 0x7FFFFFFF),
         QStringLiteral("Çalışma kitabı çok büyük")},
        // Found by fuzz_workbook: Qt's reader grew its buffer without end.
        {"compressed data stated 2 GB long", withDirectoryField(good, 20, 0x83000000), corrupt},
        {"compressed data stated past the end",
         withDirectoryField(good, 20, quint32(good.size())),
         corrupt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // errorOf records a failure if the call returns normally or throws anything other than
        // qv::Error.
        const QString message = errorOf([&] { qv::ReadWorkbookData(c.bytes); });
        EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
    }
}

TEST(Workbook, FilesOfTheWrongKind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The QFile closes when the lambda returns, so the bytes are on disk before the path reaches a
    // reader.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString xls = QStringLiteral("Dosya eski Excel biçiminde (.xls)");
    // A real .xls starts like this; a web page's table saved as .xls is HTML.
    EXPECT_TRUE(errorOf([&] {
                    qv::ReadSheetFile(write(QStringLiteral("a.xls"),
                                            QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));
                }).startsWith(xls));
    EXPECT_TRUE(errorOf([&] {
                    qv::ReadSheetFile(
                        write(QStringLiteral("b.XLS"), "<html><table></table></html>"));
                }).startsWith(xls));
    EXPECT_TRUE(errorOf([&] {
                    qv::ReadWorkbook(write(QStringLiteral("c.xls"), "\xD0\xCF\x11\xE0"));
                }).startsWith(QStringLiteral("Dosya bir Excel")));
    // An .xlsx holding text is rejected by its content, with the full message.
    EXPECT_EQ(errorOf([&] { qv::ReadSheetFile(write(QStringLiteral("d.xlsx"), "a;b\n")); }),
              QStringLiteral("Dosya bir Excel çalışma kitabı (.xlsx) değil."));
    EXPECT_TRUE(errorOf([&] {
                    // A missing file gives the same message ending from both the workbook reader
                    // and the delimited reader.
                    qv::ReadWorkbook(dir.filePath(QStringLiteral("yok.xlsx")));
                }).endsWith(QStringLiteral("dosyası açılamadı.")));
    EXPECT_TRUE(errorOf([&] {
                    qv::ReadDelimitedFile(dir.filePath(QStringLiteral("yok.csv")));
                }).endsWith(QStringLiteral("dosyası açılamadı.")));
    // Text under any other name is delimited text.
    const qv::SheetRows text{{QStringLiteral("a"), QStringLiteral("b")}};
    // Any other name is read as delimited text: ';' with CRLF, tab and ',' all give the same two
    // cells.
    EXPECT_EQ(qv::ReadSheetFile(write(QStringLiteral("e.csv"), "a;b\r\n")), text);
    EXPECT_EQ(qv::ReadSheetFile(write(QStringLiteral("f.txt"), "a\tb")), text);
    EXPECT_EQ(qv::ReadDelimitedFile(write(QStringLiteral("g.csv"), "a,b\n")), text);
}

// --- Delimited text ------------------------------------------------------------

QByteArray utf16(const QString &text, bool littleEndian)
{
    // Writes a byte order mark, then each UTF-16 code unit in the chosen byte order; for example,
    // ç (U+00E7) becomes E7 00 little-endian and 00 E7 big-endian.
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF);
        const char hi = char(c.unicode() >> 8);
        bytes.append(littleEndian ? lo : hi);
        bytes.append(littleEndian ? hi : lo);
    }
    return bytes;
}

TEST(DelimitedText, Cases)
{
    // The Turkish sample is encoded both ways, so the BOM alone must decide the byte order.
    const QString turkish = QStringLiteral("Parça No\tAçıklama\n0986494294\tYağ filtresi İŞĞÜÖÇ\n");
    const qv::SheetRows turkishRows{row({u"Parça No", u"Açıklama"}),
                                    row({u"0986494294", u"Yağ filtresi İŞĞÜÖÇ"})};
    // The separator is tab before ';' before ',', chosen from the first non-empty line and kept
    // for the rest. Quoted cells may hold separators, doubled quotes and line breaks, and a CRLF
    // inside quotes comes back as a single LF. A quote inside an unquoted cell is an ordinary
    // character. Empty lines inside stay as empty rows, and a line of only separators becomes an
    // empty row. Trailing empty cells and trailing empty lines are dropped.
    const struct
    {
        const char *name;
        QByteArray bytes;
        qv::SheetRows rows;
    } cases[] = {
        {"UTF-8, ';', CRLF",
         "Parça No;Adet\r\n0986494294;5\r\n",
         {row({u"Parça No", u"Adet"}), row({u"0986494294", u"5"})}},
        {"UTF-8 with BOM, ','",
         "\xEF\xBB\xBFKod,Adet\nW 712/75,2\n",
         {row({u"Kod", u"Adet"}), row({u"W 712/75", u"2"})}},
        {"UTF-16 LE with BOM, tab", utf16(turkish, true), turkishRows},
        {"UTF-16 BE with BOM, tab", utf16(turkish, false), turkishRows},
        {"Windows-1254",
         "Par\xE7"
         "a No;A\xE7\xFDklama\r\n\xD0\xDC\xDE\xDD\xD6\xC7;\xF0\xFC\xFE\xFD\xF6\xE7 \xDD\x80\r\n",
         {row({u"Parça No", u"Açıklama"}), row({u"ĞÜŞİÖÇ", u"ğüşıöç İ€"})}},
        {"quotes around separators, quotes and line breaks",
         "\"a;b\";\"say \"\"x\"\"\";\"iki\r\nsatır\";\"\"\nson;\"\"\"\"\n",
         {row({u"a;b", u"say \"x\"", u"iki\nsatır"}), row({u"son", u"\""})}},
        {"a quote inside an unquoted cell is a character",
         "12\" jant;4\n",
         {row({u"12\" jant", u"4"})}},
        {"CR only", "a,1\rb,2\r", {row({u"a", u"1"}), row({u"b", u"2"})}},
        {"LF, no line break at the end", "a\t1\nb\t2", {row({u"a", u"1"}), row({u"b", u"2"})}},
        {"tab wins over ';' and ','", "a\tb;c,d\n", {row({u"a", u"b;c,d"})}},
        {"';' wins over ','", "a;b,c\n", {row({u"a", u"b,c"})}},
        {"the separator of the first non-empty line",
         "\r\n\r\na;b,c\nd;e\n",
         {QStringList(), QStringList(), row({u"a", u"b,c"}), row({u"d", u"e"})}},
        {"one column", "0986494294\nW71275\n", {row({u"0986494294"}), row({u"W71275"})}},
        {"gaps kept, trailing empty cells and lines dropped",
         "a;;c;;\n;\n\nd\n\n\n",
         {row({u"a", u"", u"c"}), QStringList(), QStringList(), row({u"d"})}},
        {"empty", "", {}},
        {"an open quote runs to the end", "a;\"b\nc", {row({u"a", u"b\nc"})}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows are compared whole, so an extra empty cell or row fails the case.
        EXPECT_EQ(qv::ReadDelimitedText(c.bytes), c.rows);
    }
}

} // namespace
