/*
 * Exports the data grid, or a plain table of captions and rows, to an xlsx workbook through
 * libxlsxwriter, and shows the save dialog for it. Dataset display formats are translated into
 * Excel number and date formats, with one workbook format per distinct format text kept by
 * Formats. writeBesideTarget writes into a temporary file next to the target and renames it over
 * the target only once writeWorkbookFile has closed the workbook without error; the numeric C
 * locale is held for that whole write. SaveDialogSeam keeps a mutex-guarded static state: while
 * answers are queued, getSaveFileName returns them in order and records each call instead of
 * showing a dialog.
 */
#include "excelexport.h"

#include "dataset.h"
#include "dbgrid.h"
#include "errors.h"
#include "messageseam.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMutex>
#include <QRandomGenerator>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <xlsxwriter.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <deque>
#include <functional>
#include <locale.h>
#include <map>

namespace qv {

namespace {

// Excel's limits of one sheet.
constexpr std::size_t kMaxRows = 1048576;
// The most characters a cell holds; longer strings are cut to this before writing.
constexpr qsizetype kMaxCellText = 32767;
// Built-in formats that follow the reader's regional date settings.
constexpr std::uint8_t kBuiltinShortDate = 14;
constexpr std::uint8_t kBuiltinDateTime = 22;

// libxlsxwriter prints numbers with printf: under a locale with a decimal
// comma the sheet would hold "1234,5". The C locale is set for this thread
// only, so other threads keep theirs.
#ifdef _WIN32
class CNumericScope
{
public:
    // Per-thread locale mode is turned on first so the setlocale calls below change this thread
    // only; the previous mode is kept for the destructor.
    CNumericScope()
        : m_mode(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE))
    {
        if (const char *current = std::setlocale(LC_NUMERIC, nullptr))
            m_previous = current;
        std::setlocale(LC_NUMERIC, "C");
    }
    ~CNumericScope()
    {
        // The old numeric locale is restored while the per-thread mode is still on, and only then
        // is the mode put back.
        if (!m_previous.empty())
            std::setlocale(LC_NUMERIC, m_previous.c_str());
        _configthreadlocale(m_mode);
    }
    CNumericScope(const CNumericScope &) = delete;
    CNumericScope &operator=(const CNumericScope &) = delete;

private:
    int m_mode;
    std::string m_previous;
};
#else
class CNumericScope
{
public:
    CNumericScope()
    {
        // A copy of the thread's current locale serves as the base, so only the numeric category
        // is replaced.
        const locale_t base = duplocale(uselocale(locale_t(nullptr)));
        if (!base)
            return;
        // On success newlocale takes over base, so base is freed here only when it fails.
        m_c = newlocale(LC_NUMERIC_MASK, "C", base);
        if (!m_c) {
            freelocale(base);
            return;
        }
        // uselocale returns the locale in force before, which the destructor puts back.
        m_previous = uselocale(m_c);
    }
    ~CNumericScope()
    {
        // When setup failed the thread's locale was never changed, so there is nothing to restore.
        if (!m_c)
            return;
        uselocale(m_previous);
        freelocale(m_c);
    }
    CNumericScope(const CNumericScope &) = delete;
    CNumericScope &operator=(const CNumericScope &) = delete;

private:
    locale_t m_c = locale_t(nullptr);
    locale_t m_previous = locale_t(nullptr);
};
#endif

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Literal text as Excel reads it; a double quote cannot be quoted and is left out.
QString quotedLiteral(const QString &text)
{
    // e.g. the text a"b gives "ab"; empty text gives an empty string, so no empty pair of quotes
    // is emitted.
    QString plain = text;
    plain.remove(QLatin1Char('"'));
    return plain.isEmpty() ? QString() : QLatin1Char('"') + plain + QLatin1Char('"');
}

// Translates one section of a dataset number format into Excel's syntax: text before the first
// placeholder becomes a quoted prefix, text after the number a quoted suffix, and the placeholders
// are rebuilt from their counts. Only the first '.' is a decimal point.
QString excelSection(QStringView section)
{
    QString prefix, suffix;
    bool started = false, ended = false, point = false, grouping = false;
    int intPlaceholders = 0, firstZero = -1, maxDecimals = 0, minDecimals = 0;
    QChar quote;
    for (const QChar c : section) {
        // Literal text goes to the suffix once the number has started.
        QString *literal = ended || started ? &suffix : &prefix;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                *literal += c;
            continue;
        }
        if (isQuote(c)) {
            quote = c;
            // A quote after the number has started ends it, so later placeholders count as literal
            // text.
            if (started)
                ended = true;
            continue;
        }
        const bool number = c == u'0' || c == u'#' || c == u',' || (c == u'.' && !point);
        if (number && !ended) {
            started = true;
            if (c == u'.') {
                point = true;
            } else if (c == u',') {
                grouping = true;
            } else if (point) {
                ++maxDecimals;
                if (c == u'0')
                    minDecimals = maxDecimals;
            } else {
                // firstZero is how many integer placeholders precede the first 0; every place from
                // that one on is required.
                if (c == u'0' && firstZero < 0)
                    firstZero = intPlaceholders;
                ++intPlaceholders;
            }
            continue;
        }
        if (started)
            ended = true;
        (started ? suffix : prefix) += c;
    }
    // A section with no placeholder at all is written as quoted text only.
    if (!started)
        return quotedLiteral(prefix);

    // e.g. #,##0.00 gives four integer placeholders with the first 0 at position 3, so one
    // required digit, grouping and two required decimals: "#,##0.00" again.
    const int minInt = firstZero < 0 ? 0 : intPlaceholders - firstZero;
    QString digits(minInt, QLatin1Char('0'));
    if (grouping) {
        // Grouping needs at least four places so the comma lands three from the right; e.g. 00,000
        // keeps its five zeros and becomes 00,000.
        if (digits.size() < 4)
            digits.prepend(QString(4 - digits.size(), QLatin1Char('#')));
        digits.insert(digits.size() - 3, QLatin1Char(','));
    } else if (digits.isEmpty()) {
        // Without grouping or required digits a single # keeps the number part from being empty.
        digits = QStringLiteral("#");
    }
    if (maxDecimals > 0) {
        digits += QLatin1Char('.');
        digits += QString(minDecimals, QLatin1Char('0'));
        digits += QString(maxDecimals - minDecimals, QLatin1Char('#'));
    }
    return quotedLiteral(prefix) + digits + quotedLiteral(suffix);
}

// A Qt date-time format ("dd.MM.yyyy HH:mm") in Excel's letters.
QString excelDateFormat(const QString &qtFormat)
{
    QString out;
    QChar quote;
    QString literal;
    for (qsizetype i = 0; i < qtFormat.size(); ++i) {
        const QChar c = qtFormat[i];
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
                out += quotedLiteral(literal);
                literal.clear();
            } else {
                literal += c;
            }
            continue;
        }
        // Only a single quote starts literal text in a Qt format; the literal is written back in
        // Excel's double quotes.
        if (c == u'\'') {
            quote = c;
        } else if (c == u'M' || c == u'm') {
            // Months and minutes both become m, which Excel tells apart by their neighbours; H and
            // h both become h.
            out += QLatin1Char('m');
        } else if (c == u'H' || c == u'h') {
            out += QLatin1Char('h');
        } else if (c == u'd' || c == u'y' || c == u's') {
            out += c;
        } else if ((c == u'A' || c == u'a') && i + 1 < qtFormat.size()
                   && (qtFormat[i + 1] == u'P' || qtFormat[i + 1] == u'p')) {
            out += QStringLiteral("AM/PM");
            // The second letter of AP or ap is consumed with the first.
            ++i;
        } else if (c == u'z' || c == u't') {
            // milliseconds and time zones have no counterpart worth writing
        } else {
            out += c;
        }
    }
    return out;
}

// The platform's filter "Excel|*.xls*" as Qt writes it: "Excel (*.xls*)".
QString qtFilter(const QString &filter)
{
    // Parts come in label and pattern pairs and a trailing odd part is ignored; e.g.
    // Excel|*.xls*;*.csv gives "Excel (*.xls* *.csv)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out.append(parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

QString writeError(const QString &path, const QString &reason)
{
    return QStringLiteral("Excel dosyası yazılamadı: %1\r\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

// Formats of one workbook, made once per distinct number format.
class Formats
{
public:
    explicit Formats(lxw_workbook *book)
        : m_book(book)
    {}

    lxw_format *number(const QString &excelFormat)
    {
        // An empty format text means the column keeps the default cell format, passed as nullptr.
        if (excelFormat.isEmpty())
            return nullptr;
        auto it = m_byText.find(excelFormat);
        if (it == m_byText.end()) {
            // Formats belong to the workbook and are released with it; the map only lets equal
            // format texts share one.
            lxw_format *f = workbook_add_format(m_book);
            format_set_num_format(f, excelFormat.toUtf8().constData());
            it = m_byText.emplace(excelFormat, f).first;
        }
        return it->second;
    }

    lxw_format *builtin(std::uint8_t index)
    {
        auto it = m_byIndex.find(index);
        if (it == m_byIndex.end()) {
            lxw_format *f = workbook_add_format(m_book);
            format_set_num_format_index(f, index);
            it = m_byIndex.emplace(index, f).first;
        }
        return it->second;
    }

    lxw_format *wrapped()
    {
        if (!m_wrapped) {
            m_wrapped = workbook_add_format(m_book);
            format_set_text_wrap(m_wrapped);
        }
        return m_wrapped;
    }

private:
    lxw_workbook *m_book;
    lxw_format *m_wrapped = nullptr;
    std::map<QString, lxw_format *> m_byText;
    std::map<std::uint8_t, lxw_format *> m_byIndex;
};

struct ExportColumn
{
    const DBGridColumn *column;
    int field; // -1: not in the dataset (a drawn column), left empty
    lxw_format *format = nullptr;
};

// The visible columns in the order the user sees them.
QList<const DBGridColumn *> columnsInViewOrder(const DBGrid &grid)
{
    QList<const DBGridColumn *> out;
    const QHeaderView *header = grid.view()->horizontalHeader();
    // The header's visual order is used only when it has exactly one section per grid column;
    // otherwise the grid's own list of visible columns stands.
    const int count = header->count() == grid.columnCount() ? header->count() : 0;
    for (int v = 0; v < count; ++v) {
        const DBGridColumn &c = grid.column(header->logicalIndex(v));
        if (c.visible())
            out.append(&c);
    }
    if (count == 0)
        for (const DBGridColumn *c : grid.visibleColumns())
            out.append(c);
    return out;
}

void check(lxw_error error)
{
    // Only a cell beyond the sheet's limits fails here, which the row check
    // prevents; anything else surfaces when the workbook is closed.
    if (error != LXW_NO_ERROR && error != LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        throw Error(QString::fromUtf8(lxw_strerror(error)));
}

void writeCell(lxw_worksheet *sheet,
               lxw_row_t row,
               lxw_col_t col,
               const Dataset &ds,
               std::size_t r,
               const ExportColumn &ec,
               Formats &formats)
{
    if (ec.field < 0)
        return;
    const Column &c = ds.data().column(ec.field);
    // A null value leaves the cell blank rather than writing 0 or empty text.
    if (c.isNull(r))
        return;
    // A picture value with a name is written as that name; a value without one falls through to
    // the field's own type.
    if (ec.column->cellKind() == CellKind::Picture) {
        // The text a picture stands for, as the header filter lists it.
        bool ok = false;
        const int value = c.variantAt(r).toInt(&ok);
        const QString name = ok ? ec.column->pictureName(value) : QString();
        if (!name.isEmpty()) {
            check(worksheet_write_string(sheet, row, col, name.toUtf8().constData(), nullptr));
            return;
        }
    }
    switch (c.type()) {
    case FieldType::String:
    case FieldType::Memo: {
        const std::string_view s = c.stringAt(r);
        if (s.empty())
            return;
        std::string utf8(s);
        // Only text longer in bytes than the limit is decoded and cut; shorter text is written
        // without conversion.
        if (utf8.size() > std::size_t(kMaxCellText)) // bytes; the limit counts characters
            utf8
                = QString::fromUtf8(s.data(), qsizetype(s.size())).left(kMaxCellText).toStdString();
        check(worksheet_write_string(sheet, row, col, utf8.c_str(), ec.format));
        return;
    }
    case FieldType::Blob:
        return;
    case FieldType::Boolean:
        check(worksheet_write_boolean(sheet, row, col, c.boolAt(r), nullptr));
        return;
    case FieldType::Integer:
    case FieldType::LargeInt:
        // 64-bit integers become doubles, which hold them exactly up to 2^53.
        check(worksheet_write_number(sheet, row, col, double(c.int64At(r)), ec.format));
        return;
    case FieldType::Float:
    case FieldType::Currency: {
        const double v = c.doubleAt(r);
        if (std::isfinite(v))
            check(worksheet_write_number(sheet, row, col, v, ec.format));
        return;
    }
    case FieldType::DateTime: {
        const double v = c.doubleAt(r);
        if (!std::isfinite(v) || v < 0)
            return; // before 1900 a spreadsheet has no date for it
        lxw_format *f = ec.format;
        // Without a display format a whole value is a plain date and one with a fraction a date
        // and time; e.g. 45000 gets the short date, 45000.5 the date-time format.
        if (!f)
            f = formats.builtin(v == std::trunc(v) ? kBuiltinShortDate : kBuiltinDateTime);
        check(worksheet_write_number(sheet, row, col, v, f));
        return;
    }
    }
}

// A new workbook at path, filled by fill and written when it closes; its
// rows go to disk as they are written. A failure names the file.
void writeWorkbookFile(const QString &path, const std::function<void(lxw_workbook *)> &fill)
{
    const CNumericScope cLocale;
    const QByteArray encoded = QFile::encodeName(path);
    lxw_workbook_options options = {};
    // Constant-memory mode flushes each row once a later one is started, so rows must be written
    // in ascending order, as both callers do.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(encoded.constData(), &options);
    if (!book)
        throw Error(writeError(path, QStringLiteral("Çalışma kitabı oluşturulamadı.")));
    try {
        fill(book);
    } catch (...) {
        workbook_close(book);
        throw;
    }
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR)
        throw Error(writeError(path, QString::fromUtf8(lxw_strerror(closed))));
}

void writeWorkbook(const DBGrid &grid, const QString &path)
{
    const Dataset *ds = grid.dataset();
    const std::size_t rows = ds ? ds->recordCount() : 0;
    // The caption row takes one sheet row, so at most kMaxRows - 1 records fit; the check runs
    // before any file is made.
    if (rows + 1 > kMaxRows)
        throw Error(writeError(path, QStringLiteral("Satır sayısı Excel sınırını aşıyor.")));

    writeWorkbookFile(path, [&](lxw_workbook *book) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        Formats formats(book);
        lxw_format *caption = workbook_add_format(book);
        format_set_bold(caption);

        std::vector<ExportColumn> columns;
        for (const DBGridColumn *c : columnsInViewOrder(grid)) {
            // A column whose field is not in the dataset gets -1 and stays an empty column under
            // its caption.
            ExportColumn ec{c, ds ? ds->fieldIndex(c->fieldName()) : -1};
            if (ec.field >= 0) {
                const QString display = ds->displayFormat(ec.field);
                switch (ds->data().fieldDef(ec.field).type) {
                case FieldType::Integer:
                case FieldType::LargeInt:
                case FieldType::Float:
                    ec.format = formats.number(ExcelNumberFormat(display));
                    break;
                case FieldType::Currency:
                    // Currency with no display format still gets grouping and two decimals.
                    ec.format = formats.number(ExcelNumberFormat(
                        display.isEmpty() ? QStringLiteral("#,##0.00") : display));
                    break;
                case FieldType::DateTime:
                    ec.format = formats.number(excelDateFormat(display));
                    break;
                case FieldType::String:
                case FieldType::Memo:
                    // Multi-line cells keep their lines.
                    if (c->cellKind() == CellKind::Memo)
                        ec.format = formats.wrapped();
                    break;
                default:
                    break;
                }
            }
            columns.push_back(ec);
        }

        for (std::size_t i = 0; i < columns.size(); ++i) {
            const auto col = lxw_col_t(i);
            // Widths follow the grid's pixel widths, at least 20 so no column collapses to
            // nothing.
            check(worksheet_set_column_pixels(
                sheet, col, col, std::max(columns[i].column->width(), 20), nullptr));
            check(worksheet_write_string(
                sheet, 0, col, columns[i].column->caption().toUtf8().constData(), caption));
        }
        // The caption row stays in view while the reader scrolls.
        worksheet_freeze_panes(sheet, 1, 0);
        // Dataset record r goes to sheet row r + 1, below the captions, in ascending order.
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t i = 0; i < columns.size(); ++i)
                writeCell(sheet, lxw_row_t(r + 1), lxw_col_t(i), *ds, r, columns[i], formats);
    });
}

struct SeamState
{
    QMutex mutex;
    std::deque<QString> answers;
    QList<SaveDialogRecord> shown;
    std::function<void(QFileDialog *)> inspector;
};

SeamState &seam()
{
    // A function-local static made on first use; its mutex guards every other member.
    static SeamState s;
    return s;
}

} // namespace

QString ExcelFileName(const QString &typedName)
{
    const QFileInfo info(typedName);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1);
    // base is the typed path without its last extension; e.g. C:/out/report.xls gives
    // C:/out/report.
    const QString base = typedName.left(typedName.size() - name.size()) + name.left(dot);
    if (dot < 0)
        return typedName + QStringLiteral(".xlsx");
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return typedName;
    if (suffix.isEmpty() || suffix.startsWith(QLatin1String("xls"), Qt::CaseInsensitive))
        return base + QStringLiteral(".xlsx");
    // Any other extension is kept and .xlsx appended: data.csv becomes data.csv.xlsx.
    return typedName + QStringLiteral(".xlsx");
}

QString ExcelNumberFormat(const QString &displayFormat)
{
    if (displayFormat.isEmpty())
        return {};
    QStringList sections;
    QChar quote;
    qsizetype start = 0;
    // Semicolons split sections only outside quotes, so a quoted ; stays literal text of its
    // section.
    for (qsizetype i = 0; i < displayFormat.size(); ++i) {
        const QChar c = displayFormat[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == u';') {
            // Each section is translated on its own and the results rejoined with ;, so Excel
            // keeps the positive, negative and zero sections in place.
            sections.append(excelSection(QStringView(displayFormat).mid(start, i - start)));
            start = i + 1;
        }
    }
    sections.append(excelSection(QStringView(displayFormat).mid(start)));
    return sections.join(QLatin1Char(';'));
}

namespace {

// Runs write on a new file beside the target and puts it in the target's
// place only once it is whole, so a failed export leaves an existing file as
// it was. A plain new file gets the user's usual permissions.
QString writeBesideTarget(const QString &fileName,
                          const std::function<void(const QString &)> &write)
{
    // The target gets its xlsx extension first, so the part file lies beside the file actually
    // written.
    const QString target = QFileInfo(ExcelFileName(fileName)).absoluteFilePath();
    QFile part;
    for (int attempt = 0;; ++attempt) {
        // A random eight-hex-digit suffix; NewOnly fails on an existing name, so a clash retries
        // with a new number up to 21 tries, while any other failure throws at once.
        part.setFileName(QStringLiteral("%1.%2.part")
                             .arg(target)
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (part.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!part.exists() || attempt == 20)
            throw Error(writeError(target, part.errorString()));
    }
    // Closed empty: the writer opens the path itself, and the part file only reserves the name.
    part.close();
    const QString partPath = part.fileName();
    try {
        write(partPath);
        // The old file goes just before the rename, since QFile::rename does not overwrite; any
        // failure from here still removes the part file.
        if (QFile::exists(target) && !QFile::remove(target))
            throw Error(writeError(target, QFile(target).errorString()));
        if (!part.rename(target))
            throw Error(writeError(target, part.errorString()));
    } catch (...) {
        QFile::remove(partPath);
        throw;
    }
    return target;
}

} // namespace

QString ExportGridToExcelFile(const DBGrid &grid, const QString &fileName)
{
    return writeBesideTarget(fileName, [&grid](const QString &part) { writeWorkbook(grid, part); });
}

QString ExportTableToExcelFile(const QStringList &captions,
                               const QList<QVariantList> &rows,
                               const QString &fileName)
{
    if (std::size_t(rows.size()) + 1 > kMaxRows)
        throw Error(writeError(fileName, QStringLiteral("Satır sayısı Excel sınırını aşıyor.")));
    return writeBesideTarget(fileName, [&](const QString &path) {
        writeWorkbookFile(path, [&](lxw_workbook *book) {
            lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
            lxw_format *caption = workbook_add_format(book);
            format_set_bold(caption);
            // Columns as wide as their longest text, within reason.
            std::vector<qsizetype> widths;
            // Widths are counted in characters over the captions and every value, then clamped to
            // 8 to 60 plus 2 of padding; values beyond the caption count are not measured.
            for (const QString &c : captions)
                widths.push_back(c.size());
            for (const QVariantList &row : rows)
                for (qsizetype i = 0; i < row.size() && i < qsizetype(widths.size()); ++i)
                    widths[std::size_t(i)]
                        = std::max(widths[std::size_t(i)], row[i].toString().size());
            for (qsizetype i = 0; i < captions.size(); ++i) {
                const auto col = lxw_col_t(i);
                check(worksheet_set_column(
                    sheet,
                    col,
                    col,
                    double(std::clamp<qsizetype>(widths[std::size_t(i)], 8, 60) + 2),
                    nullptr));
                check(worksheet_write_string(
                    sheet, 0, col, captions[i].toUtf8().constData(), caption));
            }
            worksheet_freeze_panes(sheet, 1, 0);
            for (qsizetype r = 0; r < rows.size(); ++r) {
                const auto row = lxw_row_t(r + 1);
                for (qsizetype i = 0; i < rows[r].size(); ++i) {
                    const QVariant &v = rows[r][i];
                    const auto col = lxw_col_t(i);
                    // A null value leaves the cell blank.
                    if (v.isNull())
                        continue;
                    // Integer and double variants are written as numbers; everything else,
                    // booleans and dates included, as its text cut to the cell limit.
                    switch (v.typeId()) {
                    case QMetaType::Int:
                    case QMetaType::UInt:
                    case QMetaType::LongLong:
                    case QMetaType::ULongLong:
                    case QMetaType::Double:
                        check(worksheet_write_number(sheet, row, col, v.toDouble(), nullptr));
                        break;
                    default:
                        check(worksheet_write_string(
                            sheet,
                            row,
                            col,
                            v.toString().left(kMaxCellText).toUtf8().constData(),
                            nullptr));
                    }
                }
            }
        });
    });
}

QString ExportGridToExcel(const DBGrid &grid, QWidget *parent)
{
    // No start name and xlsx as default suffix; an empty result means the user cancelled.
    const QString chosen = SaveDialogSeam::getSaveFileName(
        parent, QStringLiteral("Excel|*.xls*"), QString(), QStringLiteral("xlsx"));
    if (chosen.isEmpty())
        return {};
    QString written;
    try {
        // An export failure derived from std::exception is shown to the user and yields an empty
        // name, so the caller sees no file.
        written = ExportGridToExcelFile(grid, chosen);
    } catch (const std::exception &e) {
        showDefaultError(e);
        return {};
    }
    // The written name may differ from the typed one (its extension), so the
    // user is told where to find it.
    MessageSeam::messageDialog(
        QStringLiteral("Excel dosyası kaydedildi:\r\n%1").arg(QDir::toNativeSeparators(written)),
        DialogKind::Information,
        buttonSet({mbOK}),
        mbOK,
        parent);
    return written;
}

QString SaveDialogSeam::getSaveFileName(QWidget *parent,
                                        const QString &filter,
                                        const QString &fileName,
                                        const QString &defaultSuffix)
{
    SeamState &s = seam();
    {
        QMutexLocker lock(&s.mutex);
        // A queued answer takes the dialog's place: it is returned as if chosen, and the call is
        // recorded along with whether it came from the GUI thread.
        if (!s.answers.empty()) {
            const QString answer = s.answers.front();
            s.answers.pop_front();
            s.shown.append({filter,
                            fileName,
                            defaultSuffix,
                            QThread::currentThread() == QCoreApplication::instance()->thread()});
            return answer;
        }
    }
    QFileDialog dialog(parent, QString(), fileName, qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // The dark header style is wider than Qt's own: its detail columns fit
    // their captions ("Değiştirilme Tarihi") and contents.
    if (auto *details = dialog.findChild<QTreeView *>()) {
        QHeaderView *header = details->header();
        for (int i = 1; i < header->count(); ++i)
            header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    }
    std::function<void(QFileDialog *)> inspector;
    {
        QMutexLocker lock(&s.mutex);
        // The inspector is copied under the lock and run without it, so it may call back into the
        // seam.
        inspector = s.inspector;
    }
    if (inspector)
        QTimer::singleShot(0, &dialog, [&dialog, inspector] { inspector(&dialog); });
    // A rejected dialog and an empty selection both give an empty name, the same as cancelling.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void SaveDialogSeam::pushAnswer(const QString &fileName)
{
    QMutexLocker lock(&seam().mutex);
    seam().answers.push_back(fileName);
}

QList<SaveDialogRecord> SaveDialogSeam::shown()
{
    QMutexLocker lock(&seam().mutex);
    return seam().shown;
}

void SaveDialogSeam::setInspector(std::function<void(QFileDialog *)> inspector)
{
    QMutexLocker lock(&seam().mutex);
    seam().inspector = std::move(inspector);
}

void SaveDialogSeam::clear()
{
    QMutexLocker lock(&seam().mutex);
    // The inspector survives clear(); only setInspector replaces or removes it.
    seam().answers.clear();
    seam().shown.clear();
}

} // namespace qv
