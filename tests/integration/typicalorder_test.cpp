// The typical order of a dealer through the real client and the real
// development server: search, add to the basket, mark, send, and find the
// order among the previous orders.

#include "mainwindowfixture.h"

#include "ONAYSIPU.h"
#include "dataset.h"
#include "dbgrid.h"
#include "stokayarintiU.h"
#include "uppercaseedit.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(TypicalOrder, SearchAddMarkSendAndSeeItAmongThePreviousOrders)
{
    qvtest::DevServer server({QStringLiteral("--seed-stock"), QStringLiteral("500")});
    qvtest::MainWindowOnServer w(server, QStringLiteral("DEMO-BAYI-0001"));
    TForm1 &form = *w.form;
    const std::int32_t carino = form.sbilgi->CARINO();
    qvtest::sql(server, QStringLiteral("DELETE FROM SEPET WHERE CARINO = ?"), {carino});
    const int ordersBefore
        = qvtest::sql(
              server, QStringLiteral("SELECT COUNT(*) FROM SIPARIS WHERE CARINO = ?"), {carino})
              .toInt();

    // 1. The dealer types the word in lower case and presses Enter.
    form.araedit->setFocus();
    QTest::keyClicks(form.araedit, QStringLiteral("fren"));
    QTest::keyClick(form.araedit, Qt::Key_Return);
    ASSERT_TRUE(w.idle());
    EXPECT_EQ(form.lastStockSearchText(), QStringLiteral("FREN"));
    ASSERT_GT(form.stok->recordCount(), 0u);

    // 2-3. A double-click opens the dialog; three pieces go to the basket.
    form.cxGrid1->setFocusedRow(0);
    const int stokno = form.stok->value(0, form.stok->fieldIndex(u"STOK_STOKNO")).toInt();
    int dialogs = 0;
    form.execDialog = [&](QDialog &d) {
        ++dialogs;
        auto &s = dynamic_cast<Tstokayarinti &>(d);
        s.adet->setValue(3);
        QTest::keyClick(s.adet, Qt::Key_Return);
    };
    form.cxGrid1DBTableView1DblClick();
    ASSERT_EQ(dialogs, 1);
    EXPECT_EQ(
        qvtest::sql(server,
                    QStringLiteral("SELECT MIKTAR FROM SEPET WHERE CARINO = ? AND STOKNO = ?"),
                    {carino, stokno})
            .toDouble(),
        3.0);

    // 4. On the basket page the line is marked by a double-click on its mark.
    form.sPageControl1->setCurrentWidget(form.ssepet);
    ASSERT_TRUE(w.idle());
    ASSERT_EQ(form.sepet->recordCount(), 1u);
    qv::DBGrid &basket = *form.cxGrid2;
    basket.setFocusedRow(0);
    basket.view()->setCurrentIndex(
        basket.view()->model()->index(0, basket.columnByFieldName(u"SEC")->index()));
    form.cxGridDBTableView1DblClick();
    EXPECT_EQ(
        qvtest::sql(server, QStringLiteral("SELECT SEC FROM SEPET WHERE CARINO = ?"), {carino})
            .toInt(),
        1);
    const QString total = form.geneltoplaml->text();
    EXPECT_NE(total, qv::FormatFloat(QStringLiteral("#,###,##0.00"), 0));

    // 5. "Gönder": delivery kind preselected, cargo type and carrier picked.
    form.execDialog = [&](QDialog &d) {
        auto &o = dynamic_cast<TONAYSIP &>(d);
        EXPECT_TRUE(o.Label2->text().endsWith(total));
        o.selectKargo(0);
        if (o.kargocombo->currentIndex() <= 0)
            o.kargocombo->setCurrentIndex(1);
        o.aciklamagir->setPlainText(QStringLiteral("Öğleden önce lütfen"));
        o.Button1->click();
    };
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    form.Button1Click();
    ASSERT_EQ(qv::MessageSeam::shown().size(), 1);
    EXPECT_EQ(qv::MessageSeam::shown()[0].text, QStringLiteral("Siparişiniz Gönderildi !"));
    EXPECT_EQ(w.caption(form.ssepet), QStringLiteral("0=Sepet"));

    // 6. The order is on the server and among the previous orders.
    EXPECT_EQ(qvtest::sql(
                  server, QStringLiteral("SELECT COUNT(*) FROM SIPARIS WHERE CARINO = ?"), {carino})
                  .toInt(),
              ordersBefore + 1);
    form.sPageControl1->setCurrentWidget(form.sonceki);
    ASSERT_TRUE(qvtest::waitUntil([&] { return !form.previousOrdersLoading(); }));
    qv::Dataset &onceki = *form.ONCEKILER;
    ASSERT_EQ(int(onceki.recordCount()), ordersBefore + 1);
    bool found = false;
    for (std::size_t r = 0; r < onceki.recordCount(); ++r)
        found = found
                || onceki.value(r, onceki.fieldIndex(u"VERENINNOTU")).toString()
                       == QStringLiteral("Öğleden önce lütfen");
    EXPECT_TRUE(found);
}

} // namespace
