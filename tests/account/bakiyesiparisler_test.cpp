/*
 * Tests the open-order balance list, embedded in a page or shown as a modal window, together with
 * its quantity and price dialogs, against a development server. Each test logs in as a demo
 * machine, embeds or shows the list on the fixture's connection, and drives it through its click
 * handlers. It checks the result in the list's dataset, in recorded dialogs, and in how many times
 * a server method shows up in the server log. onModal queues an action before a call that opens a
 * modal window, so that the action runs inside that window's event loop. The totals and dialog
 * tests use no server; they build the window or dialog directly with a Turkish locale.
 */
#include "baglantiu.h"
#include "bakiyedegistiru.h"
#include "bakiyesiparisleru.h"
#include "columnsexpect.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "devserverfixture.h"
#include "fiyatdegistiru.h"
#include "messageseam.h"
#include "proxim.h"
#include "quantitybox.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Uses each case's `name` as the gtest suffix; names in one list must be unique identifiers.
struct CaseName
{
    template<typename T>
    std::string operator()(const ::testing::TestParamInfo<T> &param) const
    {
        return param.param.name;
    }
};

// The Turkish number format for the texts under test, the default again after.
class TurkishLocale
{
public:
    TurkishLocale() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    ~TurkishLocale() { QLocale::setDefault(QLocale::c()); }
};

// Runs the action on the next modal window of type T once it is up.
template<typename T>
void onModal(std::function<void(T *)> action)
{
    // Shared so that every rescheduled copy of the poll counts toward the same limit.
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    // The pending timer owns the poll; the poll holds itself only weakly, so
    // it is freed once it stops rescheduling.
    const std::weak_ptr<std::function<void()>> self = poll;
    *poll = [action, tries, self] {
        // Only the active modal widget is looked at, so a modal window of another type, such as a
        // message box, is skipped until a window of type T is on top.
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // The action runs once; after it the poll no longer reschedules, and its function is
            // freed with the last timer that held it.
            action(w);
            return;
        }
        // A safety net against a window that never comes, not a timing.
        if (++*tries < 2000) {
            if (auto again = self.lock())
                QTimer::singleShot(10, [again] { (*again)(); });
        }
    };
    // Queued on a timer because the call that opens the modal window blocks in its own event loop,
    // where this timer then fires.
    QTimer::singleShot(0, [poll] { (*poll)(); });
}

// The dev server's log lines of one method so far.
int callsOf(qvtest::DevServer &server, const QString &method)
{
    // The trailing space keeps one method's count from including a longer method name that starts
    // with it.
    return int(server.log().count(QStringLiteral("TServerMethods1.") + method + QLatin1Char(' ')));
}

class Balances : public ::testing::Test
{
protected:
    // One server for the whole suite; tests that count calls take the count before and after,
    // because earlier tests' calls stay in the log.
    static void SetUpTestSuite() { server = new qvtest::DevServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        qv::MessageSeam::clear();
        bagc.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        bagc.params()[QStringLiteral("Port")] = QString::number(server->port());
        // A fresh page with a layout for each test, sized at 1400 by 700, to embed the list into;
        // resetting it in TearDown destroys any list still embedded.
        page = std::make_unique<QWidget>();
        new QVBoxLayout(page.get());
        page->resize(1400, 700);
    }
    void TearDown() override
    {
        page.reset();
        qv::MessageSeam::clear();
    }

    // The login record of a demo computer; salespeople work for account 1001.
    static std::unique_ptr<TSonucBilgisi> login(const QString &machine)
    {
        qv::SQLConnection c;
        c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        c.params()[QStringLiteral("Port")] = QString::number(server->port());
        c.open();
        TServerMethods1Client proxy(c.DBXConnection_());
        auto copy = std::make_unique<TSonucBilgisi>();
        // A null result from BuyukGetir leaves the copy empty, and a record without an account
        // number falls back to account 1001, so every machine name yields a usable login.
        if (TSonucBilgisi *r = proxy.BuyukGetir(machine))
            copy->Kopyala(*r);
        if (copy->CARINO() == 0) {
            copy->setCARINO(1001);
            copy->setCariAdi(QStringLiteral("Demo Bayi"));
        }
        return copy;
    }

    // Runs one server method on a connection of its own.
    template<typename F>
    static void direct(F &&f)
    {
        qv::SQLConnection c;
        c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        c.params()[QStringLiteral("Port")] = QString::number(server->port());
        c.open();
        TServerMethods1Client proxy(c.DBXConnection_());
        f(proxy);
    }

    // Counts the rows BakiyelerVer2 returns for the account, as the reference for the list's row
    // count.
    static int openLineCount(int carino)
    {
        int n = 0;
        direct([&](TServerMethods1Client &p) {
            qv::TableReader *r = p.BakiyelerVer2(carino);
            while (r->next())
                ++n;
        });
        return n;
    }

    // Waits until every call so far has reached the log.
    static void syncLog() { ASSERT_TRUE(server->syncLog()); }

    Tbakiyesiparisler *embed(TSonucBilgisi &bilgi)
    {
        // Returns null when the first load fails, as AFailedFirstLoadShowsTheErrorAndNothingElse
        // expects.
        return EmbedBakiyeSiparisler(page.get(), &bagc, &bilgi);
    }

    static qvtest::DevServer *server;
    qv::SQLConnection bagc;
    std::unique_ptr<QWidget> page;
};

qvtest::DevServer *Balances::server = nullptr;

// --- user types in both places ---

struct TypeCase
{
    const char *name;
    const char *machine;
    bool embedded;
    bool ilkfiyat, eldeki, alinan, verilen, durum, fiyatDegistir;
};

class BalanceColumns : public Balances, public ::testing::WithParamInterface<TypeCase>
{
protected:
    // For each user-dependent column, visible must equal offered, so a column the user may not see
    // also cannot be chosen.
    static void expectColumns(Tbakiyesiparisler &w, const TypeCase &c)
    {
        const auto shown = [&w](const char16_t *field) {
            const qv::DBGridColumn *col = w.cxGrid2->columnByFieldName(field);
            EXPECT_EQ(col->visible(), col->offered()) << QString::fromUtf16(field).toStdString();
            return col->visible();
        };
        EXPECT_EQ(shown(u"ILKFIYAT"), c.ilkfiyat);
        EXPECT_EQ(shown(u"ELDEKI"), c.eldeki);
        EXPECT_EQ(shown(u"ALINANSIPARIS"), c.alinan);
        EXPECT_EQ(shown(u"VERILENSIPARIS"), c.verilen);
        EXPECT_EQ(shown(u"DURUM"), c.durum);
        EXPECT_EQ(w.F1->isVisible(), c.fiyatDegistir);
        // The rest of the table does not depend on the user.
        EXPECT_TRUE(w.cxGrid2->columnByFieldName(u"KALAN")->visible());
        EXPECT_FALSE(w.cxGrid2->columnByFieldName(u"STOKHAR_NO")->offered());
    }

    // Every listed line must still have an open quantity (KALAN above zero); the VERILISTARIHI
    // footer shows the row count rather than a sum.
    static void expectRows(Tbakiyesiparisler &w, const TSonucBilgisi &bilgi)
    {
        qv::Dataset &d = *w.bakiyesepet;
        ASSERT_GT(d.recordCount(), 0u);
        EXPECT_EQ(int(d.recordCount()), openLineCount(bilgi.CARINO()));
        const int kalan = d.fieldIndexOrThrow(u"KALAN");
        for (std::size_t r = 0; r < d.recordCount(); ++r)
            EXPECT_GT(d.value(r, kalan).toDouble(), 0.0);
        EXPECT_EQ(d.displayFormat(d.fieldIndexOrThrow(u"MIKTAR")), QStringLiteral("#,###,##0.00"));
        EXPECT_EQ(w.cxGrid2->footerText(w.cxGrid2->columnByFieldName(u"VERILISTARIHI")->index()),
                  QString::number(d.recordCount()));
    }
};

TEST_P(BalanceColumns, FollowTheUserTypeAndShowTheOpenLines)
{
    const TypeCase c = GetParam();
    auto bilgi = login(QString::fromLatin1(c.machine));
    if (c.embedded) {
        Tbakiyesiparisler *w = embed(*bilgi);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), page.get());
        EXPECT_FALSE(w->isWindow());
        EXPECT_TRUE(w->Button1->isHidden());
        expectColumns(*w, c);
        expectRows(*w, *bilgi);
        // Deleting the embedded list must also take it out of the page, so no Tbakiyesiparisler
        // child is left.
        delete w; // what the page's hiding does
        EXPECT_EQ(page->findChild<Tbakiyesiparisler *>(), nullptr);
        return;
    }
    bool seen = false;
    // The checks run inside the modal window, since ShowBakiyeSiparisler returns only after
    // Button1 closes it.
    onModal<Tbakiyesiparisler>([&](Tbakiyesiparisler *w) {
        seen = true;
        expectColumns(*w, c);
        expectRows(*w, *bilgi);
        EXPECT_FALSE(w->Button1->isHidden());
        const QRect screen = w->screen()->geometry();
        // The window version keeps 50 pixels on both sides (width minus 100) and is 150 pixels
        // shorter than the screen.
        EXPECT_EQ(w->geometry().left(), screen.left() + 50);
        EXPECT_EQ(w->width(), screen.width() - 100);
        EXPECT_EQ(w->height(), screen.height() - 150);
        w->Button1->click();
    });
    QWidget owner;
    ShowBakiyeSiparisler(&owner, &bagc, bilgi.get());
    EXPECT_TRUE(seen);
    // The window must be deleted when closed, not merely hidden under its owner.
    EXPECT_EQ(owner.findChild<Tbakiyesiparisler *>(), nullptr); // freed on close
}

// Booleans are ilkfiyat, eldeki, alinan, verilen, durum, fiyatDegistir. The same salesperson sees
// all three stock-and-order columns in the page but only ELDEKI in the window. The wider-rights
// user loses ALINANSIPARIS and VERILENSIPARIS in the window, and DEMO-BAYI-0003 has DURUM hidden
// in both.
INSTANTIATE_TEST_SUITE_P(
    Users,
    BalanceColumns,
    ::testing::Values(
        TypeCase{"Customer_Page", "DEMO-BAYI-0001", true, false, false, false, false, true, false},
        TypeCase{
            "Customer_Window", "DEMO-BAYI-0001", false, false, false, false, false, true, false},
        TypeCase{
            "Salesperson_Page", "DEMO-SATICI-0001", true, false, true, true, true, true, false},
        TypeCase{"Salesperson_Window",
                 "DEMO-SATICI-0001",
                 false,
                 false,
                 true,
                 false,
                 false,
                 true,
                 false},
        TypeCase{"WiderRights_Page", "DEMO-SATICI-0003", true, true, true, true, true, true, true},
        TypeCase{
            "WiderRights_Window", "DEMO-SATICI-0003", false, true, true, false, false, true, true},
        TypeCase{"NoStatus_Page", "DEMO-BAYI-0003", true, false, false, false, false, false, false},
        TypeCase{
            "NoStatus_Window", "DEMO-BAYI-0003", false, false, false, false, false, false, false}),
    CaseName());

// Logs in before closing the port, so only the list's own connection fails.
TEST_F(Balances, AFailedFirstLoadShowsTheErrorAndNothingElse)
{
    auto bilgi = login(QStringLiteral("DEMO-BAYI-0001"));
    bagc.params()[QStringLiteral("Port")] = QString::number(qvtest::closedPort());
    // Auto-answering OK keeps both error boxes from blocking, the embedded attempt's and the
    // window attempt's.
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    EXPECT_EQ(embed(*bilgi), nullptr);
    EXPECT_EQ(page->findChild<Tbakiyesiparisler *>(), nullptr);

    bool opened = false;
    // If the window ever opened, rejecting it would still let the test end; `opened` records the
    // failure.
    onModal<Tbakiyesiparisler>([&](Tbakiyesiparisler *w) {
        opened = true;
        w->reject();
    });
    QWidget owner;
    ShowBakiyeSiparisler(&owner, &bagc, bilgi.get());
    EXPECT_FALSE(opened);
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    // Exactly two dialogs in all across the two attempts, both errors.
    ASSERT_EQ(shown.size(), 2);
    for (const qv::DialogRecord &r : shown)
        EXPECT_EQ(r.kind, int(qv::DialogKind::Error));
    qv::MessageSeam::setAutoAnswer(qv::mrNone);
}

// --- the order information of the focused line ---

TEST_F(Balances, OrderInformationIsFetchedOncePerNewlyFocusedRecord)
{
    auto bilgi = login(QStringLiteral("DEMO-BAYI-0001"));
    syncLog();
    // The count is taken before embedding, so the fetch for the row focused on opening is
    // included.
    const int start = callsOf(*server, QStringLiteral("SiparisAytintisiDip"));
    Tbakiyesiparisler *w = embed(*bilgi);
    ASSERT_NE(w, nullptr);
    ASSERT_GE(w->bakiyesepet->recordCount(), 2u);
    EXPECT_EQ(w->cxGrid2->focusedRow(), 0);

    // Trace of the count: row 0 on opening is 1, row 1 is 2, row 1 again and another column of row
    // 1 add nothing, and row 0 again is 3.
    w->cxGrid2->setFocusedRow(1);
    w->cxGrid2->setFocusedRow(1);
    // Another cell of the same row is no new record.
    QTableView *view = w->cxGrid2->view();
    view->setCurrentIndex(view->model()->index(view->currentIndex().row(), 2));
    w->cxGrid2->setFocusedRow(0);
    syncLog();
    EXPECT_EQ(callsOf(*server, QStringLiteral("SiparisAytintisiDip")) - start, 3);

    // The labels show the focused line's order.
    w->cxGrid2->setFocusedRow(1);
    const qv::Dataset &d = *w->bakiyesepet;
    const int idno = d.value(1, d.fieldIndexOrThrow(u"IDNO")).toInt();
    TSiparisDipAyrinti expected;
    // Fetches the same record directly with 0 as the first argument, as the reference for the
    // labels below.
    direct([&](TServerMethods1Client &p) { expected.Kopyala(*p.SiparisAytintisiDip(0, idno)); });
    EXPECT_EQ(w->_sipdurun->text(), expected.Durumu());
    EXPECT_EQ(w->_teslimcinsi->text(), expected.TeslimCinsi());
    EXPECT_EQ(w->_kargocinsi->text(), expected.KargoCinsi());
    EXPECT_EQ(w->_kargo->text(), expected.Kargo());
    EXPECT_EQ(w->_veren->text(), expected.Veren());
    EXPECT_EQ(w->_sizin->toPlainText(), expected.SizinMesaj());
    EXPECT_EQ(w->_bizim->toPlainText(), expected.BizimMesaj());
    delete w;
}

// --- the changes ---

// The row of an order line in the window's list, or -1.
int rowOfLine(const qv::Dataset &d, int stokharNo)
{
    const int col = d.fieldIndexOrThrow(u"STOKHAR_NO");
    for (std::size_t r = 0; r < d.recordCount(); ++r)
        if (d.value(r, col).toInt() == stokharNo)
            return int(r);
    return -1;
}

int lineAt(const qv::Dataset &d, int row)
{
    return d.value(std::size_t(row), d.fieldIndexOrThrow(u"STOKHAR_NO")).toInt();
}

double valueOf(const qv::Dataset &d, int row, const char16_t *field)
{
    return d.value(std::size_t(row), d.fieldIndexOrThrow(field)).toDouble();
}

TEST_F(Balances, DeleteAnsweredNoOrClosedSendsNothing)
{
    auto bilgi = login(QStringLiteral("DEMO-BAYI-0002"));
    Tbakiyesiparisler *w = embed(*bilgi);
    ASSERT_NE(w, nullptr);
    const std::size_t rows = w->bakiyesepet->recordCount();
    syncLog();
    const int before = callsOf(*server, QStringLiteral("BakiyeDuzenle"));
    // Answers No, then Cancel, to the two confirmation questions, one per B1Click.
    for (int answer : {int(qv::mrNo), int(qv::mrCancel)}) {
        qv::MessageSeam::pushAnswer(answer);
        w->B1Click();
    }
    syncLog();
    EXPECT_EQ(callsOf(*server, QStringLiteral("BakiyeDuzenle")), before);
    EXPECT_EQ(w->bakiyesepet->recordCount(), rows);
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, QStringLiteral("Sipariş Bakiyesini Silmek İstiyor musunuz ?"));
    EXPECT_EQ(shown[0].title, QStringLiteral("Soru"));
    // The question must default to No, so pressing Enter does not delete.
    EXPECT_EQ(shown[0].defaultButton, int(qv::mbNo));
    delete w;
}

TEST_F(Balances, DeleteYesRemovesTheLine)
{
    auto bilgi = login(QStringLiteral("DEMO-BAYI-0002"));
    Tbakiyesiparisler *w = embed(*bilgi);
    ASSERT_NE(w, nullptr);
    const std::size_t rows = w->bakiyesepet->recordCount();
    w->cxGrid2->setFocusedRow(0);
    const int line = lineAt(*w->bakiyesepet, 0);
    // Yes is queued before the click, so the confirmation returns at once; the deleted line is
    // then looked up by its STOKHAR_NO and must be gone.
    qv::MessageSeam::pushAnswer(qv::mrYes);
    w->B1Click();
    EXPECT_EQ(w->bakiyesepet->recordCount(), rows - 1);
    EXPECT_EQ(rowOfLine(*w->bakiyesepet, line), -1);
    delete w;
}

TEST_F(Balances, QuantityChangeIsReportedOnlyWhenTheServerMadeIt)
{
    auto bilgi = login(QStringLiteral("DEMO-BAYI-0001"));
    Tbakiyesiparisler *w = embed(*bilgi);
    ASSERT_NE(w, nullptr);
    ASSERT_GE(w->bakiyesepet->recordCount(), 2u);
    // Each change queues Yes for the confirmation and OK for the result message, and clears
    // earlier dialogs so the returned list holds only this change's messages.
    const auto change = [&](int row, int quantity) {
        w->cxGrid2->setFocusedRow(row);
        qv::MessageSeam::clear();
        qv::MessageSeam::pushAnswer(qv::mrYes);
        qv::MessageSeam::pushAnswer(qv::mrOk);
        onModal<Tbakiyedegistir>([quantity](Tbakiyedegistir *d) {
            // Customers do not see the quantity on hand.
            EXPECT_TRUE(d->elimizde->isHidden());
            d->adet->setValue(quantity);
            QTest::keyClick(d->adet, Qt::Key_Return);
        });
        w->B2Click();
        return qv::MessageSeam::shown();
    };

    // Made: the line's open quantity is the new one.
    const int line = lineAt(*w->bakiyesepet, 0);
    // TESLIMEDILEN is read before the change, because after it MIKTAR must be that delivered
    // amount plus the new open quantity 3.
    const double teslim = valueOf(*w->bakiyesepet, 0, u"TESLIMEDILEN");
    QList<qv::DialogRecord> shown = change(0, 3);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, QStringLiteral("Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"));
    EXPECT_EQ(shown[0].defaultButton, int(qv::mbYes));
    EXPECT_EQ(shown[1].text, QStringLiteral("Bakiye Değiştirildi !"));
    EXPECT_EQ(shown[1].title, QStringLiteral("Bilgi"));
    // Looked up again by line number, since the list may be reloaded after the change and the row
    // can move.
    const int row = rowOfLine(*w->bakiyesepet, line);
    ASSERT_GE(row, 0);
    EXPECT_EQ(valueOf(*w->bakiyesepet, row, u"KALAN"), 3.0);
    EXPECT_EQ(valueOf(*w->bakiyesepet, row, u"MIKTAR"), teslim + 3.0);

    // Refused: the line was closed meanwhile, the window still lists it.
    const int closedRow = row == 0 ? 1 : 0;
    const int closed = lineAt(*w->bakiyesepet, closedRow);
    direct([&](TServerMethods1Client &p) {
        auto k = std::make_unique<TSonucBilgisi>();
        k->Kopyala(*bilgi);
        // Closes the line directly on the server behind the window's back; the direct call must
        // return 1.
        ASSERT_EQ(p.BakiyeDuzenle(std::move(k), 0, 0, closed, 0, 0, QString()), 1);
    });
    shown = change(closedRow, 5);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].text, QStringLiteral("Bakiye Değiştirilemedi !"));
    EXPECT_EQ(shown[1].kind, int(qv::DialogKind::Warning));
    // A refused change must still reload the list, so the line closed meanwhile disappears.
    EXPECT_EQ(rowOfLine(*w->bakiyesepet, closed), -1); // the list was fetched again
    delete w;
}

TEST_F(Balances, QuantityDialogShowsTheLineAndCancelSendsNothing)
{
    TurkishLocale turkish;
    auto bilgi = login(QStringLiteral("DEMO-SATICI-0003"));
    Tbakiyesiparisler *w = embed(*bilgi);
    ASSERT_NE(w, nullptr);
    w->cxGrid2->setFocusedRow(0);
    const qv::Dataset &d = *w->bakiyesepet;
    const auto text = [&d](const char16_t *field) {
        return d.value(0, d.fieldIndexOrThrow(field)).toString();
    };
    const double kalan = valueOf(d, 0, u"KALAN");
    syncLog();
    const int before = callsOf(*server, QStringLiteral("BakiyeDegistir"));
    qv::MessageSeam::pushAnswer(qv::mrYes);
    bool seen = false;
    onModal<Tbakiyedegistir>([&](Tbakiyedegistir *dialog) {
        seen = true;
        EXPECT_EQ(dialog->barkod->text(), text(u"BARKOD"));
        EXPECT_EQ(dialog->marka->text(), text(u"MARKA"));
        // The old balance is shown with FormatFloat and an empty format, under the Turkish locale
        // set above.
        EXPECT_EQ(dialog->eskibakiye->text(), qv::FormatFloat(QString(), kalan));
        EXPECT_FALSE(dialog->elimizde->isHidden()); // salespeople see the stock
        // Button2 leaves the dialog without a value, so no BakiyeDegistir call may follow.
        dialog->Button2->click();
    });
    w->B2Click();
    EXPECT_TRUE(seen);
    syncLog();
    EXPECT_EQ(callsOf(*server, QStringLiteral("BakiyeDegistir")), before);
    EXPECT_EQ(qv::MessageSeam::shown().size(), 1); // only the question
    delete w;
}

TEST_F(Balances, ARefusedQuantityOrPriceSendsNothing)
{
    auto bilgi = login(QStringLiteral("DEMO-SATICI-0003"));
    Tbakiyesiparisler *w = embed(*bilgi);
    ASSERT_NE(w, nullptr);
    w->cxGrid2->setFocusedRow(0);
    syncLog();
    const int quantities = callsOf(*server, QStringLiteral("BakiyeDegistir"));
    const int prices = callsOf(*server, QStringLiteral("BakiyeFiyatDegistir"));
    const auto type = [](QWidget *field, const QString &text) {
        QLineEdit *edit = field->findChild<QLineEdit *>();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    };

    // The confirmation gets Yes from the queue; every later warning is answered by the auto-answer
    // so it does not block the dialog.
    qv::MessageSeam::pushAnswer(qv::mrYes);
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    onModal<Tbakiyedegistir>([&](Tbakiyedegistir *d) {
        // A typed 0 must be refused by Enter and by Button1 alike, giving two identical warnings
        // before Button2 gives up.
        type(d->adet, QStringLiteral("0"));
        QTest::keyClick(d->adet, Qt::Key_Return);
        d->Button1->click();
        d->Button2->click();
    });
    w->B2Click();
    onModal<Tfiyatdegistir>([&](Tfiyatdegistir *d) {
        // The price 0 gives one warning from Button1, then Button2 closes the dialog without
        // sending.
        type(d->_fiyat, QStringLiteral("0"));
        d->Button1->click();
        d->Button2->click();
    });
    w->F1Click();

    syncLog();
    EXPECT_EQ(callsOf(*server, QStringLiteral("BakiyeDegistir")), quantities);
    EXPECT_EQ(callsOf(*server, QStringLiteral("BakiyeFiyatDegistir")), prices);
    QStringList texts;
    for (const qv::DialogRecord &r : qv::MessageSeam::shown())
        texts << r.text;
    // The expected order of recorded texts proves that neither dialog sent anything between its
    // warnings.
    EXPECT_EQ(
        texts,
        (QStringList{QStringLiteral("Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"),
                     QStringLiteral("Yeni bakiye 1 ile 1000 arasında bir tam sayı olmalıdır."),
                     QStringLiteral("Yeni bakiye 1 ile 1000 arasında bir tam sayı olmalıdır."),
                     QStringLiteral("Fiyat sıfırdan büyük bir sayı olmalıdır.")}));
    delete w;
}

TEST_F(Balances, PriceChangeOfTheWiderRightsUser)
{
    auto bilgi = login(QStringLiteral("DEMO-SATICI-0003"));
    Tbakiyesiparisler *w = embed(*bilgi);
    ASSERT_NE(w, nullptr);
    // Uses the last row; the test needs at least one open line.
    const int row = int(w->bakiyesepet->recordCount()) - 1;
    ASSERT_GE(row, 0);
    w->cxGrid2->setFocusedRow(row);
    const int line = lineAt(*w->bakiyesepet, row);
    const double fiyat = valueOf(*w->bakiyesepet, row, u"BIRIMFIYAT");
    const double kdv = valueOf(*w->bakiyesepet, row, u"KDV");
    qv::MessageSeam::pushAnswer(qv::mrOk);
    // Checks that the dialog opens with the line's BIRIMFIYAT and KDV before entering price 200
    // and discount 10.
    onModal<Tfiyatdegistir>([fiyat, kdv](Tfiyatdegistir *d) {
        EXPECT_DOUBLE_EQ(d->_fiyat->value(), fiyat); // opens with the line's price
        EXPECT_DOUBLE_EQ(d->kdvoran, kdv);           // and its VAT rate
        d->_fiyat->setValue(200);
        d->_iskonto->setValue(10);
        d->Button1->click();
    });
    w->F1Click();
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("Fiyat Değiştirildi !"));
    EXPECT_EQ(shown[0].title, QStringLiteral("Bilgi"));
    // Looked up again by STOKHAR_NO, since the row may move after the change; the new price goes
    // to BIRIMFIYAT and the rate to INDIRIMORANI1.
    const int now = rowOfLine(*w->bakiyesepet, line);
    ASSERT_GE(now, 0);
    EXPECT_EQ(valueOf(*w->bakiyesepet, now, u"BIRIMFIYAT"), 200.0);
    EXPECT_EQ(valueOf(*w->bakiyesepet, now, u"INDIRIMORANI1"), 10.0);
    delete w;
}

TEST_F(Balances, PriceChangeRefusedForOtherUsersIsNoSuccess)
{
    // The item is only on the wider-rights menu; a customer's call is refused.
    auto bilgi = login(QStringLiteral("DEMO-BAYI-0001"));
    Tbakiyesiparisler *w = embed(*bilgi);
    ASSERT_NE(w, nullptr);
    // F1 is hidden for this login, so F1Click is called directly to reach the server's refusal.
    EXPECT_FALSE(w->F1->isVisible());
    w->cxGrid2->setFocusedRow(0);
    qv::MessageSeam::pushAnswer(qv::mrOk);
    // The dialog is accepted unchanged; the refusal must come from the server and show the
    // warning, not the success message.
    onModal<Tfiyatdegistir>([](Tfiyatdegistir *d) { d->accept(); });
    w->F1Click();
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("Fiyat Değiştirilemedi !"));
    EXPECT_EQ(shown[0].title, QStringLiteral("Uyarı"));
    delete w;
}

TEST_F(Balances, ColumnsShareTheWidthOnlyOnScreensWiderThan1152)
{
    auto bilgi = login(QStringLiteral("DEMO-BAYI-0001"));
    Tbakiyesiparisler *w = embed(*bilgi);
    ASSERT_NE(w, nullptr);
    // 1153 is the smallest width at which the columns must share the grid's width by weight.
    w->setScreenWidth(1153);
    w->cxGrid2Resize();
    qvtest::expectWeightedWidths(*w->cxGrid2);
    // Narrow: every column as wide as its content, not by weight.
    w->setScreenWidth(1152);
    w->cxGrid2Resize();
    for (const qv::DBGridColumn *c : w->cxGrid2->visibleColumns()) {
        EXPECT_EQ(c->width(), w->cxGrid2->contentWidth(c->index())) << c->fieldName().toStdString();
    }
    delete w;
}

// --- totals ---

struct TotalLine
{
    double tutar, indirim;
    // A null VERGITUTARI means the line's tax is worked out from KDV; a value is taken as the
    // line's tax as it stands.
    QVariant vergi; // VERGITUTARI; null when the server sends none
    double kdv;
};

struct TotalCase
{
    const char *name;
    std::vector<TotalLine> lines;
    // Expected label texts for subtotal, discount, net, tax and grand total, in Turkish number
    // format.
    const char16_t *toplam, *indirim, *ara, *vergi, *genel;
};

class BalanceTotals : public ::testing::TestWithParam<TotalCase>
{
};

// The basket's sums: each line's own tax, every step rounded.
TEST_P(BalanceTotals, RoundEveryStepAndTaxEachLineAtItsOwnRate)
{
    TurkishLocale turkish;
    const TotalCase c = GetParam();
    // A bare window with only the four fields ToplamHesapla needs; no server or connection is
    // involved.
    Tbakiyesiparisler w;
    w.bakiyesepet->addFieldDef({QStringLiteral("TUTAR"), qv::FieldType::Float});
    w.bakiyesepet->addFieldDef({QStringLiteral("INDIRIMTUTAR"), qv::FieldType::Float});
    w.bakiyesepet->addFieldDef({QStringLiteral("VERGITUTARI"), qv::FieldType::Float});
    w.bakiyesepet->addFieldDef({QStringLiteral("KDV"), qv::FieldType::Float});
    for (const TotalLine &l : c.lines)
        w.bakiyesepet->append({l.tutar, l.indirim, l.vergi, l.kdv});
    w.ToplamHesapla();
    EXPECT_EQ(w.aratoplaml->text(), QString::fromUtf16(c.toplam));
    EXPECT_EQ(w.indiriml->text(), QString::fromUtf16(c.indirim));
    EXPECT_EQ(w.nettutarl->text(), QString::fromUtf16(c.ara));
    EXPECT_EQ(w.vergil->text(), QString::fromUtf16(c.vergi));
    EXPECT_EQ(w.geneltoplaml->text(), QString::fromUtf16(c.genel));
}

// A default-constructed, null QVariant for lines whose tax must be worked out from their KDV.
const QVariant NoTax;

INSTANTIATE_TEST_SUITE_P(
    Lists,
    BalanceTotals,
    ::testing::Values(
        TotalCase{
            "OneLine", {{100, 10, NoTax, 20}}, u"100,00", u"10,00", u"90,00", u"18,00", u"108,00"},
        TotalCase{
            "SmallGrandTotal", {{5, 0, NoTax, 20}}, u"5,00", u"0,00", u"5,00", u"1,00", u"06,00"},
        TotalCase{"RoundedAtEveryStep",
                  {{0.005, 0, NoTax, 20}, {0.005, 0, NoTax, 20}},
                  u"0,02",
                  u"0,00",
                  u"0,02",
                  u"0,00",
                  u"00,02"},
        TotalCase{"Empty", {}, u"0,00", u"0,00", u"0,00", u"0,00", u"00,00"},
        TotalCase{"MixedRates",
                  {{1500, 250, NoTax, 20}, {1000.5, 0.5, NoTax, 10}, {100, 0, NoTax, 1}},
                  u"2.600,50",
                  u"250,50",
                  u"2.350,00",
                  u"351,00",
                  u"2.701,00"},
        TotalCase{"TheServersTaxFirst",
                  {{100, 0, 7.77, 20}},
                  u"100,00",
                  u"0,00",
                  u"100,00",
                  u"7,77",
                  u"107,77"}),
    CaseName());

// --- the two dialogs ---

struct PriceCase
{
    const char *name;
    double fiyat, iskonto, kdv;
    const char16_t *net, *kdvDahil;
};

class PriceDialog : public ::testing::TestWithParam<PriceCase>
{
};

// The labels show their captions until a key is released in the discount field, which then fills
// them with the figures.
TEST_P(PriceDialog, ShowsNetAndVatInclusivePriceOfTheLinesRateOnKeyRelease)
{
    TurkishLocale turkish;
    const PriceCase c = GetParam();
    Tfiyatdegistir d;
    d._fiyat->setValue(c.fiyat);
    d._iskonto->setValue(c.iskonto);
    d.kdvoran = c.kdv;
    EXPECT_EQ(d.LBLNET->text(), QStringLiteral("Net Fiyat:"));
    EXPECT_EQ(d.LABELKDV->text(), QStringLiteral("KDV Dahil Fiyat:"));
    d.show();
    // The key goes to the spin box's inner line edit, where the key-release handling is tested.
    QTest::keyClick(d._iskonto->findChild<QLineEdit *>(), Qt::Key_End);
    EXPECT_EQ(d.LBLNET->text(), QString::fromUtf16(c.net));
    EXPECT_EQ(d.LABELKDV->text(), QString::fromUtf16(c.kdvDahil));
}

// For Discount10At18: 200 minus 10 percent is 180,00, and 180 with 18 percent added is 212,40; a
// 100 percent discount gives 00,00 for both labels.
INSTANTIATE_TEST_SUITE_P(
    Prices,
    PriceDialog,
    ::testing::Values(PriceCase{"Discount10At18", 200, 10, 18, u"180,00", u"212,40"},
                      PriceCase{"Discount10At20", 200, 10, 20, u"180,00", u"216,00"},
                      PriceCase{"NoDiscount", 200, 0, 20, u"200,00", u"240,00"},
                      PriceCase{"TenPercent", 200, 0, 10, u"200,00", u"220,00"},
                      PriceCase{"OnePercent", 200, 0, 1, u"200,00", u"202,00"},
                      PriceCase{"Small", 5, 0, 20, u"05,00", u"06,00"},
                      PriceCase{"Full", 80, 100, 20, u"00,00", u"00,00"},
                      PriceCase{"Grouped", 1234.5, 0, 20, u"1.234,50", u"1.481,40"}),
    CaseName());

struct PriceEntry
{
    const char *name;
    const char16_t *fiyat, *iskonto;
    // When set, the Button1 click must be refused with exactly this warning and the dialog stays
    // open; otherwise the sent fields must be the values the dialog returns.
    const char16_t *refusal; // nullptr: accepted
    double sentFiyat, sentIskonto;
};

class PriceEntries : public ::testing::TestWithParam<PriceEntry>
{
};

// The button closes the dialog only on a price and a rate that may be sent,
// and what is sent is what the fields show.
TEST_P(PriceEntries, AreSentAsShownOrRefusedWithAWarning)
{
    TurkishLocale turkish;
    const PriceEntry c = GetParam();
    qv::MessageSeam::clear();
    // Auto-answering OK lets a refusal's warning return while the dialog is still showing.
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    Tfiyatdegistir d;
    // Starts from price 50 at 20 percent VAT, so the typed values replace the field contents
    // rather than an empty default.
    d._fiyat->setValue(50);
    d.kdvoran = 20;
    d.show();
    const auto type = [](QDoubleSpinBox *field, const char16_t *text) {
        QLineEdit *edit = field->findChild<QLineEdit *>();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromUtf16(text));
    };
    type(d._fiyat, c.fiyat);
    type(d._iskonto, c.iskonto);
    d.Button1->click();
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    if (c.refusal) {
        EXPECT_TRUE(d.isVisible());
        EXPECT_NE(d.result(), int(QDialog::Accepted));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].title, QStringLiteral("Uyarı"));
        EXPECT_EQ(shown[0].text, QString::fromUtf16(c.refusal));
    } else {
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_DOUBLE_EQ(d.Fiyat(), c.sentFiyat);
        EXPECT_DOUBLE_EQ(d.Iskonto(), c.sentIskonto);
        // For Plain: 200 minus 200 times 10 over 100 gives a net of 180, shown with at least two
        // integer digits.
        const double net = c.sentFiyat - c.sentFiyat * c.sentIskonto / 100;
        EXPECT_EQ(d.LBLNET->text(), qv::FormatFloat(QStringLiteral("#,###,##00.00"), net));
    }
    qv::MessageSeam::clear();
}

const char16_t *const NoPrice = u"Fiyat sıfırdan büyük bir sayı olmalıdır.";
const char16_t *const NoRate = u"İndirim oranı 0 ile 100 arasında olmalıdır.";

// Decimal input uses the Turkish comma, so "12,5" is 12.5; an empty price is refused, but an empty
// discount is sent as 0.
INSTANTIATE_TEST_SUITE_P(Entries,
                         PriceEntries,
                         ::testing::Values(PriceEntry{"ZeroPrice", u"0", u"10", NoPrice, 0, 0},
                                           PriceEntry{"NegativePrice", u"-5", u"10", NoPrice, 0, 0},
                                           PriceEntry{"EmptyPrice", u"", u"10", NoPrice, 0, 0},
                                           PriceEntry{"RateAbove100", u"200", u"150", NoRate, 0, 0},
                                           PriceEntry{"NegativeRate", u"200", u"-5", NoRate, 0, 0},
                                           PriceEntry{"Plain", u"200", u"10", nullptr, 200, 10},
                                           PriceEntry{
                                               "Fraction", u"12,5", u"2,5", nullptr, 12.5, 2.5},
                                           PriceEntry{"NoRate", u"200", u"", nullptr, 200, 0}),
                         CaseName());

TEST(PriceDialogFields, ShowTheMoneyFormatAndReadAnUnreadableFieldAsZero)
{
    TurkishLocale turkish;
    Tfiyatdegistir d;
    d._fiyat->setValue(1234.5);
    // The price field shows grouping, two decimals and a TL suffix in the Turkish locale; the
    // discount field stops at 100.
    EXPECT_EQ(d._fiyat->text(), QStringLiteral("1.234,50 TL"));
    EXPECT_EQ(d._iskonto->maximum(), 100.0);
    d._iskonto->setValue(10);
    d.show();
    QLineEdit *edit = d._iskonto->findChild<QLineEdit *>();
    // Clearing the discount text and releasing a key makes the label read the rate as zero, so the
    // net stays at the full price.
    edit->clear();
    QTest::keyClick(edit, Qt::Key_End);
    EXPECT_EQ(d.LBLNET->text(), QStringLiteral("1.234,50")); // no discount read
}

TEST(QuantityDialog, OpensFocusedOnOneAndItsArrowsKeepWithinOneToThousand)
{
    Tbakiyedegistir d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Bakiye Değiştir"));
    // The dialog opens at 1 with keyboard focus in the quantity field.
    EXPECT_EQ(d.adet->value(), 1);
    d.show();
    QApplication::setActiveWindow(&d);
    QApplication::processEvents();
    const QWidget *focused = QApplication::focusWidget();
    // Focus may sit on the spin box or on its inner line edit; either counts.
    EXPECT_TRUE(focused == d.adet || (focused && focused->parentWidget() == d.adet));
    // The arrows stop at the limits: Down at 1 stays 1, and Up at 1000 stays 1000.
    QTest::keyClick(d.adet, Qt::Key_Down);
    EXPECT_EQ(d.adet->value(), 1);
    d.adet->setValue(1000);
    QTest::keyClick(d.adet, Qt::Key_Up);
    EXPECT_EQ(d.adet->value(), 1000);
}

struct BalanceEntry
{
    const char *name;
    const char16_t *typed;
    // A value above zero is the quantity that Bakiye() must return after Enter; 0 means both Enter
    // and Button1 must refuse.
    int sent; // 0: refused
};

class QuantityEntries : public ::testing::TestWithParam<BalanceEntry>
{
};

// Enter and the button confirm only a whole number from 1 to 1000, and it
// is the typed one.
TEST_P(QuantityEntries, AreSentAsTypedOrRefusedWithAWarning)
{
    const BalanceEntry c = GetParam();
    qv::MessageSeam::clear();
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    Tbakiyedegistir d;
    d.show();
    QLineEdit *edit = d.adet->findChild<QLineEdit *>();
    // Selecting all first makes the typed text replace the opening 1 instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf16(c.typed));
    QTest::keyClick(edit, Qt::Key_Return);
    if (c.sent > 0) {
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.Bakiye(), std::optional<int>(c.sent));
        EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
    } else {
        // For a refused text, Button1 is tried as well, so two identical warnings are expected:
        // one from Enter and one from the button.
        d.Button1->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_NE(d.result(), int(QDialog::Accepted));
        EXPECT_FALSE(d.Bakiye().has_value());
        const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
        ASSERT_EQ(shown.size(), 2);
        for (const qv::DialogRecord &r : shown) {
            EXPECT_EQ(r.title, QStringLiteral("Uyarı"));
            EXPECT_EQ(r.text,
                      QStringLiteral("Yeni bakiye 1 ile 1000 arasında bir tam sayı olmalıdır."));
        }
    }
    qv::MessageSeam::clear();
}

// Zero, negatives, letters, 1001 and a number beyond the int range are all refused; 1, 1000 and 7
// are taken as typed.
INSTANTIATE_TEST_SUITE_P(Texts,
                         QuantityEntries,
                         ::testing::Values(BalanceEntry{"Zero", u"0", 0},
                                           BalanceEntry{"Negative", u"-5", 0},
                                           BalanceEntry{"Letters", u"abc", 0},
                                           BalanceEntry{"AboveTheLimit", u"1001", 0},
                                           BalanceEntry{"BeyondAnyNumber", u"99999999999", 0},
                                           BalanceEntry{"One", u"1", 1},
                                           BalanceEntry{"Highest", u"1000", 1000},
                                           BalanceEntry{"Plain", u"7", 7}),
                         CaseName());

} // namespace
