/*
 * Tests grouping in the data grid: six orders are grouped by a hidden salesperson column while the
 * default locale is Turkish, which decides both the group order and how numbers are written. Each
 * test gets a fresh grid and dataset from the fixture, and TearDown puts the earlier default
 * locale back. groupWithSubtotals sets the group summaries and the grid summary, then picks the
 * group column. The tests cover the ungrouped grid, group order and subtotals, collapsing, keeping
 * expanded groups over a reload, mapping focus between tree rows and dataset rows, and filtering
 * and ungrouping.
 */
#include "dataset.h"
#include "dbgrid.h"
#include "dbgridgroup.h"

#include <QLocale>
#include <QTableView>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Orders of three salespeople: SATICIADI, TARIH (day number), TUTAR.
qv::TableData orders()
{
    qv::TableData t;
    t.addField({QStringLiteral("SATICIADI"), qv::FieldType::String, 50});
    t.addField({QStringLiteral("TARIH"), qv::FieldType::DateTime, 0});
    t.addField({QStringLiteral("TUTAR"), qv::FieldType::Float, 0});
    // These become dataset rows 0 to 5 in this order, so row 3 is AHMET's 1234.5 order. ŞENOL's
    // null amount makes the sum and the count of that group differ.
    const std::vector<std::vector<QVariant>> rows = {
        {QStringLiteral("ŞENOL"), 45800.0, 1000.0},
        {QStringLiteral("AHMET"), 45801.0, 250.5},
        {QStringLiteral("SELİM"), 45802.0, 10.0},
        {QStringLiteral("AHMET"), 45803.0, 1234.5},
        {QStringLiteral("ŞENOL"), 45804.0, QVariant()}, // an empty amount is no zero
        {QStringLiteral("AHMET"), 45805.0, 5.0},
    };
    for (const auto &r : rows)
        t.appendRow(r);
    return t;
}

class GroupedGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the Turkish default is set, so TearDown can restore it and later tests
        // start with the locale they expect.
        m_oldLocale = QLocale();
        // The Turkish locale sorts Ş after S and writes numbers with a dot for thousands and a
        // comma for decimals, as in 1.490,00.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        grid.resize(700, 400);
        // Column 0 is hidden but still serves as the group column in every grouped test.
        grid.addColumn(QStringLiteral("SATICIADI")).setVisible(false);
        grid.addColumn(QStringLiteral("TARIH"));
        grid.addColumn(QStringLiteral("TUTAR"));
        ds.setData(orders());
        grid.setDataset(&ds);
    }
    void TearDown() override
    {
        grid.detach();
        QLocale::setDefault(m_oldLocale);
    }

    void groupWithSubtotals()
    {
        // Each group gets a sum under the amount column and a row count under the date column. The
        // grid footer's own sum over all rows is set separately.
        grid.column(2).setGroupSummary(qv::SummaryKind::Sum);
        grid.column(1).setGroupSummary(qv::SummaryKind::Count);
        grid.column(2).setSummary(qv::SummaryKind::Sum);
        grid.setGroupColumn(0);
    }

    QStringList groupValues() const
    {
        QStringList out;
        for (int g = 0; g < grid.groupCount(); ++g)
            out << grid.groupValue(g).toString();
        return out;
    }

    qv::Dataset ds;
    qv::DBGrid grid;
    QLocale m_oldLocale;
};

TEST_F(GroupedGrid, UngroupedGridKeepsItsTableAndHasNoGroups)
{
    EXPECT_FALSE(grid.grouped());
    EXPECT_EQ(grid.groupView(), nullptr);
    EXPECT_EQ(grid.activeView(), grid.view());
    grid.collapseAll(); // nothing to collapse, nothing breaks
    EXPECT_EQ(grid.groupCount(), 0);
    grid.setFocusedRow(3);
    EXPECT_EQ(grid.focusedRow(), 3);
}

TEST_F(GroupedGrid, GroupsInTheUsersAlphabetWithSubtotalsUnderTheirColumns)
{
    groupWithSubtotals();
    ASSERT_TRUE(grid.grouped());
    EXPECT_EQ(grid.activeView(), grid.groupView());
    // Turkish order: Ş after S.
    EXPECT_EQ(
        groupValues(),
        (QStringList{QStringLiteral("AHMET"), QStringLiteral("SELİM"), QStringLiteral("ŞENOL")}));
    EXPECT_EQ(grid.groupText(0), QStringLiteral("SATICIADI : AHMET"));

    struct Expected
    {
        int rows;
        const char *sum;
        const char *count;
    };
    // AHMET: 250.5 + 1234.5 + 5 = 1490 over 3 rows. SELİM: 10 from 1 row. ŞENOL: 1000 plus a null
    // amount gives a sum of 1000, while the date column still counts 2 rows.
    const Expected expected[] = {{3, "1.490,00", "3"}, {1, "10,00", "1"}, {2, "1.000,00", "2"}};
    for (int g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(grid.groupRowCount(g), expected[g].rows);
        EXPECT_EQ(grid.groupFooterText(g, 2), QString::fromUtf8(expected[g].sum));
        EXPECT_EQ(grid.groupFooterText(g, 1), QString::fromUtf8(expected[g].count));
        EXPECT_EQ(grid.groupFooterText(g, 0), QString()); // no summary asked for
    }
    // The grid footer still sums every row.
    EXPECT_EQ(grid.footerText(2), QStringLiteral("2.500,00"));

    // Regrouping on the same column in descending order reverses the groups, so ŞENOL comes first.
    grid.setGroupColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(groupValues().first(), QStringLiteral("ŞENOL"));
}

TEST_F(GroupedGrid, CollapseAllLeavesGroupRowsAndTheirFootersVisible)
{
    groupWithSubtotals();
    grid.expandAll();
    for (int g = 0; g < grid.groupCount(); ++g)
        EXPECT_TRUE(grid.groupExpanded(g));
    grid.collapseAll();

    QTreeView *tree = grid.groupView();
    const QAbstractItemModel *model = tree->model();
    // Three groups, each a collapsed group row at an even position followed by its footer row at
    // the next odd position.
    ASSERT_EQ(model->rowCount(), 6); // group row and footer row per group
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex at = model->index(r, 0);
        EXPECT_FALSE(tree->isRowHidden(r, {}));
        EXPECT_FALSE(tree->isExpanded(at));
        const int kind = at.data(qv::DBGridGroupModel::RowKindRole).toInt();
        EXPECT_EQ(kind,
                  r % 2 == 0 ? qv::DBGridGroupModel::GroupRow
                             : qv::DBGridGroupModel::GroupFooterRow);
    }
    // The footer row shows the subtotal in the amount column.
    EXPECT_EQ(model->index(1, 2).data().toString(), QStringLiteral("1.490,00"));
    // Nothing focused while only groups are shown.
    EXPECT_EQ(grid.focusedRow(), -1);
}

TEST_F(GroupedGrid, ReloadKeepsTheGroupsTheUserOpened)
{
    groupWithSubtotals();
    grid.collapseAll();
    // In ascending order, group 2 is ŞENOL. Its open state must survive setData reloading the same
    // rows, and a later collapse must survive a reload too.
    grid.setGroupExpanded(2, true); // ŞENOL
    ds.setData(orders());
    EXPECT_FALSE(grid.groupExpanded(0));
    EXPECT_TRUE(grid.groupExpanded(2));
    grid.collapseAll();
    ds.setData(orders());
    EXPECT_FALSE(grid.groupExpanded(2));
}

TEST_F(GroupedGrid, FocusMapsTreeRowsToDatasetRows)
{
    groupWithSubtotals();
    grid.collapseAll();
    grid.setFocusedRow(3); // AHMET's second order
    EXPECT_EQ(grid.focusedRow(), 3);
    EXPECT_TRUE(grid.groupExpanded(0)); // opened to show the focused row
    // Once group 0 is open, its records are children of tree row 0, so top-level row 1 is still
    // AHMET's footer.
    grid.groupView()->setCurrentIndex(grid.groupView()->model()->index(1, 0));
    EXPECT_EQ(grid.focusedRow(), -1); // a footer row is no record
}

TEST_F(GroupedGrid, FilterAndUngroupFollowTheRows)
{
    groupWithSubtotals();
    // Filtering the hidden group column to AHMET leaves a single group. Clearing the filter brings
    // all three back.
    grid.setColumnFilter(0, {QStringLiteral("AHMET")});
    EXPECT_EQ(groupValues(), QStringList{QStringLiteral("AHMET")});
    grid.clearFilter();
    EXPECT_EQ(grid.groupCount(), 3);

    // Passing -1 ends grouping: the table becomes the active view again, the tree is hidden, and
    // all six rows show.
    grid.setGroupColumn(-1);
    EXPECT_FALSE(grid.grouped());
    EXPECT_EQ(grid.activeView(), grid.view());
    EXPECT_TRUE(grid.groupView()->isHidden());
    EXPECT_EQ(grid.view()->model()->rowCount(), 6);
}

} // namespace
