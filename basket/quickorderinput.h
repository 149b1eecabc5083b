#pragma once

// The quick order's input side: part numbers with quantities as the dealer
// types, pastes (from a spreadsheet, a mail, a PDF) or brings from a file,
// turned into lines before they are looked up in the catalogue.

#include "quickorderentry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The key part numbers are compared by: letters in plain-Latin upper case
// (the Turkish ones folded, i/İ/ı/I all "I"), digits as they are, everything
// else (blanks, dashes, dots, slashes...) left out. "0 986-494.294" and
// "0986494294" have the same key.
QString PartNumberKey(QStringView code);

// Pasted text as rows of cells, one row a line (empty lines kept as rows
// without cells). Each line is split by tab if it has one, else by ';', else
// by ',' (unless its commas are only decimal ones standing alone, as in
// "W71275 5,00"), else at blanks, as a line from a mail or a PDF comes: a
// whole number at either end is a cell of its own and the rest of the line
// another ("W 712/75 5" gives "W 712/75" and "5"); a line of digit groups
// only is split at every blank, a line without a whole number at either end
// is one cell.
QList<QStringList> SplitPastedText(const QString &text);

struct ParsedOrder
{
    QList<QuickOrderEntry> entries;
    int headerRows = 0;  // header lines skipped
    int mergedLines = 0; // lines added to an earlier line of the same part
    int emptyLines = 0;  // lines without a part number
};

// The lines of pasted text, a CSV file or a sheet. A header row naming the
// columns ("Parça No", "Stok Kodu", "Barkod", "Adet", "Miktar", "Qty"...)
// chooses them; without one the part number and the quantity are told apart
// by their look. A quantity that is not a whole number within
// MinQuickOrderQuantity..MaxQuickOrderQuantity ("2,5", "0", "abc") gives
// quantity 0 and quantityText as written. Lines of the same part (same
// PartNumberKey) are added into the first one; a sum above the maximum
// becomes such a bad quantity. source is the 1-based row.
ParsedOrder ParseOrderRows(const QList<QStringList> &rows);
