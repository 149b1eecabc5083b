/*
 * Picks one unit price and discount set for a catalogue item from an account's price rules, and
 * turns discounts into text and money. loadPriceRules reads an account's FIYAT_KURAL rows and
 * passes each to DevPriceRules::add, which files a rule under its item number or in the general
 * list. priceFor then chooses a rule for one item, and netPrice and withVat compute amounts from
 * the DevPrice it returns.
 */
#include "pricing.h"

#include "sqlutil.h"

#include <cmath>

namespace qv {

QString discountText(const std::array<double, 4> &rates)
{
    // Index of the last non-zero rate, or -1 when all are zero, which leaves the text empty. For
    // {12.5, 0, 5, 0} it is 2, giving "12,5+0+5": an inner zero is still written.
    int last = -1;
    for (int i = 0; i < 4; ++i) {
        if (rates[std::size_t(i)] != 0)
            last = i;
    }
    QString text;
    for (int i = 0; i <= last; ++i) {
        if (i > 0)
            text += u'+';
        // Turkish decimal comma: "12,5"
        text += QString::number(rates[std::size_t(i)], 'g', 6).replace(u'.', u',');
    }
    return text;
}

double netPrice(const DevPrice &price)
{
    double net = price.fiyat;
    // The rates compound. 10 and 5 on 1000 give 1000 × 0.90 × 0.95 = 855, not 850.
    for (double r : price.rates)
        net *= 1.0 - r / 100.0;
    return RoundTo2Decimals(net);
}

double withVat(double net, double vatPercent)
{
    return RoundTo2Decimals(net * (1.0 + vatPercent / 100.0));
}

void DevPriceRules::add(const DevPriceRule &rule)
{
    if (rule.stokno != 0)
        m_byStock[rule.stokno] = rule;
    else
        m_general.push_back(rule);
}

DevPrice DevPriceRules::priceFor(int stokno,
                                 const QString &marka,
                                 const QString &anagrup,
                                 double listPrice) const
{
    const DevPriceRule *best = nullptr;
    // An item rule decides alone, so the brand and group rules are never looked at for that item.
    if (auto it = m_byStock.find(stokno); it != m_byStock.end()) {
        best = &it->second;
    } else {
        int bestRank = -1;
        for (const DevPriceRule &r : m_general) {
            if (!r.marka.isEmpty() && r.marka != marka)
                continue;
            if (!r.anagrup.isEmpty() && r.anagrup != anagrup)
                continue;
            // Brand scores 2 and group 1, so brand with group ranks 3, brand 2, group 1 and
            // neither 0. Because the test is a strict >, the earlier-added rule wins a tie.
            const int rank = (r.marka.isEmpty() ? 0 : 2) + (r.anagrup.isEmpty() ? 0 : 1);
            if (rank > bestRank) {
                best = &r;
                bestRank = rank;
            }
        }
    }
    DevPrice price;
    price.fiyat = listPrice;
    if (best) {
        // An empty fiyat keeps the list price, but the rule's rates are copied either way. With no
        // matching rule the list price is returned with all rates zero.
        if (best->fiyat)
            price.fiyat = *best->fiyat;
        price.rates = best->rates;
    }
    return price;
}

DevPriceRules loadPriceRules(const QSqlDatabase &db, int carino)
{
    DevPriceRules rules;
    DevQuery q(db,
               QStringLiteral("SELECT STOKNO, MARKA, ANAGRUP, FIYAT, IND1, IND2, IND3, IND4 "
                              "FROM FIYAT_KURAL WHERE CARINO = ?"));
    q.bind(0, carino).exec();
    while (q.next()) {
        DevPriceRule r;
        // A NULL STOKNO becomes 0, so add files the row as a general rule. NULL rate columns read
        // as 0.
        r.stokno = q.value(0).isNull() ? 0 : q.value(0).toInt();
        r.marka = q.value(1).toString();
        r.anagrup = q.value(2).toString();
        if (!q.value(3).isNull())
            r.fiyat = q.value(3).toDouble();
        for (int i = 0; i < 4; ++i)
            r.rates[std::size_t(i)] = q.value(4 + i).toDouble();
        rules.add(r);
    }
    return rules;
}

} // namespace qv
