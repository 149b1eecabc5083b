#pragma once

// The money totals under the order-line grids. The basket's marked lines, a
// sent order's lines and the open balances add up the same way, so one order
// shows one grand total wherever it is seen.

#include <cstddef>
#include <functional>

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
