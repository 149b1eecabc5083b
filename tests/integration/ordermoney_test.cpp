// One order's money wherever it is seen: the add-to-basket dialog, the
// basket, the sent order's detail and the open balances, through the real
// client and the real development server, with the lines' own VAT rates.

#include "signedinfixture.h"

#include "ONAYSIPU.h"
#include "ayrinti_siparisu.h"
#include "bakiyesiparisleru.h"
#include "currencyedit.h"
#include "dataset.h"
#include "dbgrid.h"
#include "katalogizgara.h"
#include "qtprinters.h"
#include "quantitybox.h"
#include "stokayarintiU.h"
#include "uppercaseedit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item
{
    double listPrice;
    double kdv;
    double ind1, ind2; // the account's rates for the item
    const char16_t *quantity;
};

struct MoneyCase
{
    const char *name;
    std::vector<Item> items;
    const char16_t *vergi, *genelToplam;
};

class OrderMoney : public qvtest::ServerPerSuite<500, ::testing::TestWithParam<MoneyCase>>
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QVariant sql(const QString &statement, const QVariantList &values = {})
    {
        return qvtest::sql(*server, statement, values);
    }

    // Gives the item the case's list price, VAT and account rates.
    void arrange(int stokno, const Item &item, int carino)
    {
        sql(QStringLiteral("UPDATE STOK SET LISTEFIYAT1 = ?, KDV = ?, KAMPANYA = 0, KAMPFIYAT = 0 "
                           "WHERE STOKNO = ?"),
            {item.listPrice, item.kdv, stokno});
        sql(QStringLiteral("DELETE FROM FIYAT_KURAL WHERE CARINO = ? AND STOKNO = ?"),
            {carino, stokno});
        sql(QStringLiteral(
                "INSERT INTO FIYAT_KURAL (CARINO, STOKNO, IND1, IND2) VALUES (?, ?, ?, ?)"),
            {carino, stokno, item.ind1, item.ind2});
    }
};

TEST_P(OrderMoney, TheDialogTheBasketTheDetailAndTheBalancesAgree)
{
    const MoneyCase &c = GetParam();
    qvtest::MainWindowOnServer w(*server, QStringLiteral("DEMO-BAYI-0001"));
    TForm1 &form = *w.form;
    const std::int32_t carino = form.sbilgi->CARINO();
    // Only this case's lines: an empty basket, every earlier order delivered.
    sql(QStringLiteral("DELETE FROM SEPET WHERE CARINO = ?"), {carino});
    sql(QStringLiteral("UPDATE SIPARIS_SATIR SET TESLIMEDILEN = MIKTAR "
                       "WHERE IDNO IN (SELECT IDNO FROM SIPARIS WHERE CARINO = ?)"),
        {carino});

    int stokno = 1; // the first item has a price of its own
    QStringList dialogTotals;
    for (const Item &item : c.items) {
        stokno
            = sql(QStringLiteral("SELECT MIN(STOKNO) FROM STOK WHERE STOKNO > ? AND BARKOD <> ''"),
                  {stokno})
                  .toInt();
        ASSERT_GT(stokno, 0);
        arrange(stokno, item, carino);
        const QString barkod
            = sql(QStringLiteral("SELECT BARKOD FROM STOK WHERE STOKNO = ?"), {stokno}).toString();
        form.araedit->setText(barkod);
        QTest::keyClick(form.araedit, Qt::Key_Return);
        ASSERT_TRUE(w.idle());
        // The code may start other items' codes too.
        const std::size_t row = findRow(*form.stok, u"STOK_STOKNO", stokno);
        ASSERT_NE(row, qv::Dataset::npos) << barkod.toStdString();
        form.cxGrid1->setFocusedRow(int(row));

        QString caption;
        form.execDialog = [&](QDialog &d) {
            auto &s = dynamic_cast<Tstokayarinti &>(d);
            d.show();
            caption = s.indirimoran->text();
            QLineEdit *edit = s.adet->findChild<QLineEdit *>();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromUtf16(item.quantity));
            dialogTotals << s.geneltutar->text();
            QTest::keyClick(s.adet, Qt::Key_Return);
        };
        form.cxGrid1DBTableView1DblClick();
        if (item.ind2 > 0) {
            EXPECT_EQ(caption, QStringLiteral("İndirim: %%1+%2").arg(item.ind1).arg(item.ind2));
        }
    }
    ASSERT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM SEPET WHERE CARINO = ?"), {carino}).toInt(),
              int(c.items.size()));
    if (c.items.size() == 1) {
        EXPECT_EQ(dialogTotals.value(0), QString::fromUtf16(c.genelToplam));
    }

    // The basket with every line marked.
    form.sPageControl1->setCurrentWidget(form.ssepet);
    ASSERT_TRUE(w.idle());
    form.Button4Click();
    EXPECT_EQ(form.vergil->text(), QString::fromUtf16(c.vergi));
    EXPECT_EQ(form.geneltoplaml->text(), QString::fromUtf16(c.genelToplam));

    // Sent as an order.
    form.execDialog = [](QDialog &d) {
        auto &o = dynamic_cast<TONAYSIP &>(d);
        o.selectKargo(0);
        if (o.kargocombo->currentIndex() <= 0)
            o.kargocombo->setCurrentIndex(1);
        o.Button1->click();
    };
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    form.Button1Click();
    ASSERT_EQ(qvtest::count(qv::MessageSeam::shown(), QStringLiteral("Siparişiniz Gönderildi !")),
              1);
    const int idno
        = sql(QStringLiteral("SELECT MAX(IDNO) FROM SIPARIS WHERE CARINO = ?"), {carino}).toInt();

    // Its detail.
    Tayrinti_siparis detail(&form);
    ASSERT_TRUE(LoadOrderLines(*form.bagc, *form.sbilgi, *detail.sepet, idno));
    ASSERT_EQ(detail.sepet->recordCount(), c.items.size());
    detail.SepetHesapla();
    EXPECT_EQ(detail.vergil->text(), QString::fromUtf16(c.vergi));
    EXPECT_EQ(detail.geneltoplaml->text(), QString::fromUtf16(c.genelToplam));

    // Its open balances, the only ones of the account.
    form.sPageControl1->setCurrentWidget(form.sTabbakiyeler);
    ASSERT_TRUE(qvtest::waitUntil([&] { return form.benimbakiyesiparisler != nullptr; }));
    Tbakiyesiparisler &balances = *form.benimbakiyesiparisler;
    ASSERT_EQ(balances.bakiyesepet->recordCount(), c.items.size());
    EXPECT_EQ(balances.vergil->text(), QString::fromUtf16(c.vergi));
    EXPECT_EQ(balances.geneltoplaml->text(), QString::fromUtf16(c.genelToplam));
    form.sPageControl1->setCurrentWidget(form.sstoklistesi);
}

// Figures of the server's line rule: the net unit price after the rates,
// the quantity at it, and that net amount's VAT at the line's own rate.
INSTANTIATE_TEST_SUITE_P(
    Orders,
    OrderMoney,
    ::testing::Values(
        // 3 x 100,00 at %10+%5: net 256,50, VAT 20 % 51,30.
        MoneyCase{"WorkedOrder", {{100.00, 20, 10, 5, u"3"}}, u"51,30", u"307,80"},
        MoneyCase{"TwentyPercent",
                  {{37.45, 20, 10, 5, u"7"}, {12.99, 20, 0, 0, u"13"}},
                  u"78,60",
                  u"471,61"},
        MoneyCase{"MixedRates",
                  {{100.00, 20, 10, 5, u"3"}, {59.90, 10, 10, 5, u"4"}, {12.35, 1, 0, 0, u"10"}},
                  u"73,02",
                  u"657,86"}),
    [](const ::testing::TestParamInfo<MoneyCase> &p) { return std::string(p.param.name); });

} // namespace
