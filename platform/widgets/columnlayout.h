#pragma once

// Grids that show the same record keep one table of its columns; each grid
// states only what it does otherwise, so the table is the one place that
// says what the record's columns are.

#include "dbgrid.h"

#include <optional>
#include <span>
#include <vector>

namespace qv {

// What a grid does otherwise with one field; what is not set stays as it is.
// With after, the field moves right behind that one, or, where the grid does
// not have it yet, is added there with these values.
struct ColumnChange
{
    const char16_t *field;
    const char16_t *caption = nullptr;
    std::optional<int> weight;
    std::optional<bool> shown;
    std::optional<bool> offered;
    bool dropped = false;
    const char16_t *after = nullptr;
};

// A grid's columns: those of its base (the shared table when there is none)
// with its changes, then its own columns in front and at the end.
struct ColumnLayout
{
    const ColumnLayout *base = nullptr;
    std::span<const ColumnChange> changes;
    std::span<const ColumnDef> head;
    std::span<const ColumnDef> tail;
    std::optional<int> weight; // every column shares the width alike
};

// The layout's columns in their order, for DBGrid::defineColumns. A change
// naming a field the grid does not have is a mistake in the tables: it
// throws std::logic_error.
std::vector<ColumnDef> layoutColumns(std::span<const ColumnDef> shared, const ColumnLayout &layout);

} // namespace qv
