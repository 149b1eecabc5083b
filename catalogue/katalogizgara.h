#pragma once

// What the catalogue's list grids share: their look and the row lookups
// their double-clicks and the add-to-basket dialog use.

#include "pagehost.h"

#include <QFont>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

namespace qv {
class Dataset;
class DBGrid;
} // namespace qv

QFont gridFont(const QString &family, int pixels);

// The picture, new and campaign flags of a list grid's columns.
void flagPictures(qv::DBGrid &grid);

// The line of a dataset whose integer field has a value, or npos.
std::size_t findRow(const qv::Dataset &dataset, QStringView field, std::int32_t value);

// The stock number of the grid's focused row; 0 with no focused row.
std::int32_t focusedStockNo(const qv::DBGrid &grid, const qv::Dataset &dataset);
