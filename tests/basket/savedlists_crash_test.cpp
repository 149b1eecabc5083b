// A save cut off by the process dying: a copy of this program saves a big
// list over itself again and again and is killed with SIGKILL at different
// points of a save. The list read afterwards is always one whole version.

#include "childprocess.h"

#include "errors.h"
#include "savedlists.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Set in the child: the store's file; the file it notes each finished
// save in ("<version> <milliseconds>"); its first version.
constexpr const char *ChildFile = "QV_SAVEDLISTS_CRASH_FILE";
constexpr const char *ChildMarks = "QV_SAVEDLISTS_CRASH_MARKS";
constexpr const char *ChildFirst = "QV_SAVEDLISTS_CRASH_FIRST";

const SavedListOwner Dealer{QStringLiteral("BAYI1"), 100};
const QString BigName = QStringLiteral("Büyük");
const QString SmallName = QStringLiteral("Küçük");
constexpr int BigLines = 20000;

// Every line of a version carries the version, so a mix of two shows. The
// names make the save larger than SQLite's page cache, so pages reach the
// file before the commit.
QList<SavedListLine> bigList(int version)
{
    QList<SavedListLine> lines;
    lines.reserve(BigLines);
    for (int i = 0; i < BigLines; ++i)
        lines.append({QStringLiteral("P-%1").arg(i, 5, 10, QLatin1Char('0')),
                      version,
                      QStringLiteral("Sürüm %1, satır %2: ön fren balatası takımı, "
                                     "disk çapı 280 mm, sensörlü, kutusunda %3 adet")
                          .arg(version)
                          .arg(i)
                          .arg(i % 7)});
    return lines;
}

// The version a whole list holds; -1 with a failure when it is not whole.
int versionOf(const QList<SavedListLine> &lines)
{
    if (lines.size() != BigLines) {
        ADD_FAILURE() << "the list has " << lines.size() << " lines";
        return -1;
    }
    const int version = lines.first().quantity;
    if (lines != bigList(version)) {
        ADD_FAILURE() << "the lines mix versions or differ from version " << version;
        return -1;
    }
    return version;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QThread::usleep(200);
    }
    return true;
}

// The child's finished saves so far, whole lines only: (version, ms).
QList<std::pair<int, int>> marks(const QString &path)
{
    QFile f(path);
    QList<std::pair<int, int>> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray text = f.readAll();
    const QList<QByteArray> lines = text.left(text.lastIndexOf('\n') + 1).split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            out.append({parts[0].toInt(), parts[1].toInt()});
    }
    return out;
}

QString integrityOf(const QString &path)
{
    const QString name = QUuid::createUuid().toString();
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            result = q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next()
                         ? q.value(0).toString()
                         : QStringLiteral("integrity_check did not run");
        } else {
            result = QStringLiteral("not opened");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// The child's part: saves new versions until it is killed.
void saveForever()
{
    SavedLists store(qEnvironmentVariable(ChildFile));
    QFile marks(qEnvironmentVariable(ChildMarks));
    ASSERT_TRUE(marks.open(QIODevice::Append));
    QDeadlineTimer deadline(600000); // the parent kills it long before
    for (int version = qEnvironmentVariableIntValue(ChildFirst); !deadline.hasExpired();
         ++version) {
        const QList<SavedListLine> lines = bigList(version);
        QElapsedTimer took;
        took.start();
        store.save(Dealer, BigName, lines);
        marks.write(QByteArray::number(version) + ' ' + QByteArray::number(took.elapsed()) + '\n');
        marks.flush();
    }
    FAIL() << "the parent did not kill the child";
}

TEST(SavedListsCrash, AKilledSaveLeavesTheOldOrTheNewVersionWhole)
{
    if (qEnvironmentVariableIsSet(ChildFile)) {
        saveForever();
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("listelerim.sqlite"));
    const QString journal = path + QStringLiteral("-journal");
    const QList<SavedListLine> small{{QStringLiteral("K-1"), 3, QStringLiteral("Küçük liste")}};
    int current = 0;
    {
        SavedLists store(path);
        store.save(Dealer, BigName, bigList(current));
        store.save(Dealer, SmallName, small);
    }

    // Where in a save the kill falls: as the journal appears, or a share of
    // the time a save takes after it appeared (the last shares fall into
    // the commit, when pages are written to the file).
    const double shares[] = {0.0, 0.1, 0.25, 0.4, 0.55, 0.7, 0.8, 0.9, 0.97};
    const std::string filter = std::string("--gtest_filter=")
                               + ::testing::UnitTest::GetInstance()->current_test_suite()->name()
                               + '.'
                               + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    int killedMidSave = 0;
    for (std::size_t round = 0; round < std::size(shares); ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", share " << shares[round]);
        const QString marksPath = dir.filePath(QStringLiteral("marks-%1.txt").arg(round));
        const int first = int(round + 1) * 1000;
        qvchild::ChildProcess child(QCoreApplication::applicationFilePath().toStdString(),
                                    {filter},
                                    {{ChildFile, path.toStdString()},
                                     {ChildMarks, marksPath.toStdString()},
                                     {ChildFirst, std::to_string(first)}});
        if (shares[round] > 0) {
            // A save finished: its length is known and the next one begins.
            ASSERT_TRUE(
                waitFor([&] { return !marks(marksPath).isEmpty() || !child.running(); }, 120000))
                << "the child finished no save";
            ASSERT_TRUE(child.running()) << "the child ended";
        }
        // The journal is there from a save's first change to its end.
        ASSERT_TRUE(waitFor([&] { return QFile::exists(journal) || !child.running(); }, 120000))
            << "no save began";
        ASSERT_TRUE(child.running()) << "the child ended";
        if (shares[round] > 0) {
            QElapsedTimer since;
            since.start();
            const int took = marks(marksPath).last().second;
            waitFor([&] { return since.elapsed() >= qint64(shares[round] * took); }, 60000);
        }
        child.kill();
        ASSERT_TRUE(child.waitForExit(60000));
        if (QFileInfo(journal).size() > 0)
            ++killedMidSave; // a hot journal: the save was cut off

        const QList<std::pair<int, int>> done = marks(marksPath);
        SavedLists store(path); // its first read rolls a cut-off save back
        const QList<SavedListInfo> lists = store.lists(Dealer);
        ASSERT_EQ(lists.size(), 2);
        const int version = versionOf(store.load(lists[0].id)); // "Büyük" before "Küçük"
        EXPECT_EQ(store.load(lists[1].id), small);
        // The last save noted, or the one after it, whose commit came before
        // its note; never an older one.
        const int noted = done.isEmpty() ? current : done.last().first;
        const int next = done.isEmpty() ? first : noted + 1;
        EXPECT_TRUE(version == noted || version == next)
            << "version " << version << ", last noted " << noted;
        EXPECT_EQ(integrityOf(path), QStringLiteral("ok"));
        current = version;
    }
    ::testing::Test::RecordProperty("killedMidSave", killedMidSave);
    // The kills fell into saves, not between them.
    EXPECT_GE(killedMidSave, int(std::size(shares)) / 2);
}

} // namespace
