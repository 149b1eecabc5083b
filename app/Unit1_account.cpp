// The main window's side of the account pages (previous orders, the account
// statement, the embedded open order balances and the online payment page):
// it builds the pages into their tabs and forwards to them.

#include "Unit1.h"

#include "animatedpicture.h"
#include "hesapsayfalari.h"

#include <QLayout>
#include <QTabWidget>

// Builds the four account pages into their tabs and forwards the window's handler and loader names
// to them. The previous-orders and statement pages get their tab and animation, go into the tab's
// layout, and lend their dataset, grid, pop-up menu and actions under the names the window's
// handlers use; the balances and payment pages get only their tab here. Every forwarder below
// dereferences its page pointer unchecked, so this build must run before any of them. The balances
// window pointer is copied back after each show and hide so the window's field follows the page's
// own.
void TForm1::BuildAccountPages()
{
    m_previousOrdersPage = new TOncekiSiparislerSayfasi(*this, sonceki, gifoncekiler);
    sonceki->layout()->addWidget(m_previousOrdersPage);
    // Only a raw pointer is borrowed; the page keeps the dataset in its unique_ptr, so the pointer
    // is valid only as long as the page lives.
    ONCEKILER = m_previousOrdersPage->ONCEKILER.get();
    cxGrid3 = m_previousOrdersPage->cxGrid3;
    poponceki = m_previousOrdersPage->poponceki;
    S1 = m_previousOrdersPage->S1;
    SipariBakiyeleriniz1 = m_previousOrdersPage->SipariBakiyeleriniz1;
    T1 = m_previousOrdersPage->T1;

    m_statementPage = new TCariEkstreSayfasi(*this, sccariekstre, gifekstre);
    sccariekstre->layout()->addWidget(m_statementPage);
    EKSTRE = m_statementPage->EKSTRE.get();
    cxGrid5 = m_statementPage->cxGrid5;
    popekstre = m_statementPage->popekstre;
    H1 = m_statementPage->H1;

    m_balancesPage = new TBakiyelerSayfasi(*this, sTabbakiyeler);

    m_paymentPage = new TSanalPosSayfasi(*this, ss);
    // A payment page that could not open hands the user back to the stock list tab, so the payment
    // tab does not stay current.
    connect(m_paymentPage, &TSanalPosSayfasi::notOpened, this, [this] {
        sPageControl1->setCurrentWidget(sstoklistesi);
    });
}

// --- previous orders ---

TForm1::ListLoadResult TForm1::LoadPreviousOrders(qv::SQLConnection &connection,
                                                  std::int32_t carino,
                                                  const std::vector<qv::FieldDef> &layout)
{
    // Static, so a background step can run it on its own connection without touching the window;
    // the layout passes the columns of earlier loads through unchanged.
    return TOncekiSiparislerSayfasi::LoadPreviousOrders(connection, carino, layout);
}

void TForm1::soncekiShow()
{
    m_previousOrdersPage->soncekiShow();
}

bool TForm1::previousOrdersLoading() const
{
    return m_previousOrdersPage->previousOrdersLoading();
}

void TForm1::S1Click()
{
    m_previousOrdersPage->S1Click();
}

void TForm1::cxGridDBTableView2DblClick()
{
    m_previousOrdersPage->cxGridDBTableView2DblClick();
}

void TForm1::SipariBakiyeleriniz1Click()
{
    m_previousOrdersPage->SipariBakiyeleriniz1Click();
}

void TForm1::T1Click()
{
    m_previousOrdersPage->T1Click();
}

// --- account statement ---

TForm1::ListLoadResult TForm1::LoadStatement(qv::SQLConnection &connection,
                                             std::int32_t carino,
                                             const std::vector<qv::FieldDef> &layout)
{
    return TCariEkstreSayfasi::LoadStatement(connection, carino, layout);
}

void TForm1::sccariekstreShow()
{
    m_statementPage->sccariekstreShow();
}

bool TForm1::statementLoading() const
{
    return m_statementPage->statementLoading();
}

void TForm1::H1Click()
{
    m_statementPage->H1Click();
}

void TForm1::cxGridDBTableView4DblClick()
{
    m_statementPage->cxGridDBTableView4DblClick();
}

// --- open order balances, embedded ---

void TForm1::sTabbakiyelerShow()
{
    m_balancesPage->sTabbakiyelerShow();
    // The page may make a new window on show, so the field is refreshed after the call and not
    // before.
    benimbakiyesiparisler = m_balancesPage->benimbakiyesiparisler;
}

void TForm1::sTabbakiyelerHide()
{
    m_balancesPage->sTabbakiyelerHide();
    // Refreshed after hiding too, so benimbakiyesiparisler never keeps a pointer the page no
    // longer holds.
    benimbakiyesiparisler = m_balancesPage->benimbakiyesiparisler;
}

// --- online payment ---

QString TForm1::GetAccountStatus()
{
    // A plain forward; the blocking query on its own clone happens inside the payment page.
    return m_paymentPage->GetAccountStatus();
}

void TForm1::ssShow()
{
    m_paymentPage->ssShow();
}
