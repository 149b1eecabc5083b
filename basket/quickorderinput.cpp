#include "quickorderinput.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>

QString PartNumberKey(QStringView code)
{
    QString key;
    key.reserve(code.size());
    for (const QChar c : code) {
        switch (c.unicode()) {
        case u'i':
        case u'ı':
        case u'İ':
            key += u'I';
            continue;
        case u'ş':
        case u'Ş':
            key += u'S';
            continue;
        case u'ğ':
        case u'Ğ':
            key += u'G';
            continue;
        case u'ü':
        case u'Ü':
            key += u'U';
            continue;
        case u'ö':
        case u'Ö':
            key += u'O';
            continue;
        case u'ç':
        case u'Ç':
            key += u'C';
            continue;
        default:
            break;
        }
        if (!c.isLetterOrNumber())
            continue;
        // Other letters with marks as their base letter ("Š" as "S").
        const QString parts
            = c.decompositionTag() == QChar::Canonical ? c.decomposition() : QString();
        key += (parts.isEmpty() ? c : parts.front()).toUpper();
    }
    return key;
}

namespace {

bool isDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Whether the comma at `at` is a decimal one, as in "5,00" standing alone
// between blanks: then it does not separate cells.
bool isDecimalComma(QStringView line, qsizetype at)
{
    qsizetype from = at;
    while (from > 0 && !line[from - 1].isSpace())
        --from;
    qsizetype to = at + 1;
    while (to < line.size() && !line[to].isSpace())
        ++to;
    const QStringView whole = line.mid(from, at - from);
    const QStringView fraction = line.mid(at + 1, to - at - 1);
    return isDigits(whole) && isDigits(fraction) && fraction.size() <= 2;
}

// The whole number a quantity cell plainly is: digits, or digits with a zero
// fraction of one or two places ("5,00", "5.0").
std::optional<qint64> wholeNumber(QStringView s)
{
    s = s.trimmed();
    qsizetype mark = -1;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i] == u',' || s[i] == u'.') {
            mark = i;
            break;
        }
    QStringView whole = mark < 0 ? s : s.left(mark);
    if (!isDigits(whole))
        return std::nullopt;
    if (mark >= 0) {
        const QStringView fraction = s.mid(mark + 1);
        if (fraction.isEmpty() || fraction.size() > 2)
            return std::nullopt;
        for (const QChar c : fraction)
            if (c != u'0')
                return std::nullopt;
    }
    while (whole.size() > 1 && whole.front() == u'0')
        whole = whole.mid(1);
    if (whole.size() > 12) // far above any quantity; kept from overflowing
        return std::numeric_limits<qint64>::max();
    return whole.toLongLong();
}

bool inQuantityRange(qint64 n)
{
    return n >= MinQuickOrderQuantity && n <= MaxQuickOrderQuantity;
}

// The column names a header row may use, as PartNumberKey gives them.
enum class Column { None, Code, Oem, Barcode, Quantity };

Column headerColumn(const QString &cell)
{
    static const QHash<QString, Column> names = [] {
        QHash<QString, Column> n;
        for (const char *name : {"Parça No",
                                 "Parça Numarası",
                                 "Parça Kodu",
                                 "Stok Kodu",
                                 "Stok No",
                                 "Kod",
                                 "Kodu",
                                 "Ürün Kodu",
                                 "Ürün No",
                                 "Malzeme Kodu",
                                 "Part No",
                                 "Part Number",
                                 "Code",
                                 "Item No"})
            n.insert(PartNumberKey(QString::fromUtf8(name)), Column::Code);
        for (const char *name : {"OEM", "OEM No", "OEM Kodu", "OE No"})
            n.insert(PartNumberKey(QString::fromUtf8(name)), Column::Oem);
        for (const char *name : {"Barkod", "Barkod No", "Barcode", "EAN"})
            n.insert(PartNumberKey(QString::fromUtf8(name)), Column::Barcode);
        for (const char *name : {"Miktar",
                                 "Miktarı",
                                 "Adet",
                                 "Adedi",
                                 "Sipariş Miktarı",
                                 "Sipariş Adedi",
                                 "Qty",
                                 "Quantity"})
            n.insert(PartNumberKey(QString::fromUtf8(name)), Column::Quantity);
        return n;
    }();
    return names.value(PartNumberKey(cell), Column::None);
}

struct Layout
{
    int code = -1;
    int quantity = -1;
};

// The columns a header row names; the part number is the first column named
// like one, else the OEM number, else the barcode.
std::optional<Layout> headerLayout(const QStringList &cells)
{
    int code = -1, oem = -1, barcode = -1, quantity = -1;
    for (int i = 0; i < cells.size(); ++i) {
        switch (headerColumn(cells.at(i))) {
        case Column::Code:
            if (code < 0)
                code = i;
            break;
        case Column::Oem:
            if (oem < 0)
                oem = i;
            break;
        case Column::Barcode:
            if (barcode < 0)
                barcode = i;
            break;
        case Column::Quantity:
            if (quantity < 0)
                quantity = i;
            break;
        case Column::None:
            break;
        }
    }
    Layout layout;
    layout.code = code >= 0 ? code : oem >= 0 ? oem : barcode;
    layout.quantity = quantity;
    if (layout.code < 0 && layout.quantity < 0)
        return std::nullopt;
    return layout;
}

bool isEmptyRow(const QStringList &cells)
{
    for (const QString &c : cells)
        if (!c.trimmed().isEmpty())
            return false;
    return true;
}

bool hasDigit(const QStringList &cells)
{
    for (const QString &c : cells)
        for (const QChar ch : c)
            if (ch.isDigit())
                return true;
    return false;
}

struct Cells
{
    QString code;
    QString quantity; // empty: none written, 1
};

// A row without a header: the part number and the quantity by their look.
Cells guessCells(const QStringList &row)
{
    QList<int> filled;
    for (int i = 0; i < row.size(); ++i)
        if (!row.at(i).trimmed().isEmpty())
            filled.append(i);
    const auto cell = [&](int i) {
        return row.at(i).trimmed();
    };
    if (filled.size() == 1)
        return {cell(filled[0]), {}};
    // A pair, as typed or pasted; a wider row with two cells filled is a
    // sheet's row and goes by the rule below.
    qsizetype width = row.size();
    while (width > 0 && row.at(width - 1).trimmed().isEmpty())
        --width;
    if (filled.size() == 2 && width == 2) {
        const QString a = cell(filled[0]);
        const QString b = cell(filled[1]);
        const auto na = wholeNumber(a);
        const auto nb = wholeNumber(b);
        if (nb && !na)
            return {a, b};
        if (na && !nb)
            return {b, a};
        if (na && nb) {
            // "1987302203 5": the quantity is the shorter one, if it can be one.
            if (a.size() < b.size() && inQuantityRange(*na))
                return {b, a};
            if (b.size() < a.size() && inQuantityRange(*nb))
                return {a, b};
        }
        return {a, b};
    }
    // A wider row: the first cell that is not a number (a barcode row may be
    // all numbers), then the first whole number after it.
    int codeAt = filled[0];
    for (const int i : std::as_const(filled))
        if (!isDigits(cell(i))) {
            codeAt = i;
            break;
        }
    for (const int i : std::as_const(filled))
        if (i > codeAt && wholeNumber(cell(i)))
            return {cell(codeAt), cell(i)};
    return {cell(codeAt), {}};
}

// What is written as a number, whole or not: "5", "5,00", "2,5", "-3".
bool looksNumeric(QStringView s)
{
    if (s.startsWith(u'-') || s.startsWith(u'+'))
        s = s.mid(1);
    const qsizetype mark = std::max(s.indexOf(u','), s.indexOf(u'.'));
    if (mark < 0)
        return isDigits(s);
    return isDigits(s.left(mark)) && isDigits(s.mid(mark + 1));
}

// A line split at the separator; a cell in quotes (as a spreadsheet copies
// one with a separator, a quote or a line break) may hold the separator.
QStringList splitAt(QStringView line, QChar separator)
{
    QStringList cells;
    qsizetype i = 0;
    while (true) {
        while (i < line.size() && line[i] != separator && line[i].isSpace())
            ++i;
        QString cell;
        if (i < line.size() && line[i] == u'"') {
            ++i;
            while (i < line.size()) {
                if (line[i] == u'"') {
                    if (i + 1 < line.size() && line[i + 1] == u'"') {
                        cell += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += line[i++];
            }
        }
        while (i < line.size() && line[i] != separator)
            cell += line[i++];
        cells.append(cell.trimmed());
        if (i >= line.size())
            break;
        ++i; // the separator
    }
    while (!cells.isEmpty() && cells.back().isEmpty())
        cells.removeLast();
    return cells;
}

// A line whose cells are separated by blanks, as a mail or a PDF gives it.
// Part numbers have blanks too ("W 712/75", "OC 90"), so the blanks around
// a quantity at either end separate, the others belong to the part number.
// Digit groups only: two are a part number and a quantity ("1987302203 5");
// more are a part number written in groups ("0 986 494 294"), with a
// quantity after it only when its last group is shorter than the one before
// ("0 986 494 294 2").
QStringList splitAtBlanks(QStringView line)
{
    QStringList words;
    qsizetype i = 0;
    while (i < line.size()) {
        // Any blank, the no-break space of a mail or a PDF too.
        while (i < line.size() && line[i].isSpace())
            ++i;
        const qsizetype from = i;
        while (i < line.size() && !line[i].isSpace())
            ++i;
        if (i > from)
            words.append(line.mid(from, i - from).toString());
    }
    const auto join = [&](qsizetype from, qsizetype to) {
        return QStringList(words.mid(from, to - from)).join(u' ');
    };
    if (words.size() < 2)
        return words;
    if (std::all_of(words.begin(), words.end(), [](const QString &w) { return isDigits(w); })) {
        if (words.size() == 2)
            return words;
        const qsizetype n = words.size();
        if (words[n - 1].size() < words[n - 2].size())
            return {join(0, n - 1), words.back()};
        return {join(0, n)};
    }
    // Letters alone are a maker's prefix ("OC 90", "KL 5"), not a part number.
    const auto hasDigit = [](const QString &w) {
        return std::any_of(w.begin(), w.end(), [](QChar c) { return c.isDigit(); });
    };
    const QString allButLast = join(0, words.size() - 1);
    if (looksNumeric(words.back()) && hasDigit(allButLast))
        return {allButLast, words.back()};
    const QString allButFirst = join(1, words.size());
    if (looksNumeric(words.front()) && hasDigit(allButFirst))
        return {words.front(), allButFirst};
    return {join(0, words.size())};
}

} // namespace

QList<QStringList> SplitPastedText(const QString &text)
{
    QList<QStringList> rows;
    const QStringView all(text);
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = start;
        while (end < all.size() && all[end] != u'\n' && all[end] != u'\r')
            ++end;
        const QStringView line = all.mid(start, end - start);
        if (end < all.size() && all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n')
            ++end;
        start = end + 1;
        if (start > all.size() && line.isEmpty())
            break; // after the last line break

        QStringList cells;
        if (!line.trimmed().isEmpty()) {
            QChar separator;
            if (line.contains(u'\t')) {
                separator = u'\t';
            } else if (line.contains(u';')) {
                separator = u';';
            } else if (line.contains(u',')) {
                const QStringView inner = line.trimmed();
                const bool blanks
                    = std::any_of(inner.begin(), inner.end(), [](QChar c) { return c.isSpace(); });
                for (qsizetype i = 0; i < line.size(); ++i)
                    if (line[i] == u',' && (!blanks || !isDecimalComma(line, i))) {
                        separator = u',';
                        break;
                    }
            }
            if (separator.isNull()) {
                cells = splitAtBlanks(line);
            } else {
                cells = splitAt(line, separator);
            }
        }
        rows.append(cells);
    }
    return rows;
}

ParsedOrder ParseOrderRows(const QList<QStringList> &rows)
{
    ParsedOrder order;
    std::optional<Layout> layout;
    qsizetype first = 0;
    while (first < rows.size() && isEmptyRow(rows.at(first)))
        ++first;
    qsizetype skip = -1;
    if (first < rows.size()) {
        layout = headerLayout(rows.at(first));
        if (layout) {
            skip = first;
        } else if (!hasDigit(rows.at(first))) {
            qsizetype next = first + 1;
            while (next < rows.size() && isEmptyRow(rows.at(next)))
                ++next;
            if (next < rows.size() && hasDigit(rows.at(next)))
                skip = first;
        }
    }

    QHash<QString, qsizetype> byKey; // part -> its entry
    QHash<qsizetype, qint64> sums;   // entry -> its quantity so far
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        if (r == skip) {
            ++order.headerRows;
            continue;
        }
        if (isEmptyRow(row)) {
            ++order.emptyLines;
            continue;
        }
        Cells cells;
        if (layout) {
            const auto at = [&](int i) {
                return i >= 0 && i < row.size() ? row.at(i).trimmed() : QString();
            };
            if (layout->code >= 0) {
                cells.code = at(layout->code);
                cells.quantity = at(layout->quantity);
            } else {
                // Only the quantity is named: the part number by its look
                // among the other cells.
                QStringList others = row;
                if (layout->quantity < others.size())
                    others[layout->quantity].clear();
                cells.code = guessCells(others).code;
                cells.quantity = at(layout->quantity);
            }
        } else {
            cells = guessCells(row);
        }
        const QString key = PartNumberKey(cells.code);
        if (key.isEmpty()) {
            ++order.emptyLines; // e.g. a totals row, or dashes only
            continue;
        }

        QuickOrderEntry entry;
        entry.code = cells.code;
        entry.source = int(r + 1);
        const auto number
            = cells.quantity.isEmpty() ? std::optional<qint64>(1) : wholeNumber(cells.quantity);
        if (number && inQuantityRange(*number)) {
            entry.quantity = int(*number);
        } else {
            entry.quantity = 0;
            entry.quantityText = cells.quantity;
            order.entries.append(entry);
            continue;
        }

        const auto known = byKey.constFind(key);
        if (known == byKey.constEnd()) {
            byKey.insert(key, order.entries.size());
            sums.insert(order.entries.size(), entry.quantity);
            order.entries.append(entry);
            continue;
        }
        ++order.mergedLines;
        qint64 &sum = sums[*known];
        sum += entry.quantity;
        QuickOrderEntry &into = order.entries[*known];
        if (inQuantityRange(sum)) {
            into.quantity = int(sum);
        } else {
            into.quantity = 0;
            into.quantityText = QString::number(sum);
        }
    }
    return order;
}
