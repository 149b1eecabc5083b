#pragma once

// What a screen reader sees of a data grid. Qt's own table interface lists
// every column of the model, hidden ones too (raw keys such as STOK_STOKNO
// would be read out), and knows nothing of the footer. The grid's table
// interface lists only the shown columns, in the order they are shown; the
// footer tells its sums.

class QAbstractItemView;
class QModelIndex;

namespace qv {

// Makes the interfaces for grid views and footers; once per process.
void installGridAccessibility();

// The child number of a cell in the grid view's interface, for its focus
// event; -1 when the cell's column is hidden.
int accessibleChildOfCell(QAbstractItemView *view, const QModelIndex &index);

} // namespace qv
