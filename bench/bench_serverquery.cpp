// The development server's stock search over 200,000 items: a 3-letter text,
// a part number prefix and one OEM number, each with the server's default
// row limit (2,000) and with 10,000 rows. Beside it, the statement the server
// used before the search keys named items by their place in name order, run
// on key tables of that layout built from the same data (rows only read, not
// priced: the previous search cost at least that much).
//
//   bench_serverquery --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "database.h"
#include "seed.h"
#include "sqlutil.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <memory>

namespace {

// Every database() instance opens the file named from this count, so changing it points at a
// different file, which is seeded anew on first use.
constexpr int kItems = 200000;

const QString &dbPath()
{
    // Kept between runs: seeding 200,000 items takes minutes.
    static const QString path = [] {
        const QString dir = QDir::tempPath() + QStringLiteral("/quorvel-bench");
        QDir().mkpath(dir);
        return dir + QStringLiteral("/search-%1.sqlite").arg(kItems);
    }();
    return path;
}

// One DevDatabase per row limit, all on the same file and kept for the whole run; limit 0 is the
// shared handle that seeds the file and serves the key tables.
qv::DevDatabase &database(int limit)
{
    static std::map<int, std::unique_ptr<qv::DevDatabase>> dbs;
    auto &db = dbs[limit];
    if (!db) {
        qv::DevDatabaseOptions o;
        o.path = dbPath();
        o.stockCount = kItems;
        o.searchLimit = limit;
        db = std::make_unique<qv::DevDatabase>(o);
    }
    return *db;
}

// The key tables as they were: (key, STOKNO).
void ensurePreviousKeyTables()
{
    const QSqlDatabase db = database(0).connection();
    // BENCH_STOK_KELIME is the last table created and is committed together with BENCH_STOK_KOD at
    // the end, so finding it means both tables are already built.
    if (qv::devScalar(
            db,
            QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'BENCH_STOK_KELIME'"))
            .toInt()
        > 0)
        return;
    qv::DevTransaction tx(db);
    // The rows are inserted in key order to match the WITHOUT ROWID primary keys, and ANALYZE then
    // gives the planner statistics for the new tables.
    for (const char *sql : {
             "CREATE TABLE BENCH_STOK_KOD (KOD TEXT NOT NULL, STOKNO INTEGER NOT NULL, "
             "PRIMARY KEY (KOD, STOKNO)) WITHOUT ROWID",
             "INSERT INTO BENCH_STOK_KOD SELECT k.KOD, s.STOKNO FROM STOK_KOD k "
             "JOIN STOK s USING (ADISIRA) ORDER BY 1, 2",
             "CREATE TABLE BENCH_STOK_KELIME (KELIME TEXT NOT NULL, STOKNO INTEGER NOT NULL, "
             "PRIMARY KEY (KELIME, STOKNO)) WITHOUT ROWID",
             "INSERT INTO BENCH_STOK_KELIME SELECT k.KELIME, s.STOKNO FROM STOK_KELIME k "
             "JOIN STOK s USING (ADISIRA) ORDER BY 1, 2",
             "ANALYZE",
         })
        qv::devExec(db, QString::fromLatin1(sql));
    tx.commit();
}

enum Kind { kText, kPartPrefix, kOem };

// The typed text and its folded words.
struct Text
{
    QString typed;
    QStringList words;
};

const Text &text(int kind)
{
    // The three texts are built once, on first use, in Kind order. The OEM number is read from
    // item 1000 so that it is sure to exist in the seed, and its word has '-' and ' ' removed.
    static const std::array<Text, 3> texts = [] {
        const QString oem
            = qv::devScalar(database(0).connection(),
                            QStringLiteral("SELECT OEMNO FROM STOK WHERE STOKNO = 1000"))
                  .toString();
        return std::array<Text, 3>{
            Text{QStringLiteral("FRE"), {QStringLiteral("FRE")}},
            Text{QStringLiteral("0 986"), {QStringLiteral("0"), QStringLiteral("986")}},
            Text{oem, {QString(oem).remove(u'-').remove(u' ')}},
        };
    }();
    return texts[std::size_t(kind)];
}

const char *kindName(int kind)
{
    static const char *names[] = {"3 letters FRE", "part prefix 0 986", "OEM number"};
    return names[kind];
}

// Gives the exclusive upper bound of a prefix range by raising the last character by one: "FRE"
// becomes "FRF", so KOD >= 'FRE' AND KOD < 'FRF' matches every value that starts with FRE.
QString prefixEnd(const QString &prefix)
{
    QString end = prefix;
    end.back() = QChar(end.back().unicode() + 1);
    return end;
}

void BM_SearchStock(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const int limit = int(state.range(1));
    qv::DevDatabase &db = database(limit);
    std::size_t rows = 0;
    for (auto _ : state) {
        const qv::TableData t = db.searchStock(text(kind).typed, qv::DevDemoDealerCarino, 0);
        rows = t.rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(kindName(kind));
    state.counters["rows"] = double(rows);
}

// The previous statement, its rows stepped through and every value read.
void BM_PreviousQuery(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const int limit = int(state.range(1));
    ensurePreviousKeyTables();
    const QStringList &words = text(kind).words;
    const QString whole = words.join(QString());
    // Code-prefix hits are tagged R 0 and items whose words match every typed prefix are tagged R
    // 1. MIN(R) per STOKNO then ranks code hits first, each group in name order.
    QString sql
        = QStringLiteral("SELECT STOKNO, 0 AS R FROM BENCH_STOK_KOD WHERE KOD >= ? AND KOD < ? "
                         "UNION ALL SELECT STOKNO, 1 FROM (");
    for (int i = 0; i < words.size(); ++i) {
        if (i)
            sql += QStringLiteral(" INTERSECT ");
        sql += QStringLiteral(
            "SELECT STOKNO FROM BENCH_STOK_KELIME WHERE KELIME >= ? AND KELIME < ?");
    }
    sql += u')';
    sql = QStringLiteral(
              "SELECT s.DURUM, s.OEM1, s.OEM2, s.OEM3, s.OEM4, s.BARKOD, s.ADI, s.STOKNO, "
              "s.FINISHKOD, s.URETICIKODU, s.RESIM, s.BARKODNO, s.DIGERADI, s.DPKOD, s.OEMNO, "
              "s.BIRIM, s.MARKA, s.MODEL, s.ANAGRUP, s.OZELKOD, s.KALAN, s.PKOD, s.KDV, "
              "s.ALINANSIPARIS, s.VERILENSIPARIS, s.LISTEFIYAT1, s.KAMPFIYAT, s.KAMPANYA, s.YENI "
              "FROM (SELECT STOKNO, MIN(R) AS R FROM (%1) h GROUP BY STOKNO) m "
              "JOIN STOK s ON s.STOKNO = m.STOKNO ORDER BY m.R, s.ADI, s.STOKNO LIMIT %2")
              .arg(sql)
              .arg(limit);
    // The statement reads the key tables through the limit-0 handle; its own LIMIT comes from the
    // benchmark argument.
    const QSqlDatabase db = database(0).connection();
    std::size_t rows = 0;
    for (auto _ : state) {
        // The statement is prepared again in every iteration, so preparing it counts in the
        // timing.
        qv::DevQuery q(db, sql);
        // Bind positions follow the statement text: 0 and 1 take the whole joined text, then 2+2i
        // and 3+2i take word i. For "0 986" that is "0986" at 0 and 1, "0" at 2 and 3, and "986"
        // at 4 and 5.
        q.bind(0, whole);
        q.bind(1, prefixEnd(whole));
        for (int i = 0; i < words.size(); ++i) {
            q.bind(2 + 2 * i, words[i]);
            q.bind(3 + 2 * i, prefixEnd(words[i]));
        }
        q.exec();
        rows = 0;
        while (q.next()) {
            // 29 is the number of columns in the select list; changing that list means changing
            // this count.
            for (int c = 0; c < 29; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
    }
    state.SetLabel(kindName(kind));
    state.counters["rows"] = double(rows);
}

// Registers six cases, limits 2,000 and 10,000 crossed with the three kinds. Each kind's value
// indexes both texts and names.
void searchArgs(benchmark::internal::Benchmark *b)
{
    for (int limit : {2000, 10000})
        for (int kind : {kText, kPartPrefix, kOem})
            b->Args({kind, limit});
}

BENCHMARK(BM_SearchStock)->Apply(searchArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviousQuery)->Apply(searchArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The first build seeds a missing file here, before the benchmarks start. The key tables are
    // built inside BM_PreviousQuery before its timed loop.
    database(0); // seeds on the first run, outside the timings
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
