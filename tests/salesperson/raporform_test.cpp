/*
 * Tests the report window against a development server started once per suite. Each test logs in a
 * demo salesperson, gives the form a clone of a connection to that server and the login record,
 * and sets a one-year date range. The tests click the show button and then check the form's
 * datasets and grids. They compare group and footer values with sums taken from the rows, and row
 * counts with the same report fetched straight through the server proxy. The server log is read to
 * prove that switching tabs fetches nothing.
 */
#include "raporformu.h"

#include "baglantiu.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "devserverfixture.h"
#include "mainwindowfixture.h"
#include "messageseam.h"
#include "proxim.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <QCollator>

#include <algorithm>
#include <map>

namespace {

using qvtest::DevServer;

// Counts the log lines that name the method; the trailing space keeps a name from also matching a
// longer method name that starts with it.
int callsOf(const DevServer &server, const QString &method)
{
    return int(server.log().count(QStringLiteral("TServerMethods1.") + method + QLatin1Char(' ')));
}

// Midnight of the date as a day number, the form in which the proxy report calls take their date
// bounds.
double dayOf(const QDate &d)
{
    return qv::toDayNumber(QDateTime(d, QTime(0, 0)));
}

class Reports : public ::testing::Test
{
protected:
    // Every test in the suite talks to this one server; TearDownTestSuite deletes it and clears
    // the pointer.
    static void SetUpTestSuite() { server = new DevServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        // Turkish locale so that amount formatting and the collator in the grouping test follow
        // Turkish rules; TearDown puts back the C locale.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        qv::MessageSeam::clear();
        record = qvtest::loginRecord(server->port(), QStringLiteral("DEMO-SATICI-0003"));
        main.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        main.params()[QStringLiteral("Port")] = QString::number(server->port());
        form = std::make_unique<Traporform>();
        // The form gets a clone, so it has the same parameters as main but its own connection,
        // which the tab test later expects to be closed.
        form->bag = main.clone();
        // The form only points at the record, so the record must outlive it; TearDown resets the
        // form explicitly.
        form->sbilgi = record.get();
        form->tarih1->setDate(QDate(2024, 7, 1));
        form->tarih2->setDate(QDate(2025, 6, 30));
    }
    void TearDown() override
    {
        form.reset();
        qv::MessageSeam::clear();
        QLocale::setDefault(QLocale::c());
    }

    // Clicking Button1 fetches the report of the tab that is current, as the tests that switch to
    // the stock tab before clicking rely on.
    void show() { QTest::mouseClick(form->Button1, Qt::LeftButton); }

    // The same report straight from the server, for comparison.
    std::shared_ptr<qv::TableData> direct(bool orders, QDate from, QDate to)
    {
        // A separate connection with the same parameters, so the comparison does not go through
        // the form at all.
        qv::SQLConnection c;
        c.params() = main.params();
        c.open();
        TServerMethods1Client proxy(c.DBXConnection_());
        // The proxy call takes ownership of a record, so a copy goes to it and the fixture's
        // record stays with the form.
        auto copy = std::make_unique<TSonucBilgisi>();
        copy->Kopyala(*record);
        qv::TableReader *r
            = orders ? proxy.RaporAlinanSiparisler(std::move(copy), dayOf(from), dayOf(to))
                     : proxy.RaporEnCokSatilanStoklar(std::move(copy), dayOf(from), dayOf(to));
        // Copies the reader's table into shared ownership so the caller can compare row counts.
        return std::make_shared<qv::TableData>(r->table());
    }

    static DevServer *server;
    qv::SQLConnection main;
    std::unique_ptr<TSonucBilgisi> record;
    std::unique_ptr<Traporform> form;
};

DevServer *Reports::server = nullptr;

TEST_F(Reports, WindowAsDesigned)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Raporlar"));
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form->cxPageControl1->tabText(0), QStringLiteral("Alınan Siparişler"));
    EXPECT_EQ(form->cxPageControl1->tabText(1), QStringLiteral("Satılan Stoklar"));
    EXPECT_EQ(form->cxPageControl1->currentWidget(), form->tabsiparis);
    EXPECT_EQ(form->Button1->text(), QStringLiteral("Göster"));
    // Built without the fixture's dates, so both date edits show their defaults of today.
    Traporform fresh;
    EXPECT_EQ(fresh.tarih1->date(), QDate::currentDate());
    EXPECT_EQ(fresh.tarih2->date(), QDate::currentDate());
}

TEST_F(Reports, OrdersAreGroupedBySalespersonCollapsedWithTheirSubtotals)
{
    show();
    ASSERT_TRUE(qv::MessageSeam::shown().isEmpty());
    const qv::Dataset &ds = *form->siparis;
    ASSERT_GT(ds.recordCount(), 0u);

    // What every salesperson's group must add up to.
    std::map<QString, std::pair<double, int>> expected;
    // Keyed by salesperson name: first is the summed TUTAR and second the row count, the two
    // values each group footer must show.
    const int satici = ds.fieldIndex(u"SATICIADI");
    const int tutar = ds.fieldIndex(u"TUTAR");
    for (std::size_t r = 0; r < ds.recordCount(); ++r) {
        auto &e = expected[ds.value(r, satici).toString()];
        e.first += ds.value(r, tutar).toDouble();
        ++e.second;
    }
    // At least two groups, so the order check below means something.
    ASSERT_GT(expected.size(), 1u);

    qv::DBGrid &grid = *form->cxGrid1;
    ASSERT_TRUE(grid.grouped());
    ASSERT_EQ(grid.groupCount(), int(expected.size()));
    const int tutarCol = grid.columnByFieldName(u"TUTAR")->index();
    const int tarihCol = grid.columnByFieldName(u"TARIH")->index();
    QStringList names;
    for (int g = 0; g < grid.groupCount(); ++g) {
        const QString name = grid.groupValue(g).toString();
        SCOPED_TRACE(name.toStdString());
        names << name;
        EXPECT_FALSE(grid.groupExpanded(g));
        const auto &[sum, count] = expected.at(name);
        // The amount footer uses the same number pattern as the form; the count appears in the
        // TARIH column's footer.
        EXPECT_EQ(grid.groupFooterText(g, tutarCol),
                  qv::FormatFloat(QStringLiteral("#,###,##0.00"), sum));
        EXPECT_EQ(grid.groupFooterText(g, tarihCol), QString::number(count));
    }
    QStringList sorted = names;
    // Groups must come in Turkish collation order of the names, not in plain code-point order.
    const QCollator collator{QLocale()};
    std::sort(sorted.begin(), sorted.end(), collator);
    EXPECT_EQ(names, sorted);
    // Only group and footer rows are on screen.
    EXPECT_EQ(grid.groupView()->model()->rowCount(), 2 * grid.groupCount());
    EXPECT_EQ(grid.footerText(tarihCol), QString::number(ds.recordCount()));

    // A second "Göster" replaces the rows and collapses again.
    grid.expandAll();
    const std::size_t rows = ds.recordCount();
    show();
    EXPECT_EQ(ds.recordCount(), rows);
    for (int g = 0; g < grid.groupCount(); ++g)
        EXPECT_FALSE(grid.groupExpanded(g));
}

struct DateCase
{
    const char *name;
    QDate from;
    QDate to;
};

class ReportDates : public Reports, public ::testing::WithParamInterface<DateCase>
{
};

// The dates go to the server as chosen, reversed ones too.
TEST_P(ReportDates, BothPagesShowWhatTheServerGivesForTheChosenDates)
{
    const DateCase c = GetParam();
    form->tarih1->setDate(c.from);
    form->tarih2->setDate(c.to);
    // The first click fills the orders dataset; after switching to the stock tab the second fills
    // the stock dataset.
    show();
    form->cxPageControl1->setCurrentWidget(form->tabstok);
    show();
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
    // Only row counts are compared with the direct call, over the same from and to days.
    EXPECT_EQ(form->siparis->recordCount(), direct(true, c.from, c.to)->rowCount());
    EXPECT_EQ(form->stok->recordCount(), direct(false, c.from, c.to)->rowCount());
}

// Each case's name becomes the test name suffix, so a failure shows Year, OneDay or Reversed.
INSTANTIATE_TEST_SUITE_P(
    Ranges,
    ReportDates,
    ::testing::Values(DateCase{"Year", QDate(2024, 7, 1), QDate(2025, 6, 30)},
                      DateCase{"OneDay", QDate(2025, 6, 30), QDate(2025, 6, 30)},
                      DateCase{"Reversed", QDate(2025, 6, 30), QDate(2024, 7, 1)}),
    [](const ::testing::TestParamInfo<DateCase> &p) { return std::string(p.param.name); });

TEST_F(Reports, EachPageKeepsItsRowsAndSwitchingFetchesNothing)
{
    show();
    const std::size_t orders = form->siparis->recordCount();
    form->cxPageControl1->setCurrentWidget(form->tabstok);
    show();
    const std::size_t stock = form->stok->recordCount();
    ASSERT_GT(stock, 0u);

    // The log has the lines of the calls so far; then whatever the switches
    // below call would be in it as well.
    ASSERT_TRUE(server->syncLog());
    // Total of both report calls so far; the two switches below must not change it.
    const int before = callsOf(*server, QStringLiteral("RaporAlinanSiparisler"))
                       + callsOf(*server, QStringLiteral("RaporEnCokSatilanStoklar"));
    form->cxPageControl1->setCurrentWidget(form->tabsiparis);
    form->cxPageControl1->setCurrentWidget(form->tabstok);
    ASSERT_TRUE(server->syncLog());
    EXPECT_EQ(callsOf(*server, QStringLiteral("RaporAlinanSiparisler"))
                  + callsOf(*server, QStringLiteral("RaporEnCokSatilanStoklar")),
              before);
    EXPECT_EQ(form->siparis->recordCount(), orders);
    EXPECT_EQ(form->stok->recordCount(), stock);

    // The stock grid sums its four amount columns over all rows.
    const int miktar = form->stok->fieldIndex(u"MIKTAR");
    // Summed straight from the dataset, so the footer is checked against the rows rather than
    // against the grid.
    double total = 0;
    for (std::size_t r = 0; r < stock; ++r)
        total += form->stok->value(r, miktar).toDouble();
    EXPECT_EQ(form->cxGrid2->footerText(form->cxGrid2->columnByFieldName(u"MIKTAR")->index()),
              qv::FormatFloat(QStringLiteral("#,###,##0.00"), total));
    // The form's connection is closed again after the fetches.
    EXPECT_FALSE(bool(form->bag->connected()));
}

// execDialog stands in for running the dialog, so the test can inspect the window that the R1
// action creates instead of blocking on it.
TEST(ReportsOpener, RaporlarOpensTheWindowOnItsOwnConnection)
{
    DevServer server;
    qvtest::MainWindowOnServer main(server, QStringLiteral("DEMO-SATICI-0003"));
    bool opened = false;
    main.form->execDialog = [&](QDialog &d) {
        auto *w = qobject_cast<Traporform *>(&d);
        ASSERT_NE(w, nullptr);
        opened = true;
        EXPECT_EQ(w->sbilgi, main.form->sbilgi.get());
        ASSERT_TRUE(w->bag);
        // The report window must not share the main window's connection.
        EXPECT_NE(w->bag.get(), main.form->bagc.get());
    };
    main.form->R1->trigger();
    EXPECT_TRUE(opened);
}

} // namespace
