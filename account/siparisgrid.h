#pragma once

// What the order line grids of the account windows share: their look and
// the screen they are sized by (their columns: orderlinecolumns.h).

#include <QRect>

#include <initializer_list>

class QWidget;

namespace qv {
class DBGrid;
} // namespace qv

// Read-only, rows and header 40 pixels high, a footer with the count of
// VERILISTARIHI and the sums of MIKTAR and KALAN.
void SetupOrderLineGrid(qv::DBGrid &grid);

// The screen the window is on (the primary one before it is shown).
QRect ScreenRect(const QWidget *window);
