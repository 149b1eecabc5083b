// The main window's side of the basket page: it builds the page into its tab
// and forwards the page's handlers and operations to it.

#include "Unit1.h"

#include "animatedpicture.h"
#include "dataset.h"
#include "hesapsayfalari.h"
#include "quickorderpage.h"
#include "savedlists.h"
#include "sepetsayfasi.h"
#include "uppercaseedit.h"

#include <QLayout>

#include <QTabWidget>
#include <cmath>

// Builds the basket page into its tab, borrows its dataset, save dialog, grid, buttons, total
// labels and pop-up menu under the window's names, and wires the page's two requests back to the
// window. ConnectQuickOrderPage then ties the quick-order page to the basket and to the previous
// orders; it dereferences m_quickOrderPage and m_previousOrdersPage, so both must be built before
// it is called. Every other method here forwards one to one to the basket page, whose pointer must
// already be set.
void TForm1::BuildBasketPage()
{
    m_basketPage = new TSepetSayfasi(*this, ssepet, gifsepet);
    ssepet->layout()->addWidget(m_basketPage);
    TSepetSayfasi &p = *m_basketPage;
    sepet = p.sepet.get();
    SaveDialog1 = &p.SaveDialog1;
    cxGrid2 = p.cxGrid2;
    panelsec = p.panelsec;
    Button4 = p.Button4;
    Button5 = p.Button5;
    lbluyarbakiye = p.lbluyarbakiye;
    Panel4 = p.Panel4;
    GroupBox1 = p.GroupBox1;
    aratoplaml = p.aratoplaml;
    indiriml = p.indiriml;
    nettutarl = p.nettutarl;
    vergil = p.vergil;
    geneltoplaml = p.geneltoplaml;
    Button1 = p.Button1;
    Button2 = p.Button2;
    PopupMenu1 = p.PopupMenu1;
    Deitir1 = p.Deitir1;
    Sil1 = p.Sil1;
    SatrSil1 = p.SatrSil1;
    N1 = p.N1;
    HepsiniSil1 = p.HepsiniSil1;

    // A line change opens the add-to-basket dialog, which belongs to the stock page's entry
    // helper, so the request goes through the window rather than staying inside the basket page.
    connect(&p, &TSepetSayfasi::lineChangeRequested, this, &TForm1::OpenBasketLineDialog);
    // After the marks are set the search box gets its text selected and the focus, so the next
    // typing replaces the old search; a disabled box is left alone.
    connect(&p, &TSepetSayfasi::marksSet, this, [this] {
        if (araedit->isEnabled()) {
            araedit->selectAll();
            araedit->setFocus();
        }
    });
}

void TForm1::ConnectQuickOrderPage()
{
    QuickOrderPage &q = *m_quickOrderPage;
    // The quick order refreshes the basket through the page's show step, the same path a tab
    // switch to the basket takes.
    q.reloadBasket = [this] {
        m_basketPage->ssepetShow();
    };
    // A reorder from the previous orders switches to the quick-order tab first, then fills it from
    // the order's IDNO, and gives it the focus last so keyboard input lands on the filled page.
    m_previousOrdersPage->setReorder([this](int IDNO) {
        sPageControl1->setCurrentWidget(shizlisiparis);
        m_quickOrderPage->Reorder(IDNO);
        m_quickOrderPage->setFocus(Qt::OtherFocusReason);
    });
}

void TForm1::ssepetShow()
{
    m_basketPage->ssepetShow();
}

void TForm1::LoadBasket()
{
    m_basketPage->LoadBasket();
}

void TForm1::FinishBasketLoad()
{
    m_basketPage->FinishBasketLoad();
}

void TForm1::ComputeBasketTotals()
{
    m_basketPage->ComputeBasketTotals();
}

bool TForm1::UpdateLineSelection(std::int32_t line, std::int32_t selection)
{
    return m_basketPage->UpdateLineSelection(line, selection);
}

void TForm1::CariBakiyeUyariBak()
{
    m_basketPage->CariBakiyeUyariBak();
}

void TForm1::cxGridDBTableView1DblClick()
{
    m_basketPage->cxGridDBTableView1DblClick();
}

void TForm1::Deitir1Click()
{
    m_basketPage->Deitir1Click();
}

void TForm1::SatrSil1Click()
{
    m_basketPage->SatrSil1Click();
}

void TForm1::HepsiniSil1Click()
{
    m_basketPage->HepsiniSil1Click();
}

void TForm1::Button4Click()
{
    m_basketPage->Button4Click();
}

void TForm1::Button5Click()
{
    m_basketPage->Button5Click();
}

void TForm1::Button1Click()
{
    m_basketPage->Button1Click();
}

void TForm1::Button2Click()
{
    m_basketPage->Button2Click();
}

bool TForm1::basketLoading() const
{
    return m_basketPage->basketLoading();
}

bool TForm1::SendOrder(std::int32_t carrier,
                       std::int32_t cargoType,
                       const QString &message,
                       std::int32_t deliveryKind)
{
    // Returns the page's answer unchanged: true only when the order was saved.
    return m_basketPage->SendOrder(carrier, cargoType, message, deliveryKind);
}

void TForm1::cxGrid2Resize()
{
    m_basketPage->cxGrid2Resize();
}

void TForm1::LayoutBasketGrid()
{
    m_basketPage->LayoutBasketGrid();
}
