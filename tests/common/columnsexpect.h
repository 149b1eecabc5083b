#pragma once

// The tests of the grids' column tables hold a grid to the columns it had,
// every field of every column in its place.

#include "dbgrid.h"

#include <QString>

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <vector>

namespace qvtest {

inline std::string columnText(const char16_t *s)
{
    return QString::fromUtf16(s).toStdString();
}

inline void expectColumns(const std::vector<qv::ColumnDef> &got,
                          std::span<const qv::ColumnDef> expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const qv::ColumnDef &e = expected[i];
        SCOPED_TRACE("column " + std::to_string(i) + " " + columnText(e.field));
        EXPECT_EQ(columnText(got[i].field), columnText(e.field));
        EXPECT_EQ(columnText(got[i].caption), columnText(e.caption));
        EXPECT_EQ(got[i].weight, e.weight);
        EXPECT_EQ(got[i].shown, e.shown);
        EXPECT_EQ(got[i].offered, e.offered);
    }
}

// The weighted widths of a laid-out grid: every column that is not held at
// its minimum width (what its values, footer and caption need) has its weight
// times one unit; they take no more than the grid's width less 30 unless the
// minimums alone need more. skip: a column another rule sizes.
inline void expectWeightedWidths(const qv::DBGrid &g, const qv::DBGridColumn *skip = nullptr)
{
    std::set<int> units;
    int total = 0;
    for (const qv::DBGridColumn *c : g.visibleColumns()) {
        if (c == skip)
            continue;
        total += c->width();
        SCOPED_TRACE(c->fieldName().toStdString());
        const int least = c->weight() > 0 ? g.minimumWidth(c->index()) : 0;
        EXPECT_GE(c->width(), least);
        if (c->width() != least) {
            EXPECT_EQ(c->width() % c->weight(), 0);
            units.insert(c->width() / c->weight());
        }
    }
    EXPECT_LE(units.size(), 1u);
    if (!units.empty()) {
        EXPECT_LE(total, g.width() - 30);
    }
    EXPECT_GT(total, 0);
}

} // namespace qvtest
