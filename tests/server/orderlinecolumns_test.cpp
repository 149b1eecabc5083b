// The order-line grids take their columns from one table: each grid gets
// exactly the columns it had when it still wrote its own table out, which
// stand here as they were.
#include "orderlinecolumns.h"

#include "columnsexpect.h"

#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <string>

namespace {

// The basket page (TSepetSayfasi::DefineBasketColumns)
constexpr qv::ColumnDef BasketColumns[] = {
    {u"SEC", u"Seç", 1, true, false},
    {u"VERILISTARIHI", u"Sipariş Tarihi", 1, true},
    {u"SIRANO", u"", 0, false, false},
    {u"SIPARISNO", u"Sipariş No", 0, false},
    {u"CARINO", u"", 0, false, false},
    {u"TARIH", u"Tarih", 1, false},
    {u"AKTAR", u"", 0, false, false},
    {u"STOKNO", u"", 0, false, false},
    {u"BARKOD", u"Barkod", 2, true},
    {u"FINISHKOD", u"FinishKod", 2, true},
    {u"OEMNO", u"OEMNo", 2, true},
    {u"STOKADI", u"Stok Açıklama", 3, true},
    {u"MIKTAR", u"Miktar", 1, true},
    {u"BIRIMFIYAT", u"Birim Fiyat", 1, true},
    {u"TUTAR", u"Tutar", 1, true},
    {u"INDIRIMYAZI", u"İndirim Oran", 2, true},
    {u"INDIRIMORANI1", u"İndirim Oranı %", 1, false, false},
    {u"INDIRIMORANI2", u"", 1, false, false},
    {u"INDIRIMORANI3", u"", 1, false, false},
    {u"INDIRIMTUTAR", u"İndirim Tutar", 1, false, false},
    {u"NETBIRIMFIYAT", u"Net Fiyat", 1, true},
    {u"KDV", u"", 1, true},
    {u"VERGITUTARI", u"Vergi Tutarı", 1, true},
    {u"NETTUTAR", u"Net Tutar", 1, true},
    {u"KUR", u"Kur", 1, false},
    {u"KURTL", u"", 1, false, false},
    {u"VERENIDNO", u"", 1, false, false},
    {u"SAAT", u"Saat", 1, false},
    {u"TESLIMID", u"", 1, false, false},
    {u"KARGOID", u"", 1, false, false},
    {u"ACIKLAMA", u"Açıklama", 1, false},
    {u"IDNO", u"", 1, false, false},
    {u"VERENSIRANO", u"", 1, false, false},
    {u"VEREN", u"Veren", 1, true},
    {u"CARIKOD", u"Cari Kod", 1, false, false},
    {u"CARIADI", u"Cari Adı", 1, false, false},
    {u"OEM1", u"", 1, false},
    {u"OEM2", u"", 1, false},
    {u"OEM3", u"", 1, false},
    {u"OEM4", u"", 1, false},
    {u"STOK_STOKNO", u"", 1, false, false},
    {u"URETICIKODU", u"", 1, false, false},
    {u"DIGERADI", u"", 1, false},
    {u"DPKOD", u"", 1, false},
    {u"MARKA", u"Marka", 1, false},
    {u"MODEL", u"Model", 1, false},
    {u"ANAGRUP", u"Ana Grup", 1, false},
    {u"OZELKOD", u"Özel Kod", 1, false},
    {u"PKOD", u"", 1, false},
    {u"DURUM", u"Durum", 1, true},
    {u"KALAN", u"Kalan", 1, false, false},
    {u"INDIRIMORANI4", u"", 0, false},
};

// Tayrinti_siparis
constexpr qv::ColumnDef OrderDetailColumns[] = {
    {u"VERILISTARIHI", u"Sipariş Tarihi", 1, true},
    {u"SIRANO", u"", 0, false, false},
    {u"SIPARISNO", u"Sipariş No", 0, false},
    {u"CARINO", u"", 0, false, false},
    {u"TARIH", u"Tarih", 1, false},
    {u"AKTAR", u"", 0, false, false},
    {u"STOKNO", u"", 0, false, false},
    {u"BARKOD", u"Barkod", 2, true},
    {u"FINISHKOD", u"FinishKod", 2, true},
    {u"OEMNO", u"OEMNo", 2, true},
    {u"STOKADI", u"Stok Açıklama", 3, true},
    {u"MIKTAR", u"Miktar", 1, true},
    {u"BIRIMFIYAT", u"Birim Fiyat", 1, true},
    {u"TUTAR", u"Tutar", 1, true},
    {u"INDIRIMYAZI", u"İn.Oranı%", 2, true},
    {u"INDIRIMORANI1", u"İn.Oranı%", 1, false},
    {u"INDIRIMORANI2", u"", 1, false},
    {u"INDIRIMORANI3", u"", 1, false},
    {u"INDIRIMORANI4", u"", 1, false},
    {u"INDIRIMTUTAR", u"İndirim Tutar", 1, false, false},
    {u"NETBIRIMFIYAT", u"Net Fiyat", 1, true},
    {u"KDV", u"", 1, true},
    {u"VERGITUTARI", u"Vergi Tutarı", 1, true},
    {u"NETTUTAR", u"Net Tutar", 1, true},
    {u"KUR", u"Kur", 1, false},
    {u"KURTL", u"", 1, false, false},
    {u"VERENIDNO", u"", 1, false, false},
    {u"SAAT", u"Saat", 1, false},
    {u"TESLIMID", u"", 1, false, false},
    {u"KARGOID", u"", 1, false, false},
    {u"ACIKLAMA", u"Açıklama", 1, false},
    {u"IDNO", u"", 1, false, false},
    {u"VERENSIRANO", u"", 1, false, false},
    {u"VEREN", u"Veren", 1, true},
    {u"CARIKOD", u"Cari Kod", 1, false, false},
    {u"CARIADI", u"Cari Adı", 1, false, false},
    {u"OEM1", u"", 1, false},
    {u"OEM2", u"", 1, false},
    {u"OEM3", u"", 1, false},
    {u"OEM4", u"", 1, false},
    {u"STOK_STOKNO", u"", 1, false, false},
    {u"URETICIKODU", u"", 1, false, false},
    {u"DIGERADI", u"", 1, false},
    {u"DPKOD", u"", 1, false},
    {u"MARKA", u"Marka", 1, false},
    {u"MODEL", u"Model", 1, false},
    {u"ANAGRUP", u"Ana Grup", 1, false},
    {u"OZELKOD", u"Özel Kod", 1, false},
    {u"PKOD", u"", 1, false},
    {u"TESLIM", u"", 0, false, false},
    {u"KARGO", u"", 0, false, false},
    {u"TESLIMEDILEN", u"Teslim Edilen", 1, true},
    {u"KALAN", u"Kalan Bakiye", 1, true},
};

// Tbakiyesiparisler
constexpr qv::ColumnDef OpenBalancesColumns[] = {
    {u"VERILISTARIHI", u"Sipariş Tarihi", 1, true},
    {u"SIRANO", u"", 0, false, false},
    {u"SIPARISNO", u"Sipariş No", 0, false, false},
    {u"TARIH", u"Tarih", 1, false},
    {u"AKTAR", u"", 0, false, false},
    {u"STOKNO", u"", 0, false, false},
    {u"BARKOD", u"Barkod", 2, true},
    {u"FINISHKOD", u"FinishKod", 2, true},
    {u"OEMNO", u"OEMNo", 2, true},
    {u"STOKADI", u"Stok Açıklama", 3, true},
    {u"MIKTAR", u"Miktar", 1, true},
    {u"BIRIMFIYAT", u"Birim Fiyat", 1, true},
    {u"ILKFIYAT", u"İlk Fiyat", 1, false, false},
    {u"TUTAR", u"Tutar", 1, true},
    {u"INDIRIMYAZI", u"İn.Oranı%", 2, true},
    {u"INDIRIMORANI1", u"İn.Oranı%", 1, false},
    {u"INDIRIMORANI2", u"", 1, false},
    {u"INDIRIMORANI3", u"", 1, false},
    {u"INDIRIMORANI4", u"", 1, false},
    {u"INDIRIMTUTAR", u"İndirim Tutar", 1, false, false},
    {u"NETBIRIMFIYAT", u"Net Fiyat", 1, true},
    {u"KDV", u"", 1, true},
    {u"VERGITUTARI", u"Vergi Tutarı", 1, true},
    {u"NETTUTAR", u"Net Tutar", 1, true},
    {u"KUR", u"Kur", 1, false},
    {u"KURTL", u"", 1, false, false},
    {u"VERENIDNO", u"", 1, false, false},
    {u"SAAT", u"Saat", 1, false},
    {u"TESLIMID", u"", 1, false, false},
    {u"KARGOID", u"", 1, false, false},
    {u"ACIKLAMA", u"Açıklama", 1, false},
    {u"IDNO", u"", 1, false, false},
    {u"VERENSIRANO", u"", 1, false, false},
    {u"VEREN", u"Veren", 1, true},
    {u"CARIKOD", u"Cari Kod", 1, false, false},
    {u"CARIADI", u"Cari Adı", 1, false, false},
    {u"OEM1", u"", 1, false},
    {u"OEM3", u"", 1, false},
    {u"OEM2", u"", 1, false},
    {u"OEM4", u"", 1, false},
    {u"STOK_STOKNO", u"", 1, false, false},
    {u"URETICIKODU", u"", 1, false, false},
    {u"DIGERADI", u"", 1, false},
    {u"DPKOD", u"", 1, false},
    {u"MARKA", u"Marka", 1, false},
    {u"MODEL", u"Model", 1, false},
    {u"ANAGRUP", u"Ana Grup", 1, false},
    {u"OZELKOD", u"Özel Kod", 1, false},
    {u"PKOD", u"", 1, false},
    {u"TESLIM", u"", 0, false, false},
    {u"KARGO", u"", 0, false, false},
    {u"TESLIMEDILEN", u"Teslim Edilen", 1, true},
    {u"KALAN", u"Kalan Bakiye", 1, true},
    {u"IDNO", u"", 0, false, false},
    {u"STOKHAR_NO", u"", 0, false, false},
    {u"ELDEKI", u"Eldeki", 1, false, false},
    {u"DURUM", u"Durum", 1, true},
    {u"ALINANSIPARIS", u"", 1, false, false},
    {u"VERILENSIPARIS", u"", 1, false, false},
};

// Ttumsiparisler
constexpr qv::ColumnDef AllOrdersColumns[] = {
    {u"VERILISTARIHI", u"Sipariş Tarihi", 1, true},
    {u"SIRANO", u"", 1, false, false},
    {u"SIPARISNO", u"Sipariş No", 1, false, false},
    {u"TARIH", u"Tarih", 1, false},
    {u"AKTAR", u"", 1, false, false},
    {u"STOKNO", u"", 1, false, false},
    {u"BARKOD", u"Barkod", 1, true},
    {u"FINISHKOD", u"FinishKod", 1, true},
    {u"OEMNO", u"OEMNo", 1, true},
    {u"STOKADI", u"Stok Açıklama", 1, true},
    {u"MIKTAR", u"Miktar", 1, true},
    {u"BIRIMFIYAT", u"Birim Fiyat", 1, true},
    {u"ILKFIYAT", u"İlk Fiyat", 1, false, false},
    {u"TUTAR", u"Tutar", 1, true},
    {u"INDIRIMORANI1", u"İn.Oranı%", 1, true},
    {u"INDIRIMORANI2", u"", 1, false, false},
    {u"INDIRIMORANI3", u"", 1, false, false},
    {u"INDIRIMTUTAR", u"İndirim Tutar", 1, false, false},
    {u"NETBIRIMFIYAT", u"Net Fiyat", 1, true},
    {u"KDV", u"", 1, true},
    {u"VERGITUTARI", u"Vergi Tutarı", 1, true},
    {u"NETTUTAR", u"Net Tutar", 1, true},
    {u"KUR", u"Kur", 1, false},
    {u"KURTL", u"", 1, false, false},
    {u"VERENIDNO", u"", 1, false, false},
    {u"SAAT", u"Saat", 1, false},
    {u"TESLIMID", u"", 1, false, false},
    {u"KARGOID", u"", 1, false, false},
    {u"ACIKLAMA", u"Açıklama", 1, false},
    {u"IDNO", u"", 1, false, false},
    {u"VERENSIRANO", u"", 1, false, false},
    {u"VEREN", u"Veren", 1, true},
    {u"CARIKOD", u"Cari Kod", 1, false, false},
    {u"CARIADI", u"Cari Adı", 1, false, false},
    {u"OEM1", u"", 1, false},
    {u"OEM3", u"", 1, false},
    {u"OEM2", u"", 1, false},
    {u"OEM4", u"", 1, false},
    {u"STOK_STOKNO", u"", 1, false, false},
    {u"URETICIKODU", u"", 1, false, false},
    {u"DIGERADI", u"", 1, false},
    {u"DPKOD", u"", 1, false},
    {u"MARKA", u"Marka", 1, false},
    {u"MODEL", u"Model", 1, false},
    {u"ANAGRUP", u"Ana Grup", 1, false},
    {u"OZELKOD", u"Özel Kod", 1, false},
    {u"PKOD", u"", 1, false},
    {u"TESLIM", u"", 1, false, false},
    {u"KARGO", u"", 1, false, false},
    {u"TESLIMEDILEN", u"Teslim Edilen", 1, true},
    {u"KALAN", u"Kalan Bakiye", 1, true},
    {u"IDNO", u"", 1, false, false},
    {u"STOKHAR_NO", u"", 1, false, false},
    {u"ELDEKI", u"Eldeki", 1, false, false},
    {u"DURUM", u"Durum", 1, true},
    {u"ALINANSIPARIS", u"", 1, false, false},
    {u"VERILENSIPARIS", u"", 1, false, false},
};

// Pairs a grid with the columns it must produce. The span lets arrays of different lengths sit in
// one table; for example, OrderDetailColumns ends at KALAN, while OpenBalancesColumns goes on to
// VERILENSIPARIS.
struct Case
{
    const char *name;
    OrderLineGrid grid;
    // The quirks of the hand-written arrays are part of what is expected: OpenBalances and
    // AllOrders list OEM3 before OEM2 and carry IDNO twice, with different third values, and every
    // row of AllOrders has 1 as its third value.
    std::span<const qv::ColumnDef> expected;
};

// Each OrderLineGrid value is checked against its array exactly once; a new grid needs a row here
// and an array above.
const Case Cases[] = {
    {"Basket", OrderLineGrid::Basket, BasketColumns},
    {"OrderDetail", OrderLineGrid::OrderDetail, OrderDetailColumns},
    {"OpenBalances", OrderLineGrid::OpenBalances, OpenBalancesColumns},
    {"AllOrders", OrderLineGrid::AllOrders, AllOrdersColumns},
};

// Lets gtest print a failing parameter by its name instead of as raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class OrderLineColumns : public ::testing::TestWithParam<Case>
{
};

TEST_P(OrderLineColumns, AreTheColumnsTheGridHad)
{
    const Case &c = GetParam();
    // Compares the columns that orderLineColumns builds from the shared table with the
    // hand-written array for the same grid.
    qvtest::expectColumns(orderLineColumns(c.grid), c.expected);
}

// The lambda names each instance after its grid, for example
// Grids/OrderLineColumns.AreTheColumnsTheGridHad/Basket, so those names must stay unique.
INSTANTIATE_TEST_SUITE_P(Grids,
                         OrderLineColumns,
                         ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case> &param) {
                             return std::string(param.param.name);
                         });

} // namespace
