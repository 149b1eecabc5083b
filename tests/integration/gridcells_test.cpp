// Every grid of the client, loaded from the development server under a
// Turkish locale and the program's look, shows its amounts, dates and counts
// whole: no such cell, no footer and no word of a caption is narrower than
// its text.

#include "signedinfixture.h"

#include "ayrinti_faturau.h"
#include "ayrinti_siparisu.h"
#include "ayrinti_tahsilatu.h"
#include "bakiyesiparisleru.h"
#include "cariekstre.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dbgridfilter.h"
#include "hareket_stoku.h"
#include "raporformu.h"
#include "seccariu.h"
#include "theme.h"
#include "tumsiparislerU.h"
#include "uppercaseedit.h"

#include <QApplication>
#include <QDateEdit>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using qvtest::MainWindowOnServer;

// Rounds the fractional advance up, so a text that needs 41.2 pixels counts as 42 against the
// whole-pixel section widths it is compared with.
int advance(const QFont &font, const QString &text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// Only these field types are measured in the rows: integers, large integers, floats, currency and
// date-time values.
bool numberOrDate(qv::FieldType t)
{
    return t == qv::FieldType::Integer || t == qv::FieldType::LargeInt || t == qv::FieldType::Float
           || t == qv::FieldType::Currency || t == qv::FieldType::DateTime;
}

// What is cut in one grid as it is on screen, one line per cut.
QStringList cutsIn(const qv::DBGrid &grid)
{
    // Each entry is one readable line naming the window, grid and column, so a failure message
    // lists every cut at once.
    QStringList cuts;
    const QString where = grid.window()->objectName() + QLatin1Char('/') + grid.objectName();
    const QAbstractItemView *view = grid.activeView();
    // Cast to DBGridHeader for its caption geometry: label rectangle, wrapped label lines and
    // filter button rectangle.
    const auto *header = static_cast<const qv::DBGridHeader *>(grid.activeHeader());
    const qv::Dataset *ds = grid.dataset();
    // A cell's text stands between margins of the style's focus frame plus
    // one, and the grid line takes a pixel of the section.
    const int margins
        = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 1;
    // The cast yields null for a plain table view, and then indent stays zero for every column.
    const auto *tree = qobject_cast<const QTreeView *>(view);
    for (const qv::DBGridColumn *c : grid.visibleColumns()) {
        // The width a column really has on screen, in pixels, which every need below is compared
        // against.
        const int section = header->sectionSize(c->index());
        const QString name = where + QLatin1Char('.') + c->fieldName();
        // Records a cut only when the need is strictly wider than the section, e.g.
        // "Win/cxGrid1.TUTAR row 3 \"1.234,56\": needs 62, has 58"; an exact fit passes.
        const auto check = [&](const QString &what, const QString &text, int need) {
            if (need > section)
                cuts << QStringLiteral("%1 %2 \"%3\": needs %4, has %5")
                            .arg(name, what, text)
                            .arg(need)
                            .arg(section);
        };
        // The caption: each line beside the buttons, the lines within the height.
        const QRect label = header->labelRect(c->index());
        // The caption as the header wraps it; each wrapped line is measured on its own.
        const QStringList lines = header->labelLines(c->index());
        for (const QString &line : lines) {
            if (advance(header->font(), line) > label.width())
                cuts
                    << QStringLiteral("%1 caption \"%2\" in %3").arg(name, line).arg(label.width());
        }
        // A caption whose rectangle touches the filter button's rectangle counts as cut even if
        // its lines fit.
        if (label.intersects(header->filterButtonRect(c->index())))
            cuts << name + QStringLiteral(" caption under the filter button");
        // Caption height is the line count times the font's line spacing, e.g. 3 lines of 16
        // pixels need 48, which fails in a 40 pixel header.
        if (lines.size() * QFontMetrics(header->font()).lineSpacing() > header->height())
            cuts << name + QStringLiteral(" caption taller than the header");

        // The branch arrows of a grouped grid indent its first column.
        const int indent = tree && tree->treePosition() == c->index() ? tree->indentation() : 0;
        // -1 when the grid has no dataset or the column's field is not in it, which skips the row
        // check for that column.
        const int field = ds ? ds->fieldIndex(c->fieldName()) : -1;
        // Custom-drawn cells and non-text cells are left out, since their drawing is not the plain
        // text measured here.
        if (field >= 0 && c->cellKind() == qv::CellKind::Text && !c->customDraw()
            && numberOrDate(ds->data().fieldDef(field).type)) {
            // Every record is measured, not only the rows scrolled into view, using the dataset's
            // display text under the Turkish default locale set in SetUp.
            for (std::size_t r = 0; r < ds->recordCount(); ++r) {
                const QString text = ds->displayText(r, field);
                // Row cells add the indent twice, group footers below add it once.
                check(QStringLiteral("row %1").arg(r),
                      text,
                      advance(view->font(), text) + margins + 2 * indent);
            }
        }
        const QString footer = grid.footerText(c->index());
        // The grid footer is measured in its own font with a fixed six pixel allowance instead of
        // the view's margins.
        if (grid.footerVisible() && !footer.isEmpty())
            check(QStringLiteral("footer"), footer, advance(grid.footer()->font(), footer) + 6);
        // Each group's footer for this column is checked; groups with empty footer text for the
        // column are skipped.
        for (int g = 0; g < grid.groupCount(); ++g) {
            const QString text = grid.groupFooterText(g, c->index());
            if (!text.isEmpty())
                check(QStringLiteral("group %1 footer").arg(g),
                      text,
                      advance(view->font(), text) + margins + indent);
        }
    }
    return cuts;
}

void expectWhole(const QStringList &cuts)
{
    // The cuts are joined one per line into the failure message, so an empty list is the only
    // pass.
    EXPECT_TRUE(cuts.isEmpty()) << cuts.join(QLatin1Char('\n')).toStdString();
}

class GridCells : public qvtest::ServerPerSuite<300>
{
protected:
    static void SetUpTestSuite()
    {
        // The program's style is applied before the server starts, so every window in the suite is
        // measured with the same pixel metrics as the real client.
        qv::applyStyle(*qApp);
        ServerPerSuite::SetUpTestSuite();
    }
    // The Turkish locale applies to each test and is put back to C in TearDown, so tests outside
    // this suite format numbers and dates unchanged.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// The grids of one window after it has been shown and laid out.
QStringList cutsInWindow(QWidget &window, int gridsExpected)
{
    window.show();
    // Measuring before the window is visible and its layout events are processed would read
    // section sizes that are not yet final.
    qvtest::waitUntil([&window] { return window.isVisible(); });
    QApplication::processEvents();
    QStringList cuts;
    int grids = 0;
    for (const qv::DBGrid *g : window.findChildren<qv::DBGrid *>()) {
        // Hidden grids are neither checked nor counted toward gridsExpected.
        if (!g->isVisible())
            continue; // a page of the window that is not shown
        ++grids;
        // A grid without rows is reported as a cut, so an empty window cannot pass by having
        // nothing to measure.
        if (!g->dataset() || g->dataset()->isEmpty())
            cuts << window.objectName() + QLatin1Char('/') + g->objectName()
                        + QStringLiteral(" has no rows to check");
        cuts << cutsIn(*g);
    }
    // Fewer visible grids than the case expects is itself a failure; more are accepted.
    if (grids < gridsExpected)
        cuts << QStringLiteral("%1: %2 grids, expected %3")
                    .arg(window.objectName())
                    .arg(grids)
                    .arg(gridsExpected);
    return cuts;
}

TEST_F(GridCells, MainWindowTabsShowAmountsDatesAndCountsWhole)
{
    MainWindowOnServer w(*server, QStringLiteral("DEMO-BAYI-0001"));
    TForm1 &form = *w.form;
    // A desktop wider than the narrow boundary: the weighted widths.
    form.setScreenWidth(1600);
    // Waits until none of the six background loads of the main window is still running.
    const auto idle = [&form] {
        return qvtest::waitUntil([&form] {
            return !form.stockSearchRunning() && !form.basketLoading() && !form.newItemsLoading()
                   && !form.campaignItemsLoading() && !form.previousOrdersLoading()
                   && !form.statementLoading();
        });
    };
    // Puts the search text in the box and feeds the key handler a carriage return, as the Enter
    // key would.
    form.araedit->setText(QStringLiteral("FREN"));
    QChar enter(u'\r');
    form.araeditKeyPress(enter);
    ASSERT_TRUE(idle());
    // Each page of the main window paired with the grid it shows; the grid is checked only after
    // its page is current and its loads are finished.
    const struct
    {
        QWidget *tab;
        qv::DBGrid *grid;
    } tabs[] = {{form.sstoklistesi, form.cxGrid1},
                {form.ssepet, form.cxGrid2},
                {form.sonceki, form.cxGrid3},
                {form.sccariekstre, form.cxGrid5},
                {form.syeniler, form.cxGrid6},
                {form.skampanyali, form.cxkampanyali}};
    for (const auto &t : tabs) {
        form.sPageControl1->setCurrentWidget(t.tab);
        ASSERT_TRUE(idle());
        QApplication::processEvents();
        SCOPED_TRACE(t.grid->objectName().toStdString());
        // A grid with no rows fails here instead of passing with nothing measured.
        ASSERT_TRUE(t.grid->dataset() && !t.grid->dataset()->isEmpty());
        expectWhole(cutsIn(*t.grid));
    }
    form.sPageControl1->setCurrentWidget(form.sTabbakiyeler);
    QApplication::processEvents();
    ASSERT_NE(form.benimbakiyesiparisler, nullptr);
    // The balances page holds its grid inside benimbakiyesiparisler, so it is found as that
    // widget's first DBGrid child.
    const auto *balances = form.benimbakiyesiparisler->findChild<qv::DBGrid *>();
    ASSERT_NE(balances, nullptr);
    expectWhole(cutsIn(*balances));
}

// One secondary window: name becomes the test's name, open builds and fills it, grids is the least
// number of visible grids it must show.
struct WindowCase
{
    const char *name;
    // Makes the window, filled, over the server at port with the dealer's or
    // the salesperson's login record.
    std::function<std::unique_ptr<QWidget>(std::uint16_t port,
                                           TSonucBilgisi &dealer,
                                           TSonucBilgisi &salesperson,
                                           qv::SQLConnection &bagc)>
        open;
    int grids;
};

// Takes the suite's server, style and Turkish locale from GridCells, run once per WindowCase.
class SecondaryWindows : public GridCells, public ::testing::WithParamInterface<WindowCase>
{
};

// The first statement row of a kind of document.
int documentOf(qv::SQLConnection &bagc, int carino, int kind)
{
    qv::Dataset ekstre;
    {
        bagc.open();
        TServerMethods1Client proxy(bagc.DBXConnection_());
        qv::CopyReaderToDataset(*proxy.CariEkstreVer(carino), ekstre);
    }
    bagc.close();
    // Returns the IDNO of the first statement row whose kind matches, or 0 when no row does.
    for (std::size_t r = 0; r < ekstre.recordCount(); ++r) {
        if (StatementEntryKind(ekstre.value(r, ekstre.fieldIndex(u"TURADI")).toString()) == kind)
            return ekstre.value(r, ekstre.fieldIndex(u"IDNO")).toInt();
    }
    return 0;
}

TEST_P(SecondaryWindows, ShowAmountsDatesAndCountsWhole)
{
    const std::uint16_t port = server->port();
    // The dealer's and the salesperson's login records; each case uses the one its window needs.
    auto dealer = qvtest::loginRecord(port, QStringLiteral("DEMO-BAYI-0001"));
    auto salesperson = qvtest::loginRecord(port, QStringLiteral("DEMO-SATICI-0003"));
    qv::SQLConnection bagc;
    qvtest::pointAt(bagc, port);
    // A null window, such as the stock movements case finding no stock with movements, fails the
    // test before any grid is checked.
    std::unique_ptr<QWidget> window = GetParam().open(port, *dealer, *salesperson, bagc);
    ASSERT_NE(window, nullptr);
    expectWhole(cutsInWindow(*window, GetParam().grids));
    window->hide();
}

std::unique_ptr<QWidget> reports(TSonucBilgisi &salesperson,
                                 qv::SQLConnection &bagc,
                                 bool stockSold)
{
    auto w = std::make_unique<Traporform>();
    w->bag = bagc.clone();
    w->sbilgi = &salesperson;
    // A fixed date range, so the reports cover the same period on every run.
    w->tarih1->setDate(QDate(2024, 7, 1));
    w->tarih2->setDate(QDate(2025, 6, 30));
    // The stock-sold report is chosen by making its tab current before Button1Click runs the
    // query.
    if (stockSold)
        w->cxPageControl1->setCurrentWidget(w->tabstok);
    w->Button1Click();
    // The detail rows count too, not only the groups' footers.
    w->findChild<qv::DBGrid *>(QStringLiteral("cxGrid1"))->expandAll();
    return w;
}

INSTANTIATE_TEST_SUITE_P(
    Windows,
    SecondaryWindows,
    ::testing::Values(
        WindowCase{
            "Invoice",
            [](std::uint16_t, TSonucBilgisi &dealer, TSonucBilgisi &, qv::SQLConnection &bagc)
                -> std::unique_ptr<QWidget> {
                // The first statement row of the kind this case asks for opens the invoice detail.
                const int idno = documentOf(bagc, dealer.CARINO(), 2);
                return PrepareInvoiceDetail(nullptr, bagc, dealer, idno);
            },
            1},
        WindowCase{
            "Collection",
            [](std::uint16_t, TSonucBilgisi &dealer, TSonucBilgisi &, qv::SQLConnection &bagc)
                -> std::unique_ptr<QWidget> {
                const int idno = documentOf(bagc, dealer.CARINO(), 1);
                return PrepareCollectionDetail(nullptr, bagc, idno);
            },
            1},
        WindowCase{
            "OrderDetail",
            [](std::uint16_t, TSonucBilgisi &dealer, TSonucBilgisi &, qv::SQLConnection &bagc)
                -> std::unique_ptr<QWidget> {
                qv::Dataset orders;
                {
                    bagc.open();
                    TServerMethods1Client proxy(bagc.DBXConnection_());
                    qv::CopyReaderToDataset(*proxy.OncekiSiparisler(dealer.CARINO()), orders);
                }
                bagc.close();
                // Row 0 of the dealer's previous orders is the order whose lines and footer fill
                // the detail window.
                const int idno = orders.value(0, orders.fieldIndex(u"IDNO")).toInt();
                auto w = std::make_unique<Tayrinti_siparis>();
                LoadOrderLines(bagc, dealer, *w->sepet, idno);
                LoadOrderFooter(bagc, *w->asagi, idno);
                // Totals are computed only after both lines and footer are loaded, so the footer
                // amounts are what get measured.
                w->SepetHesapla();
                return w;
            },
            1},
        WindowCase{
            "AllOrders",
            [](std::uint16_t, TSonucBilgisi &dealer, TSonucBilgisi &, qv::SQLConnection &bagc)
                -> std::unique_ptr<QWidget> {
                auto w = std::make_unique<Ttumsiparisler>();
                // The window gets its own copy of the dealer's record and a clone of the
                // connection; Getir loads before Goster shows.
                w->bilgi = std::make_unique<TSonucBilgisi>();
                w->bilgi->Kopyala(dealer);
                w->bagim = bagc.clone();
                w->Getir();
                w->Goster();
                return w;
            },
            1},
        WindowCase{
            "StockMovements",
            [](std::uint16_t, TSonucBilgisi &dealer, TSonucBilgisi &, qv::SQLConnection &bagc)
                -> std::unique_ptr<QWidget> {
                bagc.open();
                TServerMethods1Client proxy(bagc.DBXConnection_());
                const std::shared_ptr<qv::TableData> found
                    = proxy.StokAraGetir(QStringLiteral("FREN"), [&dealer] {
                          auto copy = std::make_unique<TSonucBilgisi>();
                          copy->Kopyala(dealer);
                          return copy;
                      }());
                const int no = found->indexOf(u"STOK_STOKNO");
                // The first found stock with more than one movement row is shown; with none the
                // case returns null.
                for (std::size_t r = 0; found && r < found->rowCount(); ++r) {
                    const auto moves
                        = proxy.StokHareketVer(dealer.CARINO(), found->column(no).int64At(r));
                    if (moves && moves->rowCount() > 1)
                        return std::make_unique<Thareket_stok>(nullptr, *moves);
                }
                return nullptr;
            },
            1},
        WindowCase{
            "Customers",
            [](std::uint16_t, TSonucBilgisi &, TSonucBilgisi &salesperson, qv::SQLConnection &bagc)
                -> std::unique_ptr<QWidget> {
                // SepetSayisiYaz, TusSonuclari and SearchCustomers run in this order to fill the
                // window before it is shown.
                auto w = std::make_unique<Tseccari>();
                // The customer window uses the test's own connection and the salesperson's record,
                // not copies.
                w->bag = &bagc;
                w->bilgim = &salesperson;
                w->SepetSayisiYaz();
                w->TusSonuclari();
                w->SearchCustomers();
                return w;
            },
            1},
        WindowCase{"ReportsOrdersReceived",
                   [](std::uint16_t,
                      TSonucBilgisi &,
                      TSonucBilgisi &salesperson,
                      qv::SQLConnection &bagc) { return reports(salesperson, bagc, false); },
                   1},
        WindowCase{"ReportsStockSold",
                   [](std::uint16_t,
                      TSonucBilgisi &,
                      TSonucBilgisi &salesperson,
                      qv::SQLConnection &bagc) { return reports(salesperson, bagc, true); },
                   1}),
    [](const ::testing::TestParamInfo<WindowCase> &p) { return std::string(p.param.name); });

} // namespace
