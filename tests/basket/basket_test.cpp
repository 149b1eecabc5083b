/*
 * Covers the basket tab. BasketTotals feeds ComputeBasketTotals hand-made rows under a Turkish
 * default locale and reads the five total labels, and BasketLayout checks the basket grid on a
 * signed-out window. The Basket fixture runs against a test server: it empties SEPET before
 * signing in, adds lines through the server method the dialog's sender uses, shows the tab, then
 * reads the form or the server's tables through SQL. Dialogs are answered through MessageSeam, and
 * a test replaces execDialog to drive the confirmation dialog itself.
 */
#include "signedinfixture.h"
#include "signedoutwindow.h"

#include "ONAYSIPU.h"
#include "dataset.h"
#include "dbgrid.h"
#include "excelexport.h"
#include "messageseam.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A basket as the server sends it, with only what the totals read.
qv::TableData basketRows(std::initializer_list<std::array<double, 4>> rows)
{
    // The field order SEC, TUTAR, INDIRIMTUTAR, VERGITUTARI matches the four numbers of each row;
    // SEC is cast to an integer and the rest stay doubles.
    qv::Dataset d;
    d.addFieldDef({QStringLiteral("SEC"), qv::FieldType::Integer, 0});
    d.addFieldDef({QStringLiteral("TUTAR"), qv::FieldType::Float, 0});
    d.addFieldDef({QStringLiteral("INDIRIMTUTAR"), qv::FieldType::Float, 0});
    d.addFieldDef({QStringLiteral("VERGITUTARI"), qv::FieldType::Float, 0});
    for (const auto &r : rows)
        d.append({int(r[0]), r[1], r[2], r[3]});
    return d.data();
}

class BasketTotals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The Turkish locale gives ',' as the decimal and '.' as the thousands separator, which
        // the expected texts use; TearDown restores C for other tests.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        form = std::make_unique<TForm1>();
    }
    void TearDown() override
    {
        form.reset();
        QLocale::setDefault(QLocale::c());
    }
    // The five total labels in the order the expected lists give them.
    QStringList labels() const
    {
        return {form->aratoplaml->text(),
                form->indiriml->text(),
                form->nettutarl->text(),
                form->vergil->text(),
                form->geneltoplaml->text()};
    }
    std::unique_ptr<TForm1> form;
};

TEST_F(BasketTotals, OnlyMarkedLinesCount)
{
    // Only the two rows with SEC 1 count. Amounts are 100+50 = 150, discounts 10, net 150-10 =
    // 140, tax 16.20+9 = 25.20, and 140+25.20 = 165.20; the unmarked 1000 row is ignored.
    form->sepet->setData(basketRows({{1, 100, 10, 16.20}, {1, 50, 0, 9}, {0, 1000, 0, 180}}));
    form->ComputeBasketTotals();
    EXPECT_EQ(labels(),
              QStringList({QStringLiteral("150,00"),
                           QStringLiteral("10,00"),
                           QStringLiteral("140,00"),
                           QStringLiteral("25,20"),
                           QStringLiteral("165,20")}));
}

TEST_F(BasketTotals, NothingMarkedGivesZeros)
{
    // SEC 0 and SEC 2 both count as unmarked, so all five labels read 0,00.
    form->sepet->setData(basketRows({{0, 100, 10, 16.20}, {2, 50, 0, 9}}));
    form->ComputeBasketTotals();
    EXPECT_EQ(labels(), QStringList(5, QStringLiteral("0,00")));
    // One marked row checks grouping and rounding: 1234567.891 shows as 1.234.567,89, and tax
    // 0.005 rounds to 0,01.
    form->sepet->setData(basketRows({{1, 1234567.891, 0, 0.005}}));
    form->ComputeBasketTotals();
    EXPECT_EQ(form->aratoplaml->text(), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(form->vergil->text(), QStringLiteral("0,01"));
}

// The basket grid's layout, on a window that is not signed in.
class BasketLayout : public qvtest::SignedOutWindow
{
};

TEST_F(BasketLayout, BasketWithOnlyWeightZeroColumnsKeepsWidths)
{
    showAtWidth(1350);
    // A wide screen, so the resize takes the weighted path.
    form->setScreenWidth(1920);
    qv::DBGrid &g = grid("cxGrid2");
    for (int i = 0; i < g.columnCount(); ++i)
        g.column(i).setVisible(false);
    // Every other column is hidden, leaving only these three, whose 77-pixel widths the resize
    // must keep.
    for (const char16_t *f : {u"SIRANO", u"CARINO", u"INDIRIMORANI4"}) {
        g.columnByFieldName(f)->setVisible(true);
        g.columnByFieldName(f)->setWidth(77);
    }
    form->cxGrid2Resize();
    EXPECT_EQ(g.visibleColumnWidths(), (QList<int>{77, 77, 77}));
}

class Basket : public qvtest::SignedInOnServer<300>
{
protected:
    void SetUp() override
    {
        // SEPET is emptied before the base SetUp signs in, so the form's first basket load sees no
        // lines from earlier tests.
        qvtest::sql(*server, QStringLiteral("DELETE FROM SEPET"));
        SignedInOnServer::SetUp();
    }

    // Lines put into the account's basket the way the dialog's sender does.
    void addLines(int n)
    {
        // A separate connection to the same server, so adding lines does not go through the form.
        qv::SQLConnection c;
        qvtest::pointAt(c, server->port());
        c.open();
        TServerMethods1Client proxy(c.DBXConnection_());
        for (int i = 0; i < n; ++i) {
            // Each call gets its own copy of the login record, because the unique_ptr is moved
            // into the proxy call.
            auto copy = std::make_unique<TSonucBilgisi>();
            copy->Kopyala(*form().sbilgi);
            // The sixth argument, 1+i, is the quantity, so three lines give the MIKTAR footer
            // 1+2+3 = 6. The server's reply 1 means the line was added.
            ASSERT_EQ(proxy.SepetEkle2(std::move(copy),
                                       form().sbilgi->CARINO(),
                                       10 + i,
                                       QStringLiteral("B%1").arg(i),
                                       QStringLiteral("Parça %1").arg(i),
                                       1 + i,
                                       20,
                                       100,
                                       10,
                                       form().sbilgi->Sirano(),
                                       0,
                                       0,
                                       0,
                                       0),
                      1);
        }
    }
    void showBasket()
    {
        // The stock list is made current first, so moving to the basket is always a real tab
        // change that loads it.
        form().sPageControl1->setCurrentWidget(form().sstoklistesi);
        form().sPageControl1->setCurrentWidget(form().ssepet);
        ASSERT_TRUE(w->idle());
    }
    int marked()
    {
        // Counted on the server, so a mark only shows here once it has been sent.
        return qvtest::sql(*server, QStringLiteral("SELECT COUNT(*) FROM SEPET WHERE SEC = 1"))
            .toInt();
    }
    int lines()
    {
        return qvtest::sql(*server, QStringLiteral("SELECT COUNT(*) FROM SEPET")).toInt();
    }
};

TEST_F(Basket, ShowingLoadsTheServersBasketAndItsWarning)
{
    addLines(3);
    showBasket();
    // The tab caption is the line count and the name joined by '='.
    EXPECT_EQ(w->caption(form().ssepet), QStringLiteral("3=Sepet"));
    EXPECT_TRUE(form().cxGrid2->attached());
    EXPECT_TRUE(form().cxGrid2->isEnabled());
    const int miktar = form().cxGrid2->columnByFieldName(u"MIKTAR")->index();
    // The MIKTAR footer sums the three quantities: 1+2+3 = 6.
    EXPECT_EQ(form().cxGrid2->footerText(miktar).toDouble(), 6.0);

    qv::SQLConnection c;
    qvtest::pointAt(c, server->port());
    c.open();
    // The warning is fetched from the server directly, and the label must come to match it within
    // the wait.
    const QString warning
        = TServerMethods1Client(c.DBXConnection_()).CariVadeGunGecmismiBul(form().sbilgi->CARINO());
    EXPECT_TRUE(qvtest::waitUntil([&] { return form().lbluyarbakiye->text() == warning; }));
}

TEST_F(Basket, MarksGoToTheServerLineByLine)
{
    addLines(5);
    showBasket();
    // Button4Click marks every line, and the marks reach the server.
    form().Button4Click();
    EXPECT_EQ(marked(), 5);
    // Any marked line makes the grand total differ from the formatted zero.
    EXPECT_NE(form().geneltoplaml->text(), qv::FormatFloat(QStringLiteral("#,###,##0.00"), 0));

    // A double-click on the mark of one line takes it out again.
    qv::DBGrid &g = *form().cxGrid2;
    const int sec = g.columnByFieldName(u"SEC")->index();
    // Row 2 and its SEC cell are made current, so the double-click acts on that line's mark.
    g.setFocusedRow(2);
    g.view()->setCurrentIndex(g.view()->model()->index(2, sec));
    form().cxGridDBTableView1DblClick();
    EXPECT_EQ(marked(), 4);
    EXPECT_EQ(form().sepet->value(2, form().sepet->fieldIndex(u"SEC")).toInt(), 0);

    // Button5Click clears every mark, and the total returns to zero.
    form().Button5Click();
    EXPECT_EQ(marked(), 0);
    EXPECT_EQ(form().geneltoplaml->text(), qv::FormatFloat(QStringLiteral("#,###,##0.00"), 0));
}

TEST_F(Basket, DeletingAsksWithNoAsTheDefault)
{
    addLines(2);
    showBasket();
    form().cxGrid2->setFocusedRow(0);

    // First No, then Cancel as from the window's close button; neither deletes a line.
    qv::MessageSeam::pushAnswer(qv::mrNo);
    form().SatrSil1Click();
    qv::MessageSeam::pushAnswer(qv::mrCancel); // the window's close button
    form().SatrSil1Click();
    EXPECT_EQ(lines(), 2);
    const QList<qv::DialogRecord> asked = qv::MessageSeam::shown();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, QStringLiteral("Satırı silmek istiyor musunuz "));
    // The delete question defaults to No.
    EXPECT_EQ(asked[0].defaultButton, qv::mbNo);
    EXPECT_EQ(asked[0].title, QStringLiteral("Soru"));

    qv::MessageSeam::clear();
    // Yes confirms the delete, and Ok dismisses the notice that follows, which is the second
    // dialog shown.
    qv::MessageSeam::pushAnswer(qv::mrYes);
    qv::MessageSeam::pushAnswer(qv::mrOk);
    form().SatrSil1Click();
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(qv::MessageSeam::shown().value(1).text, QStringLiteral("Satır silindi !"));
    EXPECT_EQ(w->caption(form().ssepet), QStringLiteral("1=Sepet"));

    qv::MessageSeam::clear();
    qv::MessageSeam::pushAnswer(qv::mrYes);
    qv::MessageSeam::pushAnswer(qv::mrOk);
    // HepsiniSil1Click asks once for the whole basket, then reports that it was cleared.
    form().HepsiniSil1Click();
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(qv::MessageSeam::shown().value(0).text,
              QStringLiteral("Tüm Sepeti Silmek İstiyor musunuz "));
    EXPECT_EQ(qv::MessageSeam::shown().value(1).text, QStringLiteral("Sepet Silindi !"));
    EXPECT_EQ(w->caption(form().ssepet), QStringLiteral("0=Sepet"));

    // An empty basket asks nothing.
    qv::MessageSeam::clear();
    // With no lines left, clearing again shows no dialog.
    form().HepsiniSil1Click();
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
}

TEST_F(Basket, SendingNeedsAMarkedLine)
{
    addLines(1);
    showBasket();
    // Every dialog is answered Ok, so the warning does not wait for input.
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    bool opened = false;
    // Records whether the confirmation dialog would be opened.
    form().execDialog = [&](QDialog &) {
        opened = true;
    };
    // The one line is not marked, so sending stops at the warning and the dialog is never opened.
    form().Button1Click();
    EXPECT_FALSE(opened);
    ASSERT_EQ(qv::MessageSeam::shown().size(), 1);
    EXPECT_EQ(qv::MessageSeam::shown()[0].text, QStringLiteral("Gönderilecek Parça Yok "));
}

TEST_F(Basket, ConfirmedOrderTakesTheMarkedLines)
{
    addLines(3);
    showBasket();
    form().Button4Click();
    // The grand total is read now, because the dialog's Label2 must end with it.
    const QString total = form().geneltoplaml->text();

    QString warnings;
    // Drives the confirmation dialog in place of running it: checks its opening state, draws the
    // missing-cargo-type warning, picks a cargo type with more than one carrier, and confirms with
    // a note.
    form().execDialog = [&](QDialog &d) {
        auto &o = dynamic_cast<TONAYSIP &>(d);
        EXPECT_EQ(o.windowTitle(), QStringLiteral("Sipariş Onay"));
        EXPECT_TRUE(o.Label2->text().endsWith(QStringLiteral("Tutar    : ") + total));
        // With two or more delivery kinds, the second one, index 1, is preselected.
        if (o.teslimCount() >= 2) {
            EXPECT_EQ(o.teslimIndex(), 1);
        }
        EXPECT_EQ(o.kargoIndex(), -1);
        // Without a cargo type and a carrier "Evet" only asks for them.
        qv::MessageSeam::setAutoAnswer(qv::mrOk);
        // No cargo type is chosen yet, so this click only warns.
        o.Button1->click();
        ASSERT_GT(o.kargoCount(), 0);
        bool chosen = false;
        // Walks the cargo types until one offers a carrier besides the blank entry. If the blank
        // is still current, a click first draws the carrier warning, then carrier 1 is picked.
        for (int i = 0; i < o.kargoCount() && !chosen; ++i) {
            o.selectKargo(i);
            if (o.kargocombo->count() > 1) {
                if (o.kargocombo->currentIndex() <= 0) {
                    o.Button1->click(); // several carriers: one must be picked
                    o.kargocombo->setCurrentIndex(1);
                }
                chosen = true;
            }
        }
        ASSERT_TRUE(chosen);
        // The warnings so far are gathered before clearing, so the final click's messages do not
        // mix into them.
        for (const qv::DialogRecord &r : qv::MessageSeam::shown())
            warnings += r.text + u'|';
        qv::MessageSeam::clear();
        // A two-line note, which must reach VERENINNOTU unchanged, newline included.
        o.aciklamagir->setPlainText(QStringLiteral("Sabah teslim\nlütfen"));
        o.Button1->click();
        EXPECT_EQ(o.result(), QDialog::Accepted);
        EXPECT_GT(o.KN, 0);
    };
    form().Button1Click();
    // The first gathered warning must be the cargo-type one; a carrier warning may follow,
    // depending on which type was picked.
    EXPECT_TRUE(warnings.startsWith(QStringLiteral("Lütfen Kargo Türünü Seçiniz !|")))
        << warnings.toStdString();
    // Once the dialog returns, the first message is the sent notice, the newest SIPARIS row holds
    // the note, and the basket caption drops to 0.
    EXPECT_EQ(qv::MessageSeam::shown().value(0).text, QStringLiteral("Siparişiniz Gönderildi !"));
    EXPECT_EQ(
        qvtest::sql(*server,
                    QStringLiteral("SELECT VERENINNOTU FROM SIPARIS ORDER BY IDNO DESC LIMIT 1"))
            .toString(),
        QStringLiteral("Sabah teslim\nlütfen"));
    EXPECT_EQ(w->caption(form().ssepet), QStringLiteral("0=Sepet"));
}

TEST_F(Basket, ExcelKaydetWritesTheBasket)
{
    addLines(2);
    showBasket();
    QTemporaryDir dir;
    // The save dialog is answered with a path ending in .xls, and the file is expected as
    // sepet.xlsx.
    qv::SaveDialogSeam::pushAnswer(dir.filePath(QStringLiteral("sepet.xls")));
    qv::MessageSeam::clear();
    qv::MessageSeam::pushAnswer(qv::mrOk);
    form().Button2Click();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("sepet.xlsx"))));
    ASSERT_EQ(qv::MessageSeam::shown().size(), 1);
    // One information message confirms the save.
    EXPECT_EQ(qv::MessageSeam::shown()[0].kind, int(qv::DialogKind::Information));
}

} // namespace
