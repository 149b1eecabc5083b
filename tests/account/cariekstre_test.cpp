/*
 * Tests for ComputeStatementBalance and StatementEntryKind. The first should fill BAKIYE with the
 * running sum of BORC minus ALACAK in row order and set D to "B", "A" or a blank by the sum's
 * sign. It should also leave the cursor on the first row and controls enabled. A
 * development-server test checks that the last running balance matches the account balance.
 * StatementEntryKind maps exact texts to 2, 1 or 0.
 */
#include "cariekstre.h"

#include "connection.h"
#include "dataset.h"
#include "devserverfixture.h"
#include "proxim.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CaseName
{
    // Uses each case's name as the test-name suffix, so names must be unique and valid
    // identifiers.
    template<typename T>
    std::string operator()(const ::testing::TestParamInfo<T> &param) const
    {
        return param.param.name;
    }
};

// The statement's columns as the server gives them.
void statementFields(qv::Dataset &d)
{
    // The field order must match the value order in append() below.
    d.addFieldDef({QStringLiteral("TURADI"), qv::FieldType::String, 30});
    d.addFieldDef({QStringLiteral("BORC"), qv::FieldType::Float});
    d.addFieldDef({QStringLiteral("ALACAK"), qv::FieldType::Float});
    d.addFieldDef({QStringLiteral("BAKIYE"), qv::FieldType::Float});
    d.addFieldDef({QStringLiteral("D"), qv::FieldType::String, 1});
}

// One input row (borc, alacak) and the bakiye and d that ComputeStatementBalance should write for
// it.
struct Row
{
    double borc, alacak;
    double bakiye;
    const char *d;
};

struct BalanceCase
{
    const char *name;
    std::vector<Row> rows;
};

class RunningBalance : public ::testing::TestWithParam<BalanceCase>
{
};

TEST_P(RunningBalance, SumsInRowOrderAndMarksTheSide)
{
    qv::Dataset d;
    statementFields(d);
    // BAKIYE starts at 999 and D at "?", so any row the function skips fails the check.
    for (const Row &r : GetParam().rows)
        d.append({QStringLiteral("x"), r.borc, r.alacak, 999.0, QStringLiteral("?")});
    ComputeStatementBalance(d);
    for (std::size_t i = 0; i < GetParam().rows.size(); ++i) {
        const Row &r = GetParam().rows[i];
        // Exact equality holds because the expected values are the same plain double sums the
        // function should produce.
        EXPECT_EQ(d.value(i, d.fieldIndex(u"BAKIYE")).toDouble(), r.bakiye) << i;
        EXPECT_EQ(d.value(i, d.fieldIndex(u"D")).toString(), QString::fromLatin1(r.d)) << i;
    }
    // An empty dataset has no first record, so the cursor check is skipped.
    if (!d.isEmpty()) {
        EXPECT_EQ(d.recNo(), 0u);
    }
    EXPECT_FALSE(d.controlsDisabled());
}

INSTANTIATE_TEST_SUITE_P(
    Statements,
    RunningBalance,
    ::testing::Values(
        BalanceCase{"DebitCreditZeroAndCredit",
                    {{100, 0, 100, "B"}, {0, 30, 70, "B"}, {0, 70, 0, " "}, {0, 10, -10, "A"}}},
        BalanceCase{"CreditFirst", {{0, 50, -50, "A"}, {80, 0, 30, "B"}}},
        // No rounding: the running sum is the plain double sum.
        BalanceCase{"Unrounded", {{0.1, 0, 0.1, "B"}, {0.2, 0, 0.1 + 0.2, "B"}}},
        BalanceCase{"Empty", {}}),
    CaseName());

TEST(RunningBalanceOfTheServer, EndsAtTheAccountBalance)
{
    qvtest::DevServer server;
    qv::SQLConnection c;
    c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
    c.params()[QStringLiteral("Port")] = QString::number(server.port());
    c.open();
    TServerMethods1Client proxy(c.DBXConnection_());
    qv::Dataset EKSTRE;
    qv::CopyReaderToDataset(*proxy.CariEkstreVer(1001), EKSTRE);
    // Requires at least three rows so the running sum has several steps.
    ASSERT_GT(EKSTRE.recordCount(), 2u);
    ComputeStatementBalance(EKSTRE);
    const double last
        = EKSTRE.value(EKSTRE.recordCount() - 1, EKSTRE.fieldIndex(u"BAKIYE")).toDouble();
    // Only the final value is rounded to two decimals before comparing with the server's account
    // balance.
    EXPECT_EQ(qv::RoundTo2Decimals(last), proxy.CariDurumVer(1001).toDouble());
    const QString side = EKSTRE.value(EKSTRE.recordCount() - 1, EKSTRE.fieldIndex(u"D")).toString();
    EXPECT_EQ(side,
              last > 0   ? QStringLiteral("B")
              : last < 0 ? QStringLiteral("A")
                         : QStringLiteral(" "));
}

struct KindCase
{
    const char *name;
    const char16_t *turadi;
    int kind;
};

class EntryKind : public ::testing::TestWithParam<KindCase>
{
};

// Trailing blanks, lowercase text and longer texts all fall to 0, so matching must be exact.
TEST_P(EntryKind, ComparesExactlyAndCaseSensitively)
{
    EXPECT_EQ(StatementEntryKind(QString::fromUtf16(GetParam().turadi)), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Texts,
                         EntryKind,
                         ::testing::Values(KindCase{"SalesInvoice", u"Satış Faturası", 2},
                                           KindCase{"PurchaseInvoice", u"Alış Faturası", 2},
                                           KindCase{"FaturaAlone", u"Fatura", 2},
                                           KindCase{"Collection", u"Tahsilat", 1},
                                           KindCase{"Payment", u"Tediye", 1},
                                           KindCase{"LowerCase", u"tahsilat", 0},
                                           KindCase{"CollectionReturn", u"Tahsilat iade", 0},
                                           KindCase{"TrailingBlank", u"Tediye ", 0},
                                           KindCase{"LowerCaseInvoice", u"satış faturası", 0},
                                           KindCase{"Opening", u"Devir", 0},
                                           KindCase{"Empty", u"", 0}),
                         CaseName());

} // namespace
