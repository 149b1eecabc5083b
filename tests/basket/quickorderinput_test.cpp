/*
 * Tests the basket's quick-order input in three layers: PartNumberKey reduces each writing of a
 * part number to one comparison key, SplitPastedText breaks pasted text into rows of cells, and
 * ParseOrderRows turns those rows into order entries along with counts of header, merged and empty
 * lines. Most tests are case tables run through one loop, with SCOPED_TRACE naming the case that
 * failed. Line projects each QuickOrderEntry into a value with a defaulted equality, so a whole
 * entry list can be checked with one EXPECT_EQ. The file cases feed ParseOrderRows from an xlsx
 * resource read by qv::ReadWorkbookData and from a CSV byte string read by qv::ReadDelimitedText.
 */
#include "qtprinters.h"
#include "quickorderinput.h"
#include "sheets.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace Qt::Literals::StringLiterals;

struct Line
{
    QString code;
    int quantity = 1;
    // Empty when the quantity was understood; otherwise quantity is 0 and this holds the cell as
    // written, e.g. {B1, 0, "2,5", 1}.
    QString quantityText;
    // The 1-based input row the entry came from, with header and empty rows counted: after "Parça
    // No;Adet" and an empty fourth line, "OC 90 3" is row 5.
    int source = 0;

    bool operator==(const Line &) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failed comparison prints each
// line as {code, quantity, "text", source} instead of raw bytes.
void PrintTo(const Line &l, std::ostream *os)
{
    *os << '{' << l.code.toStdString() << ", " << l.quantity << ", \""
        << l.quantityText.toStdString() << "\", " << l.source << '}';
}

// Keeps the entries' order, so the comparisons also check that merged duplicates stay at the place
// of their first row.
QList<Line> linesOf(const ParsedOrder &order)
{
    QList<Line> lines;
    for (const QuickOrderEntry &e : order.entries)
        lines.append({e.code, e.quantity, e.quantityText, e.source});
    return lines;
}

// Each pointer must be a null-terminated UTF-16 literal; fromUtf16 reads up to the terminator.
QStringList cells(std::initializer_list<const char16_t *> list)
{
    QStringList r;
    for (const char16_t *c : list)
        r.append(QString::fromUtf16(c));
    return r;
}

// Per the table, the key drops blanks, punctuation and brackets, uppercases, and folds Turkish and
// accented letters to plain ASCII; input made only of separators yields an empty key.
TEST(PartNumberKey, WritingsOfTheSamePartShareTheKey)
{
    const struct
    {
        const char16_t *code;
        const char16_t *key;
    } cases[] = {
        {u"0 986-494.294", u"0986494294"},
        {u"0986494294", u"0986494294"},
        {u"w 712/75", u"W71275"},
        {u"W71275", u"W71275"},
        {u" W-712_75 ", u"W71275"},
        {u"iİıI", u"IIII"},
        {u"şğüöç ŞĞÜÖÇ", u"SGUOCSGUOC"},
        {u"Škoda-é", u"SKODAE"},
        // "İ" as a dotless capital with a combining dot, as some keyboards write it.
        {u"I\u0307stanbul", u"ISTANBUL"},
        {u"oc 90 (mahle)", u"OC90MAHLE"},
        {u"\u00A0HU\u00A0719/7\u00A0X\t", u"HU7197X"},
        {u"", u""},
        {u" -./,;* ", u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.code).toStdString());
        EXPECT_EQ(PartNumberKey(QString::fromUtf16(c.code)), QString::fromUtf16(c.key));
    }
}

// Per the table, each line picks its own separator, and a tab wins over ';' ("e\tf;g" gives {e,
// f;g}). Blank-separated lines split off a quantity at either end. A decimal comma such as "5,00"
// does not split. A lone "\r" also ends a line, and a final line break adds no row.
TEST(SplitPastedText, Cases)
{
    const struct
    {
        const char *name;
        const char16_t *text;
        QList<QStringList> rows;
    } cases[] = {
        {"a spreadsheet's tabs, CRLF",
         u"Parça No\tAdet\r\n0986494294\t5\r\n",
         {cells({u"Parça No", u"Adet"}), cells({u"0986494294", u"5"})}},
        {"each line its own separator",
         u"a;b\nc,d\ne\tf;g\nW 712/75,2",
         {cells({u"a", u"b"}),
          cells({u"c", u"d"}),
          cells({u"e", u"f;g"}),
          cells({u"W 712/75", u"2"})}},
        {"cells trimmed, quotes of a spreadsheet taken off",
         u" a ;\"b;\"\"c\"\"\" ;\n",
         {cells({u"a", u"b;\"c\""})}},
        {"empty lines kept, the last line break ends the text",
         u"a\n\n \r\nb\r\rc\n",
         {cells({u"a"}), {}, {}, cells({u"b"}), {}, cells({u"c"})}},
        {"nothing", u"", {}},
        {"blanks: a quantity at the end",
         u"W 712/75 5\nOC 90  3\nHU 719/7 X\u00A0\u00A02",
         {cells({u"W 712/75", u"5"}), cells({u"OC 90", u"3"}), cells({u"HU 719/7 X", u"2"})}},
        {"blanks: a quantity in front",
         u"5 W 712/75\n  3\tOC 90",
         {cells({u"5", u"W 712/75"}), cells({u"3", u"OC 90"})}},
        {"blanks: no quantity",
         u"W 712/75\nHU 719/7 X",
         {cells({u"W 712/75"}), cells({u"HU 719/7 X"})}},
        {"blanks: digit groups only",
         u"1987302203 5\n0 986 494 294\n0 986 494 294 12\n0 986 494 294 100",
         {cells({u"1987302203", u"5"}),
          cells({u"0 986 494 294"}),
          cells({u"0 986 494 294", u"12"}),
          cells({u"0 986 494 294 100"})}},
        {"a decimal comma does not separate",
         u"W71275 5,00\nW 712/75 2,5\n1987302203,5",
         {cells({u"W71275", u"5,00"}), cells({u"W 712/75", u"2,5"}), cells({u"1987302203", u"5"})}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitPastedText(QString::fromUtf16(c.text)), c.rows);
    }
}

// The counters default to 0 so short cases can leave them out; expectOrder never reads text, so
// the sheet and file cases pass nullptr for it.
struct OrderCase
{
    const char *name;
    const char16_t *text;
    QList<Line> lines;
    int headerRows = 0;
    int mergedLines = 0;
    int emptyLines = 0;
};

void expectOrder(const OrderCase &c, const ParsedOrder &order)
{
    SCOPED_TRACE(c.name);
    EXPECT_EQ(linesOf(order), c.lines);
    EXPECT_EQ(order.headerRows, c.headerRows);
    EXPECT_EQ(order.mergedLines, c.mergedLines);
    EXPECT_EQ(order.emptyLines, c.emptyLines);
}

TEST(ParseOrderRows, PastedText)
{
    // Worked trace of "both numbers": "1987302203 5" gives quantity 5; "5 1987302203" has the same
    // key and is added into it, giving 10 and one merged line; 20000 is over the limit, so the
    // first cell is the code and 20000 stays as bad text; in "12 34", two lengths alike, the first
    // is the code.
    const OrderCase cases[] = {
        {"a header and mixed separators",
         u"Parça No;Adet\n0986494294\t5\nW 712/75,2\n\nOC 90 3\n",
         {{u"0986494294"_s, 5, {}, 2}, {u"W 712/75"_s, 2, {}, 3}, {u"OC 90"_s, 3, {}, 5}},
         1,
         0,
         1},
        {"header words in any case, in English",
         u"PARÇA NUMARASI\tMİKTAR\nW71275\t4\n",
         {{u"W71275"_s, 4, {}, 2}},
         1},
        {"header columns in the other order",
         u"qty,part no\n4,W71275\n",
         {{u"W71275"_s, 4, {}, 2}},
         1},
        {"a header without digits before lines with them",
         u"Malzeme;Sayı\nW71275;3\n",
         {{u"W71275"_s, 3, {}, 2}},
         1},
        {"either order", u"5\tW71275\nOC90\t3\n", {{u"W71275"_s, 5, {}, 1}, {u"OC90"_s, 3, {}, 2}}},
        {"a code alone is one piece",
         u"W71275\nOC 90\n",
         {{u"W71275"_s, 1, {}, 1}, {u"OC 90"_s, 1, {}, 2}}},
        {"both numbers: the shorter one within the limits is the quantity",
         u"1987302203 5\n5 1987302203\n1987302203\t20000\n12 34\n",
         // 20000 cannot be a quantity: the first is the part number, as with
         // two numbers of one length.
         {{u"1987302203"_s, 10, {}, 1}, {u"1987302203"_s, 0, u"20000"_s, 3}, {u"12"_s, 34, {}, 4}},
         0,
         1},
        {"decimal quantities of whole numbers",
         u"A1;5,00\nA2;5.00\nA3;5,0\nA4 7,00\n",
         {{u"A1"_s, 5, {}, 1}, {u"A2"_s, 5, {}, 2}, {u"A3"_s, 5, {}, 3}, {u"A4"_s, 7, {}, 4}}},
        {"bad quantities are kept as written and never merged",
         u"B1;2,5\nB1;0\nB1;-3\nB1;abc\nB1;20000\nB1;1.000\nB1;4\n",
         {{u"B1"_s, 0, u"2,5"_s, 1},
          {u"B1"_s, 0, u"0"_s, 2},
          {u"B1"_s, 0, u"-3"_s, 3},
          {u"B1"_s, 0, u"abc"_s, 4},
          {u"B1"_s, 0, u"20000"_s, 5},
          {u"B1"_s, 0, u"1.000"_s, 6},
          {u"B1"_s, 4, {}, 7}}},
        {"duplicates written differently are added into the first",
         u"W 712/75;2\nOC 90;1\nw71275;3\nW-712-75;abc\nw.712.75\n",
         {{u"W 712/75"_s, 6, {}, 1}, {u"OC 90"_s, 1, {}, 2}, {u"W-712-75"_s, 0, u"abc"_s, 4}},
         0,
         2},
        {"a sum above the limit becomes a bad quantity",
         u"A1;6000\na-1;5000\nA 1;1\nZ9;10000\n",
         {{u"A1"_s, 0, u"11001"_s, 1}, {u"Z9"_s, 10000, {}, 4}},
         0,
         2},
        {"empty lines are counted, the rows keep their numbers",
         u"\n\nW71275 2\n \n;;\nOC 90 1\n\n",
         {{u"W71275"_s, 2, {}, 3}, {u"OC 90"_s, 1, {}, 6}},
         0,
         0,
         5},
        {"no lines at all", u"", {}},
    };
    // Each text goes through SplitPastedText first, so these cases check splitting and parsing
    // together.
    for (const OrderCase &c : cases)
        expectOrder(c, ParseOrderRows(SplitPastedText(QString::fromUtf16(c.text))));
}

// Header names choose the code and quantity columns among the others. A row with no quantity cell
// gets 1, and "2,5" is kept as bad text. The blank row and the totals row, whose code cell is
// empty, give the two empty lines.
TEST(ParseOrderRows, WideSpreadsheets)
{
    // Named columns, the part number after a running number, price and
    // barcode columns around it; a totals row at the end.
    const QList<QStringList> named{
        cells({u"Sıra", u"Ürün Adı", u"Marka", u"Stok Kodu", u"Barkod", u"Fiyat", u"Miktar"}),
        cells({u"1", u"Yağ filtresi", u"MANN", u"W 712/75", u"8690000123456", u"125,50", u"2"}),
        cells({u"2", u"Hava filtresi", u"MANN", u"C 27 192/1", u"8690000123457", u"310,00"}),
        cells({u"3", u"Balata", u"BOSCH", u"0 986 494 294", u"", u"1.250,00", u"2,5"}),
        {},
        cells({u"", u"", u"", u"", u"", u"Toplam", u"5"}),
    };
    expectOrder({"named columns",
                 nullptr,
                 {{u"W 712/75"_s, 2, {}, 2},
                  {u"C 27 192/1"_s, 1, {}, 3},
                  {u"0 986 494 294"_s, 0, u"2,5"_s, 4}},
                 1,
                 0,
                 2},
                ParseOrderRows(named));

    // Only a barcode column named: that is the part number.
    const QList<QStringList> barcode{cells({u"Açıklama", u"Barkod", u"Adet"}),
                                     cells({u"Yağ filtresi", u"8690000123456", u"3"})};
    // With no part-number column named, the Barkod column supplies the code; the counters after
    // headerRows stay at 0.
    expectOrder({"a barcode column", nullptr, {{u"8690000123456"_s, 3, {}, 2}}, 1},
                ParseOrderRows(barcode));

    // Without a header: the first cell that is not a number, then the first
    // whole number after it; a row of numbers only starts with its code.
    const QList<QStringList> unnamed{
        cells({u"1", u"W 712/75", u"Yağ filtresi", u"125,50", u"3"}),
        cells({u"8690000123457", u"2", u"5"}),
        cells({u"", u"OC 90", u"MAHLE", u""}),
    };
    // Row 1 skips the running number "1" and the price "125,50" and takes the whole number 3. Row
    // 2 has only numbers, so its first cell is the code. Row 3 has no number, so it is one piece.
    expectOrder(
        {"no header",
         nullptr,
         {{u"W 712/75"_s, 3, {}, 1}, {u"8690000123457"_s, 2, {}, 2}, {u"OC 90"_s, 1, {}, 3}}},
        ParseOrderRows(unnamed));
}

TEST(ParseOrderRows, FromFiles)
{
    // The LibreOffice workbook of the sheets tests (tests/data/sheets).
    QFile f(QStringLiteral(":/sheets/libreoffice.xlsx"));
    // An assertion rather than an expectation: without the resource, readAll would give no bytes
    // and every later check would fail for the wrong reason.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The workbook's fifth row yields no entry but counts as the one empty line, and its decimal
    // "2.5" is kept as written.
    expectOrder({"workbook",
                 nullptr,
                 {{u"0986494294"_s, 5, {}, 2},
                  {u"8690000123456"_s, 2, {}, 3},
                  {u"W 712/75"_s, 10, {}, 4},
                  {u"ÇĞİÖŞÜ-1"_s, 0, u"2.5"_s, 6}},
                 1,
                 0,
                 1},
                ParseOrderRows(qv::ReadWorkbookData(f.readAll())));

    // A CSV of Turkish Excel: Windows-1254, ';', a decimal comma.
    expectOrder({"csv",
                 nullptr,
                 {{u"\u00C7\u011E-5"_s, 3, {}, 2}, {u"\u0130\u015E 7"_s, 2, {}, 3}},
                 1,
                 0,
                 0},
                ParseOrderRows(qv::ReadDelimitedText("Par\xE7"
                                                     "a Numaras\xFD;A\xE7\xFDklama;Adet\r\n"
                                                     "\xC7\xD0-5;Yat\xFDrma;3,00\r\n"
                                                     "\xDD\xDE 7;\"Conta; \xFE"
                                                     "effaf\";2\r\n")));
}

} // namespace
