/*
 * Builds a grid's column list from a shared column table. layoutColumns first resolves the base
 * chain recursively and applies each of the layout's changes in order through apply. It then puts
 * the head columns before that result and the tail columns after it, and can force one weight onto
 * every column. find is used where a missing field is allowed, and require where it must throw
 * std::logic_error.
 */
#include "columnlayout.h"

#include <QString>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace qv {

namespace {

using Columns = std::vector<ColumnDef>;

Columns::iterator find(Columns &columns, const char16_t *field)
{
    return std::find_if(columns.begin(), columns.end(), [field](const ColumnDef &c) {
        return std::u16string_view(c.field) == field;
    });
}

Columns::iterator require(Columns &columns, const char16_t *field)
{
    const auto it = find(columns, field);
    if (it == columns.end())
        throw std::logic_error("grid columns: no field " + QString::fromUtf16(field).toStdString());
    return it;
}

void apply(Columns &columns, const ColumnChange &change)
{
    auto it = find(columns, change.field);
    // A field missing from the list is allowed only when after is set, because the change then
    // adds it; otherwise require throws.
    if (it == columns.end() && !change.after)
        it = require(columns, change.field);
    if (change.dropped) {
        columns.erase(it);
        return;
    }
    // A newly added column starts with an empty caption, weight 1 and not shown, then takes
    // whatever the change sets.
    ColumnDef column = it != columns.end() ? *it : ColumnDef{change.field, u"", 1, false};
    if (change.caption)
        column.caption = change.caption;
    column.weight = change.weight.value_or(column.weight);
    column.shown = change.shown.value_or(column.shown);
    column.offered = change.offered.value_or(column.offered);
    if (!change.after) {
        *it = column;
        return;
    }
    // The old entry goes first, so the anchor is looked up in the shortened list and the column
    // lands right behind it.
    if (it != columns.end())
        columns.erase(it);
    columns.insert(require(columns, change.after) + 1, column);
}

} // namespace

std::vector<ColumnDef> layoutColumns(std::span<const ColumnDef> shared, const ColumnLayout &layout)
{
    // The base is built first, so this layout's changes act on its base's result and not on the
    // shared table.
    Columns middle
        = layout.base ? layoutColumns(shared, *layout.base) : Columns(shared.begin(), shared.end());
    for (const ColumnChange &change : layout.changes)
        apply(middle, change);

    Columns columns(layout.head.begin(), layout.head.end());
    columns.insert(columns.end(), middle.begin(), middle.end());
    columns.insert(columns.end(), layout.tail.begin(), layout.tail.end());
    // The forced weight covers the head and tail columns as well.
    if (layout.weight) {
        for (ColumnDef &c : columns)
            c.weight = *layout.weight;
    }
    return columns;
}

} // namespace qv
