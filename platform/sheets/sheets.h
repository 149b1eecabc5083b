#pragma once

// Tables the user brings in from files: the first worksheet of an Excel
// workbook (.xlsx) and delimited text (.csv, .txt). Every reader throws
// qv::Error with a Turkish sentence the user can act on.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// A row's cells by column index (A is 0); a gap is an empty text. Rows keep
// their place: rows[i] is row i + 1 of the sheet or record i + 1 of the text,
// an empty row has no cells. Trailing empty cells and rows are left off.
using SheetRows = QList<QStringList>;

// The first worksheet (in tab order) of an .xlsx workbook. Texts as written;
// numbers as written in the file, except that a whole number is given in
// plain digits ("5.0" and "5" give "5", "8.690000123456E+12" gives
// "8690000123456"); booleans as "DOĞRU"/"YANLIŞ", as Turkish Excel shows them.
SheetRows ReadWorkbook(const QString &path);
SheetRows ReadWorkbookData(const QByteArray &bytes);

// Delimited text: UTF-8 (with or without BOM), UTF-16 with BOM, otherwise
// Windows-1254 (what Turkish Excel saves CSV in). The separator is the first
// of tab, ';' and ',' found in the first non-empty line. Quotes as in
// RFC 4180; CRLF, LF and CR end a record.
SheetRows ReadDelimitedText(const QByteArray &bytes);
SheetRows ReadDelimitedFile(const QString &path);

// A file of either kind, told by its content (a zip is a workbook; the old
// binary Excel format is refused with a message that says how to save it).
SheetRows ReadSheetFile(const QString &path);

// The largest part of a workbook, and the largest file, read (bytes).
inline constexpr qint64 MaxSheetFileSize = 256 * 1024 * 1024;

} // namespace qv
