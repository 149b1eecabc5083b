/*
 * Tests the quick order page end to end against a signed-in test server. The QuickOrder fixture
 * opens the quick order tab, empties the account's open basket and, in TearDown, waits for the
 * page to settle. Its helpers read and change STOK and STOK_KOD through SQL, read the basket back,
 * and type keys into whatever has focus while counting them. Lines arrive by AddEntries, paste,
 * file import, keyboard, reorder or a saved list; the page looks each code up, so tests wait with
 * idle() before reading line states. QuickOrderDrop repeats a send through a proxy that breaks one
 * call, checking that a retry neither loses nor doubles a line.
 */
#include "faultproxy.h"
#include "signedinfixture.h"

#include "dataset.h"
#include "dbgrid.h"
#include "excelexport.h"
#include "hesapsayfalari.h"
#include "messageseam.h"
#include "quickorderpage.h"
#include "savedlistsdialog.h"
#include "testmachine.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using qvtest::sql;

// The template argument of the signed-in fixture; the stock numbers the tests use directly run
// from 17 to 92.
constexpr int kSeedStock = 400;

class QuickOrder : public qvtest::SignedInOnServer<kSeedStock>
{
protected:
    void SetUp() override
    {
        // Turkish locale for number texts such as '0,00' and the quantity '2,5' below; TearDown
        // restores C.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        SignedInOnServer::SetUp();
        qv::MessageSeam::setAutoAnswer(qv::mrOk);
        form().sPageControl1->setCurrentWidget(form().shizlisiparis);
        page = form().findChild<QuickOrderPage *>();
        ASSERT_NE(page, nullptr);
        carino = form().sbilgi->CARINO();
        // Only this account's basket lines are removed, so the basket counts below start at zero.
        sql(*server, QStringLiteral("DELETE FROM SEPET WHERE CARINO = ?"), {carino});
    }
    void TearDown() override
    {
        // page stays null if SetUp stopped at its assertion; otherwise no lookup may still be
        // running when the fixture tears down.
        if (page) {
            EXPECT_TRUE(idle());
        }
        SignedInOnServer::TearDown();
        QLocale::setDefault(QLocale::c());
    }

    bool idle()
    {
        // waitUntil polls the condition and returns false if it did not come true.
        return qvtest::waitUntil([this] { return !page->busy(); });
    }

    QString stockText(int stokno, const char *field)
    {
        // The field name goes into the SQL text, since it cannot be a bound parameter; the stock
        // number is bound.
        return sql(*server,
                   QStringLiteral("SELECT %1 FROM STOK WHERE STOKNO = ?").arg(QLatin1String(field)),
                   {stokno})
            .toString();
    }

    // Gives an item one more code the search finds, as the catalogue's
    // maintenance would; key is the code's search form.
    void addCode(int stokno, const char *field, const QString &code, const QString &key)
    {
        // The code is written in its display form to the stock row, and in its search form to
        // STOK_KOD against the item's ADISIRA; for example QX-77.301/B is keyed QX77301B. INSERT
        // OR IGNORE leaves an existing key alone.
        sql(*server,
            QStringLiteral("UPDATE STOK SET %1 = ? WHERE STOKNO = ?").arg(QLatin1String(field)),
            {code, stokno});
        sql(*server,
            QStringLiteral("INSERT OR IGNORE INTO STOK_KOD (KOD, ADISIRA) SELECT ?, ADISIRA FROM "
                           "STOK WHERE STOKNO = ?"),
            {key, stokno});
    }

    const QuickOrderLine &line(int row) { return page->model()->lines().at(row); }

    int basketQuantity(int stokno)
    {
        // Counts only lines not yet in an order (SIPARISNO NULL); COALESCE gives 0 when the item
        // has none.
        return sql(*server,
                   QStringLiteral("SELECT COALESCE(SUM(MIKTAR), 0) FROM SEPET WHERE CARINO = ? AND "
                                  "STOKNO = ? AND SIPARISNO IS NULL"),
                   {carino, stokno})
            .toInt();
    }
    int basketLines()
    {
        return sql(*server,
                   QStringLiteral(
                       "SELECT COUNT(*) FROM SEPET WHERE CARINO = ? AND SIPARISNO IS NULL"),
                   {carino})
            .toInt();
    }

    // Keys as a dealer types them, to whatever has the focus.
    int keys = 0;
    void type(const QString &text)
    {
        // Each character is sent as its Latin-1 key, so tests may type only ASCII; keys counts
        // every click.
        for (QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            ++keys;
        }
    }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
        ++keys;
    }

    QuickOrderPage *page = nullptr;
    int carino = 0;
};

TEST_F(QuickOrder, EveryFormOfAPartNumberFindsItsItem)
{
    const int stokno = 17;
    addCode(stokno, "URETICIKODU", QStringLiteral("QX-77.301/B"), QStringLiteral("QX77301B"));
    addCode(stokno, "OEM4", QStringLiteral("QX 9911-7"), QStringLiteral("QX99117"));
    addCode(stokno, "FINISHKOD", QStringLiteral("QX4455667"), QStringLiteral("QX4455667"));
    const QString barkod = stockText(stokno, "BARKOD");
    // Every form must reach item 17: the stored barcode, the barcode split by a blank and a dash,
    // and the added codes in other case and punctuation. For example, 'QX 77-301.b' must match the
    // key QX77301B.
    const QString forms[] = {
        barkod,
        barkod.left(4) + u' ' + barkod.mid(4, 4) + u'-' + barkod.mid(8), // blanks and dashes
        QStringLiteral("qx77301b"),                                      // case, no separators
        QStringLiteral("QX 77-301.b"),
        QStringLiteral("qx/99.11-7"), // an OEM number
        QStringLiteral("QX-4455667"), // a finish code
    };
    for (const QString &code : forms) {
        SCOPED_TRACE(code.toStdString());
        // Lines are cleared each round, so the line checked is always row 0.
        page->ClearLines();
        page->AddEntries({{code, 2, {}, 0}});
        ASSERT_TRUE(idle());
        ASSERT_EQ(page->model()->lineCount(), 1);
        EXPECT_EQ(line(0).state, QuickLineState::Found) << ResultText(line(0)).toStdString();
        EXPECT_EQ(line(0).item.stokno, stokno);
        EXPECT_EQ(line(0).item.adi, stockText(stokno, "ADI"));
        EXPECT_GT(line(0).item.netFiyat, 0);
    }
}

TEST_F(QuickOrder, SharedCodesAskNotFoundStaysAndOwnCodesWin)
{
    // Three items share the OEM3 code QS-500, so 'qs500' must ask which one is meant.
    for (int stokno : {21, 22, 23})
        addCode(stokno, "OEM3", QStringLiteral("QS-500"), QStringLiteral("QS500"));
    // 24's own producer code is 25's OEM number: typed, it means 24.
    addCode(24, "URETICIKODU", QStringLiteral("QW 12"), QStringLiteral("QW12"));
    addCode(25, "OEM3", QStringLiteral("QW-12"), QStringLiteral("QW12"));
    // Four entries: the shared code, the code that is 24's own, an unknown code, and Q1, which is
    // expected to end Unusable rather than NotFound.
    page->AddEntries({{QStringLiteral("qs500"), 1, {}, 0},
                      {QStringLiteral("QW12"), 1, {}, 0},
                      {QStringLiteral("QZ-NOPE-999"), 4, {}, 0},
                      {QStringLiteral("Q1"), 1, {}, 0}});
    ASSERT_TRUE(idle());
    ASSERT_EQ(page->model()->lineCount(), 4);
    EXPECT_EQ(line(0).state, QuickLineState::Ambiguous);
    EXPECT_EQ(line(0).choices.size(), 3);
    EXPECT_EQ(line(1).state, QuickLineState::Found);
    EXPECT_EQ(line(1).item.stokno, 24);
    EXPECT_EQ(line(2).state, QuickLineState::NotFound);
    EXPECT_EQ(ResultText(line(2)), QStringLiteral("Bulunamadı"));
    EXPECT_EQ(line(2).code, QStringLiteral("QZ-NOPE-999")); // kept for editing
    EXPECT_EQ(line(3).state, QuickLineState::Unusable);
    // The first line of the counts label reads 4 lines, 1 found, 1 waiting for a choice and 2 not
    // found, so the Unusable line counts as not found.
    EXPECT_EQ(page->countsLabel()->text().section(u'\n', 0, 0),
              QStringLiteral("4 satır  ·  Bulunan: 1  ·  Seçim bekleyen: 1  ·  Bulunamayan: 2"));

    // The pick list: Enter on the line, Down, Enter takes the second item.
    const int second = line(0).choices.at(1).stokno;
    // Enter on the ambiguous line's name cell opens the pick list with three choices; Down then
    // Enter takes choice index 1.
    page->grid()->setFocus();
    page->grid()->setCurrentIndex(page->model()->index(0, QuickOrderModel::NameColumn));
    QTest::keyClick(page->grid(), Qt::Key_Return);
    ASSERT_TRUE(page->pickList()->isVisible());
    EXPECT_EQ(static_cast<QListWidget *>(page->pickList())->count(), 3);
    QTest::keyClick(page->pickList(), Qt::Key_Down);
    QTest::keyClick(page->pickList(), Qt::Key_Return);
    EXPECT_FALSE(page->pickList()->isVisible());
    EXPECT_EQ(line(0).state, QuickLineState::Found);
    EXPECT_EQ(line(0).item.stokno, second);

    // A fixed part number is looked up again.
    page->model()->setData(page->model()->index(2, QuickOrderModel::CodeColumn),
                           stockText(30, "BARKOD"),
                           Qt::EditRole);
    ASSERT_TRUE(idle());
    EXPECT_EQ(line(2).state, QuickLineState::Found);
    EXPECT_EQ(line(2).item.stokno, 30);
}

// The list opens once the line is done, not while its quantity is typed.
TEST_F(QuickOrder, ATypedSharedCodeOffersItsPickListWhenTheLineIsDone)
{
    for (int stokno : {26, 27})
        addCode(stokno, "OEM3", QStringLiteral("QT-77"), QStringLiteral("QT77"));
    form().activateWindow();
    ASSERT_TRUE(qvtest::waitUntil([&] { return QApplication::activeWindow() == &form(); }, 30000));
    // Ctrl+3 brings up the quick order page with its grid focused, as the ten-lines test also
    // checks.
    QTest::keyClick(&form(), Qt::Key_3, Qt::ControlModifier);
    type(QStringLiteral("QT-77"));
    press(Qt::Key_Return);
    // The code's lookup is finished here, but the list waits because the quantity comes next.
    ASSERT_TRUE(qvtest::waitUntil([&] { return page->pendingLookups() == 0; }));
    EXPECT_FALSE(page->pickList()->isVisible()); // the quantity is being typed
    type(QStringLiteral("2"));
    press(Qt::Key_Return);
    ASSERT_TRUE(qvtest::waitUntil([&] { return page->pickList()->isVisible(); }));
    const int second = line(0).choices.at(1).stokno;
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(line(0).state, QuickLineState::Found);
    EXPECT_EQ(line(0).item.stokno, second);
    EXPECT_EQ(line(0).quantity, 2);
    // Focus must return to the grid after the pick.
    EXPECT_EQ(QApplication::focusWidget(), page->grid());
}

TEST_F(QuickOrder, PastedTableWithHeaderMergesDuplicatesAndTotalsLikeTheBasket)
{
    const QString a = stockText(40, "BARKOD");
    const QString b = stockText(41, "BARKOD");
    const QString c = stockText(42, "BARKOD");
    // A header line, then a's barcode with a tab, b's with a semicolon, c's with a comma and
    // blank, a again with a dash inserted and a blank before 5, then an empty line. The header is
    // skipped, and a's two lines merge into 2+5 = 7, leaving three lines.
    const QString pasted = QStringLiteral("Parça No\tMiktar\n") + a + QStringLiteral("\t2\n") + b
                           + QStringLiteral(";3\n") + c + QStringLiteral(", 4\n") + a.left(6) + u'-'
                           + a.mid(6) + QStringLiteral(" 5\n\n");
    QApplication::clipboard()->setText(pasted);
    page->grid()->setFocus();
    QTest::keyClick(page->grid(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(idle());
    ASSERT_EQ(page->model()->lineCount(), 3);
    const std::pair<int, int> expected[] = {{40, 7}, {41, 3}, {42, 4}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(line(i).state, QuickLineState::Found) << i;
        EXPECT_EQ(line(i).item.stokno, expected[i].first) << i;
        EXPECT_EQ(line(i).quantity, expected[i].second) << i;
    }
    // Without a header either order does, where one is plainly a number.
    page->PasteText(QStringLiteral("6 ") + stockText(43, "BARKOD"));
    ASSERT_TRUE(idle());
    ASSERT_EQ(page->model()->lineCount(), 4);
    EXPECT_EQ(line(3).item.stokno, 43);
    EXPECT_EQ(line(3).quantity, 6);
    page->model()->removeRows({3});

    // The largest quantity's amount is shown whole.
    page->model()->setData(page->model()->index(0, QuickOrderModel::QuantityColumn),
                           QStringLiteral("10000"),
                           Qt::EditRole);
    ASSERT_TRUE(idle());
    const QString amount = page->model()->index(0, QuickOrderModel::AmountColumn).data().toString();
    EXPECT_GE(page->grid()->horizontalHeader()->sectionSize(QuickOrderModel::AmountColumn),
              page->grid()->fontMetrics().horizontalAdvance(amount) + 8)
        << amount.toStdString();
    // Set back to 7, the pasted quantity, before sending.
    page->model()->setData(page->model()->index(0, QuickOrderModel::QuantityColumn),
                           QStringLiteral("7"),
                           Qt::EditRole);

    // The same lines in the basket give the same totals there.
    page->SendToBasket();
    ASSERT_TRUE(idle());
    const QStringList quick = {page->aratoplaml->text(),
                               page->indiriml->text(),
                               page->nettutarl->text(),
                               page->vergil->text(),
                               page->geneltoplaml->text()};
    EXPECT_EQ(quick, QStringList(5, QStringLiteral("0,00"))); // added lines leave the page's totals
    // The same paste is loaded again without sending, to read the page's totals for the lines now
    // in the basket.
    page->ClearLines();
    QApplication::clipboard()->setText(pasted);
    page->PasteFromClipboard();
    ASSERT_TRUE(idle());
    const QStringList before = {page->aratoplaml->text(),
                                page->indiriml->text(),
                                page->nettutarl->text(),
                                page->vergil->text(),
                                page->geneltoplaml->text()};
    form().sPageControl1->setCurrentWidget(form().ssepet);
    ASSERT_TRUE(w->idle());
    form().Button4Click(); // every basket line marked
    ASSERT_TRUE(w->idle());
    // The page's totals for these lines must equal the basket's totals for its marked lines.
    EXPECT_EQ(before,
              QStringList({form().aratoplaml->text(),
                           form().indiriml->text(),
                           form().nettutarl->text(),
                           form().vergil->text(),
                           form().geneltoplaml->text()}));
}

TEST_F(QuickOrder, ImportsTheBasketsOwnWorkbookAndACsvFile)
{
    page->AddEntries({{stockText(44, "BARKOD"), 2, {}, 0}, {stockText(45, "BARKOD"), 7, {}, 0}});
    ASSERT_TRUE(idle());
    page->SendToBasket();
    ASSERT_TRUE(idle());
    form().sPageControl1->setCurrentWidget(form().ssepet);
    ASSERT_TRUE(w->idle());
    ASSERT_EQ(form().sepet->recordCount(), 2u);
    QTemporaryDir dir;
    // The basket grid exported to a workbook; the path returned by the export is the one imported
    // below.
    const QString workbook = qv::ExportGridToExcelFile(*form().cxGrid2, dir.filePath("sepet.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("liste.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A semicolon CSV with a header and a quoted description that itself holds a semicolon;
        // the quantity must still read 5.
        f.write(QStringLiteral("Stok Kodu;Açıklama;Adet\r\n\"%1\";\"Fren; balata\";5\r\n")
                    .arg(stockText(46, "BARKOD"))
                    .toUtf8());
    }
    form().sPageControl1->setCurrentWidget(form().shizlisiparis);
    page->ClearLines();
    for (const QString &file : {workbook, csv}) {
        // chooseImportFile is replaced, so the import button takes this file without a file
        // dialog.
        page->chooseImportFile = [file](QWidget *) {
            return file;
        };
        page->btnDosyadanAl->click();
        ASSERT_TRUE(qvtest::waitUntil([&] { return !page->busy(); }));
    }
    // The workbook lines come first (44 with 2, 45 with 7), then the CSV line (46 with 5).
    ASSERT_EQ(page->model()->lineCount(), 3);
    const std::pair<int, int> expected[] = {{44, 2}, {45, 7}, {46, 5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(line(i).item.stokno, expected[i].first) << i;
        EXPECT_EQ(line(i).quantity, expected[i].second) << i;
    }

    // A file that is no workbook says so and changes nothing.
    const QString broken = dir.filePath(QStringLiteral("bozuk.xlsx"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file starts with the zip signature but is no workbook; the import must show one
        // message and keep the three lines.
        f.write("PK\x03\x04 not really");
    }
    qv::MessageSeam::clear();
    page->ImportFile(broken);
    ASSERT_TRUE(idle());
    ASSERT_EQ(qv::MessageSeam::shown().size(), 1);
    EXPECT_FALSE(qv::MessageSeam::shown()[0].text.isEmpty());
    EXPECT_EQ(page->model()->lineCount(), 3);
}

TEST_F(QuickOrder, SendingReportsEachLineAndNeverSendsALineTwice)
{
    // An item no order, invoice, basket or price rule mentions, withdrawn
    // from the catalogue between the lookup and the sending.
    const int withdrawn
        = sql(*server,
              QStringLiteral(
                  "SELECT s.STOKNO FROM STOK s WHERE s.STOKNO > 100 AND NOT EXISTS (SELECT 1 FROM "
                  "SIPARIS_SATIR r WHERE r.STOKNO = s.STOKNO) AND NOT EXISTS (SELECT 1 FROM "
                  "FATURA_SATIR f WHERE f.STOKNO = s.STOKNO) AND NOT EXISTS (SELECT 1 FROM SEPET b "
                  "WHERE b.STOKNO = s.STOKNO) AND NOT EXISTS (SELECT 1 FROM FIYAT_KURAL k WHERE "
                  "k.STOKNO = s.STOKNO) ORDER BY s.STOKNO LIMIT 1"))
              .toInt();
    // The lowest such stock number is taken, so each run picks the same item.
    ASSERT_GT(withdrawn, 0);
    page->AddEntries({{stockText(50, "BARKOD"), 2, {}, 0},
                      {stockText(withdrawn, "BARKOD"), 1, {}, 0},
                      {stockText(52, "BARKOD"), 3, {}, 0},
                      {QStringLiteral("QZ-NOPE-1"), 1, {}, 0},
                      {stockText(53, "BARKOD"), 0, QStringLiteral("2,5"), 0}});
    ASSERT_TRUE(idle());
    ASSERT_EQ(line(1).state, QuickLineState::Found);
    // The item is deleted after its lookup succeeded, so the page still sends it and the server
    // refuses.
    sql(*server, QStringLiteral("DELETE FROM STOK WHERE STOKNO = ?"), {withdrawn});
    ASSERT_EQ(
        sql(*server, QStringLiteral("SELECT COUNT(*) FROM STOK WHERE STOKNO = ?"), {withdrawn})
            .toInt(),
        0);
    page->SendToBasket();
    ASSERT_TRUE(idle());
    EXPECT_EQ(line(0).send, QuickSendState::Added);
    EXPECT_EQ(line(1).send, QuickSendState::Refused);
    EXPECT_EQ(ResultText(line(1)),
              QStringLiteral("Sunucu kabul etmedi: sunucu satırı sepete eklemedi."));
    EXPECT_EQ(line(2).send, QuickSendState::Added);
    EXPECT_EQ(line(3).send, QuickSendState::NotSent); // not found: never sent
    EXPECT_EQ(line(4).send, QuickSendState::NotSent); // a bad quantity: never sent
    EXPECT_EQ(basketLines(), 2);
    EXPECT_EQ(basketQuantity(50), 2);
    EXPECT_EQ(basketQuantity(52), 3);
    EXPECT_EQ(ResultText(line(0)), QStringLiteral("Sepete eklendi"));

    // Again: only the refused line goes, and is refused again.
    page->SendToBasket();
    ASSERT_TRUE(idle());
    EXPECT_EQ(basketLines(), 2);
    EXPECT_EQ(basketQuantity(50), 2);
    EXPECT_EQ(line(1).send, QuickSendState::Refused);
    EXPECT_TRUE(page->countsLabel()->text().contains(
        QStringLiteral("Son aktarım: 0 satır sepete eklendi, 1 satırı sunucu kabul etmedi.")));
}

struct DropCase
{
    const char *name;
    // The break the proxy applies to the SepetEkle2 call.
    qvtest::Fault fault;
    bool reachedServer; // the first line's call did its work before the drop
};

class QuickOrderDrop : public QuickOrder, public ::testing::WithParamInterface<DropCase>
{
};

TEST_P(QuickOrderDrop, NothingIsLostOrDoubledOnRetry)
{
    const DropCase &c = GetParam();
    qvtest::FaultProxy proxy(server->port());
    // The form's connection is pointed at the proxy, which forwards to the server.
    qvtest::pointAt(*form().bagc, proxy.port());
    const int items[] = {60, 61, 62, 63};
    QList<QuickOrderEntry> entries;
    for (int i = 0; i < 4; ++i)
        entries.append({stockText(items[i], "BARKOD"), i + 1, {}, 0});
    page->AddEntries(entries);
    ASSERT_TRUE(idle());

    // Only SepetEkle2 calls are broken; faulted() at 1 shows the send stopped at the first one.
    proxy.setFault(c.fault, "SepetEkle2");
    page->SendToBasket();
    ASSERT_TRUE(idle());
    EXPECT_EQ(proxy.faulted(), 1); // the sending stopped at the drop
    EXPECT_EQ(line(0).send, c.reachedServer ? QuickSendState::Added : QuickSendState::NotSent);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(line(i).send, QuickSendState::NotSent) << i;
    EXPECT_EQ(basketLines(), c.reachedServer ? 1 : 0);

    // With the fault cleared, a second send must add exactly the missing lines, leaving each
    // quantity i+1 once and four lines in all.
    proxy.setFault(qvtest::Fault::None);
    page->SendToBasket();
    ASSERT_TRUE(idle());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(line(i).send, QuickSendState::Added) << i;
        EXPECT_EQ(basketQuantity(items[i]), i + 1) << i;
    }
    EXPECT_EQ(basketLines(), 4);
}

// Each case's name becomes its test name suffix.
INSTANTIATE_TEST_SUITE_P(
    Faults,
    QuickOrderDrop,
    ::testing::Values(DropCase{"RequestCutOff", qvtest::Fault::CutRequest, false},
                      DropCase{"ReplyCutOff", qvtest::Fault::CloseMidReply, true}),
    [](const ::testing::TestParamInfo<DropCase> &p) { return std::string(p.param.name); });

TEST_F(QuickOrder, ReorderBringsTheOrderAtTodaysPricesAndMarksChanges)
{
    // The account's first order with at least two lines.
    const int order = sql(*server,
                          QStringLiteral("SELECT s.IDNO FROM SIPARIS s WHERE s.CARINO = ? AND "
                                         "(SELECT COUNT(*) FROM SIPARIS_SATIR r WHERE r.IDNO = "
                                         "s.IDNO) >= 2 ORDER BY s.IDNO LIMIT 1"),
                          {carino})
                          .toInt();
    ASSERT_GT(order, 0);
    const int lines
        = sql(*server, QStringLiteral("SELECT COUNT(*) FROM SIPARIS_SATIR WHERE IDNO = ?"), {order})
              .toInt();
    const int changed = sql(*server,
                            QStringLiteral("SELECT STOKNO FROM SIPARIS_SATIR WHERE IDNO = ? ORDER "
                                           "BY STOKHAR_NO LIMIT 1"),
                            {order})
                            .toInt();
    // The order's first line gets 1.5 times its list price and no campaign, so today's price
    // differs from the ordered one.
    sql(*server,
        QStringLiteral("UPDATE STOK SET LISTEFIYAT1 = LISTEFIYAT1 * 1.5, KAMPANYA = 0 WHERE "
                       "STOKNO = ?"),
        {changed});

    // From the previous orders' menu; the tab follows.
    form().sPageControl1->setCurrentWidget(form().sonceki);
    ASSERT_TRUE(qvtest::waitUntil([&] { return !form().previousOrdersLoading(); }));
    qv::Dataset &orders = *form().ONCEKILER;
    ASSERT_TRUE(orders.locate(u"IDNO", order));
    // The order is located in the dataset and its record number focuses the matching grid row, so
    // the action acts on it.
    form().cxGrid3->setFocusedRow(int(orders.recNo()));
    auto *again = form().findChild<QAction *>(QStringLiteral("TekrarSiparis1"));
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->isVisible());
    // The reorder action switches to the quick order tab and fills it with the order's lines.
    again->trigger();
    EXPECT_EQ(form().sPageControl1->currentWidget(), form().shizlisiparis);
    ASSERT_TRUE(qvtest::waitUntil([&] { return page->model()->lineCount() > 0 && !page->busy(); }));
    ASSERT_EQ(page->model()->lineCount(), lines);
    for (int i = 0; i < lines; ++i) {
        SCOPED_TRACE(i);
        const QuickOrderLine &l = line(i);
        EXPECT_EQ(l.state, QuickLineState::Found);
        // Each line must be found as the item it was ordered as, and the repriced item must carry
        // the price note.
        EXPECT_EQ(l.item.stokno, l.expectedStokno);
        const bool priceNoted = l.changeNote.contains(QStringLiteral("Fiyat değişti"));
        if (l.item.stokno == changed) {
            EXPECT_TRUE(priceNoted) << l.changeNote.toStdString();
        }
    }
}

TEST_F(QuickOrder, TenLinesByKeyboardAloneAndAScannerNeedsNoExtraKey)
{
    form().activateWindow();
    ASSERT_TRUE(qvtest::waitUntil([&] { return QApplication::activeWindow() == &form(); }, 30000));
    QTest::keyClick(&form(), Qt::Key_3, Qt::ControlModifier);
    ASSERT_EQ(form().sPageControl1->currentWidget(), form().shizlisiparis);
    ASSERT_EQ(QApplication::focusWidget(), page->grid());

    int partKeys = 0;
    for (int i = 0; i < 10; ++i) {
        const QString code = stockText(70 + i, "BARKOD");
        keys = 0;
        type(code);
        press(Qt::Key_Return);
        type(QString::number(i % 9 + 1));
        press(Qt::Key_Return);
        // Per line: the code's characters, Enter, one quantity digit and Enter, so code length + 3
        // keys; quantities i%9+1 run 1 to 9, then 1.
        EXPECT_EQ(keys, code.size() + 3) << i;
        partKeys += keys;
    }
    // A scanner: each burst ends with Enter, and no quantity between.
    const QString scanned = stockText(90, "BARKOD");
    for (int i = 0; i < 3; ++i) {
        // Three scans of item 90 with only Enter between them are expected to merge into one line
        // of quantity 3.
        type(scanned);
        press(Qt::Key_Return);
    }
    type(stockText(91, "BARKOD"));
    press(Qt::Key_Return);
    press(Qt::Key_Return); // the quantity 1 as offered
    ASSERT_TRUE(idle());
    ASSERT_EQ(page->model()->lineCount(), 12);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(line(i).state, QuickLineState::Found) << i;
        EXPECT_EQ(line(i).item.stokno, 70 + i) << i;
        EXPECT_EQ(line(i).quantity, i % 9 + 1) << i;
    }
    EXPECT_EQ(line(10).item.stokno, 90);
    EXPECT_EQ(line(10).quantity, 3);
    EXPECT_EQ(line(11).item.stokno, 91);
    EXPECT_EQ(line(11).quantity, 1);
    EXPECT_GT(partKeys, 0);

    // A scan while the cursor stands on a line's name adds a line.
    page->grid()->setCurrentIndex(page->model()->index(0, QuickOrderModel::NameColumn));
    type(stockText(92, "BARKOD"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_TRUE(idle());
    ASSERT_EQ(page->model()->lineCount(), 13);
    EXPECT_EQ(line(0).item.stokno, 70);
    EXPECT_EQ(line(12).item.stokno, 92);

    // Tab to "Sepete Aktar" and Space sends them.
    page->btnSepeteAktar->setFocus(Qt::TabFocusReason);
    // Space on the focused button sends all 13 lines, item 90 going as one line of 3.
    press(Qt::Key_Space);
    ASSERT_TRUE(idle());
    EXPECT_EQ(basketLines(), 13);
    EXPECT_EQ(basketQuantity(90), 3);
}

TEST_F(QuickOrder, OrderDetailOffersTheOrderAgain)
{
    const int order = sql(*server,
                          QStringLiteral("SELECT IDNO FROM SIPARIS WHERE CARINO = ? ORDER BY IDNO "
                                         "LIMIT 1"),
                          {carino})
                          .toInt();
    ASSERT_GT(order, 0);
    form().sPageControl1->setCurrentWidget(form().sonceki);
    ASSERT_TRUE(qvtest::waitUntil([&] { return !form().previousOrdersLoading(); }));
    ASSERT_TRUE(form().ONCEKILER->locate(u"IDNO", order));
    form().cxGrid3->setFocusedRow(int(form().ONCEKILER->recNo()));
    bool offered = false;
    // S1Click opens a modal dialog, so a 20 ms timer finds the active modal widget, records
    // whether its Button3 is shown as 'Tekrar Sipariş', and clicks it.
    QTimer modal;
    QObject::connect(&modal, &QTimer::timeout, [&] {
        auto *d = QApplication::activeModalWidget();
        if (!d)
            return;
        if (auto *b = d->findChild<QPushButton *>(QStringLiteral("Button3"))) {
            offered = b->isVisible() && b->text() == QStringLiteral("Tekrar Sipariş");
            b->click();
        }
    });
    modal.start(20);
    form().S1Click();
    // The timer is stopped once the modal dialog has returned.
    modal.stop();
    EXPECT_TRUE(offered);
    EXPECT_EQ(form().sPageControl1->currentWidget(), form().shizlisiparis);
    ASSERT_TRUE(qvtest::waitUntil([&] { return page->model()->lineCount() > 0 && !page->busy(); }));
}

} // namespace

namespace {

TEST_F(QuickOrder, SavedListsKeepThePagesLinesAndBringThemBack)
{
    QTemporaryDir home;
    // The test machine's folders are placed under a temporary directory for the length of the
    // test.
    qvtest::MachineWithFoldersIn machine(home.path());
    page->AddEntries(
        {{stockText(80, "BARKOD"), 3, {}, 0}, {QStringLiteral("QZ-NOPE-2"), 1, {}, 0}});
    ASSERT_TRUE(idle());
    int shown = 0;
    // The first opening saves the page as 'Haftalık' and closes. The second, after the lines are
    // cleared, opens that one saved list.
    form().execDialog = [&](QDialog &d) {
        auto &lists = dynamic_cast<SavedListsDialog &>(d);
        ++shown;
        if (shown == 1) {
            lists.nameEdit()->setText(QStringLiteral("Haftalık"));
            lists.savePageButton()->click();
            lists.closeButton()->click();
        } else {
            ASSERT_EQ(lists.table()->model()->rowCount(), 1);
            lists.table()->selectRow(0);
            lists.openButton()->click();
        }
    };
    page->btnListelerim->click();
    page->ClearLines();
    page->btnListelerim->click();
    form().execDialog = nullptr;
    ASSERT_EQ(shown, 2);
    ASSERT_TRUE(idle());
    ASSERT_EQ(page->model()->lineCount(), 2);
    EXPECT_EQ(line(0).item.stokno, 80);
    EXPECT_EQ(line(0).quantity, 3);
    // The not-found code comes back as typed and is looked up as NotFound again.
    EXPECT_EQ(line(1).code, QStringLiteral("QZ-NOPE-2"));
    EXPECT_EQ(line(1).state, QuickLineState::NotFound);
}

} // namespace
