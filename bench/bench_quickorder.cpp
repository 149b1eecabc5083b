// Ordering by part number on the real main window against the development
// server with its default catalogue of 20,000 items over loopback:
//   - pasting 200 part numbers until every line is looked up;
//   - "Sepete Aktar" of those 200 lines until the basket page shows them;
//   - the keys a dealer presses for one known part number with a quantity
//     (reported as counters: the number's own characters and the keys
//     pressed in all; the aim is the characters plus three).
//
//   bench_quickorder --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "Unit1.h"
#include "baglantiu.h"
#include "childprocess.h"
#include "connection.h"
#include "dataset.h"
#include "loginrecord.h"
#include "messageseam.h"
#include "quickorderpage.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The number of part numbers pasted and sent to the basket in each iteration.
constexpr int kLines = 200;

std::unique_ptr<qvchild::ChildProcess> g_server;
std::uint16_t g_port = 0;
QString g_db;
std::unique_ptr<TForm1> g_form;
QuickOrderPage *g_page = nullptr;
QStringList g_codes;

// Deletes any earlier database file and starts the development server on a free port with that
// file. It waits up to ten minutes for the port to accept connections. A failure throws out of
// main before any benchmark runs.
void startServer()
{
    const QString dir = QDir::tempPath() + QStringLiteral("/quorvel-bench");
    QDir().mkpath(dir);
    g_db = dir + QStringLiteral("/quickorder-20000.sqlite");
    QFile::remove(g_db); // a fresh basket and catalogue each run
    g_port = qvchild::freePort();
    g_server
        = std::make_unique<qvchild::ChildProcess>(QV_DEVSERVER_EXE,
                                                  std::vector<std::string>{"--port",
                                                                           std::to_string(g_port),
                                                                           "--web-port",
                                                                           "0",
                                                                           "--db",
                                                                           g_db.toStdString(),
                                                                           "--quiet"});
    if (!qvchild::waitForPort(g_port, 10 * 60 * 1000))
        throw std::runtime_error("the development server did not start");
}

// Runs one statement on the server's SQLite file through a separate connection named "b". It
// returns column 0 of the first row, or an invalid QVariant when there is no row, and appends
// column 0 of every row to column when one is given. The inner scope ends the query and the
// database handle before removeDatabase, because Qt expects no handle to that connection to remain
// in use when it is removed.
QVariant query(const QString &statement, QStringList *column = nullptr)
{
    QVariant first;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("b"));
        db.setDatabaseName(g_db);
        db.open();
        QSqlQuery q(db);
        q.exec(statement);
        while (q.next()) {
            if (!first.isValid())
                first = q.value(0);
            if (column)
                column->append(q.value(0).toString());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("b"));
    return first;
}

// Sends a connection to the local server on g_port through its HostName and Port parameters.
void pointAt(qv::SQLConnection &c)
{
    c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
    c.params()[QStringLiteral("Port")] = QString::number(g_port);
}

void showWindow()
{
    // Message boxes are answered with OK at once, so no modal dialog stops the run.
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    g_form = std::make_unique<TForm1>();
    qv::SQLConnection c;
    pointAt(c);
    g_form->sbilgi = std::make_unique<TSonucBilgisi>();
    // The login record is read through a separate connection, then the window's own connection is
    // pointed at the same server.
    ReadLoginRecord(c, QStringLiteral("DEMO-BAYI-0001"), *g_form->sbilgi);
    pointAt(*g_form->bagc);
    g_form->resize(1350, 800);
    g_form->show();
    // The quick order tab is made current before its page is found among the window's children.
    g_form->sPageControl1->setCurrentWidget(g_form->shizlisiparis);
    g_page = g_form->findChild<QuickOrderPage *>();
    // Items spread over the catalogue, as a restocking list is.
    query(QStringLiteral("SELECT BARKOD FROM STOK WHERE STOKNO % 97 = 0 ORDER BY STOKNO LIMIT %1")
              .arg(kLines),
          &g_codes);
}

// Pumps events in slices of up to 5 ms until done() holds or 120 s pass. It returns done() once
// more, so a condition that became true on the last pass still counts as met.
bool waitUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(120000);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void pasteAll()
{
    g_page->ClearLines();
    // Each code gets the quantity 2, for example "A 2\nB 2\n". The final " 2\n" ends the last line
    // the same way as the others. ClearLines first, so every iteration pastes into an empty list.
    g_page->PasteText(g_codes.join(QStringLiteral(" 2\n")) + QStringLiteral(" 2\n"));
}

void BM_Paste200UntilResolved(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        pasteAll();
        // The manual time runs from the paste until the page is no longer busy, which means every
        // lookup has ended.
        if (!waitUntil([] { return !g_page->busy(); }))
            state.SkipWithError("the lookups did not end");
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    // The counters come from the lines left by the last iteration: how many lines exist and how
    // many are in the Found state.
    int found = 0;
    for (const QuickOrderLine &l : g_page->model()->lines())
        found += l.state == QuickLineState::Found ? 1 : 0;
    state.counters["lines"] = g_page->model()->lineCount();
    state.counters["found"] = found;
}
BENCHMARK(BM_Paste200UntilResolved)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SendToBasket200UntilShown(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Untimed setup removes basket rows that have no order number. It then pastes again and
        // waits for the lookups, so each timed send puts the same 200 resolved lines into a basket
        // without unordered lines.
        query(QStringLiteral("DELETE FROM SEPET WHERE SIPARISNO IS NULL"));
        pasteAll();
        waitUntil([] { return !g_page->busy(); });
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        g_page->SendToBasket();
        // The basket counts as shown once the page is idle, the basket load has ended and the
        // basket dataset holds at least kLines rows.
        const bool shown = waitUntil([] {
            return !g_page->busy() && !g_form->basketLoading()
                   && g_form->sepet->recordCount() >= std::size_t(kLines);
        });
        if (!shown)
            state.SkipWithError("the basket did not show the lines");
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["basket_lines"] = double(g_form->sepet->recordCount());
}
BENCHMARK(BM_SendToBasket200UntilShown)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_KeysForOnePartNumber(benchmark::State &state)
{
    const QString code = g_codes.value(0);
    int keys = 0;
    for (auto _ : state) {
        g_page->ClearLines();
        g_form->activateWindow();
        // Ctrl+3 is pressed before the count is reset, so it is not included in keys. Every key
        // after it goes to whichever widget has focus at that moment.
        QTest::keyClick(g_form.get(), Qt::Key_3, Qt::ControlModifier);
        keys = 0;
        auto key = [&keys](auto k) {
            QTest::keyClick(QApplication::focusWidget(), k);
            ++keys;
        };
        // Each character of the part number goes in as one char key click, so keys ends at the
        // code's length plus three: Return, '4', Return.
        for (QChar c : code)
            key(c.toLatin1());
        key(Qt::Key_Return);
        key('4');
        key(Qt::Key_Return);
        waitUntil([] { return !g_page->busy(); });
        // Entry is taken as successful only when exactly one line exists and its quantity is 4.
        if (g_page->model()->lineCount() != 1 || g_page->model()->lines()[0].quantity != 4)
            state.SkipWithError("the line was not entered");
    }
    state.counters["code_chars"] = double(code.size());
    state.counters["keys"] = keys;
}
BENCHMARK(BM_KeysForOnePartNumber)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // This benchmark always forces the offscreen platform. The Turkish locale becomes the default
    // for every QLocale created afterward.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    benchmark::Initialize(&argc, argv);
    // The server and the signed-in window are set up once and shared by all three benchmarks. At
    // the end the window is destroyed before the server process.
    startServer();
    showWindow();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_form.reset();
    g_server.reset();
    return 0;
}
