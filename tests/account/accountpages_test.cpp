/*
 * Exercises the main window's account pages against a signed-in development server: previous
 * orders, the account statement, the balances page and the payment page. Each test switches pages
 * through the window's page control, then waits for the asynchronous loads to finish before
 * checking grids, menus, footers or the messages recorded by MessageSeam. ModalCatcher and the
 * execDialog hook stand in for the detail windows, so a test sees which window a row would open
 * without blocking on it. The connection can be pointed at a port with no listener to drive the
 * failure paths.
 */
#include "signedinfixture.h"

#include "ayrinti_faturau.h"
#include "ayrinti_siparisu.h"
#include "ayrinti_tahsilatu.h"
#include "bakiyesiparisleru.h"
#include "dataset.h"
#include "dbgrid.h"
#include "odemesayfasi.h"
#include "tumsiparislerU.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString ConnectionFailed = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

// Closes the next modal window as soon as it runs and tells its class.
class ModalCatcher
{
public:
    // Polls every 20 ms. Each active modal widget found is recorded and closed, which lets the
    // call that opened it return. Polling stops when the catcher is destroyed.
    ModalCatcher()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                m_seen << QString::fromLatin1(w->metaObject()->className());
                w->close();
            }
        });
        m_timer.start();
    }
    QStringList seen() const { return m_seen; }

private:
    QTimer m_timer;
    QStringList m_seen;
};

class AccountPages : public qvtest::SignedInOnServer<300>
{
protected:
    // Waits for pending loads first, so no reply arrives after the base fixture has taken the
    // window down.
    void TearDown() override
    {
        idle();
        SignedInOnServer::TearDown();
    }

    // Returns true once neither the previous-orders load nor the statement load is running.
    bool idle()
    {
        return qvtest::waitUntil(
            [this] { return !form().previousOrdersLoading() && !form().statementLoading(); });
    }
    void show(QWidget *page)
    {
        // Passing through the stock list first makes the target a fresh change even when it was
        // already current, so its load runs again.
        form().sPageControl1->setCurrentWidget(form().sstoklistesi);
        form().sPageControl1->setCurrentWidget(page);
        ASSERT_TRUE(idle());
    }
    // Asks the server itself how many SIPARIS rows the signed-in account has, to compare against
    // what the grid loaded.
    int orders()
    {
        return qvtest::sql(*server,
                           QStringLiteral("SELECT COUNT(*) FROM SIPARIS WHERE CARINO = ?"),
                           {form().sbilgi->CARINO()})
            .toInt();
    }
    // Looks up the field index by name on each call; a missing field goes into value as fieldIndex
    // returns it.
    QVariant cell(const qv::Dataset &d, std::size_t row, const char16_t *field)
    {
        return d.value(row, d.fieldIndex(field));
    }
};

TEST_F(AccountPages, PreviousOrdersAreFetchedOnEveryShowing)
{
    // At least two orders are needed, so one can move to another account and still leave rows to
    // show.
    ASSERT_GT(orders(), 1);
    show(form().sonceki);
    // Column widths and which columns are offered are checked on the same grid as its row count.
    EXPECT_EQ(int(form().ONCEKILER->recordCount()), orders());
    EXPECT_TRUE(form().cxGrid3->attached());
    EXPECT_TRUE(form().cxGrid3->isEnabled());
    EXPECT_EQ(form().cxGrid3->columnByFieldName(u"VERENINNOTU")->width(), 200);
    EXPECT_EQ(form().cxGrid3->columnByFieldName(u"ALANNOTU")->width(), 200);
    EXPECT_FALSE(form().cxGrid3->columnByFieldName(u"CARINO")->offered());
    EXPECT_TRUE(form().cxGrid3->columnByFieldName(u"CARIADI")->offered());

    // The second showing replaces the rows of the first.
    qvtest::sql(*server,
                QStringLiteral("UPDATE SIPARIS SET CARINO = 1002 WHERE IDNO = (SELECT MAX(IDNO) "
                               "FROM SIPARIS WHERE CARINO = ?)"),
                {form().sbilgi->CARINO()});
    // The account's highest IDNO now belongs to account 1002, so the count is one lower. Seeing it
    // here proves the page reloaded rather than kept its rows.
    show(form().sonceki);
    EXPECT_EQ(int(form().ONCEKILER->recordCount()), orders());
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
}

TEST_F(AccountPages, TheFocusedOrderOpensItsDetailAndAnEmptyListNothing)
{
    {
        ModalCatcher catcher;
        // Runs before the page has ever loaded, so the grid has no focused row and nothing opens.
        form().S1Click(); // never shown: no rows, no window
        QApplication::processEvents();
        EXPECT_TRUE(catcher.seen().isEmpty());
    }
    show(form().sonceki);
    form().cxGrid3->setFocusedRow(0);
    ModalCatcher catcher;
    // The double-click opens the order detail and T1Click opens the list of all orders. The
    // catcher closes each in turn, recording them in that order.
    form().cxGridDBTableView2DblClick();
    form().T1Click();
    EXPECT_EQ(catcher.seen(),
              QStringList({QStringLiteral("Tayrinti_siparis"), QStringLiteral("Ttumsiparisler")}));
    const QStringList items = [this] {
        QStringList texts;
        // Separators are written as "-", so the menu's layout is compared along with its texts.
        for (QAction *a : form().poponceki->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }();
    EXPECT_EQ(items,
              QStringList({QStringLiteral("Siparişi İncele"),
                           QStringLiteral("-"),
                           QStringLiteral("Sipariş Bakiyeleriniz"),
                           QStringLiteral("-"),
                           QStringLiteral("Tüm Siparişler"),
                           QStringLiteral("Tekrar Sipariş")}));
}

TEST_F(AccountPages, StatementCarriesTheRunningBalanceAndItsSums)
{
    show(form().sccariekstre);
    qv::Dataset &e = *form().EKSTRE;
    // Needs more than two rows so the running balance passes through several steps.
    ASSERT_GT(e.recordCount(), 2u);
    double balance = 0, borc = 0, alacak = 0;
    for (std::size_t r = 0; r < e.recordCount(); ++r) {
        borc += cell(e, r, u"BORC").toDouble();
        alacak += cell(e, r, u"ALACAK").toDouble();
        // Each row's BAKIYE is the cumulative BORC minus ALACAK. For example, 100 owed then 130
        // paid gives 100 ("B"), then -30 ("A"); zero gives a blank.
        balance += cell(e, r, u"BORC").toDouble() - cell(e, r, u"ALACAK").toDouble();
        EXPECT_DOUBLE_EQ(cell(e, r, u"BAKIYE").toDouble(), balance) << r;
        const QString side = balance > 0   ? QStringLiteral("B")
                             : balance < 0 ? QStringLiteral("A")
                                           : QStringLiteral(" ");
        EXPECT_EQ(cell(e, r, u"D").toString(), side) << r;
    }
    qv::DBGrid &g = *form().cxGrid5;
    EXPECT_FALSE(g.sortingAllowed());
    // The footer sums use the same money format as the test's own totals.
    EXPECT_EQ(g.footerText(g.columnByFieldName(u"BORC")->index()),
              qv::FormatFloat(QStringLiteral("#,###,##0.00"), borc));
    EXPECT_EQ(g.footerText(g.columnByFieldName(u"ALACAK")->index()),
              qv::FormatFloat(QStringLiteral("#,###,##0.00"), alacak));
    EXPECT_EQ(g.columnByFieldName(u"D")->caption(), QStringLiteral("D"));
}

TEST_F(AccountPages, AStatementRowOpensTheWindowOfItsKind)
{
    show(form().sccariekstre);
    QStringList opened;
    // Replacing execDialog records the dialog's class instead of running it, so nothing modal
    // blocks the test.
    form().execDialog = [&](QDialog &d) {
        opened << QString::fromLatin1(d.metaObject()->className());
    };
    // Focuses the first row whose TURADI matches and double-clicks it. Returns false if no row
    // matches, so the ASSERTs fail when the data lacks that kind.
    const auto openFirst = [&](const std::function<bool(const QString &)> &kind) {
        qv::Dataset &e = *form().EKSTRE;
        for (std::size_t r = 0; r < e.recordCount(); ++r) {
            if (kind(cell(e, r, u"TURADI").toString())) {
                form().cxGrid5->setFocusedRow(int(r));
                form().cxGridDBTableView4DblClick();
                return true;
            }
        }
        return false;
    };
    // Invoices match on any TURADI containing "Fatura", collections only on exactly "Tahsilat".
    ASSERT_TRUE(openFirst([](const QString &t) { return t.contains(QStringLiteral("Fatura")); }));
    ASSERT_TRUE(openFirst([](const QString &t) { return t == QStringLiteral("Tahsilat"); }));
    EXPECT_EQ(
        opened,
        QStringList({QStringLiteral("Tayrinti_fatura"), QStringLiteral("Tayrinti_tahsilat")}));

    // A kind that opens nothing.
    qv::Dataset &e = *form().EKSTRE;
    // Rewrites row 0's kind to lowercase "tahsilat", which neither rule above matches.
    e.setRecNo(0);
    e.edit();
    e.setFieldValue(u"TURADI", QStringLiteral("tahsilat"));
    e.post();
    form().cxGrid5->setFocusedRow(0);
    form().H1Click();
    // Still two: the lowercase kind opened no dialog.
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(AccountPages, BalancesLiveOnlyWhileTheirPageIsShown)
{
    form().sPageControl1->setCurrentWidget(form().sTabbakiyeler);
    ASSERT_NE(form().benimbakiyesiparisler, nullptr);
    EXPECT_EQ(form().benimbakiyesiparisler->parentWidget(), form().sTabbakiyeler);
    // One status legend on the page: the main window's.
    int legends = 0;
    // Counts the legend captions visible within the window. The embedded balances window must not
    // add a second one.
    for (QLabel *label : form().findChildren<QLabel *>())
        legends += label->isVisibleTo(&form())
                   && label->text().startsWith(QStringLiteral("Durum Açıklaması"));
    EXPECT_EQ(legends, 1);
    // QPointer turns null when the embedded widget is deleted, so the check below sees
    // destruction, not just a cleared member.
    QPointer<QWidget> embedded(form().benimbakiyesiparisler);
    form().sPageControl1->setCurrentWidget(form().ssepet);
    EXPECT_EQ(form().benimbakiyesiparisler, nullptr);
    EXPECT_TRUE(embedded.isNull());
    w->idle();
}

TEST_F(AccountPages, PaymentPageOpensTheBrowserOrWarnsAndStays)
{
    QStringList started;
    // The fake launcher records the program and then its argument list as one item, reporting
    // success without starting anything.
    SetBrowserLauncher([&](const QString &program, const QStringList &arguments) {
        started << program << arguments;
        return true;
    });
    // Answers any message box with OK, so a warning cannot block the page switch.
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    form().sPageControl1->setCurrentWidget(form().ss);
    SetBrowserLauncher(nullptr);
    EXPECT_EQ(form().sPageControl1->currentWidget(), form().ss);
    // Which branch runs depends on whether a suitable browser exists on the machine.
    if (FindPaymentBrowser().isEmpty()) {
        ASSERT_EQ(qv::MessageSeam::shown().size(), 1);
        EXPECT_TRUE(qv::MessageSeam::shown()[0].text.startsWith(
            QStringLiteral("Sisteminiz Güvenli Değil")));
    } else {
        // Two items, the program and the arguments, means the launcher was called exactly once.
        ASSERT_EQ(started.size(), 2);
        EXPECT_TRUE(started[1].contains(
            QStringLiteral("brevakart.html?carino=%1&").arg(form().sbilgi->CARINO())));
    }
}

TEST_F(AccountPages, PaymentPageWithoutTheServerGoesBackToTheStockList)
{
    // Leaving for the basket and waiting for idle lets the earlier page settle before the
    // connection is redirected.
    form().sPageControl1->setCurrentWidget(form().ssepet);
    w->idle();
    qvtest::pointAt(*form().bagc, 1); // nothing listens there
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    form().sPageControl1->setCurrentWidget(form().ss);
    // Without the server the window falls back to the stock list instead of staying on the payment
    // page.
    EXPECT_EQ(form().sPageControl1->currentWidget(), form().sstoklistesi);
    EXPECT_EQ(qvtest::count(qv::MessageSeam::shown(),
                            QStringLiteral("Bağlantı Hatası \r\nLütfen Sonra Tekrar Deneyiniz !")),
              1);
}

TEST_F(AccountPages, AFailedStatementLoadKeepsTheRowsAndSaysSoOnce)
{
    show(form().sccariekstre);
    // Rows from the successful first load, which the failed reload must leave in place.
    const std::size_t rows = form().EKSTRE->recordCount();
    qvtest::pointAt(*form().bagc, 1);
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    show(form().sccariekstre);
    EXPECT_EQ(form().EKSTRE->recordCount(), rows);
    // Exactly one connection message, although the page was shown again.
    EXPECT_EQ(qvtest::count(qv::MessageSeam::shown(), ConnectionFailed), 1);
    EXPECT_TRUE(form().cxGrid5->attached());
}

} // namespace
