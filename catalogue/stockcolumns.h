#pragma once

// The columns of the grids that list catalogue rows: the stock list and the
// new and the campaign items. They show the same stock fields; one table
// holds those and each grid states only what it does otherwise.

#include "columnlayout.h"

#include <vector>

enum class StockGrid {
    StockList, // cxGrid1 of TStokListesiSayfasi
    NewItems,  // cxGrid6 of TListeSayfasi
    Campaign,  // cxkampanyali of TListeSayfasi
};

// The grid's columns in their order, for qv::DBGrid::defineColumns.
std::vector<qv::ColumnDef> stockColumns(StockGrid grid);
