// The main window's salesperson actions: another customer, and the reports.

#include "Unit1.h"

#include "baglantiu.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "messageseam.h"
#include "raporformu.h"
#include "seccariu.h"
#include "uppercaseedit.h"

#include <QTabWidget>

void TForm1::R1Click()
{
    Traporform form(this);
    form.bag = bagc->clone();
    form.sbilgi = sbilgi.get();
    execModal(form);
}

void TForm1::musteritusClick()
{
    SelectOtherCustomer();
}

void TForm1::SelectOtherCustomer()
{
    {
        Tseccari window(this);
        window.bag = bagc.get();
        window.bilgim = sbilgi.get();
        try {
            window.SepetSayisiYaz();
            window.TusSonuclari();
        } catch (const std::exception &e) {
            // The window does not open; the login record is unchanged.
            qv::showDefaultError(e);
            return;
        }
        execModal(window);
    }
    AnaBilgiAl();
    LoadBasket();
    // The stock list belonged to the previous customer's prices.
    if (stok->active())
        stok->close();
    sPageControl1->setTabText(sPageControl1->indexOf(sstoklistesi),
                              TabCountCaption(0, QStringLiteral("Stok Listesi")));
    if (sPageControl1->currentWidget() != sstoklistesi)
        sPageControl1->setCurrentWidget(sstoklistesi);
    araedit->selectAll();
    araedit->setFocus();
}
