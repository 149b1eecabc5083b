// The saved lists ("Listelerim"): the store on a SQLite file of a temporary
// settings folder, and its dialog driven through its buttons.

#include "testmachine.h"

#include "errors.h"
#include "excelexport.h"
#include "machinefacts.h"
#include "messageseam.h"
#include "savedlists.h"
#include "savedlistscalls.h"
#include "savedlistsdialog.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUuid>
#include <QXmlStreamReader>
#include <QtGui/private/qzipreader_p.h>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <map>
#include <optional>

// Lets gtest print a SavedListLine in failure messages as {code, quantity, name}, so a failed
// EXPECT_EQ on lines shows which field differs.
void PrintTo(const SavedListLine &l, std::ostream *os)
{
    *os << '{' << l.code.toStdString() << ", " << l.quantity << ", " << l.name.toStdString() << '}';
}

namespace {

// The owner most tests use; the other owners below differ from it in just one of the two fields,
// so mixing owners up shows.
const SavedListOwner Dealer{QStringLiteral("BAYI1"), 100};

// Turns a brace list into a QList so it compares directly with what load and chosenLines return;
// for example, linesOf({{"P", 1, {}}}) is a one-line list.
QList<SavedListLine> linesOf(std::initializer_list<SavedListLine> lines)
{
    return QList<SavedListLine>(lines);
}

// The texts of the cells of a workbook's first sheet by reference ("A1"),
// numbers as written. libxlsxwriter writes inline strings in its
// constant-memory mode and shared ones otherwise; both are read.
std::map<QString, QString> sheetCells(const QString &path)
{
    // A workbook that cannot be opened gives an empty map, so the caller's comparison fails
    // instead of the helper throwing.
    QZipReader zip(path);
    std::map<QString, QString> cells;
    if (zip.status() != QZipReader::NoError)
        return cells;
    // Shared texts are kept in file order because a cell of type "s" holds its index into this
    // list. When the workbook has no shared strings part, the list stays empty.
    QStringList shared;
    {
        QXmlStreamReader xml(zip.fileData(QStringLiteral("xl/sharedStrings.xml")));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"t")
                shared.append(xml.readElementText());
    }
    // ref and type carry over from the last <c> element to its <t> or <v> children, which have no
    // attributes of their own.
    QXmlStreamReader xml(zip.fileData(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Each cell start resets ref and type, so a <v> is always read with the type of its own
        // cell.
        if (xml.name() == u"c") {
            ref = xml.attributes().value(QStringLiteral("r")).toString();
            type = xml.attributes().value(QStringLiteral("t")).toString();
        } else if (xml.name() == u"t" && type == u"inlineStr") {
            // Inline strings hold their text in the cell itself, under <is><t>.
            cells[ref] = xml.readElementText();
        } else if (xml.name() == u"v") {
            const QString v = xml.readElementText();
            // For a shared cell, v is an index: "0" gives the first shared text. Any other type
            // keeps the written text, so the number 12 is read as "12".
            cells[ref] = type == u"s" ? shared.value(v.toInt()) : v;
        }
    }
    return cells;
}

// A SQLite connection of the test's own on the store's file.
class RawFile
{
public:
    // A fresh UUID as the connection name, so several RawFiles and the store's own connections
    // never replace one another in Qt's connection registry.
    explicit RawFile(const QString &path)
        : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Whether the open succeeds is not checked here; an unusable file shows up as a failing
        // exec.
        db.open();
    }
    // Closed first through a temporary handle that is gone by the time removeDatabase runs, so no
    // QSqlDatabase copy is still alive when the connection is removed.
    ~RawFile()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Copies are deleted because two objects with the same name would close and remove one
    // connection twice.
    RawFile(const RawFile &) = delete;
    RawFile &operator=(const RawFile &) = delete;

    // Runs a statement; the first column of its first row.
    QVariant exec(const QString &statement)
    {
        // The false keeps database() from opening the connection again.
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(statement))
            ADD_FAILURE() << statement.toStdString() << ": " << q.lastError().text().toStdString();
        // Statements that return no row, such as BEGIN EXCLUSIVE, give an invalid QVariant; toInt
        // on that gives 0.
        return q.next() ? q.value(0) : QVariant();
    }

private:
    QString m_name;
};

// Gives each test an empty temporary folder as the settings folder and clears the recorded message
// and save dialogs around it.
class SavedListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Built only after the folder is checked, so SavedLists() with no path lands inside this
        // test's folder, as the first test confirms.
        machine.emplace(dir.path());
        // Both seams are cleared before and after each test, so answers queued or dialogs recorded
        // in one test never reach the next.
        qv::MessageSeam::clear();
        qv::SaveDialogSeam::clear();
    }
    void TearDown() override
    {
        qv::MessageSeam::clear();
        qv::SaveDialogSeam::clear();
    }

    // The message of the error the call throws; empty when it throws none.
    template<typename F>
    static QString errorOf(F &&call)
    {
        // Only qv::Error is caught; any other exception escapes and fails the test.
        try {
            call();
        } catch (const qv::Error &e) {
            return e.message();
        }
        // An empty text means the call succeeded; the rename cases compare against "" for accepted
        // names.
        return {};
    }

    // Keeps the order lists() returns, so tests can check the sorting too.
    static QStringList names(const QList<SavedListInfo> &lists)
    {
        QStringList out;
        for (const SavedListInfo &i : lists)
            out << i.name;
        return out;
    }

    QTemporaryDir dir;
    // Optional so it is constructed in SetUp, after the folder assertion has passed.
    std::optional<qvtest::MachineWithFoldersIn> machine;
};

TEST_F(SavedListsTest, LivesInTheSettingsFolderAndKeepsEachOwnersListsApart)
{
    // Uses the default path, which the settings folder set up in SetUp decides.
    const QString path = SavedLists::defaultPath();
    EXPECT_EQ(path, AppDataFolder() + QStringLiteral("/listelerim.sqlite"));
    EXPECT_TRUE(path.startsWith(dir.path()));

    const SavedListOwner owners[] = {{QStringLiteral("BAYI1"), 100},
                                     {QStringLiteral("BAYI1"), 200},
                                     {QStringLiteral("BAYI2"), 100}};
    {
        // The inner scope ends the store before the file is opened again, the way a program run
        // ends.
        SavedLists store;
        // Owner i gets a "Haftalık" list holding P-i with quantity i+1; owner 2, for example, gets
        // {P-2, 3}. This shows that equal names under different owners stay separate.
        for (int i = 0; i < 3; ++i)
            store.save(owners[i],
                       QStringLiteral("Haftalık"),
                       linesOf({{QStringLiteral("P-%1").arg(i), i + 1, QString()}}));
        // A second list for the first owner only, saved after "Haftalık", so the order check below
        // cannot come from save order.
        store.save(owners[0], QStringLiteral("Aylık"), linesOf({{QStringLiteral("X"), 1, {}}}));
    }
    // The file exists once the first store has ended.
    EXPECT_TRUE(QFile::exists(path));

    SavedLists store; // a later run of the program
    // "Aylık" comes before "Haftalık" because lists are sorted by name.
    EXPECT_EQ(names(store.lists(owners[0])),
              (QStringList{QStringLiteral("Aylık"), QStringLiteral("Haftalık")}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each owner's "Haftalık" is found by name and must hold exactly that owner's single line.
        const QList<SavedListInfo> lists = store.lists(owners[i]);
        const auto weekly = std::find_if(lists.begin(), lists.end(), [](const SavedListInfo &l) {
            return l.name == QStringLiteral("Haftalık");
        });
        ASSERT_NE(weekly, lists.end());
        EXPECT_EQ(weekly->lineCount, 1);
        EXPECT_EQ(store.load(weekly->id), linesOf({{QStringLiteral("P-%1").arg(i), i + 1, {}}}));
    }
    // An owner with nothing saved gets an empty list, not an error.
    EXPECT_TRUE(store.lists({QStringLiteral("BAYI3"), 100}).isEmpty());
}

TEST_F(SavedListsTest, SaveMakesOrReplacesAndLoadGivesTheLinesBack)
{
    SavedLists store;
    const QList<SavedListLine> first
        = linesOf({{QStringLiteral("0 986 452 041"), 2, QStringLiteral("Yağ filtresi")},
                   {QStringLiteral("öğüşçı-İ/7"), 10000, QString()},
                   {QStringLiteral("P-3"), 1, QStringLiteral("Çift tırnak \" ve ' işaretleri")}});
    // One second of slack on each side, so the time check holds however finely the saved time is
    // stored.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const qint64 id = store.save(Dealer, QStringLiteral("Fren Parçaları"), first);
    // The codes include spaces, Turkish letters, a slash and both quote marks, and one quantity is
    // 10000; all come back unchanged and in order.
    EXPECT_EQ(store.load(id), first); // order, texts and quantities as saved

    QList<SavedListInfo> lists = store.lists(Dealer);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].id, id);
    EXPECT_EQ(lists[0].lineCount, 3);
    EXPECT_GE(lists[0].saved, before);
    EXPECT_LE(lists[0].saved, QDateTime::currentDateTime().addSecs(1));

    // The same name, spaces aside, replaces the lines of the same list.
    const QList<SavedListLine> second
        = linesOf({{QStringLiteral("Y-1"), 5, QStringLiteral("Yeni")}});
    // Names are trimmed and inner runs of spaces collapsed, so "  Fren   Parçaları " matches the
    // saved list and returns the same id.
    EXPECT_EQ(store.save(Dealer, QStringLiteral("  Fren   Parçaları "), second), id);
    EXPECT_EQ(store.load(id), second);
    lists = store.lists(Dealer);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].lineCount, 1);

    // What is refused leaves the list as it was.
    EXPECT_EQ(errorOf([&] { store.save(Dealer, QStringLiteral("  "), second); }),
              QStringLiteral("Liste adı boş olamaz."));
    // An empty line list is refused even for an existing name, and the old lines are kept.
    EXPECT_EQ(errorOf([&] { store.save(Dealer, QStringLiteral("Fren Parçaları"), {}); }),
              QStringLiteral("Satırı olmayan bir liste kaydedilmez."));
    // 101 characters is one past the 100-character limit the message names.
    EXPECT_EQ(errorOf([&] { store.save(Dealer, QString(101, u'a'), second); }),
              QStringLiteral("Liste adı en çok 100 karakter olabilir."));
    // After all three refusals, the lines from the replacing save are still there.
    EXPECT_EQ(store.load(id), second);
    EXPECT_EQ(store.lists(Dealer).size(), 1);

    // Only the start of the not-found message is compared.
    EXPECT_TRUE(
        errorOf([&] { store.load(id + 1000); }).startsWith(QStringLiteral("Liste bulunamadı")));
}

// Turkish order puts ç after c, ı before İ, and ş after s. Case is ignored ("ana" before "Cam"),
// and numbers compare by value ("Liste 2" before "Liste 10").
TEST_F(SavedListsTest, ListsComeInTurkishAlphabeticalOrder)
{
    SavedLists store;
    const QStringList saved{QStringLiteral("Zeytin"),
                            QStringLiteral("İzmir"),
                            QStringLiteral("çamur"),
                            QStringLiteral("Liste 10"),
                            QStringLiteral("ılık"),
                            QStringLiteral("Cam"),
                            QStringLiteral("Liste 2"),
                            QStringLiteral("şişe"),
                            QStringLiteral("Su"),
                            QStringLiteral("ana")};
    // Saved in mixed order, so the result cannot come from insertion order.
    for (const QString &name : saved)
        store.save(Dealer, name, linesOf({{QStringLiteral("P"), 1, {}}}));
    EXPECT_EQ(names(store.lists(Dealer)),
              (QStringList{QStringLiteral("ana"),
                           QStringLiteral("Cam"),
                           QStringLiteral("çamur"),
                           QStringLiteral("ılık"),
                           QStringLiteral("İzmir"),
                           QStringLiteral("Liste 2"),
                           QStringLiteral("Liste 10"),
                           QStringLiteral("Su"),
                           QStringLiteral("şişe"),
                           QStringLiteral("Zeytin")}));
}

TEST_F(SavedListsTest, RenameRefusesEmptyAndTakenNames)
{
    SavedLists store;
    const auto one = linesOf({{QStringLiteral("P"), 1, {}}});
    // The list under test; "Diğer" takes a name for the same owner, and "Başkasının" takes one
    // under another owner.
    const qint64 id = store.save(Dealer, QStringLiteral("Eski"), one);
    store.save(Dealer, QStringLiteral("Diğer"), one);
    store.save({QStringLiteral("BAYI2"), 100}, QStringLiteral("Başkasının"), one);

    // One rename attempt: the name typed, the expected error, and the name the list should have
    // afterwards.
    struct Case
    {
        const char *newName;
        const char *error; // empty: renamed
        const char *nameAfter;
    };
    const Case cases[] = {
        {"", "Liste adı boş olamaz.", "Eski"},
        {"   ", "Liste adı boş olamaz.", "Eski"},
        {"Diğer", "Bu adla bir liste zaten var.", "Eski"},
        {"  Eski ", "", "Eski"},          // its own name: nothing changes
        {"Başkasının", "", "Başkasının"}, // another owner's name is free
        {" Yeni  Ad ", "", "Yeni Ad"},
    };
    // The cases run in order on the same list: the "Başkasının" case renames it, and the last case
    // renames it again to "Yeni Ad".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.newName);
        // Names are given as UTF-8 so the Turkish cases reach rename unchanged.
        EXPECT_EQ(errorOf([&] { store.rename(id, QString::fromUtf8(c.newName)); }),
                  QString::fromUtf8(c.error));
        EXPECT_TRUE(names(store.lists(Dealer)).contains(QString::fromUtf8(c.nameAfter)));
        // Every case, refused or not, keeps exactly two lists for this owner and leaves the lines
        // alone, so rename never adds or drops a list.
        EXPECT_EQ(store.lists(Dealer).size(), 2);
        EXPECT_EQ(store.load(id), one);
    }
    // Renaming an unknown id reports the list as not found.
    EXPECT_TRUE(errorOf([&] {
                    store.rename(id + 1000, QStringLiteral("X"));
                }).startsWith(QStringLiteral("Liste bulunamadı")));
}

TEST_F(SavedListsTest, RemoveTakesTheListAndItsLinesOnly)
{
    SavedLists store;
    const qint64 gone
        = store.save(Dealer, QStringLiteral("Silinecek"), linesOf({{QStringLiteral("A"), 1, {}}}));
    const qint64 kept
        = store.save(Dealer, QStringLiteral("Kalacak"), linesOf({{QStringLiteral("B"), 2, {}}}));
    // Removes one of the two lists; the other must keep its name and lines.
    store.remove(gone);
    EXPECT_EQ(names(store.lists(Dealer)), QStringList{QStringLiteral("Kalacak")});
    EXPECT_EQ(store.load(kept), linesOf({{QStringLiteral("B"), 2, {}}}));
    // Removing an id that no longer exists is silent.
    EXPECT_NO_THROW(store.remove(gone)); // already gone: no error
    // Reads the file directly: only the kept list's single line remains, so removing a list also
    // deletes its lines.
    RawFile raw(store.path());
    EXPECT_EQ(raw.exec(QStringLiteral("SELECT COUNT(*) FROM lines")).toInt(), 1);
}

TEST_F(SavedListsTest, ExportWritesPartNumberQuantityAndName)
{
    SavedLists store;
    const qint64 id
        = store.save(Dealer,
                     QStringLiteral("Dışa"),
                     linesOf({{QStringLiteral("0 986 452 041"), 12, QStringLiteral("Yağ filtresi")},
                              {QStringLiteral("ÖĞÜ-1"), 1, QString()}}));
    // The extension is made xlsx, as the grid export does.
    const QString written = store.exportXlsx(id, dir.filePath(QStringLiteral("liste.xls")));
    EXPECT_EQ(written, dir.filePath(QStringLiteral("liste.xlsx")));
    // A header row, then one row per line. The empty name of the second line writes no C3 cell, so
    // C3 is absent from the map.
    const std::map<QString, QString> expected{
        {QStringLiteral("A1"), QStringLiteral("Parça No")},
        {QStringLiteral("B1"), QStringLiteral("Miktar")},
        {QStringLiteral("C1"), QStringLiteral("Adı")},
        {QStringLiteral("A2"), QStringLiteral("0 986 452 041")},
        {QStringLiteral("B2"), QStringLiteral("12")},
        {QStringLiteral("C2"), QStringLiteral("Yağ filtresi")},
        {QStringLiteral("A3"), QStringLiteral("ÖĞÜ-1")},
        {QStringLiteral("B3"), QStringLiteral("1")}};
    EXPECT_EQ(sheetCells(written), expected);

    // The folder "yok" is not created, so writing fails with the Excel write error.
    EXPECT_TRUE(errorOf([&] {
                    store.exportXlsx(id, dir.filePath(QStringLiteral("yok/liste.xlsx")));
                }).startsWith(QStringLiteral("Excel dosyası yazılamadı")));
}

// Files the store cannot use: a clear text from every call, and the file
// left as it was.
TEST_F(SavedListsTest, AFileThatIsNotADatabaseIsReportedAndLeftAlone)
{
    const QString path = dir.filePath(QStringLiteral("listelerim.sqlite"));
    QByteArray text;
    // 200 copies make the file plainly non-empty; SQLite would treat an empty file as a new
    // database.
    for (int i = 0; i < 200; ++i)
        text += "Bu bir veritabanı değil; kullanıcının kendi notları.\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    SavedLists store(path);
    // The same set of named calls the no-driver test runs, each of which must fail the same way
    // here.
    const auto calls = everyStoreCall(store, Dealer, QDir(dir.path()));
    for (const auto &[name, call] : calls) {
        SCOPED_TRACE(name);
        const QString error = errorOf(call);
        EXPECT_TRUE(error.contains(
            QStringLiteral("Kayıtlı listeler dosyası bozuk ya da bir veritabanı dosyası değil")))
            << error.toStdString();
        // The error names the file with the platform's native separators.
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path)));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The contents are unchanged byte for byte, and no journal file exists, so nothing was
    // written.
    EXPECT_EQ(f.readAll(), text);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
}

TEST_F(SavedListsTest, ALockedOrUnopenableFileIsReportedAndNothingIsLost)
{
    SavedLists store;
    const auto one = linesOf({{QStringLiteral("P"), 7, {}}});
    const qint64 id = store.save(Dealer, QStringLiteral("Var olan"), one);
    {
        // A second connection on the same file stands in for another program.
        RawFile other(store.path()); // another program holding the file
        // BEGIN EXCLUSIVE holds the file until the ROLLBACK below. The store's save meets the lock
        // and reports the save failure, then a busy reason after \r\n.
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        const QString error = errorOf([&] { store.save(Dealer, QStringLiteral("Yeni"), one); });
        EXPECT_EQ(
            error,
            QStringLiteral("Liste kaydedilemedi.\r\nKayıtlı listeler dosyası şu anda başka "
                           "bir program tarafından kullanılıyor. Biraz sonra yeniden deneyin."));
        other.exec(QStringLiteral("ROLLBACK"));
    }
    // The failed save left the existing list and its lines as they were.
    EXPECT_EQ(names(store.lists(Dealer)), QStringList{QStringLiteral("Var olan")});
    EXPECT_EQ(store.load(id), one);
    // Once the lock is released, the same save works with no reopening.
    store.save(Dealer, QStringLiteral("Yeni"), one); // usable again once released

    // A settings folder that cannot be made: a file stands in its place.
    const QString blocker = dir.filePath(QStringLiteral("dosya"));
    // A plain file named "dosya" stands where the folder would have to be, so the database path
    // under it cannot be created.
    QFile(blocker).open(QIODevice::WriteOnly);
    SavedLists nowhere(blocker + QStringLiteral("/listelerim.sqlite"));
    const QString error = errorOf([&] { nowhere.lists(Dealer); });
    // A failed read gets the reading prefix, then the could-not-open reason.
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("Kayıtlı listeler okunamadı.\r\nKayıtlı listeler dosyası açılamadı")))
        << error.toStdString();
}

TEST_F(SavedListsTest, AFileOfANewerVersionIsNotTouched)
{
    SavedLists store;
    const qint64 id
        = store.save(Dealer, QStringLiteral("Liste"), linesOf({{QStringLiteral("P"), 1, {}}}));
    {
        RawFile raw(store.path());
        // Raises the file's user_version; the block closes this connection before a new store
        // opens the file.
        raw.exec(QStringLiteral("PRAGMA user_version=2"));
    }
    SavedLists later(store.path());
    const QString error = errorOf([&] {
        later.save(Dealer, QStringLiteral("X"), linesOf({{QStringLiteral("P"), 1, {}}}));
    });
    EXPECT_TRUE(error.contains(QStringLiteral("daha yeni bir sürümüyle yazılmış")))
        << error.toStdString();
    // The file still holds exactly one list with the original id, so nothing was added to or
    // changed in it.
    RawFile raw(store.path());
    EXPECT_EQ(raw.exec(QStringLiteral("SELECT COUNT(*) FROM lists")).toInt(), 1);
    EXPECT_EQ(raw.exec(QStringLiteral("SELECT id FROM lists")).toLongLong(), id);
}

TEST_F(SavedListsTest, EachStoreHasItsOwnConnectionUntilItEnds)
{
    // Connection names from before the test; other connections may already exist.
    const QStringList before = QSqlDatabase::connectionNames();
    {
        SavedLists a, b;
        // Each store is used once before counting, so each has had reason to open its connection.
        a.lists(Dealer);
        b.lists(Dealer);
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), before.size() + 2);
    }
    // Once both stores end, exactly the earlier connections remain.
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
}

// --- the dialog ---

class SavedListsDialogTest : public SavedListsTest
{
protected:
    void SetUp() override
    {
        SavedListsTest::SetUp();
        // Uses the default path in the settings folder that the base SetUp prepared.
        store.emplace();
    }
    void TearDown() override
    {
        // The dialog goes first because it was built on a reference to the store.
        dialog.reset();
        store.reset();
        SavedListsTest::TearDown();
    }

    SavedListsDialog &open(const SavedListOwner &owner = Dealer)
    {
        // Any earlier dialog is destroyed here, so each call gives a fresh one.
        dialog = std::make_unique<SavedListsDialog>(*store, owner.user, owner.carino);
        // The lambdas read page and basket when the dialog asks, so a test may change them after
        // opening.
        dialog->pageLines = [this] {
            return page;
        };
        dialog->basketLines = [this] {
            return basket;
        };
        // Shown so the visibility and enabled checks reflect a real window.
        dialog->show();
        return *dialog;
    }
    // Each row as "name|line count", for example "Haftalık|2".
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < dialog->table()->rowCount(); ++r)
            out << dialog->table()->item(r, 0)->text() + u'|' + dialog->table()->item(r, 1)->text();
        return out;
    }
    // Selects the first row whose name matches; a missing name fails the test instead of selecting
    // nothing.
    void select(const QString &name)
    {
        for (int r = 0; r < dialog->table()->rowCount(); ++r)
            if (dialog->table()->item(r, 0)->text() == name) {
                dialog->table()->selectRow(r);
                return;
            }
        ADD_FAILURE() << "no row " << name.toStdString();
    }
    static QStringList messages()
    {
        QStringList out;
        for (const qv::DialogRecord &r : qv::MessageSeam::shown())
            out << r.text;
        return out;
    }

    // Optional so a test can replace the store with one on a different file.
    std::optional<SavedLists> store;
    std::unique_ptr<SavedListsDialog> dialog;
    // Two page lines and three basket lines, so a row's line count shows which one was saved.
    QList<SavedListLine> page = linesOf(
        {{QStringLiteral("S-1"), 2, QStringLiteral("Buji")}, {QStringLiteral("S-2"), 4, {}}});
    QList<SavedListLine> basket = linesOf({{QStringLiteral("B-1"), 1, QStringLiteral("Balata")},
                                           {QStringLiteral("B-2"), 3, {}},
                                           {QStringLiteral("B-3"), 9, {}}});
};

TEST_F(SavedListsDialogTest, SavesThePageOrTheBasketAndAsksBeforeReplacing)
{
    SavedListsDialog &d = open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Listelerim"));
    // Visible because open() sets basketLines.
    EXPECT_TRUE(d.saveBasketButton()->isVisible());
    d.nameEdit()->setText(QStringLiteral("Haftalık"));
    d.savePageButton()->click();
    // Two lines, so the page was saved, with no message shown.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Haftalık|2")});
    EXPECT_TRUE(messages().isEmpty());

    // Saving over it asks; "Hayır" keeps the page's lines.
    qv::MessageSeam::pushAnswer(qv::mrNo);
    // With the answer No, the page's lines stay.
    d.saveBasketButton()->click();
    ASSERT_EQ(qv::MessageSeam::shown().size(), 1);
    const qv::DialogRecord asked = qv::MessageSeam::shown().first();
    EXPECT_EQ(asked.text, QStringLiteral("“Haftalık” listesi değiştirilsin mi?"));
    EXPECT_EQ(asked.kind, int(qv::DialogKind::Question));
    EXPECT_EQ(asked.buttons, qv::buttonSet({qv::mbYes, qv::mbNo}));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Haftalık|2")});

    // Yes replaces the list with the three basket lines under the same name.
    qv::MessageSeam::pushAnswer(qv::mrYes);
    d.saveBasketButton()->click();
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Haftalık|3")});
    EXPECT_EQ(store->load(store->lists(Dealer).first().id), basket);

    // A new name saves a second list without asking.
    qv::MessageSeam::clear();
    // A new name saves without asking and sorts before "Haftalık".
    d.nameEdit()->setText(QStringLiteral("Aylık"));
    d.savePageButton()->click();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Aylık|2"), QStringLiteral("Haftalık|3")}));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(d.isVisible());
}

TEST_F(SavedListsDialogTest, NothingToSaveOrNoNameSaysSoAndSavesNothing)
{
    // The name typed, which side is empty, which button is clicked, and the one message expected.
    struct Case
    {
        const char *name;
        bool emptyPage, emptyBasket, basketButton;
        const char *message;
    };
    const Case cases[] = {
        {"", false, false, false, "Kaydetmek için listeye bir ad yazın."},
        {"   ", false, false, true, "Kaydetmek için listeye bir ad yazın."},
        {"Boş", true, false, false, "Sayfada kaydedilecek satır yok."},
        {"Boş", false, true, true, "Sepette kaydedilecek satır yok."},
    };
    // Each case opens a new dialog with its own page and basket.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        qv::MessageSeam::clear();
        qv::MessageSeam::setAutoAnswer(qv::mrOk);
        page = c.emptyPage ? QList<SavedListLine>() : linesOf({{QStringLiteral("P"), 1, {}}});
        // The basket copies the page unless it is emptied, so with an empty page the basket is
        // empty too.
        basket = c.emptyBasket ? QList<SavedListLine>() : page;
        SavedListsDialog &d = open();
        d.nameEdit()->setText(QString::fromUtf8(c.name));
        (c.basketButton ? d.saveBasketButton() : d.savePageButton())->click();
        EXPECT_EQ(messages(), QStringList{QString::fromUtf8(c.message)});
        // No row appears and nothing reaches the store.
        EXPECT_EQ(d.table()->rowCount(), 0);
        EXPECT_TRUE(store->lists(Dealer).isEmpty());
    }
}

TEST_F(SavedListsDialogTest, WithoutBasketLinesTheBasketButtonIsHidden)
{
    // basketLines is left unset here, unlike in open().
    dialog = std::make_unique<SavedListsDialog>(*store, Dealer.user, Dealer.carino);
    dialog->pageLines = [this] {
        return page;
    };
    dialog->show();
    // With no basket source, only the page button is shown.
    EXPECT_FALSE(dialog->saveBasketButton()->isVisible());
    EXPECT_TRUE(dialog->savePageButton()->isVisible());
}

TEST_F(SavedListsDialogTest, OpensTheListByButtonEnterOrDoubleClick)
{
    store->save(Dealer, QStringLiteral("Açılacak"), basket);
    store->save(Dealer, QStringLiteral("Başka"), page);
    // Three ways of opening the selected list, each tried on a fresh dialog.
    const std::pair<const char *, std::function<void(SavedListsDialog &)>> ways[] = {
        {"Aç",
         [](SavedListsDialog &d) {
             d.openButton()->click();
         }},
        {"Enter",
         [](SavedListsDialog &d) {
             QTest::keyClick(d.table(), Qt::Key_Return);
         }},
        {"double click",
         [](SavedListsDialog &d) {
             QTableWidget *t = d.table();
             // The cell of the row that select() made current.
             const QRect cell = t->visualRect(t->model()->index(t->currentRow(), 0));
             // As the platform sends it: a click, then the second press as a double click.
             QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
             QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, cell.center());
         }},
    };
    for (const auto &[name, way] : ways) {
        SCOPED_TRACE(name);
        SavedListsDialog &d = open();
        // A new dialog starts with no selection, so Aç is disabled.
        EXPECT_FALSE(d.openButton()->isEnabled()); // nothing selected yet
        select(QStringLiteral("Açılacak"));
        // Selecting a row copies its name into the name field.
        EXPECT_EQ(d.nameEdit()->text(), QStringLiteral("Açılacak"));
        EXPECT_TRUE(d.openButton()->isEnabled());
        way(d);
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        EXPECT_FALSE(d.isVisible());
        // The dialog is accepted and hidden, and chosenLines gives the lines saved under
        // "Açılacak", which were the basket.
        EXPECT_EQ(d.chosenLines(), basket);
    }
}

TEST_F(SavedListsDialogTest, RenamesFromTheNameFieldAndShowsARefusal)
{
    store->save(Dealer, QStringLiteral("Eski"), page);
    store->save(Dealer, QStringLiteral("Diğer"), page);
    SavedListsDialog &d = open();
    // OK answers the error message box.
    qv::MessageSeam::setAutoAnswer(qv::mrOk);

    select(QStringLiteral("Eski"));
    d.nameEdit()->setText(QStringLiteral("Diğer"));
    d.renameButton()->click();
    ASSERT_EQ(qv::MessageSeam::shown().size(), 1);
    EXPECT_EQ(qv::MessageSeam::shown().first().text,
              QStringLiteral("Bu adla bir liste zaten var."));
    EXPECT_EQ(qv::MessageSeam::shown().first().kind, int(qv::DialogKind::Error));
    // The refused rename leaves both rows and the dialog open.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Diğer|2"), QStringLiteral("Eski|2")}));
    EXPECT_TRUE(d.isVisible());

    qv::MessageSeam::clear();
    d.nameEdit()->setText(QStringLiteral("Yeni"));
    d.renameButton()->click();
    EXPECT_TRUE(messages().isEmpty());
    // The accepted rename shows no message and re-sorts the rows.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Diğer|2"), QStringLiteral("Yeni|2")}));
}

TEST_F(SavedListsDialogTest, RemovesOnlyAfterYes)
{
    store->save(Dealer, QStringLiteral("Silinecek"), page);
    SavedListsDialog &d = open();
    select(QStringLiteral("Silinecek"));
    // No comes first: the question is shown, and the list stays.
    qv::MessageSeam::pushAnswer(qv::mrNo);
    d.removeButton()->click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("“Silinecek” listesi silinsin mi?")});
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Silinecek|2")});

    select(QStringLiteral("Silinecek"));
    qv::MessageSeam::pushAnswer(qv::mrYes);
    d.removeButton()->click();
    EXPECT_EQ(d.table()->rowCount(), 0);
    EXPECT_TRUE(store->lists(Dealer).isEmpty());
    // After removal, nothing is selected, so Sil is disabled.
    EXPECT_FALSE(d.removeButton()->isEnabled());
}

TEST_F(SavedListsDialogTest, ExportsThroughTheSaveDialogAndNamesTheFile)
{
    store->save(Dealer, QStringLiteral("Fren: Ön/Arka"), page);
    SavedListsDialog &d = open();
    select(QStringLiteral("Fren: Ön/Arka"));

    qv::SaveDialogSeam::pushAnswer(QString()); // cancelled: nothing written, nothing said
    d.exportButton()->click();
    EXPECT_TRUE(messages().isEmpty());

    const QString chosen = dir.filePath(QStringLiteral("fren"));
    qv::SaveDialogSeam::pushAnswer(chosen);
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    d.exportButton()->click();
    ASSERT_EQ(qv::SaveDialogSeam::shown().size(), 2);
    const qv::SaveDialogRecord asked = qv::SaveDialogSeam::shown().last();
    EXPECT_EQ(asked.filter, QStringLiteral("Excel|*.xlsx"));
    // The ':' and the '/' in the list name each become '_' in the proposed file name.
    EXPECT_EQ(asked.fileName, QStringLiteral("Fren_ Ön_Arka.xlsx"));
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("xlsx"));
    // The chosen name has no extension, so ".xlsx" is added, and the confirmation shows the full
    // native path.
    const QString written = chosen + QStringLiteral(".xlsx");
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral("Excel dosyası kaydedildi:\r\n")
                          + QDir::toNativeSeparators(written)});
    EXPECT_EQ(sheetCells(written)[QStringLiteral("A2")], QStringLiteral("S-1"));
}

TEST_F(SavedListsDialogTest, StoreErrorsAreShownAndTheDialogStaysUsable)
{
    // The default store is dropped and replaced with one on a 4096-byte file of 'x'.
    store.reset();
    const QString path = dir.filePath(QStringLiteral("bozuk.sqlite"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    store.emplace(path);
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    SavedListsDialog &d = open();
    // Opening reads the lists once, so exactly one error is shown.
    ASSERT_EQ(qv::MessageSeam::shown().size(), 1); // reading the lists
    EXPECT_TRUE(qv::MessageSeam::shown().first().text.startsWith(
        QStringLiteral("Kayıtlı listeler okunamadı.\r\nKayıtlı listeler dosyası bozuk")));
    EXPECT_EQ(qv::MessageSeam::shown().first().kind, int(qv::DialogKind::Error));

    qv::MessageSeam::clear();
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    d.nameEdit()->setText(QStringLiteral("Liste"));
    d.savePageButton()->click();
    // One click on the broken file gives exactly one message.
    ASSERT_EQ(messages().size(), 1); // one error for one click
    EXPECT_TRUE(
        messages().first().contains(QStringLiteral("bozuk ya da bir veritabanı dosyası değil")));
    EXPECT_TRUE(d.isVisible());
    // The dialog was never accepted, stays open, and the save button still works.
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(d.savePageButton()->isEnabled());
}

TEST_F(SavedListsDialogTest, EveryControlHasANameForScreenReaders)
{
    SavedListsDialog &d = open();
    // Every button, line edit and table must carry an accessible name; the object name in the
    // failure says which one lacks it.
    for (QWidget *w : d.findChildren<QWidget *>()) {
        if (qobject_cast<QPushButton *>(w) || qobject_cast<QLineEdit *>(w)
            || qobject_cast<QTableWidget *>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
    QList<QWidget *> buddies;
    // Labels without a buddy add null entries, which do no harm to the contains checks below.
    for (QLabel *label : d.findChildren<QLabel *>())
        buddies << label->buddy();
    EXPECT_TRUE(buddies.contains(d.nameEdit()));
    EXPECT_TRUE(buddies.contains(d.table()));
    // The column headers: list name, line count, and saved time.
    EXPECT_EQ(d.table()->horizontalHeaderItem(0)->text(), QStringLiteral("Liste Adı"));
    EXPECT_EQ(d.table()->horizontalHeaderItem(1)->text(), QStringLiteral("Satır"));
    EXPECT_EQ(d.table()->horizontalHeaderItem(2)->text(), QStringLiteral("Kaydedildi"));
}

} // namespace
