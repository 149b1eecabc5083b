// How the stock list's grid behaves with a big search result: attaching the
// rows, sorting by a header click, a header filter, the filter's value list,
// and scrolling a page with painting. The grid is the main window's own,
// with its columns, pictures and price cell.

#include "Unit1.h"

#include "dataset.h"
#include "dbgrid.h"
#include "stockfixture.h"

#include <QApplication>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

// A shown main window whose stock dataset holds a generated table of the given row count, attached
// to its own stock grid, so each benchmark measures the grid as it behaves on screen.
struct Window
{
    explicit Window(std::size_t rows)
    {
        form.resize(1350, 800);
        form.show();
        // The generated table replaces the window's stock data. Float fields are formatted before
        // the grid is attached. processEvents lets the attach's layout and first paints finish
        // before any timing starts.
        form.stok->setData(qvbench::makeStockTable(rows));
        qv::FormatFloatFields(*form.stok);
        form.cxGrid1->setDataset(form.stok);
        QApplication::processEvents();
    }
    qv::DBGrid &grid() { return *form.cxGrid1; }
    // The column's index in the grid, looked up by its field name.
    int column(const char16_t *field) { return grid().columnByFieldName(field)->index(); }

    TForm1 form;
};

void BM_GridAttach(benchmark::State &state)
{
    Window w(std::size_t(state.range(0)));
    // Each iteration detaches the same dataset and attaches it again, so the time covers
    // rebuilding the grid's model over every row plus the events that follow.
    for (auto _ : state) {
        w.grid().detach();
        w.grid().setDataset(w.form.stok);
        QApplication::processEvents();
    }
}

void BM_GridSortByName(benchmark::State &state)
{
    Window w(std::size_t(state.range(0)));
    const int adi = w.column(u"ADI");
    for (auto _ : state) {
        w.grid().proxy()->sort(adi, Qt::AscendingOrder);
        QApplication::processEvents();
        // Clearing the sort (column -1) goes untimed, so every timed sort starts from the unsorted
        // source order.
        state.PauseTiming();
        w.grid().proxy()->sort(-1);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_GridFilterBrand(benchmark::State &state)
{
    Window w(std::size_t(state.range(0)));
    const int marka = w.column(u"MARKA");
    // The first of the column's distinct values serves as the filter, so only that brand's rows
    // remain visible while it applies.
    const QString brand = w.grid().distinctValues(marka).value(0);
    for (auto _ : state) {
        w.grid().setColumnFilter(marka, {brand});
        QApplication::processEvents();
        state.PauseTiming();
        w.grid().clearFilter();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_GridFilterValues(benchmark::State &state)
{
    Window w(std::size_t(state.range(0)));
    const int marka = w.column(u"MARKA");
    // DoNotOptimize keeps the computed value list from being dropped as unused.
    for (auto _ : state)
        benchmark::DoNotOptimize(w.grid().distinctValues(marka));
}

void BM_GridScrollPage(benchmark::State &state)
{
    Window w(std::size_t(state.range(0)));
    QScrollBar *bar = w.grid().view()->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        // Each iteration moves one page further and wraps to the top past the maximum, so every
        // timed repaint draws a different page. repaint() paints before it returns.
        value += bar->pageStep();
        if (value > bar->maximum())
            value = 0;
        bar->setValue(value);
        w.grid().view()->viewport()->repaint();
    }
}

} // namespace

BENCHMARK(BM_GridAttach)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSortByName)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFilterBrand)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFilterValues)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridScrollPage)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the environment already names one, so the benchmark runs
    // without a display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
