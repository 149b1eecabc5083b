/*
 * Tests OpenAllOrders, which shows the Ttumsiparisler order-history window modally for a login
 * record. A DevServer shared by the whole suite serves the data, and loginRecord reads a machine's
 * record through a connection of its own. whenShown polls for the modal window, runs the checks
 * inside it and presses "Kapat" so that OpenAllOrders returns. Each test arms whenShown before
 * calling OpenAllOrders, because the checks can only run while the modal loop is live. The cases
 * cover the stock columns per user type, filtering by one stock number, the window's own
 * connection, its geometry and column widths, the Excel export and a failed fetch.
 */
#include "tumsiparislerU.h"

#include "baglantiu.h"
#include "columnsexpect.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "devserverfixture.h"
#include "excelexport.h"
#include "loginrecord.h"
#include "messageseam.h"
#include "proxim.h"
#include "qtprinters.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

namespace {

// Runs check on the window once its modal loop runs, then presses "Kapat".
// Watches only while the returned timer lives, so no later test's window is
// taken for this one's.
[[nodiscard]] std::unique_ptr<QTimer> whenShown(std::function<void(Ttumsiparisler &)> check)
{
    // The timer is returned so the caller decides how long watching lasts; the lambda captures the
    // raw pointer, which stays valid while the unique_ptr lives.
    auto timer = std::make_unique<QTimer>();
    QTimer *t = timer.get();
    QObject::connect(t, &QTimer::timeout, [t, check] {
        // Until a Ttumsiparisler is the active modal widget, each 10 ms tick does nothing.
        auto *w = qobject_cast<Ttumsiparisler *>(QApplication::activeModalWidget());
        if (!w)
            return;
        // Stopping before check keeps it to one run even when check starts nested event loops,
        // such as the save dialog of the export test.
        t->stop();
        check(*w);
        // Button1 is "Kapat"; clicking it ends the modal loop so OpenAllOrders can return.
        w->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    });
    t->start(10);
    return timer;
}

class AllOrders : public ::testing::Test
{
protected:
    // One server for the whole suite, since starting it is the slow part; TearDownTestSuite
    // deletes it.
    static void SetUpTestSuite() { server = new qvtest::DevServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(server->running());
        qv::MessageSeam::clear();
        qv::SaveDialogSeam::clear();
        owner.resize(1000, 700);
        owner.show();
        bagc.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        bagc.params()[QStringLiteral("Port")] = QString::number(server->port());
    }
    void TearDown() override
    {
        qv::MessageSeam::clear();
        qv::SaveDialogSeam::clear();
    }

    // Uses a separate connection, so bagc stays unopened; the geometry test relies on that.
    static std::unique_ptr<TSonucBilgisi> loginRecord(const QString &machine)
    {
        qv::SQLConnection c;
        c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        c.params()[QStringLiteral("Port")] = QString::number(server->port());
        auto copy = std::make_unique<TSonucBilgisi>();
        ReadLoginRecord(c, machine, *copy);
        return copy;
    }

    static qvtest::DevServer *server;
    QWidget owner;
    qv::SQLConnection bagc;
};

qvtest::DevServer *AllOrders::server = nullptr;

// eldeki and durum say whether the ELDEKI and DURUM columns are both visible and offered for that
// user.
struct UserTypeCase
{
    const char *name;
    const char *machine;
    int musteriTipi;
    bool eldeki; // shown and offered
    bool durum;  // shown and offered
};

class AllOrdersUserType : public AllOrders, public ::testing::WithParamInterface<UserTypeCase>
{
};

TEST_P(AllOrdersUserType, DecidesTheStockColumns)
{
    const UserTypeCase &c = GetParam();
    auto sbilgi = loginRecord(QString::fromLatin1(c.machine));
    // The user type is checked first, so that a change in the server data fails here and not in
    // the column checks.
    ASSERT_EQ(sbilgi->MusteriTipi(), c.musteriTipi);
    if (sbilgi->CARINO() == 0)
        sbilgi->setCARINO(1001); // a salesperson works for the customer picked after login

    bool seen = false;
    const auto watch = whenShown([&](Ttumsiparisler &w) {
        seen = true;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Sipariş Hareketleri"));
        EXPECT_GT(w.bakiyesepet->recordCount(), 0u);
        auto *grid = w.findChild<qv::DBGrid *>(QStringLiteral("cxGrid1"));
        ASSERT_NE(grid, nullptr);
        // Both columns are dereferenced without a check, so the grid must always define ELDEKI and
        // DURUM, whatever their visibility.
        const qv::DBGridColumn &eldeki = *grid->columnByFieldName(u"ELDEKI");
        const qv::DBGridColumn &durum = *grid->columnByFieldName(u"DURUM");
        EXPECT_EQ(eldeki.visible(), c.eldeki);
        EXPECT_EQ(eldeki.offered(), c.eldeki);
        EXPECT_EQ(durum.visible(), c.durum);
        EXPECT_EQ(durum.offered(), c.durum);
        EXPECT_EQ(eldeki.caption(), QStringLiteral("Eldeki"));
    });
    EXPECT_TRUE(OpenAllOrders(&owner, bagc, *sbilgi, 0));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
}

// Only the salesperson types 1 and 2 see ELDEKI. Type 3 hides DURUM, while types 0 and 4 show
// DURUM alone.
INSTANTIATE_TEST_SUITE_P(
    Users,
    AllOrdersUserType,
    ::testing::Values(UserTypeCase{"Customer", "DEMO-BAYI-0001", 0, false, true},
                      UserTypeCase{"CustomerWithoutStatus", "DEMO-BAYI-0003", 3, false, false},
                      UserTypeCase{"CustomerWithoutCampaigns", "DEMO-BAYI-0004", 4, false, true},
                      UserTypeCase{"Salesperson", "DEMO-SATICI-0001", 1, true, true},
                      UserTypeCase{"SalespersonWiderRights", "DEMO-SATICI-0003", 2, true, true}),
    [](const ::testing::TestParamInfo<UserTypeCase> &p) { return std::string(p.param.name); });

// First opens the window unfiltered to collect every STOKNO and check that each row belongs to the
// account's carikod. It then reopens with one item number and expects only that item's rows, fewer
// than before.
TEST_F(AllOrders, OneStockNumberListsOnlyThatItem)
{
    auto sbilgi = loginRecord(QStringLiteral("DEMO-BAYI-0001"));
    std::size_t all = 0;
    std::set<int> items;
    const auto watch = whenShown([&](Ttumsiparisler &w) {
        all = w.bakiyesepet->recordCount();
        const int stokno = w.bakiyesepet->fieldIndex(u"STOKNO");
        const int carino = w.bakiyesepet->fieldIndex(u"CARIKOD");
        ASSERT_GE(stokno, 0);
        ASSERT_GE(carino, 0);
        for (std::size_t r = 0; r < all; ++r) {
            items.insert(w.bakiyesepet->value(r, stokno).toInt());
            EXPECT_EQ(w.bakiyesepet->value(r, carino).toString(), sbilgi->carikod());
        }
    });
    ASSERT_TRUE(OpenAllOrders(&owner, bagc, *sbilgi, 0));
    ASSERT_GT(items.size(), 1u); // the account ordered several items

    // std::set is ordered, so this is the smallest stock number the account ordered.
    const int item = *items.begin();
    std::size_t one = 0;
    const auto watchOne = whenShown([&](Ttumsiparisler &w) {
        EXPECT_EQ(w.stokno, item);
        one = w.bakiyesepet->recordCount();
        const int stokno = w.bakiyesepet->fieldIndex(u"STOKNO");
        for (std::size_t r = 0; r < one; ++r)
            EXPECT_EQ(w.bakiyesepet->value(r, stokno).toInt(), item);
    });
    ASSERT_TRUE(OpenAllOrders(&owner, bagc, *sbilgi, item));
    EXPECT_GT(one, 0u);
    EXPECT_LT(one, all);
}

// The window works on its own copy of the connection: a different object with the same params,
// closed again after the fetch, while bagc is never connected. On a 1920x1080 screen the window
// sits at (50,50) with size 1820x930.
TEST_F(AllOrders, OwnCloneOnTheScreenLess100By150)
{
    auto sbilgi = loginRecord(QStringLiteral("DEMO-BAYI-0001"));
    const auto watch = whenShown([&](Ttumsiparisler &w) {
        EXPECT_NE(w.bagim.get(), &bagc);
        EXPECT_FALSE(w.bagim->connected()); // opened and closed around the call
        EXPECT_EQ(w.bagim->params(), bagc.params());
        EXPECT_EQ(w.bilgi->CARINO(), sbilgi->CARINO());
        const QRect screen = w.screen()->geometry();
        EXPECT_EQ(w.pos(), screen.topLeft() + QPoint(50, 50));
        EXPECT_EQ(w.size(), QSize(screen.width() - 100, screen.height() - 150));
        auto *grid = w.findChild<qv::DBGrid *>(QStringLiteral("cxGrid1"));
        EXPECT_TRUE(grid->footerVisible());
        // Every grid column must name a field of the dataset, or the column would stay empty.
        for (int c = 0; c < grid->columnCount(); ++c)
            EXPECT_GE(w.bakiyesepet->fieldIndex(grid->column(c).fieldName()), 0)
                << grid->column(c).fieldName().toStdString();
        // The footer of the date column shows the row count.
        EXPECT_EQ(grid->footerText(grid->columnByFieldName(u"VERILISTARIHI")->index()),
                  QString::number(w.bakiyesepet->recordCount()));
        EXPECT_EQ(w.bakiyesepet->displayFormat(w.bakiyesepet->fieldIndex(u"NETTUTAR")),
                  QStringLiteral("#,###,##0.00"));
        // The visible columns share the grid's width, where their amounts
        // and dates fit; else each keeps its minimum and the grid scrolls.
        int used = 0;
        int minimums = 0;
        for (const qv::DBGridColumn *c : grid->visibleColumns()) {
            used += c->width();
            minimums += grid->minimumWidth(c->index());
            EXPECT_GE(c->width(), grid->minimumWidth(c->index())) << c->fieldName().toStdString();
        }
        if (minimums <= grid->width() - 30) {
            EXPECT_LE(used, grid->width());
            EXPECT_GT(used, grid->width() - 30 - grid->visibleColumns().size());
        } else {
            EXPECT_EQ(used, minimums);
        }
    });
    EXPECT_TRUE(OpenAllOrders(&owner, bagc, *sbilgi, 0));
    EXPECT_FALSE(bagc.connected());
}

// The save dialog answers a path without an extension, and the file appears as hareketler.xlsx.
// After the confirmation box, the sheet XML must hold one "<row " per record plus one for the
// header row.
TEST_F(AllOrders, ExcelKaydetWritesAllRows)
{
    auto sbilgi = loginRecord(QStringLiteral("DEMO-BAYI-0001"));
    QTemporaryDir dir;
    qv::SaveDialogSeam::pushAnswer(dir.filePath(QStringLiteral("hareketler")));
    qv::MessageSeam::pushAnswer(qv::mrOk);
    std::size_t rows = 0;
    const auto watch = whenShown([&](Ttumsiparisler &w) {
        rows = w.bakiyesepet->recordCount();
        w.findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    });
    ASSERT_TRUE(OpenAllOrders(&owner, bagc, *sbilgi, 0));
    const QString file = dir.filePath(QStringLiteral("hareketler.xlsx"));
    ASSERT_TRUE(QFile::exists(file));
    // Needs an unzip program on PATH; -p writes the entry to standard output.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(std::size_t(unzip.readAllStandardOutput().count("<row ")), rows + 1);
    ASSERT_EQ(qv::MessageSeam::shown().size(), 1);
    // The confirmation text ends with the saved file's path in native separators.
    EXPECT_TRUE(qv::MessageSeam::shown()[0].text.endsWith(QDir::toNativeSeparators(file)));
}

// Pointing bagc at a closed port makes the fetch fail. OpenAllOrders returns false before any
// window appears and shows exactly one error box.
TEST_F(AllOrders, FailedFetchShowsTheErrorAndNoWindow)
{
    auto sbilgi = loginRecord(QStringLiteral("DEMO-BAYI-0001"));
    bagc.params()[QStringLiteral("Port")] = QString::number(qvtest::closedPort());
    // Answers the error box at once, so the test does not block on it.
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    bool seen = false;
    const auto watch = whenShown([&](Ttumsiparisler &) { seen = true; });
    EXPECT_FALSE(OpenAllOrders(&owner, bagc, *sbilgi, 0));
    qv::MessageSeam::setAutoAnswer(qv::mrNone);
    EXPECT_FALSE(seen);
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_EQ(shown.size(), 1); // a plain open: no retries, no common message
    EXPECT_EQ(shown[0].kind, int(qv::DialogKind::Error));
    EXPECT_FALSE(shown[0].text.isEmpty());
}

} // namespace
