#pragma once

// The account statement's client-side part: the running balance with its
// debit/credit marker, and which document a statement row opens.

#include <QString>

namespace qv {
class Dataset;
}

// Fills BAKIYE (running sum of BORC - ALACAK in dataset order, unrounded)
// and D ("B" owes, "A" in credit, " " at exactly zero) of every row, then
// goes back to the first row.
void ComputeStatementBalance(qv::Dataset &EKSTRE);

// What a statement row of this TURADI opens: 1 the collection window (exactly
// "Tediye" or "Tahsilat"), 2 the invoice window (contains "Fatura"), 0 nothing.
// Comparisons are case-sensitive.
int StatementEntryKind(const QString &TURADI);
