/*
 * Tests writing the grid to an xlsx workbook by reading the file back. Entries are piped out of
 * the archive with the unzip command, and the shared strings, style table and first sheet are
 * parsed into a map from cell reference to type, value and number format. The fixture builds a
 * grid over a nine-field dataset with a hidden column, a memo, a picture column and a drawn column
 * that no field backs. The tests check caption order, cell kinds and formats, filtered and empty
 * data, independence from the C numeric locale, a LibreOffice round trip, replacing files, errors,
 * and the save dialog and message boxes through their seams. Parameterised tests cover how file
 * names and display formats are converted.
 */
#include "dataset.h"
#include "dbgrid.h"
#include "errors.h"
#include "excelexport.h"
#include "messageseam.h"
#include "qtprinters.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <optional>
#include <string>

namespace {

// One cell of a written sheet as a spreadsheet program reads it.
struct Cell
{
    QString type;   // "n" number, "s"/"inlineStr" text, "b" boolean
    QString value;  // the number as written, or the text
    QString format; // the number format's code; builtin ones as "#14"
};

// Cells of the first worksheet keyed by reference. The map orders references as strings, so A10
// comes before A2 when iterating.
struct Sheet
{
    std::map<QString, Cell> cells; // by reference, "A1"

    std::optional<Cell> at(const QString &ref) const
    {
        const auto it = cells.find(ref);
        if (it == cells.end())
            return std::nullopt;
        return it->second;
    }
    QString text(const QString &ref) const
    {
        const auto c = at(ref);
        return c ? c->value : QString();
    }
    // Reads a row from column A rightward and stops at the first missing cell, so a null in the
    // middle ends the list early. Only single-letter columns A to Z are tried.
    QStringList row(int number) const
    {
        QStringList out;
        for (char col = 'A'; col <= 'Z'; ++col) {
            const auto c = at(QLatin1Char(col) + QString::number(number));
            if (!c)
                break;
            out.append(c->value);
        }
        return out;
    }
    // Takes the highest row number over all cells from the digits after the first character of
    // each reference, so it only holds for single-letter columns. For example, "C12" gives 12. An
    // empty sheet gives 0.
    int lastRow() const
    {
        int last = 0;
        for (const auto &[ref, cell] : cells)
            last = std::max(last, QStringView(ref).mid(1).toInt());
        return last;
    }
};

// Extracts one archive entry to standard output. A one-minute timeout, a non-zero exit or a
// missing entry gives an empty array, and the readers below then read nothing from it.
QByteArray unzipEntry(const QString &file, const QString &entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

Sheet readSheet(const QString &file)
{
    Sheet sheet;
    // Shared strings in table order. A cell of type "s" stores an index into this list.
    QStringList shared;
    {
        QXmlStreamReader x(unzipEntry(file, QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"t")
                shared.append(x.readElementText());
    }
    // Maps custom number formats by id and keeps, for each cell style in table order, its format
    // id. A cell's "s" attribute is an index into that list.
    std::map<int, QString> numFmts;
    std::vector<int> xfFormats;
    {
        QXmlStreamReader x(unzipEntry(file, QStringLiteral("xl/styles.xml")));
        // xf elements also occur outside cellXfs. This flag limits counting to those inside it,
        // being set on entering cellXfs and cleared at its end.
        bool inCellXfs = false;
        while (!x.atEnd()) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (x.name() == u"numFmt")
                    numFmts[x.attributes().value(QLatin1String("numFmtId")).toInt()]
                        = x.attributes().value(QLatin1String("formatCode")).toString();
                else if (x.name() == u"cellXfs")
                    inCellXfs = true;
                else if (x.name() == u"xf" && inCellXfs)
                    xfFormats.push_back(x.attributes().value(QLatin1String("numFmtId")).toInt());
            } else if (token == QXmlStreamReader::EndElement && x.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
    }
    const QByteArray xml = unzipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    // A missing sheet fails the test but still returns an empty Sheet, so the callers' own checks
    // then fail as well.
    EXPECT_FALSE(xml.isEmpty()) << "no sheet in " << file.toStdString();
    QXmlStreamReader x(xml);
    QString ref;
    Cell cell;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement && x.name() == u"c") {
            ref = x.attributes().value(QLatin1String("r")).toString();
            cell = Cell{};
            // A cell without a "t" attribute is a number, as the file format defines.
            cell.type = x.attributes().hasAttribute(QLatin1String("t"))
                            ? x.attributes().value(QLatin1String("t")).toString()
                            : QStringLiteral("n");
            // A missing "s" attribute reads as 0, the first style. An index past the style list
            // falls back to format id 0.
            const std::size_t xf = x.attributes().value(QLatin1String("s")).toUInt();
            const int id = xf < xfFormats.size() ? xfFormats[xf] : 0;
            // Ids from 164 up are the workbook's own formats and give their code. Lower ids are
            // built in and are recorded as, for example, "#14".
            cell.format = id >= 164 ? numFmts[id] : QStringLiteral("#%1").arg(id);
        } else if (token == QXmlStreamReader::StartElement
                   && (x.name() == u"v" || x.name() == u"t")) {
            cell.value = x.readElementText();
            if (cell.type == u"s")
                cell.value = shared.value(cell.value.toInt());
        } else if (token == QXmlStreamReader::EndElement && x.name() == u"c") {
            // Stored when the c element ends, so a cell element with no content is still recorded
            // with an empty value. A cell that was never written stays absent.
            sheet.cells[ref] = cell;
        }
    }
    return sheet;
}

// An order-line like list: text, integer, money, date, time, hidden text,
// memo, status picture, flag.
qv::TableData lines()
{
    qv::TableData t;
    t.addField({QStringLiteral("BARKOD"), qv::FieldType::String, 0});
    t.addField({QStringLiteral("MIKTAR"), qv::FieldType::Integer, 0});
    t.addField({QStringLiteral("FIYAT"), qv::FieldType::Float, 0});
    t.addField({QStringLiteral("TARIH"), qv::FieldType::DateTime, 0});
    t.addField({QStringLiteral("SAAT"), qv::FieldType::DateTime, 0});
    t.addField({QStringLiteral("GIZLI"), qv::FieldType::String, 0});
    t.addField({QStringLiteral("NOTU"), qv::FieldType::Memo, 0});
    t.addField({QStringLiteral("DURUM"), qv::FieldType::Integer, 0});
    t.addField({QStringLiteral("AKTIF"), qv::FieldType::Boolean, 0});
    // Midnight of one day. SAAT adds six hours, a quarter of a day, so its serial is the date's
    // plus 0.25, as in 45838.25.
    const QDateTime day(QDate(2025, 6, 30), QTime(0, 0));
    t.appendRow({QStringLiteral("0986-BOSCH"),
                 3,
                 1234.5,
                 day,
                 day.addSecs(6 * 3600),
                 QStringLiteral("x"),
                 QStringLiteral("iki\nsatır"),
                 1,
                 true});
    // The null SAAT and NOTU in this row must leave cells E3 and F3 empty.
    t.appendRow({QStringLiteral("TRW-ĞÜŞİÖÇ"),
                 12,
                 0.25,
                 day.addDays(-1),
                 QVariant(),
                 QStringLiteral("y"),
                 QVariant(),
                 0,
                 false});
    // DURUM 4 has no picture in the fixture, so it is exported as a plain number.
    t.appendRow({QStringLiteral("FEBI"),
                 1,
                 100.0,
                 day.addDays(-2),
                 QVariant(),
                 QStringLiteral("z"),
                 QStringLiteral("Not"),
                 4,
                 false});
    return t;
}

class ExcelExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        grid.resize(800, 300);
        grid.addColumn(QStringLiteral("BARKOD"), QStringLiteral("Barkod"));
        grid.addColumn(QStringLiteral("MIKTAR"), QStringLiteral("Miktar"));
        grid.addColumn(QStringLiteral("FIYAT"), QStringLiteral("Birim Fiyat"));
        grid.addColumn(QStringLiteral("TARIH"), QStringLiteral("Sipariş Tarihi"));
        grid.addColumn(QStringLiteral("SAAT"), QStringLiteral("Saat"));
        // Hidden column: its values x, y and z must not appear anywhere in the sheet.
        grid.addColumn(QStringLiteral("GIZLI"), QStringLiteral("Gizli")).setVisible(false);
        grid.addColumn(QStringLiteral("NOTU"), QStringLiteral("Not"))
            .setCellKind(qv::CellKind::Memo);
        // Values 1 and 0 carry the picture names Var and Yok, which the export writes as text.
        qv::DBGridColumn &durum = grid.addColumn(QStringLiteral("DURUM"), QStringLiteral("Durum"));
        durum.addPicture(1, QPixmap(), QStringLiteral("Var"));
        durum.addPicture(0, QPixmap(), QStringLiteral("Yok"));
        grid.addColumn(QStringLiteral("AKTIF"), QStringLiteral("Aktif"));
        // Drawn, not a field: an empty column.
        grid.addColumn(QStringLiteral("FiyatBilgisi"), QStringLiteral("Fiyat Bilgisi"));
        ds.setData(lines());
        // In the sheet this display format becomes #,##0.00, the same as the Money case of the
        // format tests.
        ds.setDisplayFormat(ds.fieldIndex(u"FIYAT"), QStringLiteral("#,###,##0.00"));
        grid.setDataset(&ds);
    }
    void TearDown() override
    {
        grid.detach();
        qv::SaveDialogSeam::clear();
        qv::MessageSeam::clear();
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    // Parses the path the export returns, which can differ from the requested name once the
    // extension is corrected.
    Sheet exportAndRead(const QString &name = QStringLiteral("liste.xlsx"))
    {
        const QString written = qv::ExportGridToExcelFile(grid, path(name));
        return readSheet(written);
    }

    QTemporaryDir dir;
    qv::Dataset ds;
    qv::DBGrid grid;
};

TEST_F(ExcelExport, CaptionsOfTheVisibleColumnsInViewOrder)
{
    // The user dragged "Miktar" in front of "Barkod".
    grid.view()->horizontalHeader()->moveSection(1, 0);
    // After the move, Miktar is in A and Barkod in B. Gizli is skipped, so ten columns give nine
    // captions.
    const Sheet sheet = exportAndRead();
    EXPECT_EQ(sheet.row(1),
              (QStringList{QStringLiteral("Miktar"),
                           QStringLiteral("Barkod"),
                           QStringLiteral("Birim Fiyat"),
                           QStringLiteral("Sipariş Tarihi"),
                           QStringLiteral("Saat"),
                           QStringLiteral("Not"),
                           QStringLiteral("Durum"),
                           QStringLiteral("Aktif"),
                           QStringLiteral("Fiyat Bilgisi")}));
    EXPECT_EQ(sheet.text(QStringLiteral("B2")), QStringLiteral("0986-BOSCH"));
    EXPECT_EQ(sheet.text(QStringLiteral("A2")), QStringLiteral("3"));
    // Every cell is checked, since a hidden column could have been written at any reference.
    for (const auto &[ref, cell] : sheet.cells)
        EXPECT_NE(cell.value, QStringLiteral("x"))
            << "hidden column written at " << ref.toStdString();
}

TEST_F(ExcelExport, CellsKeepTheirKinds)
{
    const Sheet sheet = exportAndRead();
    struct Expect
    {
        const char *ref;
        const char *type;
        const char16_t *value;
        const char *format;
    };
    // Sheet columns: A Barkod, B Miktar, C Birim Fiyat, D Sipariş Tarihi, E Saat, F Not, G Durum,
    // H Aktif, I Fiyat Bilgisi, with no column for Gizli. Rows 2 to 4 hold the three data rows.
    const Expect expected[] = {
        {"A2", "inlineStr", u"0986-BOSCH", nullptr},
        {"A3", "inlineStr", u"TRW-ĞÜŞİÖÇ", nullptr},
        {"B3", "n", u"12", "#0"},
        {"C2", "n", u"1234.5", "#,##0.00"},
        {"C3", "n", u"0.25", "#,##0.00"},
        // 30 June 2025 is day 45838 since 30 December 1899, as in Excel.
        {"D2", "n", u"45838", "#14"},
        {"D4", "n", u"45836", "#14"},
        {"E2", "n", u"45838.25", "#22"},
        {"F2", "inlineStr", u"iki\nsatır", nullptr},
        {"G2", "inlineStr", u"Var", nullptr},
        {"G3", "inlineStr", u"Yok", nullptr},
        // A value without a picture name stays the number.
        {"G4", "n", u"4", nullptr},
        {"H2", "b", u"1", nullptr},
        {"H3", "b", u"0", nullptr},
    };
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.ref);
        const auto cell = sheet.at(QString::fromLatin1(e.ref));
        ASSERT_TRUE(cell.has_value());
        // Text cells may also come from the shared string table.
        if (QLatin1String(e.type) == QLatin1String("inlineStr"))
            EXPECT_TRUE(cell->type == u"inlineStr" || cell->type == u"s")
                << cell->type.toStdString();
        else
            EXPECT_EQ(cell->type, QString::fromLatin1(e.type));
        EXPECT_EQ(cell->value, QString::fromUtf16(e.value));
        // Entries without a format check only the type and the value.
        if (e.format) {
            EXPECT_EQ(cell->format, QString::fromLatin1(e.format));
        }
    }
    // Nulls and drawn columns stay empty.
    EXPECT_FALSE(sheet.at(QStringLiteral("E3")).has_value());
    EXPECT_FALSE(sheet.at(QStringLiteral("F3")).has_value());
    EXPECT_FALSE(sheet.at(QStringLiteral("I2")).has_value());
}

TEST_F(ExcelExport, DateDisplayFormatBecomesTheCellFormat)
{
    // A date-time display format carries over with month and hour codes in lower case, and the
    // value stays the serial number.
    ds.setDisplayFormat(ds.fieldIndex(u"SAAT"), QStringLiteral("dd.MM.yyyy HH:mm"));
    const Sheet sheet = exportAndRead();
    const auto cell = sheet.at(QStringLiteral("E2"));
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->value, QStringLiteral("45838.25"));
    EXPECT_EQ(cell->format, QStringLiteral("dd.mm.yyyy hh:mm"));
}

TEST_F(ExcelExport, FilteredOutRowsAreWrittenToo)
{
    // Only the FEBI row is visible, yet the sheet holds the caption row and all three data rows in
    // dataset order, ending at row 4.
    grid.setColumnFilter(0, {QStringLiteral("FEBI")});
    ASSERT_EQ(grid.view()->model()->rowCount(), 1);
    const Sheet sheet = exportAndRead();
    EXPECT_EQ(sheet.lastRow(), 4);
    EXPECT_EQ(sheet.text(QStringLiteral("A2")), QStringLiteral("0986-BOSCH"));
    EXPECT_EQ(sheet.text(QStringLiteral("A4")), QStringLiteral("FEBI"));
}

TEST_F(ExcelExport, EmptyOrDetachedGridGivesTheCaptions)
{
    // A closed dataset still gives the caption row. So does a grid with no dataset at all after
    // detach.
    ds.close();
    Sheet sheet = exportAndRead(QStringLiteral("bos.xlsx"));
    EXPECT_EQ(sheet.lastRow(), 1);
    EXPECT_EQ(sheet.text(QStringLiteral("A1")), QStringLiteral("Barkod"));
    grid.detach();
    sheet = exportAndRead(QStringLiteral("bos2.xlsx"));
    EXPECT_EQ(sheet.lastRow(), 1);
}

TEST_F(ExcelExport, NumbersStayPlainUnderATurkishNumericLocale)
{
    // Copied into a string because the pointer setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char *turkish = nullptr;
    // Locale names differ between systems, so the first name setlocale accepts is used.
    for (const char *name : {"tr_TR.UTF-8", "tr_TR.utf8", "tr_TR"})
        if (std::setlocale(LC_NUMERIC, name)) {
            turkish = name;
            break;
        }
    // scripts/install-deps.sh generates it.
    ASSERT_NE(turkish, nullptr)
        << "no Turkish locale installed (localedef -i tr_TR -f UTF-8 tr_TR.UTF-8)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5"); // the locale really has a decimal comma

    Sheet sheet;
    QString written;
    // If the export throws, the caller's locale is restored before rethrowing, so later tests do
    // not run with a decimal comma.
    try {
        written = qv::ExportGridToExcelFile(grid, path(QStringLiteral("tr.xlsx")));
    } catch (...) {
        std::setlocale(LC_NUMERIC, before.c_str());
        throw;
    }
    // Read right after the export and before restoring, to show the export left LC_NUMERIC at the
    // Turkish setting it found.
    const std::string during = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(during, turkish); // the caller's locale is left as it was
    sheet = readSheet(written);
    // Written with a decimal point even though a decimal comma is in effect.
    EXPECT_EQ(sheet.text(QStringLiteral("C2")), QStringLiteral("1234.5"));
    EXPECT_EQ(sheet.text(QStringLiteral("E2")), QStringLiteral("45838.25"));
}

// What a spreadsheet program makes of the workbook, read back as CSV by
// LibreOffice running under a Turkish locale.
TEST_F(ExcelExport, LibreOfficeReadsTheNumbersBackUnderATurkishLocale)
{
    // findExecutable gives an empty string when soffice is not on the search path.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // scripts/install-deps.sh installs it (libreoffice-calc-nogui).
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice is not installed";
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // The workbook is written under the Turkish numeric locale, and the locale is restored before
    // LibreOffice runs.
    std::setlocale(LC_NUMERIC, "tr_TR.UTF-8");
    const QString written = qv::ExportGridToExcelFile(grid, path(QStringLiteral("geri.xlsx")));
    std::setlocale(LC_NUMERIC, before.c_str());

    QProcess lo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("tr_TR.UTF-8"));
    // With HOME in the temporary folder, the LibreOffice user profile is created there and removed
    // with the folder.
    env.insert(QStringLiteral("HOME"), dir.path());
    lo.setProcessEnvironment(env);
    // Comma separated, UTF-8, each cell as shown.
    lo.start(soffice,
             {QStringLiteral("--headless"),
              QStringLiteral("--convert-to"),
              QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"),
              QStringLiteral("--outdir"),
              dir.path(),
              written});
    ASSERT_TRUE(lo.waitForFinished(120000));
    // The CSV takes the workbook's base name and is written to the output folder.
    QFile csv(path(QStringLiteral("geri.csv")));
    // If the conversion produced no file, LibreOffice's error output explains why.
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << lo.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Barkod,Miktar,Birim Fiyat,Sipariş Tarihi")))
        << text.toStdString();
    // Numbers shown with the Turkish separators, text and dates as written.
    EXPECT_TRUE(text.contains(QStringLiteral("\n0986-BOSCH,3,\"1.234,50\",30.06.2025")))
        << text.toStdString();
    // A value that holds the comma separator, such as 0,25, comes back in quotes.
    EXPECT_TRUE(text.contains(QStringLiteral("\nTRW-ĞÜŞİÖÇ,12,\"0,25\",29.06.2025")))
        << text.toStdString();
}

TEST_F(ExcelExport, ExistingFileIsReplaced)
{
    // A file that is not a workbook already holds the corrected name. Exporting to eski.xls writes
    // eski.xlsx over it.
    QFile old(path(QStringLiteral("eski.xlsx")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not a workbook");
    old.close();
    const Sheet sheet = exportAndRead(QStringLiteral("eski.xls"));
    EXPECT_EQ(sheet.text(QStringLiteral("A1")), QStringLiteral("Barkod"));
    // Nothing but the workbook is left beside it, readable like any new file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("eski.xlsx")});
    // A new empty file shows the default permissions the replaced workbook must match.
    QFile probe(path(QStringLiteral("yeni")));
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    probe.close();
    EXPECT_EQ(QFile::permissions(path(QStringLiteral("eski.xlsx"))), probe.permissions());
}

TEST_F(ExcelExport, UnwritableFolderThrowsTheUsersText)
{
    // The folder yok does not exist, so writing fails and qv::Error carries Turkish text for the
    // user.
    try {
        qv::ExportGridToExcelFile(grid, path(QStringLiteral("yok/liste.xlsx")));
        FAIL() << "no error";
    } catch (const qv::Error &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Excel dosyası yazılamadı: ")))
            << e.what();
    }
}

TEST_F(ExcelExport, SaveButtonAsksThroughTheSeam)
{
    // Answers are queued before the call: the save dialog returns a .xls name, and the information
    // box that follows is answered with OK.
    qv::SaveDialogSeam::pushAnswer(path(QStringLiteral("sepet.xls")));
    qv::MessageSeam::pushAnswer(qv::mrOk);
    const QString written = qv::ExportGridToExcel(grid, &grid);
    // The typed .xls becomes .xlsx, and no .xls file is created.
    EXPECT_EQ(written, path(QStringLiteral("sepet.xlsx")));
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("sepet.xls"))));
    const QList<qv::SaveDialogRecord> asked = qv::SaveDialogSeam::shown();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].filter, QStringLiteral("Excel|*.xls*"));
    EXPECT_EQ(asked[0].defaultSuffix, QStringLiteral("xlsx"));
    EXPECT_TRUE(asked[0].uiThread);
    // The user is told where the workbook went: its name may differ from the typed one.
    const QList<qv::DialogRecord> told = qv::MessageSeam::shown();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].kind, int(qv::DialogKind::Information));
    EXPECT_EQ(told[0].text,
              QStringLiteral("Excel dosyası kaydedildi:\r\n") + QDir::toNativeSeparators(written));
}

TEST_F(ExcelExport, CancelledDialogWritesNothing)
{
    // The save dialog answers with an empty name, which the export takes as a cancel: it returns
    // an empty string, writes no file and shows no message.
    qv::SaveDialogSeam::pushAnswer(QString());
    EXPECT_EQ(qv::ExportGridToExcel(grid, &grid), QString());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
}

TEST_F(ExcelExport, WriteErrorGoesToTheErrorBox)
{
    // The error box is answered with OK automatically, and the automatic answer is reset to mrNone
    // at the end of the test.
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    qv::SaveDialogSeam::pushAnswer(path(QStringLiteral("yok/liste.xls")));
    // A write error is shown in a message box instead of being thrown, and the result is an empty
    // string.
    EXPECT_EQ(qv::ExportGridToExcel(grid, &grid), QString());
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, int(qv::DialogKind::Error));
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Excel dosyası yazılamadı: ")));
    qv::MessageSeam::setAutoAnswer(qv::mrNone);
}

// --- the file name ---

struct NameCase
{
    const char *name;
    const char16_t *typed;
    const char16_t *written;
};

class ExcelName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(ExcelName, GetsTheWorkbookExtension)
{
    EXPECT_EQ(qv::ExcelFileName(QString::fromUtf16(GetParam().typed)),
              QString::fromUtf16(GetParam().written));
}

// Each case's name field becomes the test name through the lambda. .xls and .xlsm in any letter
// case become .xlsx, while .xlsx keeps its case. Other endings, a trailing dot or no extension get
// .xlsx added, as in a.csv giving a.csv.xlsx. Dots in a folder name or inside the file name do not
// count as an extension.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    ExcelName,
    ::testing::Values(NameCase{"Xls", u"/t/sipariş.xls", u"/t/sipariş.xlsx"},
                      NameCase{"XlsUpper", u"/t/a.XLS", u"/t/a.xlsx"},
                      NameCase{"Xlsx", u"/t/a.xlsx", u"/t/a.xlsx"},
                      NameCase{"XlsxUpperKept", u"/t/a.XLSX", u"/t/a.XLSX"},
                      NameCase{"Xlsm", u"/t/a.xlsm", u"/t/a.xlsx"},
                      NameCase{"None", u"/t/a", u"/t/a.xlsx"},
                      NameCase{"TrailingDot", u"/t/a.", u"/t/a.xlsx"},
                      NameCase{"DottedFolder", u"/t/v1.2/a", u"/t/v1.2/a.xlsx"},
                      NameCase{"DateInName", u"/t/rapor 30.06.2025", u"/t/rapor 30.06.2025.xlsx"},
                      NameCase{"OtherExtension", u"/t/a.csv", u"/t/a.csv.xlsx"}),
    [](const ::testing::TestParamInfo<NameCase> &p) { return std::string(p.param.name); });

// --- the number format ---

struct FormatCase
{
    const char *name;
    const char *display;
    const char *excel;
};

class ExcelFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(ExcelFormat, InUsForm)
{
    EXPECT_EQ(qv::ExcelNumberFormat(QString::fromLatin1(GetParam().display)),
              QString::fromLatin1(GetParam().excel));
}

// Display formats become spreadsheet codes in US form. Long grouping runs of # shrink to one
// group, so #,###,##0.00 gives #,##0.00. A minus at the start of a later section becomes the
// quoted literal "-". Single-quoted text becomes double-quoted with its leading space inside, as
// in 0.00" TL". An empty format stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    ExcelFormat,
    ::testing::Values(FormatCase{"Money", "#,###,##0.00", "#,##0.00"},
                      FormatCase{"TwoIntegerDigits", "#,###,##00.00", "#,#00.00"},
                      FormatCase{"Plain", "0", "0"},
                      FormatCase{"None", "", ""},
                      FormatCase{"OptionalDecimals", "0.##", "0.##"},
                      FormatCase{
                          "Sections", "#,##0.00;-#,##0.00;\"-\"", "#,##0.00;\"-\"#,##0.00;\"-\""},
                      FormatCase{"Literal", "0.00 'TL'", "0.00\" TL\""}),
    [](const ::testing::TestParamInfo<FormatCase> &p) { return std::string(p.param.name); });

} // namespace
