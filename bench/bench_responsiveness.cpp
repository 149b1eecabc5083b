// The UI thread's stalls and the client's memory with the real main window:
// a 5 ms heartbeat timer on the UI thread records the longest gap between
// its ticks while a 100,000-row stock search fills the stock list through
// the window's own search path (search button, page load on the pool, grid
// attach), and while the ticker and the lower banner scroll. The memory
// figure is the peak resident size of a fresh client process across its
// first 100,000-row search, above its idle size with the main window shown.
//
// The development server runs as a process of its own on the catalogue of
// 600,000 items that bench_searchstages seeds (once, several minutes), so
// this process holds the client's share alone.
//
//   bench_responsiveness --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "RealTimeMarquee.h"
#include "Unit1.h"
#include "baglantiu.h"
#include "childprocess.h"
#include "connection.h"
#include "dataset.h"
#include "processstats.h"
#include "proxim.h"
#include "uppercaseedit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr int kItems = 600000;
constexpr int kRows = 100000;
constexpr int kBeatMs = 5;
const QString kText = QStringLiteral("FRE");

std::unique_ptr<qvchild::ChildProcess> g_server;
std::uint16_t g_port = 0;
std::unique_ptr<TForm1> g_form;

void startServer()
{
    const QString dir = QDir::tempPath() + QStringLiteral("/quorvel-bench");
    QDir().mkpath(dir);
    g_port = qvchild::freePort();
    g_server = std::make_unique<qvchild::ChildProcess>(
        QV_DEVSERVER_EXE,
        std::vector<std::string>{
            "--port",
            std::to_string(g_port),
            "--web-port",
            "0",
            "--db",
            (dir + QStringLiteral("/stages-%1.sqlite").arg(kItems)).toStdString(),
            "--seed-stock",
            std::to_string(kItems),
            "--search-limit",
            std::to_string(kRows),
            "--quiet"});
    // A new catalogue is seeded before the server listens.
    if (!qvchild::waitForPort(g_port, 30 * 60 * 1000))
        throw std::runtime_error("the development server did not start");
}

void pointAt(qv::SQLConnection &c)
{
    c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
    c.params()[QStringLiteral("Port")] = QString::number(g_port);
}

// The main window signed in as the demo dealer, shown at a desktop size.
TForm1 &form()
{
    if (!g_form) {
        g_form = std::make_unique<TForm1>();
        qv::SQLConnection c;
        pointAt(c);
        c.open();
        TServerMethods1Client proxy(c.DBXConnection_());
        g_form->sbilgi = std::make_unique<TSonucBilgisi>();
        g_form->sbilgi->Kopyala(*proxy.BuyukGetir(QStringLiteral("DEMO-BAYI-0001")));
        pointAt(*g_form->bagc);
        g_form->resize(1350, 800);
        g_form->show();
        QApplication::processEvents();
    }
    return *g_form;
}

// The gaps between the ticks of a timer on the UI thread; tick() decides
// after each gap whether to go on.
struct Heartbeat
{
    double run(const std::function<bool(double gapMs, double sinceStartMs)> &tick)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        QEventLoop loop;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(kBeatMs);
        QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
            const qint64 now = clock.nsecsElapsed();
            const double gap = double(now - last) / 1e6;
            last = now;
            if (!tick(gap, double(now) / 1e6))
                loop.quit();
        });
        beat.start();
        loop.exec();
        return double(clock.nsecsElapsed()) / 1e6;
    }
};

struct SearchStalls
{
    double load = 0;   // longest gap while the search ran in the background
    double attach = 0; // the gap of the completion (grid attach) and the first paints after it
    double total = 0;  // search button to completion
    std::size_t rows = 0;
};

SearchStalls searchOnce(TForm1 &f)
{
    SearchStalls s;
    f.araedit->setText(kText);
    f.SpeedButton2Click();
    double doneAt = -1;
    Heartbeat().run([&](double gap, double at) {
        if (doneAt < 0) {
            if (f.stockSearchRunning()) {
                s.load = std::max(s.load, gap);
                return true;
            }
            doneAt = at;
            s.total = at;
        }
        s.attach = std::max(s.attach, gap);
        return at - doneAt < 300; // the grid's first paints come after the attach
    });
    s.rows = f.stok->recordCount();
    return s;
}

void BM_SearchFillStall(benchmark::State &state)
{
    TForm1 &f = form();
    double attach = 0, total = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        const SearchStalls s = searchOnce(f);
        state.SetIterationTime(s.load / 1e3);
        attach += s.attach;
        total += s.total;
        rows = s.rows;
    }
    state.counters["attach_ms"] = benchmark::Counter(attach, benchmark::Counter::kAvgIterations);
    state.counters["search_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = double(rows);
    if (rows != std::size_t(kRows))
        state.SkipWithError("the search did not fill the expected rows");
}

// The ticker text and the lower banner as the start-up loads them.
void loadTicker(TForm1 &f)
{
    std::atomic<bool> done = false;
    std::thread loader([&] {
        f.LoadTicker();
        f.BannerREsimAlAlt();
        done = true;
    });
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    loader.join();
}

void BM_TickerScrollStall(benchmark::State &state)
{
    TForm1 &f = form();
    static bool loaded = false;
    if (!loaded) {
        loadTicker(f);
        loaded = true;
    }
    for (auto _ : state) {
        double longest = 0;
        Heartbeat().run([&](double gap, double at) {
            longest = std::max(longest, gap);
            return at < 2000;
        });
        state.SetIterationTime(longest / 1e3);
    }
    state.counters["ticker_items"] = double(f.kayanyazi->Items()->Count());
}

BENCHMARK(BM_SearchFillStall)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickerScrollStall)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A fresh client process per measurement: the peak of its first search. The
// time is that process's whole run; the figures are the counters.
void BM_PeakMemory100k(benchmark::State &state)
{
    double idle = 0, peak = 0;
    for (auto _ : state) {
        qvchild::ChildProcess p(QApplication::applicationFilePath().toStdString(),
                                {"--memory", std::to_string(g_port)},
                                {},
                                qvchild::ChildProcess::Capture::Stdout);
        std::string line;
        double i = -1, k = -1;
        while (p.readLine(line, 120000))
            if (std::sscanf(line.c_str(), "memory idle %lf peak %lf", &i, &k) == 2)
                break;
        p.wait(30000);
        if (i < 0) {
            state.SkipWithError("the client process gave no figures");
            return;
        }
        idle += i;
        peak += k;
    }
    using C = benchmark::Counter;
    state.counters["idle_MB"] = C(idle, C::kAvgIterations);
    state.counters["peak_MB"] = C(peak, C::kAvgIterations);
    state.counters["above_idle_MB"] = C(peak - idle, C::kAvgIterations);
}

BENCHMARK(BM_PeakMemory100k)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int memoryProbe(std::uint16_t port)
{
    g_port = port;
    TForm1 &f = form();
    // Idle: the main window shown and painted, nothing loaded.
    Heartbeat().run([](double, double at) { return at < 500; });
    const double idle = qvbench::residentMB();
    qvbench::resetPeakResident();
    searchOnce(f);
    std::printf("memory idle %.1f peak %.1f\n", idle, qvbench::peakResidentMB());
    std::fflush(stdout);
    std::_Exit(0); // the window's teardown is not measured
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--memory") == 0)
        return memoryProbe(std::uint16_t(std::atoi(argv[2])));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    startServer();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_form.reset();
    g_server.reset();
    return 0;
}
