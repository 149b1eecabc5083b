#include "orderlinecolumns.h"

namespace {

// The fields every order-line grid shows, in their order, as the order
// detail shows them.
constexpr qv::ColumnDef SharedColumns[] = {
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
};

using qv::ColumnChange;
using Layout = qv::ColumnLayout;

// The basket: the choice box in front, its own discount captions, and the
// status, the stock left and the fourth discount at the end.
constexpr ColumnChange BasketChanges[] = {
    {.field = u"INDIRIMYAZI", .caption = u"İndirim Oran"},
    {.field = u"INDIRIMORANI1", .caption = u"İndirim Oranı %", .offered = false},
    {.field = u"INDIRIMORANI2", .offered = false},
    {.field = u"INDIRIMORANI3", .offered = false},
    {.field = u"INDIRIMORANI4", .dropped = true},
};
constexpr qv::ColumnDef BasketHead[] = {
    {u"SEC", u"Seç", 1, true, false},
};
constexpr qv::ColumnDef BasketTail[] = {
    {u"DURUM", u"Durum", 1, true},
    {u"KALAN", u"Kalan", 1, false, false},
    {u"INDIRIMORANI4", u"", 0, false},
};
constexpr Layout Basket{
    .changes = BasketChanges,
    .head = BasketHead,
    .tail = BasketTail,
};

// An order's lines: what was delivered and what is still open.
constexpr qv::ColumnDef OrderDetailTail[] = {
    {u"TESLIM", u"", 0, false, false},
    {u"KARGO", u"", 0, false, false},
    {u"TESLIMEDILEN", u"Teslim Edilen", 1, true},
    {u"KALAN", u"Kalan Bakiye", 1, true},
};
constexpr Layout OrderDetail{.tail = OrderDetailTail};

// The open balances: order lines of every order of the account, with the
// first price, the stock movement, the stock at hand and the status.
constexpr ColumnChange OpenBalancesChanges[] = {
    {.field = u"SIPARISNO", .offered = false},
    {.field = u"CARINO", .dropped = true},
    {.field = u"ILKFIYAT",
     .caption = u"İlk Fiyat",
     .weight = 1,
     .shown = false,
     .offered = false,
     .after = u"BIRIMFIYAT"},
    {.field = u"OEM3", .after = u"OEM1"},
};
constexpr qv::ColumnDef OpenBalancesTail[] = {
    {u"IDNO", u"", 0, false, false}, // a second, hidden IDNO, as these grids always had
    {u"STOKHAR_NO", u"", 0, false, false},
    {u"ELDEKI", u"Eldeki", 1, false, false},
    {u"DURUM", u"Durum", 1, true},
    {u"ALINANSIPARIS", u"", 1, false, false},
    {u"VERILENSIPARIS", u"", 1, false, false},
};
constexpr Layout OpenBalances{
    .base = &OrderDetail,
    .changes = OpenBalancesChanges,
    .tail = OpenBalancesTail,
};

// All orders: the open balances' lines with the first discount rate in
// place of the discount text, the columns sharing the width alike.
constexpr ColumnChange AllOrdersChanges[] = {
    {.field = u"INDIRIMYAZI", .dropped = true},
    {.field = u"INDIRIMORANI1", .shown = true},
    {.field = u"INDIRIMORANI2", .offered = false},
    {.field = u"INDIRIMORANI3", .offered = false},
    {.field = u"INDIRIMORANI4", .dropped = true},
};
constexpr Layout AllOrders{
    .base = &OpenBalances,
    .changes = AllOrdersChanges,
    .weight = 1,
};

std::vector<qv::ColumnDef> columnsOf(const Layout &layout)
{
    return qv::layoutColumns(SharedColumns, layout);
}

} // namespace

std::vector<qv::ColumnDef> orderLineColumns(OrderLineGrid grid)
{
    switch (grid) {
    case OrderLineGrid::Basket:
        return columnsOf(Basket);
    case OrderLineGrid::OrderDetail:
        return columnsOf(OrderDetail);
    case OrderLineGrid::OpenBalances:
        return columnsOf(OpenBalances);
    case OrderLineGrid::AllOrders:
        return columnsOf(AllOrders);
    }
    return {};
}
