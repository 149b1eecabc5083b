#include "savedlists.h"

#include "errors.h"
#include "excelexport.h"
#include "machinefacts.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <atomic>

namespace {

constexpr int SchemaVersion = 1;
// Counted after simplified(), so runs of spaces count as one and leading or trailing spaces not at
// all.
constexpr qsizetype MaxNameLength = 100;

const QString DriverName = QStringLiteral("QSQLITE");

// A statement that failed; turned into the user's text by the public call,
// which knows what was being done.
struct SqlFailure
{
    QSqlError error;
};

QString missingDriverText()
{
    return QStringLiteral(
        "Kayıtlı listeler bu bilgisayarda açılamıyor: veritabanı sürücüsü eksik.");
}

QString notFoundText()
{
    return QStringLiteral("Liste bulunamadı; başka bir pencerede silinmiş olabilir.");
}

// Why SQLite refused, for the user. The driver reports SQLite's primary
// result codes; the extended ones keep them in their low byte.
QString reasonText(const QSqlError &error, const QString &path)
{
    bool ok = false;
    // Only the low byte is compared, so an extended code such as 517 gives 517 & 0xff = 5 and the
    // busy text. An empty or non-numeric code leaves ok false and falls through to -1, the default
    // text with the driver's message.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    const QString file = QDir::toNativeSeparators(path);
    switch (ok ? code : -1) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QStringLiteral("Kayıtlı listeler dosyası şu anda başka bir program tarafından "
                              "kullanılıyor. Biraz sonra yeniden deneyin.");
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QStringLiteral("Kayıtlı listeler dosyası bozuk ya da bir veritabanı dosyası "
                              "değil; dosyaya dokunulmadı:\r\n%1")
            .arg(file);
    case 3:  // SQLITE_PERM
    case 8:  // SQLITE_READONLY
    case 23: // SQLITE_AUTH
        return QStringLiteral("Kayıtlı listeler dosyasına yazma izni yok:\r\n%1").arg(file);
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("Kayıtlı listeler dosyası açılamadı:\r\n%1").arg(file);
    case 13: // SQLITE_FULL
        return QStringLiteral("Diskte yer kalmadı.");
    case 10: // SQLITE_IOERR
        return QStringLiteral("Kayıtlı listeler dosyası okunurken ya da yazılırken bir disk "
                              "hatası oluştu:\r\n%1")
            .arg(file);
    default:
        return QStringLiteral("Kayıtlı listeler dosyasında beklenmeyen bir hata oluştu: %1")
            .arg(error.text());
    }
}

// Binds the values by position in list order. A failure in prepare or exec throws SqlFailure.
// Callers call finish() on the returned query, or let it go out of scope, before COMMIT.
QSqlQuery run(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw SqlFailure{q.lastError()};
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw SqlFailure{q.lastError()};
    return q;
}

// Rolled back unless committed. A writing one takes the write lock at once
// (BEGIN IMMEDIATE), so two savers wait for each other at the start instead
// of failing halfway.
class Transaction
{
public:
    enum Kind { Read, Write };
    explicit Transaction(QSqlDatabase &db, Kind kind = Write)
        : m_db(db)
    {
        // When BEGIN fails the constructor throws, the object never exists and no ROLLBACK is
        // sent.
        run(m_db, kind == Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    }
    ~Transaction()
    {
        // A plain exec whose result is ignored, so unwinding from a failed statement never throws
        // a second time.
        if (!m_committed)
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit()
    {
        run(m_db, QStringLiteral("COMMIT"));
        // Set only after COMMIT succeeded; a failed COMMIT still leaves the rollback to the
        // destructor.
        m_committed = true;
    }

private:
    QSqlDatabase &m_db;
    bool m_committed = false;
};

QString cleanName(const QString &name)
{
    // Trims and collapses inner whitespace, e.g. "  Liste   2 " becomes "Liste 2". save and rename
    // both store and compare this form.
    const QString clean = name.simplified();
    if (clean.isEmpty())
        throw qv::Error(QStringLiteral("Liste adı boş olamaz."));
    if (clean.size() > MaxNameLength)
        throw qv::Error(
            QStringLiteral("Liste adı en çok %1 karakter olabilir.").arg(MaxNameLength));
    return clean;
}

QString duplicateText()
{
    return QStringLiteral("Bu adla bir liste zaten var.");
}

} // namespace

SavedLists::SavedLists(const QString &path)
    : m_path(path)
{
    // The atomic counter gives each instance its own connection name, starting at 1. Several
    // SavedLists, on the same file or on different files, therefore never share a Qt connection.
    static std::atomic<quint64> next{0};
    m_connectionName = QStringLiteral("qv-savedlists-%1").arg(++next);
    // Without the driver no connection is added. database() then throws the missing-driver text,
    // and the destructor has nothing to remove.
    if (QSqlDatabase::isDriverAvailable(DriverName)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(DriverName, m_connectionName);
        db.setDatabaseName(m_path);
        // A save of another window or program is short; waiting for it a
        // little is better than refusing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    }
}

SavedLists::~SavedLists()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    // database(name, false) returns the connection without opening it; it is closed before
    // removeDatabase drops it.
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString SavedLists::defaultPath()
{
    return AppDataFolder() + QStringLiteral("/listelerim.sqlite");
}

QSqlDatabase SavedLists::database()
{
    if (!QSqlDatabase::contains(m_connectionName))
        throw qv::Error(missingDriverText());
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen()) {
        m_ready = false;
        // The settings folder may not exist yet; SQLite creates the file but not its folders.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        if (!db.open())
            throw SqlFailure{db.lastError()};
    }
    if (m_ready)
        return db;
    try {
        // The rollback journal, not WAL: WAL needs shared memory beside the
        // file, which a settings folder on a network share (roaming
        // profiles) does not give. With synchronous=FULL the journal is on
        // the disk before the file is touched, so a crash or power loss in
        // the middle of a save leaves the previous version whole.
        run(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
        run(db, QStringLiteral("PRAGMA synchronous=FULL"));
        int version = 0;
        {
            QSqlQuery q = run(db, QStringLiteral("PRAGMA user_version"));
            // A new, empty file reports 0.
            version = q.next() ? q.value(0).toInt() : 0;
        }
        if (version > SchemaVersion)
            throw qv::Error(QStringLiteral("Kayıtlı listeler dosyası bu programın daha yeni bir "
                                           "sürümüyle yazılmış; programı güncelleyin:\r\n%1")
                                .arg(QDir::toNativeSeparators(m_path)));
        if (version < SchemaVersion) {
            Transaction t(db);
            // Another program may have made the tables meanwhile.
            QSqlQuery q = run(db, QStringLiteral("PRAGMA user_version"));
            // Checked again under the write lock. Only 0 means the tables are still missing,
            // because any other value was written together with the tables.
            if (!q.next() || q.value(0).toInt() == 0) {
                q.finish();
                run(db,
                    QStringLiteral("CREATE TABLE lists ("
                                   " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                   " user TEXT NOT NULL,"
                                   " carino INTEGER NOT NULL,"
                                   " name TEXT NOT NULL,"
                                   " saved INTEGER NOT NULL," // ms since the epoch, UTC
                                   " UNIQUE (user, carino, name))"));
                run(db,
                    QStringLiteral("CREATE TABLE lines ("
                                   " list_id INTEGER NOT NULL,"
                                   " position INTEGER NOT NULL,"
                                   " code TEXT NOT NULL,"
                                   " quantity INTEGER NOT NULL,"
                                   " name TEXT NOT NULL,"
                                   " PRIMARY KEY (list_id, position)) WITHOUT ROWID"));
                run(db, QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion));
            }
            q.finish();
            t.commit();
        }
    } catch (...) {
        // No half-open state is kept; the catch rethrows, so guarded or the caller still sees the
        // original error.
        db.close(); // the next call starts afresh (the lock may be gone by then)
        throw;
    }
    m_ready = true;
    return db;
}

namespace {

// Runs one call of the store: SQL failures become the user's text after
// what could not be done.
template<typename F>
auto guarded(const QString &what, const QString &path, F &&f)
{
    // Only SqlFailure is translated. A qv::Error thrown inside, such as not found or duplicate,
    // passes through unchanged, and f's return value is returned as it is.
    try {
        return f();
    } catch (const SqlFailure &failure) {
        throw qv::Error(what + QStringLiteral("\r\n") + reasonText(failure.error, path));
    }
}

} // namespace

QList<SavedListInfo> SavedLists::lists(const SavedListOwner &owner)
{
    return guarded(QStringLiteral("Kayıtlı listeler okunamadı."), m_path, [&] {
        QSqlDatabase db = database();
        QList<SavedListInfo> out;
        // The subquery gives each list's line count. The SQL does not sort, because the order
        // comes from the collator below.
        QSqlQuery q = run(db,
                          QStringLiteral("SELECT id, name, saved,"
                                         " (SELECT COUNT(*) FROM lines WHERE list_id = lists.id)"
                                         " FROM lists WHERE user = ? AND carino = ?"),
                          {owner.user, owner.carino});
        while (q.next())
            out.append({q.value(0).toLongLong(),
                        q.value(1).toString(),
                        QDateTime::fromMSecsSinceEpoch(q.value(2).toLongLong()),
                        q.value(3).toInt()});
        // Names are sorted by Turkish rules, ignoring case; stable_sort keeps the query's order
        // for names that compare equal.
        QCollator collator{QLocale(QLocale::Turkish, QLocale::Turkey)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(true); // "Liste 2" before "Liste 10"
        std::stable_sort(
            out.begin(), out.end(), [&collator](const SavedListInfo &a, const SavedListInfo &b) {
                return collator.compare(a.name, b.name) < 0;
            });
        return out;
    });
}

// Name and lines are checked before the file is opened. A list with the same owner and cleaned
// name is overwritten in place: it keeps its id, gets a new save time and has its lines replaced.
qint64 SavedLists::save(const SavedListOwner &owner,
                        const QString &name,
                        const QList<SavedListLine> &lines)
{
    const QString clean = cleanName(name);
    if (lines.isEmpty())
        throw qv::Error(QStringLiteral("Satırı olmayan bir liste kaydedilmez."));
    return guarded(QStringLiteral("Liste kaydedilemedi."), m_path, [&] {
        QSqlDatabase db = database();
        // BEGIN IMMEDIATE holds the write lock from the name check to the insert. A second saver
        // of the same name waits, then finds the first saver's row and updates it rather than
        // inserting.
        Transaction t(db);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        qint64 id = 0;
        {
            QSqlQuery q = run(
                db,
                QStringLiteral("SELECT id FROM lists WHERE user = ? AND carino = ? AND name = ?"),
                {owner.user, owner.carino, clean});
            if (q.next())
                id = q.value(0).toLongLong();
        }
        if (id != 0) {
            run(db, QStringLiteral("DELETE FROM lines WHERE list_id = ?"), {id});
            run(db, QStringLiteral("UPDATE lists SET saved = ? WHERE id = ?"), {now, id});
        } else {
            QSqlQuery q = run(db,
                              QStringLiteral("INSERT INTO lists (user, carino, name, saved)"
                                             " VALUES (?, ?, ?, ?)"),
                              {owner.user, owner.carino, clean, now});
            // The new row's AUTOINCREMENT id, which is returned to the caller.
            id = q.lastInsertId().toLongLong();
        }
        QSqlQuery insert(db);
        if (!insert.prepare(QStringLiteral("INSERT INTO lines (list_id, position, code, quantity,"
                                           " name) VALUES (?, ?, ?, ?, ?)")))
            throw SqlFailure{insert.lastError()};
        // One prepared statement is reused for every line. The position is the line's index, so
        // load's ORDER BY position returns the lines in the order they were saved.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const SavedListLine &line = lines[i];
            insert.bindValue(0, id);
            insert.bindValue(1, qint64(i));
            // NOT NULL columns: a null QString would bind as NULL.
            insert.bindValue(2, line.code.isNull() ? QStringLiteral("") : line.code);
            insert.bindValue(3, line.quantity);
            insert.bindValue(4, line.name.isNull() ? QStringLiteral("") : line.name);
            if (!insert.exec())
                throw SqlFailure{insert.lastError()};
        }
        insert.finish();
        t.commit();
        return id;
    });
}

QList<SavedListLine> SavedLists::load(qint64 id)
{
    return guarded(QStringLiteral("Liste açılamadı."), m_path, [&] {
        QSqlDatabase db = database();
        // One read transaction: the list and its lines of the same save.
        Transaction t(db, Transaction::Read);
        // A missing id raises the not-found text, which guarded passes on unchanged; an existing
        // list returns its lines, possibly none.
        if (!run(db, QStringLiteral("SELECT 1 FROM lists WHERE id = ?"), {id}).next())
            throw qv::Error(notFoundText());
        QList<SavedListLine> out;
        QSqlQuery q = run(db,
                          QStringLiteral("SELECT code, quantity, name FROM lines"
                                         " WHERE list_id = ? ORDER BY position"),
                          {id});
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString()});
        q.finish();
        t.commit();
        return out;
    });
}

void SavedLists::rename(qint64 id, const QString &newName)
{
    const QString clean = cleanName(newName);
    guarded(QStringLiteral("Listenin adı değiştirilemedi."), m_path, [&] {
        QSqlDatabase db = database();
        Transaction t(db);
        // The owner is read from the row itself, so the duplicate check runs only within that
        // owner's lists.
        QSqlQuery q = run(db, QStringLiteral("SELECT user, carino FROM lists WHERE id = ?"), {id});
        if (!q.next())
            throw qv::Error(notFoundText());
        const QVariant user = q.value(0), carino = q.value(1);
        q.finish();
        // The list's own id is excluded, so renaming a list to its own name, or to a spacing
        // variant of it, succeeds.
        if (run(db,
                QStringLiteral(
                    "SELECT 1 FROM lists WHERE user = ? AND carino = ? AND name = ? AND id <> ?"),
                {user, carino, clean, id})
                .next())
            throw qv::Error(duplicateText());
        run(db, QStringLiteral("UPDATE lists SET name = ? WHERE id = ?"), {clean, id});
        t.commit();
    });
}

// Lines are deleted first, then the header, in one transaction. An unknown id deletes nothing and
// raises no error.
void SavedLists::remove(qint64 id)
{
    guarded(QStringLiteral("Liste silinemedi."), m_path, [&] {
        QSqlDatabase db = database();
        Transaction t(db);
        run(db, QStringLiteral("DELETE FROM lines WHERE list_id = ?"), {id});
        run(db, QStringLiteral("DELETE FROM lists WHERE id = ?"), {id});
        t.commit();
    });
}

QString SavedLists::exportXlsx(qint64 id, const QString &path)
{
    // Errors from load, including not found, propagate as they are. Each line becomes one row of
    // part number, quantity and name under the three headings.
    const QList<SavedListLine> lines = load(id);
    QList<QVariantList> rows;
    rows.reserve(lines.size());
    for (const SavedListLine &line : lines)
        rows.append({line.code, line.quantity, line.name});
    return qv::ExportTableToExcelFile(
        {QStringLiteral("Parça No"), QStringLiteral("Miktar"), QStringLiteral("Adı")}, rows, path);
}
