#pragma once

// The money totals under the order-line grids. The basket's marked lines, a
// sent order's lines and the open balances add up the same way, so one order
// shows one grand total wherever it is seen.

#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <tuple>

class QLabel;

namespace qv {
class Dataset;
} // namespace qv

struct TSiparisToplami
{
    double Toplam = 0;    // gross
    double Indirim = 0;   // discounts
    double AraToplam = 0; // net
    double Vergi = 0;
    double GenelToplam = 0;
};

// Adds up the lines that counts takes (every line without it), each sum
// rounded to two decimals at every step. A line's tax is its VERGITUTARI
// when the server sends one, else its net amount at its own KDV rate; a
// missing amount counts as 0.
TSiparisToplami SumOrderLines(const qv::Dataset &lines,
                              const std::function<bool(std::size_t row)> &counts = {});

// The labels of the totals, in the order the rows stand: "Toplam:",
// "İndirim Toplam:", "Ara Toplam:", "Vergi:", "Genel Toplam:" (bold). Each
// window lays a row out and styles it its own way through makeRow, which
// makes the value label named `name` and gives it.
struct TOrderTotalsLabels
{
    QLabel *aratoplaml = nullptr;
    QLabel *indiriml = nullptr;
    QLabel *nettutarl = nullptr;
    QLabel *vergil = nullptr;
    QLabel *geneltoplaml = nullptr;

    // For std::tie into a window's own members.
    auto asTuple() const
    {
        return std::make_tuple(aratoplaml, indiriml, nettutarl, vergil, geneltoplaml);
    }
};
TOrderTotalsLabels MakeOrderTotalsRows(
    const std::function<QLabel *(const QString &caption, const char *name, int row, bool bold)>
        &makeRow);
// The totals into their labels as money; the grand total in its own format.
void ShowOrderTotals(const TOrderTotalsLabels &labels,
                     const TSiparisToplami &totals,
                     const QString &grandTotalFormat = QStringLiteral("#,###,##0.00"));
