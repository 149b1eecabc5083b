#pragma once

// The tests of the grids' column tables hold a grid to the columns it had,
// every field of every column in its place.

#include "dbgrid.h"

#include <QString>

#include <gtest/gtest.h>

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

} // namespace qvtest
