// A stock search of 1,000, 10,000 and 100,000 rows, stage by stage: the
// server's query, encoding the reply, decoding it, filling the stock list's
// dataset and attaching the grid; beside them the raw loopback transfer of the
// same bytes (the transfer limit) and the whole search end to end through the
// real transport to the development server. Prints a table of the medians.
//
// The catalogue has 600,000 items so that the 3-letter text finds more than
// 100,000; the database is seeded once (several minutes) and kept.
//
//   bench_searchstages --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "Unit1.h"
#include "baglantiu.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "devserver.h"
#include "loopback.h"
#include "proxim.h"
#include "seed.h"
#include "tablecodec.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <thread>

namespace {

constexpr int kItems = 600000;
const QString kText = QStringLiteral("FRE");

QString dbPath()
{
    // Kept between runs: seeding is not what is measured.
    const QString dir = QDir::tempPath() + QStringLiteral("/quorvel-bench");
    QDir().mkpath(dir);
    return dir + QStringLiteral("/stages-%1.sqlite").arg(kItems);
}

// One server per row limit, all on the same database.
struct Server
{
    std::unique_ptr<qv::DevServer> server;
    std::unique_ptr<TSonucBilgisi> login;

    explicit Server(int rows)
    {
        qv::DevServerOptions o;
        o.database.path = dbPath();
        o.database.stockCount = kItems;
        o.database.searchLimit = rows;
        o.port = 0;
        server = std::make_unique<qv::DevServer>(o);
        server->start();
        auto c = connect();
        TServerMethods1Client proxy(c->DBXConnection_());
        login = std::make_unique<TSonucBilgisi>();
        login->Kopyala(*proxy.BuyukGetir(QStringLiteral("DEMO-BAYI-0001")));
    }

    std::unique_ptr<qv::SQLConnection> connect() const
    {
        auto c = std::make_unique<qv::SQLConnection>();
        c->params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        c->params()[QStringLiteral("Port")] = QString::number(server->port());
        c->open();
        return c;
    }

    // StokAraGetir as the stock list calls it: a connection of its own.
    std::shared_ptr<qv::TableData> search() const
    {
        auto c = connect();
        TServerMethods1Client proxy(c->DBXConnection_());
        auto copy = std::make_unique<TSonucBilgisi>();
        copy->Kopyala(*login);
        return proxy.StokAraGetir(kText, std::move(copy));
    }
};

// Made on first use, let go before the application object.
std::map<int, std::unique_ptr<Server>> g_servers;
std::map<int, std::unique_ptr<qv::DevDatabase>> g_databases;
std::unique_ptr<TForm1> g_form;

Server &server(int rows)
{
    auto &s = g_servers[rows];
    if (!s)
        s = std::make_unique<Server>(rows);
    return *s;
}

qv::DevDatabase &database(int rows)
{
    auto &db = g_databases[rows];
    if (!db) {
        qv::DevDatabaseOptions o;
        o.path = dbPath();
        o.stockCount = kItems;
        o.searchLimit = rows;
        db = std::make_unique<qv::DevDatabase>(o);
    }
    return *db;
}

// The reply of each size as it travels, made once.
struct Reply
{
    qv::TableData table;
    std::string json;
    simdjson::padded_string padded;
};

const Reply &reply(int rows)
{
    static std::map<int, Reply> replies;
    auto it = replies.find(rows);
    if (it == replies.end()) {
        Reply r;
        r.table = database(rows).searchStock(kText, qv::DevDemoDealerCarino, 0);
        qv::encodeTable(r.table, r.json);
        r.padded = simdjson::padded_string(r.json);
        it = replies.emplace(rows, std::move(r)).first;
    }
    return it->second;
}

void rowsCounter(benchmark::State &state, std::size_t rows)
{
    state.counters["rows"] = double(rows);
}

// CPU time of all the process's threads (client and server side alike).
double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The work of one iteration on every thread. The server and the client take
// turns, so on a machine with nothing else running this is about the wall
// time; on a busy one it shows how much of the wall time was waiting.
class ProcessCpu
{
public:
    explicit ProcessCpu(benchmark::State &state)
        : m_state(state)
        , m_start(processCpuMs())
    {}
    ~ProcessCpu()
    {
        m_state.counters["cpu_ms"]
            = benchmark::Counter(processCpuMs() - m_start, benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State &m_state;
    double m_start;
};

void BM_1_ServerQuery(benchmark::State &state)
{
    qv::DevDatabase &db = database(int(state.range(0)));
    std::size_t rows = 0;
    ProcessCpu cpu(state);
    for (auto _ : state)
        rows = db.searchStock(kText, qv::DevDemoDealerCarino, 0).rowCount();
    rowsCounter(state, rows);
}

// The server serves each connection on a thread of its own, which opens its
// own database connection: the query as each search's connection meets it.
void BM_1_ServerQueryNewThread(benchmark::State &state)
{
    qv::DevDatabase &db = database(int(state.range(0)));
    std::size_t rows = 0;
    ProcessCpu cpu(state);
    for (auto _ : state) {
        std::thread([&] {
            rows = db.searchStock(kText, qv::DevDemoDealerCarino, 0).rowCount();
        }).join();
    }
    rowsCounter(state, rows);
}

void BM_2_Encode(benchmark::State &state)
{
    const Reply &r = reply(int(state.range(0)));
    std::string out;
    for (auto _ : state) {
        out.clear();
        qv::encodeTable(r.table, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MB"] = double(r.json.size()) / 1e6;
}

// The transfer limit: the reply's bytes through a loopback socket.
void BM_3_RawLoopbackTransfer(benchmark::State &state)
{
    const std::string &body = reply(int(state.range(0))).json;
    {
        LoopbackPeer peer(body);
        for (auto _ : state)
            peer.transfer();
    }
    state.counters["MB"] = double(body.size()) / 1e6;
}

void BM_4_Decode(benchmark::State &state)
{
    const Reply &r = reply(int(state.range(0)));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        qv::TableData table;
        qv::decodeTable(parser.parse(r.padded).value(), table);
        benchmark::DoNotOptimize(table);
    }
}

// What the search task does with the reply: the dataset takes the rows.
void BM_5_DatasetFill(benchmark::State &state)
{
    const Reply &r = reply(int(state.range(0)));
    qv::Dataset stok;
    for (auto _ : state) {
        stok.disableControls();
        stok.setData(r.table);
        stok.fieldIndexOrThrow(u"IND1");
        qv::FormatFloatFields(stok);
        stok.enableControls();
    }
}

TForm1 &form()
{
    if (!g_form) {
        g_form = std::make_unique<TForm1>();
        g_form->resize(1350, 800);
        g_form->show();
    }
    return *g_form;
}

// The UI thread's part: the grid takes the filled dataset.
void BM_6_GridAttach(benchmark::State &state)
{
    TForm1 &f = form();
    f.cxGrid1->detach();
    f.stok->setData(reply(int(state.range(0))).table);
    qv::FormatFloatFields(*f.stok);
    for (auto _ : state) {
        f.cxGrid1->detach();
        f.cxGrid1->setDataset(f.stok);
        QApplication::processEvents();
    }
    f.cxGrid1->detach();
}

// The whole search: call, dataset fill and grid attach.
void BM_7_EndToEnd(benchmark::State &state)
{
    const Server &s = server(int(state.range(0)));
    TForm1 &f = form();
    std::size_t rows = 0;
    ProcessCpu cpu(state);
    for (auto _ : state) {
        f.cxGrid1->detach();
        const std::shared_ptr<qv::TableData> table = s.search();
        f.stok->disableControls();
        f.stok->setData(std::move(*table)); // as the search task does
        f.stok->fieldIndexOrThrow(u"IND1");
        qv::FormatFloatFields(*f.stok);
        f.stok->enableControls();
        f.cxGrid1->setDataset(f.stok);
        QApplication::processEvents();
        rows = f.stok->recordCount();
    }
    f.cxGrid1->detach();
    rowsCounter(state, rows);
}

// Part of every search: the client opens a connection of its own for it.
void BM_8_ConnectionOpen(benchmark::State &state)
{
    const Server &s = server(int(state.range(0)));
    for (auto _ : state) {
        auto c = s.connect();
        benchmark::DoNotOptimize(c);
    }
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_1_ServerQuery)->Apply(sizes);
BENCHMARK(BM_1_ServerQueryNewThread)->Apply(sizes);
BENCHMARK(BM_2_Encode)->Apply(sizes);
BENCHMARK(BM_3_RawLoopbackTransfer)->Apply(sizes);
BENCHMARK(BM_4_Decode)->Apply(sizes);
BENCHMARK(BM_5_DatasetFill)->Apply(sizes);
BENCHMARK(BM_6_GridAttach)->Apply(sizes);
BENCHMARK(BM_7_EndToEnd)->Apply(sizes);
BENCHMARK(BM_8_ConnectionOpen)->Apply(sizes);

// Keeps the console output and remembers each benchmark's median (or its
// only run) for the table.
class TableReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
                continue;
            const std::string name = r.run_name.function_name;
            const int rows = std::stoi(r.run_name.args);
            const double ms = r.GetAdjustedRealTime(); // in the benchmark's unit (ms)
            medians[name][rows] = ms;
            if (const auto cpu = r.counters.find("cpu_ms"); cpu != r.counters.end())
                medians[name + "/cpu"][rows] = cpu->second.value;
        }
    }
    std::map<std::string, std::map<int, double>> medians;
};

void printTable(const TableReporter &rep)
{
    static const std::pair<const char *, const char *> stages[] = {
        {"BM_1_ServerQuery", "server query (in process)"},
        {"BM_1_ServerQueryNewThread", "server query on a new thread and connection"},
        {"BM_2_Encode", "encoding"},
        {"BM_4_Decode", "decoding"},
        {"BM_5_DatasetFill", "dataset fill"},
        {"BM_6_GridAttach", "grid model attach"},
        {"BM_8_ConnectionOpen", "connection open (one per search)"},
        {"BM_7_EndToEnd", "end to end (real transport)"},
        {"BM_7_EndToEnd/cpu", "end to end, CPU time of all threads"},
        {"BM_3_RawLoopbackTransfer", "raw loopback transfer (limit)"},
    };
    const int sizes[] = {1000, 10000, 100000};
    auto value = [&](const char *name, int rows) {
        auto it = rep.medians.find(name);
        if (it == rep.medians.end() || !it->second.count(rows))
            return -1.0;
        return it->second.at(rows);
    };
    std::printf("\nStock search by stage, median wall time in ms\n\n");
    std::printf("| stage | 1,000 rows | 10,000 rows | 100,000 rows |\n|---|---:|---:|---:|\n");
    auto row = [&](const char *label, auto get) {
        std::printf("| %s |", label);
        for (int n : sizes) {
            const double v = get(n);
            if (v < 0)
                std::printf(" - |");
            else
                std::printf(" %.2f |", v);
        }
        std::printf("\n");
    };
    for (const auto &[name, label] : stages)
        row(label, [&](int n) { return value(name, n); });
    // What the whole search spends beyond the measured stages: the transfer
    // through the real transport, the login record, the server's threads.
    row("transport beyond the stages", [&](int n) {
        double sum = 0;
        for (const char *s : {"BM_1_ServerQuery",
                              "BM_2_Encode",
                              "BM_4_Decode",
                              "BM_5_DatasetFill",
                              "BM_6_GridAttach",
                              "BM_7_EndToEnd",
                              "BM_8_ConnectionOpen"}) {
            if (value(s, n) < 0)
                return -1.0;
        }
        for (const char *s : {"BM_1_ServerQuery",
                              "BM_2_Encode",
                              "BM_4_Decode",
                              "BM_5_DatasetFill",
                              "BM_6_GridAttach"})
            sum += value(s, n);
        return value("BM_7_EndToEnd", n) - sum;
    });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    database(0); // seeds a missing database outside the timings
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable(reporter);
    benchmark::Shutdown();
    g_form.reset();
    for (auto &entry : g_servers)
        entry.second->server->stop();
    g_servers.clear();
    g_databases.clear();
    return 0;
}
