/*
 * Drives the catalogue pages of the signed-in main window against a running server, and checks
 * what reaches the server's SEPET table and which dialogs the window opens. The Catalogue fixture
 * empties SEPET before signing in, so every test starts with no lines. search types into araedit
 * and waits for idle, and basketLines counts SEPET rows for the form's CARINO. Dialogs the window
 * runs through form().execDialog are answered by a queue of handlers that answerDialogs installs
 * and consumes in order. Windows opened by the stock menu actions are caught instead by
 * rejectWhenShown, which polls the active modal widget.
 */
#include "signedinfixture.h"

#include "animatedpicture.h"
#include "bakiyesiparisleru.h"
#include "currencyedit.h"
#include "dataset.h"
#include "dbgrid.h"
#include "hareket_stoku.h"
#include "quantitybox.h"
#include "stokayarintiU.h"
#include "tumsiparislerU.h"
#include "uppercaseedit.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The exact text of the connection failure message, counted among the records MessageSeam keeps.
const QString ConnectionFailed = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

// Fixture for a signed-in main window on the test server; form(), w and server come from the
// SignedInOnServer base.
class Catalogue : public qvtest::SignedInOnServer<400>
{
protected:
    void SetUp() override
    {
        // SEPET is cleared before the base SetUp signs in, so the window starts against an empty
        // table and basketLines starts at zero in every test.
        qvtest::sql(*server, QStringLiteral("DELETE FROM SEPET"));
        SignedInOnServer::SetUp();
    }

    void search(const QString &text)
    {
        // Enter in araedit starts the search, and w->idle() waits for it to end, so the next line
        // sees the filled stok dataset.
        form().araedit->setText(text);
        QTest::keyClick(form().araedit, Qt::Key_Return);
        w->idle();
    }
    int basketLines()
    {
        // Reads the count straight from the server database rather than from the window, matching
        // rows on the signed-in record's CARINO.
        return qvtest::sql(*server,
                           QStringLiteral("SELECT COUNT(*) FROM SEPET WHERE CARINO = ?"),
                           {form().sbilgi->CARINO()})
            .toInt();
    }
    // Answers the dialogs the window opens, one handler per dialog.
    void answerDialogs(std::vector<std::function<void(QDialog &)>> handlers)
    {
        // The queue is shared so that the lambda stored in execDialog keeps it alive after this
        // call returns; a later answerDialogs call replaces both the hook and the queue.
        auto queue
            = std::make_shared<std::vector<std::function<void(QDialog &)>>>(std::move(handlers));
        // Each dialog is counted, shown and given events, so its widgets are laid out before a
        // handler looks at them. With no handler left, the dialog is rejected, so an unexpected
        // dialog ends as a cancel instead of blocking. For example, answerDialogs({}) followed by
        // two openings gives dialogsShown 2 and two rejections.
        form().execDialog = [queue, this](QDialog &d) {
            ++dialogsShown;
            d.show();
            QApplication::processEvents();
            if (queue->empty()) {
                d.reject();
                return;
            }
            // The handler is copied and removed before it runs, so a dialog opened from inside it
            // gets the next entry rather than the same one again.
            auto h = queue->front();
            queue->erase(queue->begin());
            h(d);
        };
    }
    // A dynamic_cast on a reference throws std::bad_cast when the dialog is some other window.
    static Tstokayarinti &asStock(QDialog &d) { return dynamic_cast<Tstokayarinti &>(d); }

    // Counts every dialog passed to execDialog, whether answered or rejected. It is never reset,
    // so counts add up across answerDialogs calls within one test.
    int dialogsShown = 0;
};

// Runs check on the first modal window of type T once its modal loop runs,
// then rejects it. Watches only while the returned timer lives.
template<typename T>
[[nodiscard]] std::unique_ptr<QTimer> rejectWhenShown(std::function<void(T &)> check)
{
    // The caller owns the timer. Destroying the unique_ptr at the end of its scope also drops the
    // connection, which ends the watch.
    auto timer = std::make_unique<QTimer>();
    QTimer *t = timer.get();
    // Each tick checks the active modal widget and does nothing until one of type T is on top.
    // Stopping the timer before check runs limits the check to one window.
    QObject::connect(t, &QTimer::timeout, [t, check] {
        auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!d)
            return;
        t->stop();
        check(*d);
        d->reject();
    });
    // Ticks arrive only while an event loop runs, such as the modal loop of the window the
    // triggered action opens.
    t->start(10);
    return timer;
}

// A dealer's double click on a found item opens the add dialog and writes one line; opening the
// same item again through S2Click edits that line instead of adding a second one.
TEST_F(Catalogue, AddingThenOpeningTheSameItemChangesItsBasketLine)
{
    search(QStringLiteral("FREN"));
    ASSERT_GT(form().stok->recordCount(), 0u);
    form().cxGrid1->setFocusedRow(0);
    // STOK_STOKNO of row 0, the focused row, is the number both the dialog and the SEPET line must
    // carry.
    const int stokno = form().stok->value(0, form().stok->fieldIndex(u"STOK_STOKNO")).toInt();

    QString priceCaption;
    answerDialogs({[&](QDialog &d) {
        Tstokayarinti &s = asStock(d);
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Sepete Ekle"));
        EXPECT_EQ(s.stokno, stokno);
        EXPECT_FALSE(s.GridPanel2->isVisibleTo(&s)); // a dealer changes no price
        EXPECT_TRUE(s.birimfiyat->isReadOnly());
        // The caption differs for campaign items, so either prefix is accepted.
        priceCaption = s.indirimoran->text();
        s.adet->setValue(2);
        // Enter in the quantity box accepts the dialog, as the single SEPET line that follows
        // shows.
        QTest::keyClick(s.adet, Qt::Key_Return);
    }});
    form().cxGrid1DBTableView1DblClick();
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_TRUE(priceCaption.startsWith(QStringLiteral("İndirim: %"))
                || priceCaption.startsWith(QStringLiteral("Kampanyalı ")))
        << priceCaption.toStdString();
    ASSERT_EQ(basketLines(), 1);
    // The basket tab caption is the line count, then "=", then the page name.
    EXPECT_EQ(w->caption(form().ssepet), QStringLiteral("1=Sepet"));

    // The same item again: its line opens, with the line's quantity.
    answerDialogs({[&](QDialog &d) {
        Tstokayarinti &s = asStock(d);
        EXPECT_EQ(s.adet->value(), 2);
        EXPECT_EQ(s.Label2->text(), QStringLiteral("Fiyat:"));
        s.adet->setValue(5);
        s.ParcaliTus1->click();
    }});
    form().S2Click();
    EXPECT_EQ(dialogsShown, 2);
    EXPECT_EQ(basketLines(), 1);
    // The one row now holds 5, the second quantity, so the line was updated rather than added.
    EXPECT_EQ(
        qvtest::sql(*server, QStringLiteral("SELECT MIKTAR FROM SEPET WHERE STOKNO = ?"), {stokno})
            .toDouble(),
        5.0);
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
}

TEST_F(Catalogue, CancelSendsNothingAndAnEmptyListOpensNothing)
{
    answerDialogs({});
    // The stok dataset is still empty, so neither call reaches execDialog; dialogsShown stays 0
    // even though the empty queue would reject anything shown.
    form().cxGrid1DBTableView1DblClick(); // nothing searched yet
    form().StokHareketleri1Click();
    EXPECT_EQ(dialogsShown, 0);

    search(QStringLiteral("FREN"));
    form().cxGrid1->setFocusedRow(0);
    answerDialogs({[](QDialog &d) {
        // ParcaliTus2 closes the dialog without a line, so basketLines stays at 0.
        asStock(d).ParcaliTus2->click();
    }});
    form().OpenStockEntry();
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(basketLines(), 0);
}

TEST_F(Catalogue, MovementsWindowShowsFieldNamesAndItsFooter)
{
    search(QStringLiteral("FREN"));
    form().cxGrid1->setFocusedRow(0);
    QStringList headers;
    answerDialogs({[&](QDialog &d) {
        auto &m = dynamic_cast<Thareket_stok &>(d);
        EXPECT_EQ(m.windowTitle(), QStringLiteral("Stok Hareketleri"));
        const QAbstractItemModel *model = m.cxGrid1->view()->model();
        for (qv::DBGridColumn *c : m.cxGrid1->visibleColumns())
            headers << model->headerData(c->index(), Qt::Horizontal).toString();
        const int miktar = m.cxGrid1->columnByFieldName(u"MIKTAR")->index();
        // The MIKTAR footer shows the number of rows in har.
        EXPECT_EQ(m.cxGrid1->footerText(miktar), QString::number(m.har->recordCount()));
        // Button1 closes the window from inside the handler, so the hidden check runs before
        // execDialog returns.
        m.Button1->click();
        EXPECT_FALSE(m.isVisible());
    }});
    form().StokHareketleri1Click();
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_EQ(headers.value(0), QStringLiteral("TARIH"));
    EXPECT_TRUE(headers.contains(QStringLiteral("KDVDAHILTUTAR")));
    EXPECT_FALSE(headers.contains(QStringLiteral("BARKOD")));
    // Opening and closing the movements window leaves the catalogue's focused row at 0.
    EXPECT_EQ(form().cxGrid1->focusedRow(), 0);
}

// The stock menu's account items open the account windows over the main
// window, for the focused item where they take one.
TEST_F(Catalogue, StockMenuOpensTheAccountWindows)
{
    search(QStringLiteral("FREN"));
    ASSERT_GT(form().stok->recordCount(), 0u);
    form().cxGrid1->setFocusedRow(0);
    const int stokno = form().stok->value(0, form().stok->fieldIndex(u"STOK_STOKNO")).toInt();

    bool allOrders = false;
    {
        // trigger() runs the action's modal loop. The timer fires inside that loop, checks the
        // window and rejects it, so trigger returns and the watch ends with this block.
        const auto watch = rejectWhenShown<Ttumsiparisler>([&](Ttumsiparisler &d) {
            allOrders = true;
            EXPECT_EQ(d.stokno, stokno);
            EXPECT_EQ(d.parentWidget(), &form());
        });
        w->find<QAction>("S3")->trigger();
    }
    // Stays false if no window of that type became modal, because the check runs only on a
    // matching widget.
    EXPECT_TRUE(allOrders);

    bool balances = false;
    {
        const auto watch = rejectWhenShown<Tbakiyesiparisler>([&](Tbakiyesiparisler &d) {
            balances = true;
            EXPECT_EQ(d.parentWidget(), &form());
        });
        w->find<QAction>("B1")->trigger();
    }
    EXPECT_TRUE(balances);
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
}

TEST_F(Catalogue, NewItemsLoadOnEveryShowing)
{
    // Showing the syeniler tab is what loads YENILER; idle waits for that load.
    form().sPageControl1->setCurrentWidget(form().syeniler);
    ASSERT_TRUE(w->idle());
    const std::size_t rows = form().YENILER->recordCount();
    ASSERT_GT(rows, 0u);
    EXPECT_EQ(w->caption(form().syeniler), QString::number(rows) + QStringLiteral("=Yeni Stoklar"));
    EXPECT_TRUE(form().cxGrid6->attached());
    EXPECT_TRUE(form().cxGrid6->isEnabled());

    // The dataset is closed and the tab shown again, and the row count must come back the same, so
    // the load happens on each showing.
    form().YENILER->close();
    form().sPageControl1->setCurrentWidget(form().sstoklistesi);
    form().sPageControl1->setCurrentWidget(form().syeniler);
    ASSERT_TRUE(w->idle());
    EXPECT_EQ(form().YENILER->recordCount(), rows);

    // An item already in the basket opens its line.
    form().cxGrid6->setFocusedRow(0);
    const int stokno = form().YENILER->value(0, form().YENILER->fieldIndex(u"STOK_STOKNO")).toInt();
    // The first handler adds the line. The second handler belongs to the second double click on
    // the same item, finds the existing line's "Fiyat:" caption and cancels.
    answerDialogs({[](QDialog &d) { asStock(d).ParcaliTus1->click(); },
                   [](QDialog &d) {
                       EXPECT_EQ(asStock(d).Label2->text(), QStringLiteral("Fiyat:"));
                       asStock(d).ParcaliTus2->click();
                   }});
    form().cxGridDBTableView5DblClick();
    EXPECT_EQ(qvtest::sql(
                  *server, QStringLiteral("SELECT COUNT(*) FROM SEPET WHERE STOKNO = ?"), {stokno})
                  .toInt(),
              1);
    form().cxGridDBTableView5DblClick();
    // Two dialogs were shown and one line remains, because the second opening cancelled.
    EXPECT_EQ(dialogsShown, 2);
    EXPECT_EQ(basketLines(), 1);
}

TEST_F(Catalogue, CampaignItemsAlwaysReadAsCampaignPrices)
{
    form().sPageControl1->setCurrentWidget(form().skampanyali);
    ASSERT_TRUE(w->idle());
    const std::size_t rows = form().kampstok->recordCount();
    // The caption is checked before the row assertion, so an empty page would still be checked
    // against "0=Kampanyalı".
    EXPECT_EQ(w->caption(form().skampanyali),
              QString::number(rows) + QStringLiteral("=Kampanyalı"));
    // The seed is fixed, and it gives the demo dealer campaign items.
    ASSERT_GT(rows, 0u) << "no campaign items for the demo dealer";
    form().cxkampanyali->setFocusedRow(0);
    answerDialogs({[](QDialog &d) {
        Tstokayarinti &s = asStock(d);
        EXPECT_EQ(s.Label2->text(), QStringLiteral("Kampanyalı Fiyat:"));
        EXPECT_TRUE(s.indirimoran->text().startsWith(QStringLiteral("Kampanyalı ")));
        EXPECT_FALSE(s.GridPanel2->isVisibleTo(&s));
        s.ParcaliTus2->click();
    }});
    form().cxGridDBTableViewkampanyaliDblClick();
    EXPECT_EQ(dialogsShown, 1);
}

TEST_F(Catalogue, ServerDownLeavesTheListAndItsCaption)
{
    form().sPageControl1->setCurrentWidget(form().syeniler);
    ASSERT_TRUE(w->idle());
    const QString before = w->caption(form().syeniler);
    const std::size_t rows = form().YENILER->recordCount();

    // bagc now points at a port with no listener, and the auto answer closes the expected message
    // box.
    qvtest::pointAt(*form().bagc, qvtest::closedPort());
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    form().sPageControl1->setCurrentWidget(form().sstoklistesi);
    form().sPageControl1->setCurrentWidget(form().syeniler);
    ASSERT_TRUE(w->idle());
    // One failure message; the previous caption, rows and attached, enabled grid all stay as they
    // were.
    EXPECT_EQ(qvtest::count(qv::MessageSeam::shown(), ConnectionFailed), 1);
    EXPECT_EQ(w->caption(form().syeniler), before);
    EXPECT_EQ(form().YENILER->recordCount(), rows);
    EXPECT_TRUE(form().cxGrid6->isEnabled());
    EXPECT_TRUE(form().cxGrid6->attached());
}

TEST_F(Catalogue, ServerPictureOrAMessageWithTheErrorKind)
{
    // The lowest STOKNO with RESIM = 1 is taken as an item the server holds a picture for.
    const int pictured
        = qvtest::sql(*server, QStringLiteral("SELECT MIN(STOKNO) FROM STOK WHERE RESIM = 1"))
              .toInt();
    qv::AnimatedPicture picture;
    form().LoadStockPicture(pictured, picture);
    EXPECT_TRUE(picture.hasPicture());
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());

    // The next number gets an HTML body in STOKRESIM, which is not image data; INSERT OR REPLACE
    // overwrites any picture that row had.
    const int broken = pictured + 1;
    qvtest::sql(*server,
                QStringLiteral("INSERT OR REPLACE INTO STOKRESIM (STOKNO, RESIM) VALUES (?, ?)"),
                {broken, QByteArray("<html>not a picture</html>")});
    qv::AnimatedPicture kept;
    // A 4x4 pixmap set beforehand shows that a failed load keeps the old picture.
    kept.setPixmap(QPixmap(4, 4));
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    form().LoadStockPicture(broken, kept);
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_EQ(shown.size(), 1);
    // The failure gives one plain message whose text starts with the error kind name,
    // InvalidPicture.
    EXPECT_TRUE(shown[0].plain);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("InvalidPicture: ")))
        << shown[0].text.toStdString();
    EXPECT_EQ(kept.pictureSize(), QSize(4, 4));
    EXPECT_FALSE(form().bagc->connected());
}

// name becomes the test name, typed is keyed into the quantity box, and sent tells whether a SEPET
// line is expected.
struct SentQuantity
{
    const char *name;
    const char16_t *typed;
    bool sent;
};

class QuantitySent : public Catalogue, public ::testing::WithParamInterface<SentQuantity>
{
};

// What the server gets is the quantity the dialog's totals were computed
// with; a quantity that cannot be sent is refused in the dialog, by Enter
// and by the button alike, and nothing reaches the server.
TEST_P(QuantitySent, IsTheOneTheDialogShowsOrNothing)
{
    const SentQuantity c = GetParam();
    search(QStringLiteral("FREN"));
    ASSERT_GT(form().stok->recordCount(), 0u);
    form().cxGrid1->setFocusedRow(0);
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    ASSERT_TRUE(server->syncLog());
    // Counts log entries for SepetEkle2 followed by a space. The log is synced first so the count
    // before the dialog is a true baseline.
    const auto calls = [] {
        return int(server->log().count(QStringLiteral("TServerMethods1.SepetEkle2 ")));
    };
    const int before = calls();

    // Stays -1 if the handler never runs.
    int counted = -1;
    answerDialogs({[&](QDialog &d) {
        Tstokayarinti &s = asStock(d);
        // After selectAll, typing into the box's inner line edit replaces its text key by key, so
        // text the box would not hold as a number still reaches it as typed.
        QLineEdit *edit = s.adet->findChild<QLineEdit *>();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf16(c.typed));
        // Read after typing and before Enter; this is the number the dialog's totals use, which a
        // sent line's MIKTAR must equal.
        counted = s.WholeQuantity();
        QTest::keyClick(s.adet, Qt::Key_Return);
        // If Enter left the dialog open, ParcaliTus1 is tried, then ParcaliTus2 closes it. A
        // refused quantity thus meets both Enter and the button, which gives the two warnings the
        // else branch expects.
        if (s.isVisible()) {
            s.ParcaliTus1->click();
            if (s.isVisible())
                s.ParcaliTus2->click();
        }
    }});
    form().cxGrid1DBTableView1DblClick();
    ASSERT_EQ(dialogsShown, 1);
    ASSERT_TRUE(server->syncLog());
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    if (c.sent) {
        ASSERT_EQ(basketLines(), 1);
        EXPECT_EQ(qvtest::sql(*server, QStringLiteral("SELECT MIKTAR FROM SEPET")).toDouble(),
                  double(counted));
        EXPECT_EQ(calls(), before + 1);
        EXPECT_TRUE(shown.isEmpty());
    } else {
        EXPECT_EQ(basketLines(), 0);
        EXPECT_EQ(calls(), before);
        ASSERT_EQ(shown.size(), 2);
        for (const qv::DialogRecord &r : shown) {
            EXPECT_EQ(r.title, QStringLiteral("Uyarı"));
            EXPECT_EQ(r.text,
                      QStringLiteral("Miktar 1 ile 10000 arasında bir tam sayı olmalıdır."));
        }
    }
}

// 1 and 10000 are sent. 0, 10001 and larger numbers are refused, including 99999999999, which lies
// beyond the 32-bit int range.
INSTANTIATE_TEST_SUITE_P(Texts,
                         QuantitySent,
                         ::testing::Values(SentQuantity{"Zero", u"0", false},
                                           SentQuantity{"Negative", u"-5", false},
                                           SentQuantity{"Letters", u"abc", false},
                                           SentQuantity{"AboveTheLimit", u"10001", false},
                                           SentQuantity{"BeyondAnyNumber", u"99999999999", false},
                                           SentQuantity{"FarAboveTheLimit", u"999999", false},
                                           SentQuantity{"One", u"1", true},
                                           SentQuantity{"Highest", u"10000", true}),
                         [](const ::testing::TestParamInfo<SentQuantity> &p) {
                             // Each case's name field becomes its test name suffix.
                             return std::string(p.param.name);
                         });

class SalespersonCatalogue : public Catalogue
{
protected:
    // Does not call Catalogue::SetUp, so signIn with the DEMO-SATICI user replaces the base
    // sign-in. CARINO 1001 is set by hand, and basketLines then counts lines under that number.
    void SetUp() override
    {
        qvtest::sql(*server, QStringLiteral("DELETE FROM SEPET"));
        signIn(QStringLiteral("DEMO-SATICI-0001"));
        form().sbilgi->setCARINO(1001);
    }
};

TEST_F(SalespersonCatalogue, ChangingALineSendsItsStoredRates)
{
    search(QStringLiteral("FREN"));
    ASSERT_GT(form().stok->recordCount(), 0u);
    form().cxGrid1->setFocusedRow(0);
    answerDialogs({[](QDialog &d) {
        Tstokayarinti &s = asStock(d);
        // Unlike the dealer, the salesperson sees the price panel and can edit the unit price.
        EXPECT_TRUE(s.GridPanel2->isVisibleTo(&s));
        EXPECT_FALSE(s.birimfiyat->isReadOnly());
        s.birimfiyat->setValue(100);
        s.edindirim1->setValue(10);
        s.edindirim2->setValue(5);
        s.ParcaliTus1->click();
    }});
    form().OpenStockEntry();
    ASSERT_EQ(basketLines(), 1);
    EXPECT_DOUBLE_EQ(
        qvtest::sql(*server, QStringLiteral("SELECT INDIRIMORANI1 FROM SEPET")).toDouble(), 10);

    answerDialogs({[](QDialog &d) {
        Tstokayarinti &s = asStock(d);
        // Reopening the line shows the stored first rate, 10.
        EXPECT_DOUBLE_EQ(s.edindirim1->value(), 10);
        s.edindirim1->setValue(50);
        s.birimfiyat->setValue(80);
        s.ParcaliTus1->click();
    }});
    form().OpenStockEntry();
    // The new price, 80, is stored, but the rates stay 10 and 5 although the first was changed to
    // 50.
    EXPECT_DOUBLE_EQ(
        qvtest::sql(*server, QStringLiteral("SELECT BIRIMFIYAT FROM SEPET")).toDouble(), 80);
    EXPECT_DOUBLE_EQ(
        qvtest::sql(*server, QStringLiteral("SELECT INDIRIMORANI1 FROM SEPET")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(
        qvtest::sql(*server, QStringLiteral("SELECT INDIRIMORANI2 FROM SEPET")).toDouble(), 5);
}

} // namespace
