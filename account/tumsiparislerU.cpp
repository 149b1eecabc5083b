/*
 * Builds the order lines dialog: a grid over an owned dataset, with a close button and an Excel
 * button below it. OpenAllOrders fills the dialog's public fields first. ApplyUserType then
 * adjusts the columns, and Getir fetches the lines through a server proxy into the dataset. Goster
 * sizes the window and exec runs it modally, but only when the fetch succeeded. The grid reads
 * bakiyesepet from construction until the destructor detaches it.
 */
#include "tumsiparislerU.h"

#include "baglantiu.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "excelexport.h"
#include "messageseam.h"
#include "orderlinecolumns.h"
#include "proxim.h"
#include "siparisgrid.h"
#include "statuspictures.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Ttumsiparisler::Ttumsiparisler(QWidget *parent)
    : QDialog(parent)
    , bakiyesepet(std::make_unique<qv::Dataset>())
{
    setObjectName(QStringLiteral("tumsiparisler"));
    setWindowTitle(QStringLiteral("Sipariş Hareketleri"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    cxGrid1 = new qv::DBGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    layout->addWidget(cxGrid1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(Panel1);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 4, 4, 4);
    row->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Kapat"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Excel Kaydet"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    row->addWidget(Button1);
    row->addWidget(Button2);
    connect(Button1, &QPushButton::clicked, this, &Ttumsiparisler::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Ttumsiparisler::Button2Click);

    // The columns must exist before SetupOrderLineGrid, which looks up VERILISTARIHI, MIKTAR and
    // KALAN by name to put their footer summaries on them.
    DefineColumns();
    SetupOrderLineGrid(*cxGrid1);
    cxGrid1->setDataset(bakiyesepet.get());
    // The columns share the grid's width.
    connect(cxGrid1, &qv::DBGrid::resized, this, &Ttumsiparisler::cxGrid1Resize);
}

Ttumsiparisler::~Ttumsiparisler()
{
    // The members, bakiyesepet among them, are destroyed before the QDialog base deletes the grid,
    // so the grid is detached here while the dataset still exists.
    cxGrid1->detach();
}

void Ttumsiparisler::DefineColumns()
{
    cxGrid1->defineColumns(orderLineColumns(OrderLineGrid::AllOrders));
    // The stock status as its picture; the names are what the filter lists.
    qv::DBGridColumn &durum = *cxGrid1->columnByFieldName(u"DURUM");
    setStatusPictures(durum, OrderLineStatuses);
}

void Ttumsiparisler::ApplyUserType(std::int32_t musteriTipi)
{
    // Types 1 and 2 get ELDEKI shown and offered in the column customisation, and type 3 loses
    // DURUM. Any other value changes nothing.
    if (musteriTipi == 1 || musteriTipi == 2) {
        qv::DBGridColumn &eldeki = *cxGrid1->columnByFieldName(u"ELDEKI");
        eldeki.setVisible(true);
        eldeki.setOffered(true);
    }
    if (musteriTipi == 3) {
        qv::DBGridColumn &durum = *cxGrid1->columnByFieldName(u"DURUM");
        durum.setVisible(false);
        durum.setOffered(false);
    }
}

void Ttumsiparisler::Getir()
{
    bagim->open();
    // Keeps bagim open only for the length of this fetch. It is closed again when Getir leaves,
    // whether it returns or throws.
    const qv::CloseAfter closing(*bagim);
    TServerMethods1Client proxy(bagim->DBXConnection_());
    qv::TableReader *reader = proxy.TumSiparislerVer(bilgi->CARINO(), stokno);
    // Declared after closing and proxy, so it is destroyed before them and the dataset's controls
    // come back before the connection closes.
    const qv::ControlsDisabled quiet(*bakiyesepet);
    // A null reader leaves the dataset's rows as they were, but the float fields are still
    // formatted.
    if (reader)
        qv::CopyReaderToDataset(*reader, *bakiyesepet);
    qv::FormatFloatFields(*bakiyesepet);
}

void Ttumsiparisler::Goster()
{
    // Sized by the screen of the owner's top-level window. Example: on a 1920 by 1080 screen at
    // the origin, the window goes to 50,50 and is sized 1820 by 930.
    const QRect screen = ScreenRect(parentWidget() ? parentWidget()->window() : this);
    move(screen.left() + 50, screen.top() + 50);
    resize(screen.width() - 100, screen.height() - 150);
}

void Ttumsiparisler::Button1Click()
{
    close();
}

void Ttumsiparisler::Button2Click()
{
    qv::ExportGridToExcel(*cxGrid1, this);
}

void Ttumsiparisler::cxGrid1Resize()
{
    qv::WeightedColumnWidths(*cxGrid1);
}

bool OpenAllOrders(QWidget *owner,
                   const qv::SQLConnection &bagc,
                   const TSonucBilgisi &sbilgi,
                   std::int32_t stokno)
{
    // The window is owned here and freed when OpenAllOrders returns, on both the failing and the
    // shown path.
    auto window = std::make_unique<Ttumsiparisler>(owner);
    window->bilgi = std::make_unique<TSonucBilgisi>();
    window->bilgi->Kopyala(sbilgi);
    window->stokno = stokno;
    // The window gets a connection of its own, so Getir opens and closes the clone, not bagc.
    window->bagim = bagc.clone();
    window->ApplyUserType(sbilgi.MusteriTipi());
    try {
        window->Getir();
    } catch (const std::exception &e) {
        // On a failed fetch the error box is shown, and the window is freed without ever being
        // shown.
        qv::showDefaultError(e);
        return false;
    }
    window->Goster();
    // Blocks until the dialog closes. The dialog's result is not used: true only means the window
    // was shown.
    window->exec();
    return true;
}
