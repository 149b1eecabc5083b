#include "stockcolumns.h"

namespace {

// The fields of a catalogue row, in their order, as the campaign items show
// them: the stock's names and codes, then its prices.
constexpr qv::ColumnDef SharedColumns[] = {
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
    {u"LISTEFIYAT1", u"Liste Fiyatı", 2, true},
    {u"KAMPFIYAT", u"Kampanyalı Fiyatı", 2, true},
    {u"FIYAT", u"Liste Fiyatı", 2, false},
    {u"Y", u"Yeni", 1, true},
    {u"K", u"Kampanyalı", 1, true},
    {u"INDIRIM", u"İndirim Oran", 1, false, false},
    {u"INDIRIMYAZI", u"İndirim Oran", 2, true},
    {u"NETFIYAT", u"Net Fiyatı", 2, true},
    {u"KDVDAHIL", u"KDV Dahil Fiyat", 2, true},
};

using qv::ColumnChange;
using Layout = qv::ColumnLayout;

// The stock list: the status in front, the picture behind the producer's
// code, a wider price with tax and the price summary at the end.
constexpr ColumnChange StockListChanges[] = {
    {.field = u"RESIM", .after = u"URETICIKODU"},
    {.field = u"FINISHKOD", .shown = false},
    {.field = u"BIRIM", .shown = false},
    {.field = u"OZELKOD", .shown = true},
    {.field = u"KAMPFIYAT", .caption = u"Kampanyalı Fiyat"},
    {.field = u"INDIRIM", .dropped = true},
    {.field = u"KDVDAHIL", .weight = 3},
};
constexpr qv::ColumnDef StockListHead[] = {
    {u"DURUM", u"Durum", 1, true},
};
constexpr qv::ColumnDef StockListTail[] = {
    // Not a dataset field: the price summary is drawn into it.
    {u"FiyatBilgisi", u"Fiyat Bilgisi", 2, false},
};
constexpr Layout StockList{
    .changes = StockListChanges,
    .head = StockListHead,
    .tail = StockListTail,
};

// The new items: no picture and no new mark; the list price first.
constexpr ColumnChange NewItemsChanges[] = {
    {.field = u"RESIM", .dropped = true},
    {.field = u"FIYAT", .caption = u"Liste Fiyatı2", .after = u"VERILENSIPARIS"},
    {.field = u"K", .after = u"FIYAT"},
    {.field = u"Y", .dropped = true},
    {.field = u"INDIRIMYAZI", .caption = u"Indirim Oran"},
    {.field = u"INDIRIM", .after = u"INDIRIMYAZI"},
};
constexpr Layout NewItems{.changes = NewItemsChanges};

// The campaign items: the old price as the list price and the price as the
// campaign price, the status at the end.
constexpr ColumnChange CampaignChanges[] = {
    {.field = u"LISTEFIYAT1", .dropped = true},
    {.field = u"KAMPFIYAT", .dropped = true},
    {.field = u"ESKIFIYAT",
     .caption = u"Liste Fiyatı",
     .weight = 2,
     .shown = true,
     .after = u"VERILENSIPARIS"},
    {.field = u"FIYAT", .caption = u"Kampanyalı Fiyatı", .shown = true},
};
constexpr qv::ColumnDef CampaignTail[] = {
    {u"DURUM", u"Durum", 1, true},
};
constexpr Layout Campaign{
    .changes = CampaignChanges,
    .tail = CampaignTail,
};

} // namespace

std::vector<qv::ColumnDef> stockColumns(StockGrid grid)
{
    switch (grid) {
    case StockGrid::StockList:
        return qv::layoutColumns(SharedColumns, StockList);
    case StockGrid::NewItems:
        return qv::layoutColumns(SharedColumns, NewItems);
    case StockGrid::Campaign:
        return qv::layoutColumns(SharedColumns, Campaign);
    }
    return {};
}
