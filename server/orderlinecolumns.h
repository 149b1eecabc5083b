#pragma once

// The columns of the order-line grids: the basket page and the order
// windows (order detail, open balances, all orders). They show the same
// fields in the same order; one table holds those and each grid states only
// what it does otherwise.

#include "columnlayout.h"

#include <vector>

enum class OrderLineGrid {
    Basket,       // the basket page of the main window
    OrderDetail,  // Tayrinti_siparis
    OpenBalances, // Tbakiyesiparisler
    AllOrders,    // Ttumsiparisler
};

// The grid's columns in their order, for qv::DBGrid::defineColumns.
std::vector<qv::ColumnDef> orderLineColumns(OrderLineGrid grid);
