#include "database.h"
#include "databaseimpl.h"

#include "errors.h"
#include "schema.h"
#include "seed.h"
#include "sqlutil.h"
#include "stockkeys.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QThread>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

namespace qv {

namespace {

// Connection names alive in QtSql's registry. A thread's connections are
// removed when the thread ends or when their database object goes, whichever
// comes first.
std::mutex &registryMutex()
{
    // A function-local static, created thread-safely on first use.
    static std::mutex m;
    return m;
}

std::set<QString> &liveConnections()
{
    static std::set<QString> s;
    return s;
}

// Only names still in the live set reach removeDatabase, so the same name can arrive here twice
// and only the first call acts.
void removeConnection(const QString &name)
{
    std::lock_guard lock(registryMutex());
    if (liveConnections().erase(name) > 0)
        QSqlDatabase::removeDatabase(name);
}

// One instance per thread. Its destructor runs at thread exit and removes every connection that
// thread opened for databases not yet destroyed.
struct ThreadConnections
{
    std::vector<std::pair<std::uint64_t, QString>> list; // database serial, name
    ~ThreadConnections()
    {
        for (const auto &entry : list)
            removeConnection(entry.second);
    }
};

thread_local ThreadConnections t_connections;

// Serials start at 1 and only increase, so a new database never matches a thread's entry left over
// from an earlier one.
std::atomic<std::uint64_t> g_serial{0};

} // namespace

DevDatabase::DevDatabase(DevDatabaseOptions options)
    : m_options(std::move(options))
    , m_impl(std::make_unique<Impl>())
{
    // The serial is taken before the path check, so even a rejected options object uses one up.
    m_impl->serial = ++g_serial;
    if (m_options.path.isEmpty())
        throw Error("DevDatabase: no database file given");
    // ensureSchema calls connection(), so the constructing thread holds a connection from the
    // start.
    ensureSchema();
}

DevDatabase::~DevDatabase()
{
    std::vector<QString> names;
    {
        std::lock_guard lock(m_impl->mutex);
        // The names are taken out under the lock and removed after it, so the registry lock is
        // never taken while m_impl->mutex is held.
        names.swap(m_impl->names);
    }
    for (const QString &name : names)
        removeConnection(name);
}

QSqlDatabase DevDatabase::connection() const
{
    // The list holds one entry for each database this thread has used.
    for (const auto &entry : t_connections.list) {
        if (entry.first == m_impl->serial)
            return QSqlDatabase::database(entry.second, false);
    }
    // Example: serial 3 on a thread whose id is 0x7f10 gives qvdev-3-7f10.
    const QString name = QStringLiteral("qvdev-%1-%2")
                             .arg(m_impl->serial)
                             .arg(quintptr(QThread::currentThreadId()), 0, 16);
    QSqlDatabase db;
    {
        std::lock_guard lock(registryMutex());
        // addDatabase and the live-set insert share one lock, so removeConnection never sees the
        // name half-registered.
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        liveConnections().insert(name);
    }
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->names.push_back(name);
    }
    t_connections.list.emplace_back(m_impl->serial, name);

    db.setDatabaseName(m_options.path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_options.busyTimeoutMs));
    if (!db.open())
        throw Error(QStringLiteral("Veritabanı açılamadı: %1 (%2)")
                        .arg(m_options.path, db.lastError().text()));
    devExec(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    // WAL lets the many reading threads run beside one writer.
    devExec(db, QStringLiteral("PRAGMA journal_mode = WAL"));
    // Syncs less often than SQLite's default FULL.
    devExec(db, QStringLiteral("PRAGMA synchronous = NORMAL"));
    // A search reads thousands of rows; mapped pages are read in place
    // instead of copied into each connection's own small cache.
    devExec(db, QStringLiteral("PRAGMA mmap_size = 1073741824"));
    return db;
}

int DevDatabase::schemaVersion() const
{
    const QSqlDatabase db = connection();
    const QVariant v = devScalar(db, QStringLiteral("SELECT MAX(version) FROM schema_version"));
    // MAX over an empty schema_version gives NULL, which is read as version 0.
    return v.isNull() ? 0 : v.toInt();
}

// Each step runs in its own transaction and adds its own version row. The steps fall through, and
// all are chosen by the version read at the start: a version-1 file runs the steps to 2, 3 and 4
// in turn. A fresh file gets the full current schema at once and skips every later step, because
// version is still 0.
void DevDatabase::ensureSchema()
{
    const QSqlDatabase db = connection();
    devExec(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"));
    const int version = schemaVersion();
    // A file newer than this build knows is refused.
    if (version > DevSchemaVersion)
        throw Error(QStringLiteral("Veritabanı sürümü %1, bu sunucu en çok %2 tanır")
                        .arg(version)
                        .arg(DevSchemaVersion));
    if (version == 0) {
        DevTransaction tx(db);
        for (const QString &sql : devSchemaStatements())
            devExec(db, sql);
        devExec(db,
                QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)")
                    .arg(DevSchemaVersion));
        tx.commit();
    }
    // Later versions add their migration steps here, one per version.
    if (version == 1) {
        DevTransaction tx(db);
        devExec(db,
                QStringLiteral(
                    "CREATE TABLE STOKRESIM (STOKNO INTEGER PRIMARY KEY, RESIM BLOB NOT NULL)"));
        devExec(db, QStringLiteral("INSERT INTO schema_version (version) VALUES (2)"));
        tx.commit();
    }
    // The old key tables are renamed and kept while the new ones are created from the full schema
    // list, using only the statements for the ADISIRA index and the two key tables.
    // devFillStockKeys is given the renamed tables, which are then dropped.
    if (version >= 1 && version <= 2) {
        // The search keys name items by their place in name order.
        DevTransaction tx(db);
        devExec(db, QStringLiteral("ALTER TABLE STOK ADD COLUMN ADISIRA INTEGER"));
        devExec(db, QStringLiteral("ALTER TABLE STOK_KOD RENAME TO STOK_KOD_V2"));
        devExec(db, QStringLiteral("ALTER TABLE STOK_KELIME RENAME TO STOK_KELIME_V2"));
        // Anchored at the start and ending in a space, so a longer name that only begins with
        // STOK_KOD does not match.
        static const QRegularExpression created(QStringLiteral(
            "^CREATE (UNIQUE INDEX IX_STOK_ADISIRA|TABLE STOK_KOD|TABLE STOK_KELIME) "));
        for (const QString &sql : devSchemaStatements()) {
            if (created.match(sql).hasMatch())
                devExec(db, sql);
        }
        devFillStockKeys(db, QStringLiteral("STOK_KOD_V2"), QStringLiteral("STOK_KELIME_V2"));
        devExec(db, QStringLiteral("DROP TABLE STOK_KOD_V2"));
        devExec(db, QStringLiteral("DROP TABLE STOK_KELIME_V2"));
        devExec(db, QStringLiteral("INSERT INTO schema_version (version) VALUES (3)"));
        tx.commit();
    }
    if (version >= 1 && version <= 3) {
        // Discount texts lose their own "%": the client puts one before them.
        DevTransaction tx(db);
        // Example: an INDIRIM of 10% becomes 10.
        devExec(db, QStringLiteral("UPDATE CARI SET INDIRIM = REPLACE(INDIRIM, '%', '')"));
        devExec(db, QStringLiteral("INSERT INTO schema_version (version) VALUES (4)"));
        tx.commit();
    }

    // Seeding depends on AYAR being empty, not on the schema version. ANALYZE afterwards gives the
    // query planner statistics for the new rows.
    if (devScalar(db, QStringLiteral("SELECT COUNT(*) FROM AYAR")).toInt() == 0) {
        QElapsedTimer timer;
        timer.start();
        DevSeedOptions seed;
        seed.stockCount = m_options.stockCount;
        seedDevDatabase(db, seed);
        // Example: 2500000000 ns divided by 1e9 gives 2.5 s.
        m_seedSeconds = timer.nsecsElapsed() / 1e9;
        m_seeded = true;
        devExec(db, QStringLiteral("ANALYZE"));
    }
}

int DevDatabase::currentProgramVersion()
{
    const QVariant v = devScalar(connection(),
                                 QStringLiteral("SELECT DEGER FROM AYAR WHERE ANAHTAR = ?"),
                                 {QStringLiteral("SURUM")});
    // Falls back to DevProgramVersion when AYAR has no SURUM row or its value is NULL.
    return v.isNull() ? DevProgramVersion : v.toInt();
}

} // namespace qv
