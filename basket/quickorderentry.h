#pragma once

// A line of the quick order as it comes in, typed, pasted, read from a file
// or from a saved list, before it is looked up in the catalogue.

#include <QString>

// The quantities a basket line takes, as in the add-to-basket dialog.
inline constexpr int MinQuickOrderQuantity = 1;
inline constexpr int MaxQuickOrderQuantity = 10000;

struct QuickOrderEntry
{
    QString code;     // the part number as written
    int quantity = 1; // a whole number; see quantityText
    // The quantity as written when it is not a whole number within the
    // limits above (quantity is then 0); empty otherwise.
    QString quantityText;
    int source = 0; // 1-based line of the text or row of the sheet; 0 when typed
};
