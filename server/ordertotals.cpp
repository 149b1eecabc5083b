/*
 * Builds order totals from order-line rows. SumOrderLines walks a dataset and fills a
 * TSiparisToplami, MakeOrderTotalsRows asks the caller to create the five caption and value rows,
 * and ShowOrderTotals writes a totals record into those labels. Each sum is rounded to two
 * decimals as it grows.
 */
#include "ordertotals.h"

#include "dataset.h"

#include <QLabel>

namespace {

// A negative column index marks a field the dataset lacks; both that and a null value read as
// absent, and amount then gives 0.
bool present(const qv::Dataset &d, std::size_t row, int col)
{
    return col >= 0 && !d.value(row, col).isNull();
}

double amount(const qv::Dataset &d, std::size_t row, int col)
{
    return present(d, row, col) ? d.value(row, col).toDouble() : 0.0;
}

} // namespace

TSiparisToplami SumOrderLines(const qv::Dataset &lines,
                              const std::function<bool(std::size_t row)> &counts)
{
    const int tutar = lines.fieldIndex(u"TUTAR");
    const int indirim = lines.fieldIndex(u"INDIRIMTUTAR");
    const int vergi = lines.fieldIndex(u"VERGITUTARI");
    const int net = lines.fieldIndex(u"NETTUTAR");
    const int kdv = lines.fieldIndex(u"KDV");
    TSiparisToplami t;
    for (std::size_t row = 0; row < lines.recordCount(); ++row) {
        // An empty filter counts every row.
        if (counts && !counts(row))
            continue;
        const double gross = amount(lines, row, tutar);
        const double discount = amount(lines, row, indirim);
        double tax = 0;
        // Example without VERGITUTARI or NETTUTAR: TUTAR 100, INDIRIMTUTAR 10 and KDV 18 give a
        // net of 90 and a tax of 16.20. For that one row the totals are Toplam 100, Indirim 10,
        // AraToplam 90, Vergi 16.20 and GenelToplam 106.20.
        if (present(lines, row, vergi)) {
            tax = amount(lines, row, vergi);
        } else {
            // The server's own rule: the rounded net amount at the line's rate.
            const double netAmount = present(lines, row, net)
                                         ? amount(lines, row, net)
                                         : qv::RoundTo2Decimals(gross - discount);
            tax = qv::RoundTo2Decimals(netAmount * amount(lines, row, kdv) / 100);
        }
        t.Toplam = qv::RoundTo2Decimals(t.Toplam + gross);
        t.Indirim = qv::RoundTo2Decimals(t.Indirim + discount);
        t.Vergi = qv::RoundTo2Decimals(t.Vergi + tax);
    }
    t.AraToplam = qv::RoundTo2Decimals(t.Toplam - t.Indirim);
    t.GenelToplam = qv::RoundTo2Decimals(t.Vergi + t.AraToplam);
    return t;
}

TOrderTotalsLabels MakeOrderTotalsRows(
    const std::function<QLabel *(const QString &caption, const char *name, int row, bool bold)>
        &makeRow)
{
    TOrderTotalsLabels l;
    // Rows 0 to 4 in this order; only the grand total row asks for bold.
    l.aratoplaml = makeRow(QStringLiteral("Toplam:"), "aratoplaml", 0, false);
    l.indiriml = makeRow(QStringLiteral("İndirim Toplam:"), "indiriml", 1, false);
    l.nettutarl = makeRow(QStringLiteral("Ara Toplam:"), "nettutarl", 2, false);
    l.vergil = makeRow(QStringLiteral("Vergi:"), "vergil", 3, false);
    l.geneltoplaml = makeRow(QStringLiteral("Genel Toplam:"), "geneltoplaml", 4, true);
    return l;
}

void ShowOrderTotals(const TOrderTotalsLabels &labels,
                     const TSiparisToplami &totals,
                     const QString &grandTotalFormat)
{
    const QString money = QStringLiteral("#,###,##0.00");
    labels.aratoplaml->setText(qv::FormatFloat(money, totals.Toplam));
    labels.indiriml->setText(qv::FormatFloat(money, totals.Indirim));
    // nettutarl, captioned "Ara Toplam:", shows AraToplam, the gross minus the discount.
    labels.nettutarl->setText(qv::FormatFloat(money, totals.AraToplam));
    labels.vergil->setText(qv::FormatFloat(money, totals.Vergi));
    // Only the grand total takes the caller's format; the other four use the fixed money pattern.
    labels.geneltoplaml->setText(qv::FormatFloat(grandTotalFormat, totals.GenelToplam));
}
