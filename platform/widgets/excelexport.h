#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QFileDialog;
class QWidget;

namespace qv {

class DBGrid;

// Writes every row of the grid's dataset (not only the filtered ones), the
// visible columns with their captions, numbers as numbers in the column's
// display format and dates as dates. Throws qv::Error when the file cannot be
// written. Returns the path actually written (its extension follows the
// workbook format).
QString ExportGridToExcelFile(const DBGrid &grid, const QString &fileName);

// A plain sheet: the captions in bold on the first row, then the rows; a
// cell is a number when its value is an integer or a floating-point number,
// text otherwise, and empty when null. Written like ExportGridToExcelFile
// (beside the target first); returns the path written, throws qv::Error.
QString ExportTableToExcelFile(const QStringList &captions,
                               const QList<QVariantList> &rows,
                               const QString &fileName);

// "Excel Kaydet": asks for a file name with the filter "Excel|*.xls*" and
// writes it; errors are shown in the default error box, success in a message
// that names the file written. Returns the path written, or an empty text
// when the user cancelled or the file could not be written.
QString ExportGridToExcel(const DBGrid &grid, QWidget *parent);

// The name a workbook is written under: the typed name with the extension
// "xlsx", the only one spreadsheet programs accept for this format. An
// "xls"-like extension is replaced, any other is kept and "xlsx" appended.
QString ExcelFileName(const QString &typedName);

// An Excel number format for a display format of the dataset ("#,###,##0.00"
// gives "#,##0.00"); empty for an empty format.
QString ExcelNumberFormat(const QString &displayFormat);

struct SaveDialogRecord
{
    QString filter;   // the platform's form, "Excel|*.xls*"
    QString fileName; // proposed name
    QString defaultSuffix;
    bool uiThread = false;
};

// The one seam every save dialog goes through. Normally it shows a real file
// dialog; a test queues answers so that the next dialogs are recorded and
// answered without being shown.
class SaveDialogSeam
{
public:
    // filter in the platform's form: caption|patterns[|caption|patterns...].
    // The dialog adds defaultSuffix to a name typed without one (before it
    // asks about overwriting). Returns the chosen file, empty when the user
    // cancelled. UI thread only.
    static QString getSaveFileName(QWidget *parent,
                                   const QString &filter,
                                   const QString &fileName = {},
                                   const QString &defaultSuffix = {});

    // --- for tests ---
    static void pushAnswer(const QString &fileName); // empty: cancel
    static QList<SaveDialogRecord> shown();
    static void clear();
    // Called with each real dialog once it is showing, so a test or the
    // screen renderer can look; null turns it off.
    static void setInspector(std::function<void(QFileDialog *)> inspector);
};

} // namespace qv
