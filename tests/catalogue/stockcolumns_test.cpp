// The grids of catalogue rows take their columns from one table: each grid
// gets exactly the columns it had when it still wrote its own table out,
// which stand here as they were.
#include "stockcolumns.h"

#include "columnsexpect.h"

#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <string>

namespace {

// The stock list (TStokListesiSayfasi::DefineStockColumns)
constexpr qv::ColumnDef StockListColumns[] = {
    {u"DURUM", u"Durum", 1, true},
    {u"OEM1", u"Oem1", 2, false},
    {u"OEM2", u"Oem2", 2, false},
    {u"OEM3", u"Oem3", 2, false},
    {u"BARKOD", u"Barkod", 2, true},
    {u"ADI", u"Açıklama", 3, true},
    {u"OEM4", u"Oem4", 2, false},
    {u"STOK_STOKNO", u"", 1, false, false},
    {u"FINISHKOD", u"Finish Kod", 2, false},
    {u"URETICIKODU", u"Üretici Kod", 2, false},
    {u"RESIM", u"Resim", 1, true},
    {u"BARKOD_BARKODNO", u"", 1, false, false},
    {u"DIGERADI", u"Diğer Adı", 3, false},
    {u"DPKOD", u"", 2, false, false},
    {u"OEMNO", u"Oem No", 2, false},
    {u"BIRIM", u"Birim", 1, false},
    {u"MARKA", u"Marka", 2, true},
    {u"MODEL", u"Model", 2, true},
    {u"ANAGRUP", u"Ana Grup", 2, false},
    {u"OZELKOD", u"Özel Kod", 2, true},
    {u"KALAN", u"", 1, false, false},
    {u"PKOD", u"", 1, false, false},
    {u"KDV", u"", 1, false},
    {u"ALINANSIPARIS", u"", 1, false, false},
    {u"VERILENSIPARIS", u"", 1, false, false},
    {u"LISTEFIYAT1", u"Liste Fiyatı", 2, true},
    {u"KAMPFIYAT", u"Kampanyalı Fiyat", 2, true},
    {u"FIYAT", u"Liste Fiyatı", 2, false},
    {u"Y", u"Yeni", 1, true},
    {u"K", u"Kampanyalı", 1, true},
    {u"INDIRIMYAZI", u"İndirim Oran", 2, true},
    {u"NETFIYAT", u"Net Fiyatı", 2, true},
    {u"KDVDAHIL", u"KDV Dahil Fiyat", 3, true},
    // Not a dataset field: the price summary is drawn into it.
    {u"FiyatBilgisi", u"Fiyat Bilgisi", 2, false},
};

// The new items (TListeSayfasi::DefineNewItemsColumns)
constexpr qv::ColumnDef NewItemsColumns[] = {
    {u"OEM1", u"Oem1", 2, false},
    {u"OEM2", u"Oem2", 2, false},
    {u"OEM3", u"Oem3", 2, false},
    {u"BARKOD", u"Barkod", 2, true},
    {u"ADI", u"Açıklama", 3, true},
    {u"OEM4", u"Oem4", 2, false},
    {u"STOK_STOKNO", u"", 1, false, false},
    {u"FINISHKOD", u"Finish Kod", 2, true},
    {u"URETICIKODU", u"Üretici Kod", 2, false},
    {u"BARKOD_BARKODNO", u"", 1, false, false},
    {u"DIGERADI", u"Diğer Adı", 3, false},
    {u"DPKOD", u"", 2, false, false},
    {u"OEMNO", u"Oem No", 2, false},
    {u"BIRIM", u"Birim", 1, true},
    {u"MARKA", u"Marka", 2, true},
    {u"MODEL", u"Model", 2, true},
    {u"ANAGRUP", u"Ana Grup", 2, false},
    {u"OZELKOD", u"Özel Kod", 2, false},
    {u"KALAN", u"", 1, false, false},
    {u"PKOD", u"", 1, false, false},
    {u"KDV", u"", 1, false},
    {u"ALINANSIPARIS", u"", 1, false, false},
    {u"VERILENSIPARIS", u"", 1, false, false},
    {u"FIYAT", u"Liste Fiyatı2", 2, false},
    {u"K", u"Kampanyalı", 1, true},
    {u"LISTEFIYAT1", u"Liste Fiyatı", 2, true},
    {u"KAMPFIYAT", u"Kampanyalı Fiyatı", 2, true},
    {u"INDIRIMYAZI", u"Indirim Oran", 2, true},
    {u"INDIRIM", u"İndirim Oran", 1, false, false},
    {u"NETFIYAT", u"Net Fiyatı", 2, true},
    {u"KDVDAHIL", u"KDV Dahil Fiyat", 2, true},
};

// The campaign items (TListeSayfasi::DefineCampaignColumns)
constexpr qv::ColumnDef CampaignColumns[] = {
    {u"OEM1", u"Oem1", 2, false},
    {u"OEM2", u"Oem2", 2, false},
    {u"OEM3", u"Oem3", 2, false},
    {u"BARKOD", u"Barkod", 2, true},
    {u"ADI", u"Açıklama", 3, true},
    {u"OEM4", u"Oem4", 2, false},
    {u"STOK_STOKNO", u"", 1, false, false},
    {u"RESIM", u"Resim", 1, true},
    {u"FINISHKOD", u"Finish Kod", 2, true},
    {u"URETICIKODU", u"Üretici Kod", 2, false},
    {u"BARKOD_BARKODNO", u"", 1, false, false},
    {u"DIGERADI", u"Diğer Adı", 3, false},
    {u"DPKOD", u"", 2, false, false},
    {u"OEMNO", u"Oem No", 2, false},
    {u"BIRIM", u"Birim", 1, true},
    {u"MARKA", u"Marka", 2, true},
    {u"MODEL", u"Model", 2, true},
    {u"ANAGRUP", u"Ana Grup", 2, false},
    {u"OZELKOD", u"Özel Kod", 2, false},
    {u"KALAN", u"", 1, false, false},
    {u"PKOD", u"", 1, false, false},
    {u"KDV", u"", 1, false},
    {u"ALINANSIPARIS", u"", 1, false, false},
    {u"VERILENSIPARIS", u"", 1, false, false},
    {u"ESKIFIYAT", u"Liste Fiyatı", 2, true},
    {u"FIYAT", u"Kampanyalı Fiyatı", 2, true},
    {u"Y", u"Yeni", 1, true},
    {u"K", u"Kampanyalı", 1, true},
    {u"INDIRIM", u"İndirim Oran", 1, false, false},
    {u"INDIRIMYAZI", u"İndirim Oran", 2, true},
    {u"NETFIYAT", u"Net Fiyatı", 2, true},
    {u"KDVDAHIL", u"KDV Dahil Fiyat", 2, true},
    {u"DURUM", u"Durum", 1, true},
};

// One parameter: the instantiation's name, the StockGrid asked for, and the expected ColumnDef
// array viewed as a span over its full length.
struct Case
{
    const char *name;
    StockGrid grid;
    std::span<const qv::ColumnDef> expected;
};

// One entry for each grid under test. Each array converts to a span without a length being written
// out, so adding or removing a column in an array needs no other change here. The name field must
// be a valid gtest name part, since it becomes the test suffix.
const Case Cases[] = {
    {"StockList", StockGrid::StockList, StockListColumns},
    {"NewItems", StockGrid::NewItems, NewItemsColumns},
    {"Campaign", StockGrid::Campaign, CampaignColumns},
};

// gtest prints a failing parameter through PrintTo when one is found for its type. Printing only
// the name keeps failure messages short instead of a byte dump of the struct, whose span and enum
// members have no readable form of their own.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// The suite needs no members; each case carries all it uses.
class StockColumns : public ::testing::TestWithParam<Case>
{
};

TEST_P(StockColumns, AreTheColumnsTheGridHad)
{
    const Case &c = GetParam();
    // stockColumns builds the definitions for the grid, and qvtest::expectColumns compares them
    // with the expected array. The arrays above are the only statement of what each grid must
    // have, so a column change in stockColumns that is meant to be kept has to be repeated in the
    // matching array, down to captions, numbers and flags.
    qvtest::expectColumns(stockColumns(c.grid), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Grids,
                         StockColumns,
                         ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case> &param) {
                             // The case name, not its index, ends each test name, for example
                             // Grids/StockColumns.AreTheColumnsTheGridHad/Campaign, so a failure
                             // names the grid at once.
                             return std::string(param.param.name);
                         });

} // namespace
