// The main window's side of the catalogue pages: it makes them, lends them
// the basket and the account windows they open, and forwards its names to
// them.

#include "Unit1.h"

#include "animatedpicture.h"
#include "bakiyesiparisleru.h"
#include "dataset.h"
#include "dbgrid.h"
#include "katalogizgara.h"
#include "tumsiparislerU.h"
#include "uppercaseedit.h"

#include <QDialog>
#include <QTabWidget>

// --- the pages ---

void TForm1::BuildCataloguePages()
{
    // The stock page is made first because the new-items and campaign pages take its add-to-basket
    // helper, so all three lists open the same dialog and share its basket hooks.
    m_stockPage = new TStokListesiSayfasi(*this, gifstokara, araedit);
    m_newItemsPage = new TListeSayfasi(
        *this, TListeSayfasi::Liste::Yeniler, gifyeniler, m_stockPage->sepeteEkleme());
    m_campaignPage = new TListeSayfasi(
        *this, TListeSayfasi::Liste::Kampanyali, gifkampanyali, m_stockPage->sepeteEkleme());

    // Borrowed pointers only: each page keeps its dataset in a unique_ptr and its grid and menus
    // as its children.
    stok = m_stockPage->stok.get();
    cxGrid1 = m_stockPage->cxGrid1;
    popstok = m_stockPage->popstok;
    S2 = m_stockPage->S2;
    N5 = m_stockPage->N5;
    B1 = m_stockPage->B1;
    N9 = m_stockPage->N9;
    S3 = m_stockPage->S3;
    N11 = m_stockPage->N11;
    StokHareketleri1 = m_stockPage->StokHareketleri1;
    YENILER = m_newItemsPage->dataset.get();
    cxGrid6 = m_newItemsPage->grid;
    kampstok = m_campaignPage->dataset.get();
    cxkampanyali = m_campaignPage->grid;

    // The pages live inside this window, so the hooks may hold it.
    TSepeteEkleme &entry = m_stockPage->sepeteEkleme();
    // Answers the entry helper's question through BasketLineOf, which may load the basket and
    // moves its cursor.
    entry.basketLineOf = [this](std::int32_t stokno) {
        return BasketLineOf(stokno);
    };
    // Hands out the basket page's dataset by reference; sepet is set by BuildBasketPage, which
    // must have run before this hook is first called.
    entry.basketLines = [this]() -> qv::Dataset & {
        return *sepet;
    };
    // A reload goes through LoadBasket, which forwards to the basket page.
    entry.reloadBasket = [this] {
        LoadBasket();
    };
    // The order balances and all-orders windows get the main connection and the login record, so
    // they must not be opened before the login has made sbilgi.
    m_stockPage->showOrderBalances = [this] {
        ShowBakiyeSiparisler(this, bagc.get(), sbilgi.get());
    };
    m_stockPage->showAllOrders = [this](std::int32_t stokno) {
        ::OpenAllOrders(this, *bagc, *sbilgi, stokno);
    };
}

void TForm1::PageShown(int index)
{
    // Before the login there is no account whose lists could be shown.
    if (!sbilgi)
        return;
    // The index of the tab bar becomes the page widget so it can be compared with the tab fields.
    QWidget *page = sPageControl1->widget(index);
    // Only the balances page has a hide step: leaving it lets its window go before the next tab's
    // show step. Example: from sTabbakiyeler to ssepet, sTabbakiyelerHide runs, then ssepetShow;
    // selecting sTabbakiyeler again runs no hide.
    if (m_shownPage == sTabbakiyeler && page != sTabbakiyeler)
        sTabbakiyelerHide();
    // Recorded before the show step, so the next tab change knows which page it is leaving.
    m_shownPage = page;
    // The stock list, quick-order and announcement tabs have no show step here and only update
    // m_shownPage.
    if (page == syeniler)
        syenilerShow();
    else if (page == skampanyali)
        skampanyaliShow();
    else if (page == ssepet)
        ssepetShow();
    else if (page == sonceki)
        soncekiShow();
    else if (page == sccariekstre)
        sccariekstreShow();
    else if (page == sTabbakiyeler)
        sTabbakiyelerShow();
    else if (page == ss)
        ssShow();
}

int TForm1::execModal(QDialog &dialog)
{
    // With execDialog set, the dialog is run by that function instead of exec, and the result is
    // whatever the dialog's result was left at.
    if (execDialog) {
        execDialog(dialog);
        return dialog.result();
    }
    // The normal case: a blocking modal run whose return is the dialog's result code.
    return dialog.exec();
}

std::int32_t TForm1::BasketLineOf(std::int32_t stokno)
{
    // An inactive basket dataset means it was never loaded, so it is filled before being searched.
    if (!sepet->active())
        LoadBasket();
    // Searches the STOKNO column for the first row holding stokno.
    const std::size_t row = findRow(*sepet, u"STOKNO", stokno);
    // Not found gives 0, the value callers take as "not in the basket".
    if (row == qv::Dataset::npos)
        return 0;
    // Moves the basket's cursor to the found row, so the current record changes as a side effect.
    // Example: stokno 120 in row 3 whose SIRANO is 7 leaves the cursor on row 3 and returns 7.
    sepet->setRecNo(row);
    return sepet->asInteger(u"SIRANO");
}

// --- the stock list's rows ---

void TForm1::cxGrid1DBTableView1DblClick()
{
    m_stockPage->cxGrid1DBTableView1DblClick();
}

void TForm1::S2Click()
{
    m_stockPage->S2Click();
}

void TForm1::OpenStockEntry()
{
    m_stockPage->OpenStockEntry();
}

void TForm1::S3Click()
{
    m_stockPage->S3Click();
}

void TForm1::B1Click()
{
    m_stockPage->B1Click();
}

void TForm1::StokHareketleri1Click()
{
    m_stockPage->StokHareketleri1Click();
}

void TForm1::ShowStockMovements()
{
    m_stockPage->ShowStockMovements();
}

// --- new and campaign items ---

bool TForm1::newItemsLoading() const
{
    return m_newItemsPage->loading();
}

bool TForm1::campaignItemsLoading() const
{
    return m_campaignPage->loading();
}

TForm1::ListLoadResult TForm1::LoadNewItems(qv::SQLConnection &connection, std::int32_t carino)
{
    return TListeSayfasi::LoadNewItems(connection, carino);
}

TForm1::ListLoadResult TForm1::LoadCampaignItems(qv::SQLConnection &connection,
                                                 std::int32_t carino,
                                                 std::int32_t satici)
{
    return TListeSayfasi::LoadCampaignItems(connection, carino, satici);
}

void TForm1::syenilerShow()
{
    m_newItemsPage->Show();
}

void TForm1::skampanyaliShow()
{
    m_campaignPage->Show();
}

void TForm1::cxGridDBTableView5DblClick()
{
    m_newItemsPage->DblClick();
}

void TForm1::cxGridDBTableViewkampanyaliDblClick()
{
    m_campaignPage->DblClick();
}

// --- the add-to-basket dialog ---

void TForm1::OpenStockListDialog(std::int32_t stokno)
{
    m_stockPage->OpenStockListDialog(stokno);
}

void TForm1::OpenNewItemDialog(std::int32_t stokno)
{
    // The new-items dialog reads the item from the new-items page's dataset, the campaign dialog
    // below from the campaign page's; both go through the stock page's shared helper.
    m_stockPage->sepeteEkleme().OpenNewItemDialog(stokno, *YENILER);
}

void TForm1::OpenCampaignItemDialog(std::int32_t stokno)
{
    m_stockPage->sepeteEkleme().OpenCampaignItemDialog(stokno, *kampstok);
}

void TForm1::OpenBasketLineDialog(std::int32_t sirano)
{
    m_stockPage->sepeteEkleme().OpenBasketLineDialog(sirano);
}

void TForm1::AddToBasket(
    qv::Dataset &source, double quantity, double price, double d1, double d2, double d3, double d4)
{
    m_stockPage->sepeteEkleme().AddToBasket(source, quantity, price, d1, d2, d3, d4);
}

void TForm1::UpdateBasketLine(std::int32_t lineNo, double quantity, double price)
{
    m_stockPage->sepeteEkleme().UpdateBasketLine(lineNo, quantity, price);
}

void TForm1::LoadStockPicture(std::int32_t stokno, qv::AnimatedPicture &control)
{
    m_stockPage->sepeteEkleme().LoadStockPicture(stokno, control);
}
