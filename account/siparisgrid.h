#pragma once

// What the order line grids of the account windows share: their column
// tables, their look and the screen they are sized by.

#include <QRect>

#include <initializer_list>

class QWidget;

namespace qv {
class DBGrid;
} // namespace qv

// One bound column: caption empty = the header shows the field name.
struct TSiparisKolonu
{
    const char16_t *field;
    const char16_t *caption;
    int weight;
    bool shown;
    bool offered = true;
};

void DefineOrderColumns(qv::DBGrid &grid, std::initializer_list<TSiparisKolonu> defs);

// Read-only, rows and header 40 pixels high, a footer with the count of
// VERILISTARIHI and the sums of MIKTAR and KALAN.
void SetupOrderLineGrid(qv::DBGrid &grid);

// The screen the window is on (the primary one before it is shown).
QRect ScreenRect(const QWidget *window);
