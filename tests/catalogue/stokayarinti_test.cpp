/*
 * Checks the stock item dialog of the catalogue: first the discount arithmetic of ComputeDiscounts
 * against a table of cases, then the dialog itself under a Turkish locale, where amounts show with
 * a decimal comma. The StockDialog fixture builds the dialog for item 42 and fills its price, four
 * rate boxes, VAT rate and quantity. Parameterised fixtures derive from it to check when the
 * discount line shows, what F4 does to the price, and which typed quantities Enter may confirm.
 * Warnings raised while a quantity is refused are caught by the message seam and answered
 * automatically, so no box blocks a run.
 */
#include "stokayarintiU.h"

#include "asyncresimu.h"
#include "currencyedit.h"
#include "dataset.h"
#include "messageseam.h"
#include "quantitybox.h"
#include "sharedsettings.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Names each parameterised case after its name field; gtest accepts only letters, digits and
// underscores there, and the names must be unique within one instantiation.
struct CaseName
{
    template<typename T>
    std::string operator()(const ::testing::TestParamInfo<T> &param) const
    {
        return param.param.name;
    }
};

// One row of the discount table: the gross amount, four successive rates in percent and the
// quantity, then the expected discount, net total and net unit price.
struct DiscountCase
{
    const char *name;
    double gross, d1, d2, d3, d4;
    int quantity;
    double amount, netTotal, unitPrice;
};

class Discounts : public ::testing::TestWithParam<DiscountCase>
{
};

TEST_P(Discounts, SuccessiveRatesOnTheGross)
{
    const DiscountCase c = GetParam();
    // Each rate is taken from what the earlier ones left: for WorkedExample, 10% of 300 is 30, 5%
    // of the remaining 270 is 13.5, so 43.5 comes off, 256.5 is net and 256.5 / 3 = 85.5 per unit.
    const DiscountResult r = ComputeDiscounts(c.gross, c.d1, c.d2, c.d3, c.d4, c.quantity);
    EXPECT_DOUBLE_EQ(r.DiscountAmount, c.amount);
    EXPECT_DOUBLE_EQ(r.NetTotal, c.netTotal);
    EXPECT_DOUBLE_EQ(r.NetUnitPrice, c.unitPrice);
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    Discounts,
    ::testing::Values(DiscountCase{"WorkedExample", 300, 10, 5, 0, 0, 3, 43.5, 256.5, 85.5},
                      DiscountCase{"TenAndTenGive81", 100, 10, 10, 0, 0, 1, 19, 81, 81},
                      DiscountCase{"NegativeRateSkipped", 100, -10, 10, 0, 0, 1, 10, 90, 90},
                      DiscountCase{"AllFour", 1000, 10, 10, 10, 10, 2, 343.9, 656.1, 328.05},
                      DiscountCase{"QuantityZero", 0, 10, 0, 0, 0, 0, 0, 0, 0},
                      DiscountCase{"UnitPriceRounded", 10, 0, 0, 0, 0, 3, 0, 10, 3.33}),
    CaseName());

class StockDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The locale is set before the dialog is built, so its boxes format with a decimal comma;
        // 42 is the item id that the picture URL ends with.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        d = std::make_unique<Tstokayarinti>(nullptr, 42);
    }
    void TearDown() override
    {
        // The dialog goes before the locale is put back to C, so the next test starts from a plain
        // locale and a fresh dialog.
        d.reset();
        QLocale::setDefault(QLocale::c());
    }

    // The dialog as an opener fills it: price, rates, VAT, quantity.
    void fill(double price, std::initializer_list<double> rates, double vat, int quantity)
    {
        // Rates fill the discount boxes in order, so an empty list leaves all four boxes as the
        // dialog built them.
        d->birimfiyat->setValue(price);
        qv::CurrencyEdit *boxes[] = {d->edindirim1, d->edindirim2, d->edindirim3, d->edindirim4};
        int i = 0;
        for (double r : rates)
            boxes[i++]->setValue(r);
        d->kdvoran = vat;
        d->adet->setValue(quantity);
    }
    void typeQuantity(const QString &text)
    {
        // The spin box's own line edit takes the keys; selecting all first makes the typed text
        // replace the current quantity instead of joining it.
        QLineEdit *edit = d->adet->findChild<QLineEdit *>();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // The text as the box shows it, in locale formatting such as "43,50".
    static QString shown(const qv::CurrencyEdit *e) { return e->text(); }

    std::unique_ptr<Tstokayarinti> d;
};

TEST_F(StockDialog, WorkedExampleInTheBoxes)
{
    fill(100, {10, 5}, 18, 3);
    d->show();
    EXPECT_EQ(shown(d->indtutar), QStringLiteral("43,50"));
    // The discount is shown on the gross 300, while the VAT-inclusive unit price is the net 85.5 ×
    // 1.18 = 100.89 and the grand total is 256.5 × 1.18 = 302.67.
    EXPECT_EQ(shown(d->kdvdahiltutar), QStringLiteral("100,89"));
    EXPECT_EQ(shown(d->geneltutar), QStringLiteral("302,67"));
    EXPECT_TRUE(d->indirimoran->isVisibleTo(d.get()));
    EXPECT_EQ(d->AsyncResim1->Url(), PictureUrlBase + QStringLiteral("42"));
}

struct ShownCase
{
    const char *name;
    double r1, r2, r3, r4;
    bool discountShown;
};

class DiscountLine : public StockDialog, public ::testing::WithParamInterface<ShownCase>
{
};

TEST_P(DiscountLine, ShownWhenTheRatesSumAboveOne)
{
    const ShownCase c = GetParam();
    // The line shows when the four rates add up to more than 1: 0.5 + 0.5 is exactly 1 and keeps
    // it hidden, 0.6 + 0.5 = 1.1 shows it, and 10 − 9.5 = 0.5 stays hidden.
    fill(100, {c.r1, c.r2, c.r3, c.r4}, 18, 1);
    d->show();
    EXPECT_EQ(d->HasDiscount(), c.discountShown);
    EXPECT_EQ(d->indirimoran->isVisibleTo(d.get()), c.discountShown);
    EXPECT_EQ(d->indtutar->isVisibleTo(d.get()), c.discountShown);
}

INSTANTIATE_TEST_SUITE_P(Rates,
                         DiscountLine,
                         ::testing::Values(ShownCase{"HalfAndHalfIsOne", 0.5, 0.5, 0, 0, false},
                                           ShownCase{"AboveOne", 0.6, 0.5, 0, 0, true},
                                           ShownCase{"NoRates", 0, 0, 0, 0, false},
                                           // Counted, though the arithmetic skips it.
                                           ShownCase{"NegativeCounts", 10, -9.5, 0, 0, false},
                                           ShownCase{"LastRateOnly", 0, 0, 0, 2, true}),
                         CaseName());

struct VatCase
{
    const char *name;
    double vat, price;
};

class RemovingVat : public StockDialog, public ::testing::WithParamInterface<VatCase>
{
};

// F4 takes the item's own rate out, whatever the rate.
TEST_P(RemovingVat, F4LeavesTheNetPriceOfTheItemsOwnRate)
{
    const VatCase c = GetParam();
    fill(c.price, {}, c.vat, 2);
    d->show();
    // Both the price box and a discount box take F4. The price is set anew before each press, so
    // the second press again starts from the VAT-inclusive price, not from 100. With 118 at 18%,
    // 118 / 1.18 = 100, and the grand total, with VAT put back on 2 × 100, stays 2 × 118 = 236.
    for (qv::CurrencyEdit *box : {d->birimfiyat, d->edindirim3}) {
        d->birimfiyat->setValue(c.price);
        QTest::keyClick(box, Qt::Key_F4);
        EXPECT_EQ(shown(d->birimfiyat), QStringLiteral("100,00"));
        EXPECT_EQ(shown(d->geneltutar),
                  qv::FormatFloat(QStringLiteral("#,###,##0.00"), c.price * 2));
    }
}

INSTANTIATE_TEST_SUITE_P(Rates,
                         RemovingVat,
                         ::testing::Values(VatCase{"Eighteen", 18, 118},
                                           VatCase{"Twenty", 20, 120},
                                           VatCase{"Ten", 10, 110},
                                           VatCase{"One", 1, 101},
                                           VatCase{"None", 0, 100}),
                         CaseName());

TEST_F(StockDialog, EnterConfirmsInTheQuantityOnly)
{
    fill(10, {}, 18, 1);
    d->show();
    // Return in the price box leaves the dialog open, and result() is still the Rejected it starts
    // with; only Return in the quantity box accepts and hides it.
    QTest::keyClick(d->birimfiyat, Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    QTest::keyClick(d->adet, Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST_F(StockDialog, QuantityZeroGivesZeroAmounts)
{
    fill(50, {10}, 18, 1);
    d->show();
    // Zero counts as a quantity for the totals while typed, though confirming it is refused, as
    // the Zero case of QuantityRule shows.
    typeQuantity(QStringLiteral("0"));
    EXPECT_EQ(d->WholeQuantity(), 0);
    EXPECT_EQ(shown(d->kdvdahiltutar), QStringLiteral("0,00"));
    EXPECT_EQ(shown(d->geneltutar), QStringLiteral("0,00"));
}

struct QuantityCase
{
    const char *name;
    const char16_t *typed;
    int sent; // 0: refused
};

class QuantityRule : public StockDialog, public ::testing::WithParamInterface<QuantityCase>
{
protected:
    void SetUp() override
    {
        StockDialog::SetUp();
        // Every warning box is answered OK at once and recorded, so expectRefused can count and
        // read the records; clearing on both sides keeps one case's records out of the next.
        qv::MessageSeam::clear();
        qv::MessageSeam::setAutoAnswer(qv::mrOk);
    }
    void TearDown() override
    {
        qv::MessageSeam::clear();
        StockDialog::TearDown();
    }
    // The totals shown are those of the quantity the arithmetic counts.
    void expectTotalsOfTheCountedQuantity()
    {
        // With price 10, no discount and 0% VAT the grand total is 10 × the counted quantity, so
        // the check holds whatever the dialog takes the typed text to be.
        EXPECT_EQ(shown(d->geneltutar),
                  qv::FormatFloat(QStringLiteral("#,###,##0.00"), 10.0 * d->WholeQuantity()));
    }
    void expectRefused(int warnings)
    {
        EXPECT_TRUE(d->isVisible());
        EXPECT_NE(d->result(), int(QDialog::Accepted));
        EXPECT_FALSE(d->Quantity().has_value());
        const QList<qv::DialogRecord> records = qv::MessageSeam::shown();
        // ASSERT stops the check when the count is off, before the loop reads the records; each
        // record must be the same warning, titled Uyarı, giving the 1 to 10000 range.
        ASSERT_EQ(records.size(), warnings);
        for (const qv::DialogRecord &r : records) {
            EXPECT_EQ(r.title, QStringLiteral("Uyarı"));
            EXPECT_EQ(r.kind, int(qv::DialogKind::Warning));
            EXPECT_EQ(r.text,
                      QStringLiteral("Miktar 1 ile 10000 arasında bir tam sayı olmalıdır."));
        }
    }
};

// Enter, then leaving the box and the button: a refused quantity stays
// refused (leaving the box once turned 999999 into 10000 and "abc" into 1
// behind the totals' back), an accepted one is the one the totals show.
TEST_P(QuantityRule, OnlyAWholeNumberFromOneTo10000CanBeConfirmed)
{
    const QuantityCase c = GetParam();
    fill(10, {}, 0, 1);
    d->show();
    // The typed text replaces the quantity 1 that fill set.
    typeQuantity(QString::fromUtf16(c.typed));
    expectTotalsOfTheCountedQuantity();
    QTest::keyClick(d->adet, Qt::Key_Return);
    // Accepted cases end after Enter, with the confirmed quantity also being the counted one and
    // no warning shown.
    if (c.sent > 0) {
        EXPECT_EQ(d->result(), int(QDialog::Accepted));
        EXPECT_EQ(d->Quantity(), std::optional<int>(c.sent));
        EXPECT_EQ(d->WholeQuantity(), c.sent);
        EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
        return;
    }
    expectRefused(1);

    // A refused quantity is tried twice more: leaving the box by a Tab focus-out, after which the
    // totals must still match the counted quantity, then clicking ParcaliTus1, which must add a
    // second, identical warning.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(d->adet, &out);
    expectTotalsOfTheCountedQuantity();
    d->ParcaliTus1->click();
    expectRefused(2);
}

INSTANTIATE_TEST_SUITE_P(Texts,
                         QuantityRule,
                         ::testing::Values(QuantityCase{"Zero", u"0", 0},
                                           QuantityCase{"Negative", u"-5", 0},
                                           QuantityCase{"Letters", u"abc", 0},
                                           QuantityCase{"AboveTheLimit", u"10001", 0},
                                           QuantityCase{"BeyondAnyNumber", u"99999999999", 0},
                                           QuantityCase{"FarAboveTheLimit", u"999999", 0},
                                           QuantityCase{"Fraction", u"2,5", 0},
                                           QuantityCase{"One", u"1", 1},
                                           QuantityCase{"Highest", u"10000", 10000},
                                           QuantityCase{"Plain", u"7", 7}),
                         CaseName());

TEST_F(StockDialog, ArrowsKeepTheLimits)
{
    fill(10, {}, 0, 10000);
    d->show();
    // The arrows stop at the same bounds the typed rule enforces: Up at 10000 and Down at 1 leave
    // the value where it is.
    QTest::keyClick(d->adet, Qt::Key_Up);
    EXPECT_EQ(d->adet->value(), 10000);
    d->adet->setValue(1);
    QTest::keyClick(d->adet, Qt::Key_Down);
    EXPECT_EQ(d->adet->value(), 1);
}

} // namespace
