// The main window's catalogue pages: the stock list's row actions, the new
// and campaign item pages, the add-to-basket dialog's openers and senders,
// the stock picture and the stock movements.

#include "Unit1.h"
#include "theme.h"

#include "animatedpicture.h"
#include "baglantiu.h"
#include "bakiyesiparisleru.h"
#include "beklesinu.h"
#include "checkconnection.h"
#include "connection.h"
#include "currencyedit.h"
#include "dataset.h"
#include "dbgrid.h"
#include "errors.h"
#include "hareket_stoku.h"
#include "messagedialog.h"
#include "messageseam.h"
#include "proxim.h"
#include "sharedsettings.h"
#include "stokayarintiU.h"
#include "tumsiparislerU.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

namespace {

// Closes the main connection when a call on it ends, also by an exception.
struct CloseWhenDone
{
    qv::SQLConnection &connection;
    ~CloseWhenDone() { connection.close(); }
};

QFont gridFont(const QString &family, int pixels)
{
    QFont f(family);
    f.setPixelSize(pixels);
    return f;
}

QPixmap flag(const char *name)
{
    initClientAssets();
    return qv::svgPixmap(QStringLiteral(":/flags/%1.svg").arg(QLatin1String(name)), QSize(24, 24));
}

void flagPictures(qv::DBGrid &g)
{
    if (qv::DBGridColumn *c = g.columnByFieldName(u"RESIM")) {
        c->addPicture(1, flag("resim"), QStringLiteral("Var"));
        c->addPicture(0, QPixmap(), QStringLiteral("Yok"));
    }
    if (qv::DBGridColumn *c = g.columnByFieldName(u"Y")) {
        c->addPicture(0, flag("yenidegil"), QStringLiteral("Hayır"));
        c->addPicture(1, flag("yeni"), QStringLiteral("Evet"));
        c->setNullPicture(flag("yenidegil"), QStringLiteral("Hayır"));
    }
    if (qv::DBGridColumn *c = g.columnByFieldName(u"K")) {
        c->addPicture(0, flag("kampanyayok"), QStringLiteral("Hayır"));
        c->addPicture(1, flag("kampanya"), QStringLiteral("Evet"));
    }
}

void listGridStyle(qv::DBGrid &g)
{
    g.setHeaderHeight(40);
    g.setDataRowHeight(40);
    g.columnByFieldName(u"STOK_STOKNO")->setFiltering(false);
    g.columnByFieldName(u"INDIRIMYAZI")->setAlignment(Qt::AlignHCenter);
    g.columnByFieldName(u"OEM1")->setSummary(qv::SummaryKind::Count);
    g.setFooterVisible(true);
    g.setHeaderColors(Qt::black, Qt::white);
    g.setSelectionColors(QColor(210, 240, 249), Qt::black);
    flagPictures(g);
}

// The line of a dataset whose integer field has a value, or npos.
std::size_t findRow(const qv::Dataset &ds, QStringView field, std::int32_t value)
{
    const int col = ds.fieldIndex(field);
    if (col < 0)
        return qv::Dataset::npos;
    for (std::size_t r = 0; r < ds.recordCount(); ++r) {
        if (ds.value(r, col).toInt() == value)
            return r;
    }
    return qv::Dataset::npos;
}

// The stock number of the grid's focused row; 0 with no focused row.
std::int32_t focusedStockNo(const qv::DBGrid &grid, const qv::Dataset &ds)
{
    const int row = grid.focusedRow();
    const int col = ds.fieldIndex(u"STOK_STOKNO");
    if (row < 0 || col < 0 || std::size_t(row) >= ds.recordCount())
        return 0;
    return ds.value(std::size_t(row), col).toInt();
}

// A list of the new or campaign page, fetched on a pool thread; nothing here
// touches the window, which may be gone when the call returns.
std::shared_ptr<qv::TableData> fetchList(
    qv::SQLConnection &connection,
    const std::function<std::shared_ptr<qv::TableData>(TServerMethods1Client &)> &call,
    bool &failed)
{
    failed = true;
    if (!qv::CheckConnection(connection, false))
        return {};
    std::shared_ptr<qv::TableData> table;
    {
        TServerMethods1Client proxy(connection.DBXConnection_());
        table = call(proxy);
    }
    connection.close();
    failed = false;
    return table ? table : std::make_shared<qv::TableData>();
}

} // namespace

// --- grids and menus ---

void TForm1::SetupListGrids()
{
    cxGrid1->setHeaderColors(Qt::black, Qt::white);
    cxGrid1->setSelectionColors(QColor(210, 240, 249), Qt::black);
    cxGrid1->view()->setFont(gridFont(QStringLiteral("Arial"), 13));
    flagPictures(*cxGrid1);
    cxGrid1->columnByFieldName(u"RESIM")->setAlignment(Qt::AlignHCenter);
    cxGrid1->columnByFieldName(u"Y")->setAlignment(Qt::AlignHCenter);
    cxGrid1->columnByFieldName(u"K")->setAlignment(Qt::AlignHCenter);

    listGridStyle(*cxGrid6);
    cxGrid6->view()->setFont(gridFont(QStringLiteral("Tahoma"), 13));
    cxGrid6->setRowColors(Qt::white, QColor(239, 239, 239));
    // In the new items only the campaign mark has a picture, and "no" shows none.
    cxGrid6->columnByFieldName(u"K")->addPicture(0, QPixmap(), QStringLiteral("Hayır"));

    listGridStyle(*cxkampanyali);
    cxkampanyali->view()->setFont(gridFont(QStringLiteral("Arial"), 11));
    cxkampanyali->setRowColors(QColor(239, 239, 239), Qt::white);
    setStatusPictures(
        *cxkampanyali->columnByFieldName(u"DURUM"), BasketStatuses, BasketNullPicture);

    setStatusPictures(*cxGrid2->columnByFieldName(u"DURUM"), BasketStatuses, BasketNullPicture);

    connect(cxGrid1, &qv::DBGrid::doubleClicked, this, &TForm1::cxGrid1DBTableView1DblClick);
    connect(cxGrid6, &qv::DBGrid::doubleClicked, this, &TForm1::cxGridDBTableView5DblClick);
    connect(cxkampanyali,
            &qv::DBGrid::doubleClicked,
            this,
            &TForm1::cxGridDBTableViewkampanyaliDblClick);
}

void TForm1::BuildStockMenu()
{
    popstok = new QMenu(this);
    popstok->setObjectName(QStringLiteral("popstok"));
    const auto item = [this](const char *name, const QString &caption) {
        QAction *a = caption == u"-" ? popstok->addSeparator() : popstok->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    S2 = item("S2", QStringLiteral("Sepete Ekle"));
    N5 = item("N5", QStringLiteral("-"));
    B1 = item("B1", QStringLiteral("Sipariş Bakiyeleriniz"));
    N9 = item("N9", QStringLiteral("-"));
    S3 = item("S3", QStringLiteral("Siparişleri Göster"));
    N11 = item("N11", QStringLiteral("-"));
    StokHareketleri1 = item("StokHareketleri1", QStringLiteral("Stok Hareketleri"));
    connect(S2, &QAction::triggered, this, &TForm1::S2Click);
    connect(S3, &QAction::triggered, this, &TForm1::S3Click);
    connect(B1, &QAction::triggered, this, &TForm1::B1Click);
    connect(StokHareketleri1, &QAction::triggered, this, &TForm1::StokHareketleri1Click);
    cxGrid1->setContextMenu(popstok);
}

void TForm1::PageShown(int index)
{
    // Before the login there is no account whose lists could be shown.
    if (!sbilgi)
        return;
    QWidget *page = sPageControl1->widget(index);
    if (m_shownPage == sTabbakiyeler && page != sTabbakiyeler)
        sTabbakiyelerHide();
    m_shownPage = page;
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
    if (execDialog) {
        execDialog(dialog);
        return dialog.result();
    }
    return dialog.exec();
}

// --- the stock list's rows ---

void TForm1::cxGrid1DBTableView1DblClick()
{
    OpenStockEntry();
}

void TForm1::S2Click()
{
    OpenStockEntry();
}

void TForm1::OpenStockEntry()
{
    if (cxGrid1->focusedRow() < 0)
        return;
    const std::int32_t stokno = focusedStockNo(*cxGrid1, *stok);
    stok->locate(u"STOK_STOKNO", stokno);
    if (const std::int32_t line = BasketLineOf(stokno))
        OpenBasketLineDialog(line);
    else
        OpenStockListDialog(stokno);
}

std::int32_t TForm1::BasketLineOf(std::int32_t stokno)
{
    if (!sepet->active())
        LoadBasket();
    const std::size_t row = findRow(*sepet, u"STOKNO", stokno);
    if (row == qv::Dataset::npos)
        return 0;
    sepet->setRecNo(row);
    return sepet->asInteger(u"SIRANO");
}

void TForm1::S3Click()
{
    if (cxGrid1->focusedRow() < 0)
        return;
    ::OpenAllOrders(this, *bagc, *sbilgi, focusedStockNo(*cxGrid1, *stok));
}

void TForm1::B1Click()
{
    ShowBakiyeSiparisler(this, bagc.get(), sbilgi.get());
}

void TForm1::StokHareketleri1Click()
{
    ShowStockMovements();
}

void TForm1::ShowStockMovements()
{
    if (cxGrid1->focusedRow() < 0)
        return;
    const std::int32_t stokno = focusedStockNo(*cxGrid1, *stok);
    std::unique_ptr<qv::SQLConnection> clone = bagc->clone();
    if (!qv::CheckConnection(*clone, false))
        return;
    std::shared_ptr<qv::TableData> packet;
    {
        TServerMethods1Client proxy(clone->DBXConnection_());
        packet = proxy.StokHareketVer(sbilgi->CARINO(), stokno);
    }
    clone.reset();
    Thareket_stok window(this, packet ? *packet : qv::TableData());
    execModal(window);
}

// --- new and campaign items ---

bool TForm1::newItemsLoading() const
{
    return m_newItemsLoad && m_newItemsLoad->running();
}

bool TForm1::campaignItemsLoading() const
{
    return m_campaignLoad && m_campaignLoad->running();
}

TForm1::ListLoadResult TForm1::LoadNewItems(qv::SQLConnection &connection, std::int32_t carino)
{
    ListLoadResult r;
    r.table = fetchList(
        connection, [carino](TServerMethods1Client &p) { return p.YenilerVer2(carino); }, r.failed);
    r.count = r.table ? int(r.table->rowCount()) : 0;
    return r;
}

TForm1::ListLoadResult TForm1::LoadCampaignItems(qv::SQLConnection &connection,
                                                 std::int32_t carino,
                                                 std::int32_t satici)
{
    ListLoadResult r;
    r.table = fetchList(
        connection,
        [carino, satici](TServerMethods1Client &p) { return p.KampanyaliVer2(carino, satici); },
        r.failed);
    r.count = r.table ? int(r.table->rowCount()) : 0;
    return r;
}

namespace {

// What one showing of a list page hands from the UI thread to the pool
// thread and back. Loads of one page never overlap, so one state serves all.
struct ListLoadState
{
    std::unique_ptr<qv::SQLConnection> clone;
    std::int32_t carino = 0;
    std::int32_t satici = 0;
    TForm1::ListLoadResult result;
};

using ListLoader = TForm1::ListLoadResult (*)(qv::SQLConnection &, std::int32_t, std::int32_t);

// The list is fetched on a pool thread and put into the page's dataset on
// the UI thread, while the grid is detached; nothing on the pool thread
// touches the window.
PageLoad *makeListLoad(TForm1 *form,
                       qv::AnimatedPicture *indicator,
                       qv::DBGrid *grid,
                       qv::Dataset *dataset,
                       const QString &name,
                       ListLoader call)
{
    auto *load = new PageLoad(indicator, grid, nullptr, nullptr, form);
    auto st = std::make_shared<ListLoadState>();
    load->onStart = [form, grid, st] {
        st->clone = form->bagc->clone();
        st->carino = form->sbilgi->CARINO();
        st->satici = form->sbilgi->MusteriTipi();
        st->result = {};
        grid->detach();
        grid->beginUpdate();
    };
    load->loader = [st, call] {
        st->result = call(*st->clone, st->carino, st->satici);
        st->clone.reset();
        return !st->result.failed;
    };
    // After a failure or an error of the call the grid shows the rows the
    // dataset still holds.
    load->beforeAttach = [grid, dataset, st](bool) {
        if (!st->result.failed && st->result.table) {
            dataset->disableControls();
            dataset->setData(std::move(*st->result.table));
            qv::FormatFloatFields(*dataset);
            dataset->enableControls();
        }
        grid->setDataset(dataset);
        grid->endUpdate();
    };
    QPointer<QTabWidget> tabs(form->sPageControl1);
    QWidget *page = grid->parentWidget();
    load->onCompleted = [tabs, page, st, name](bool) {
        if (!st->result.failed && tabs)
            tabs->setTabText(tabs->indexOf(page), TabCountCaption(st->result.count, name));
    };
    return load;
}

} // namespace

void TForm1::syenilerShow()
{
    if (!m_newItemsLoad)
        m_newItemsLoad = makeListLoad(this,
                                      gifyeniler,
                                      cxGrid6,
                                      YENILER.get(),
                                      QStringLiteral("Yeni Stoklar"),
                                      [](qv::SQLConnection &c, std::int32_t carino, std::int32_t) {
                                          return LoadNewItems(c, carino);
                                      });
    m_newItemsLoad->start();
}

void TForm1::skampanyaliShow()
{
    if (!m_campaignLoad)
        m_campaignLoad = makeListLoad(this,
                                      gifkampanyali,
                                      cxkampanyali,
                                      kampstok.get(),
                                      QStringLiteral("Kampanyalı"),
                                      &TForm1::LoadCampaignItems);
    m_campaignLoad->start();
}

void TForm1::cxGridDBTableView5DblClick()
{
    OpenListEntry(*cxGrid6, *YENILER, false);
}

void TForm1::cxGridDBTableViewkampanyaliDblClick()
{
    OpenListEntry(*cxkampanyali, *kampstok, true);
}

void TForm1::OpenListEntry(qv::DBGrid &grid, qv::Dataset &dataset, bool campaign)
{
    if (grid.focusedRow() < 0)
        return;
    const std::int32_t stokno = focusedStockNo(grid, dataset);
    dataset.locate(u"STOK_STOKNO", stokno);
    if (const std::int32_t line = BasketLineOf(stokno))
        OpenBasketLineDialog(line);
    else if (campaign)
        OpenCampaignItemDialog(stokno);
    else
        OpenNewItemDialog(stokno);
}

// --- the add-to-basket dialog ---

void TForm1::FillDialogFromList(Tstokayarinti &dialog, qv::Dataset &source)
{
    dialog.kdvoran = source.asFloat(u"KDV");
    dialog.barkod->setText(source.asString(u"BARKOD"));
    dialog.adi->setText(source.asString(u"ADI"));
    dialog.marka->setText(source.asString(u"MARKA"));
    dialog.finishkod->setText(source.asString(u"FINISHKOD"));
    dialog.model->setText(source.asString(u"MODEL"));
}

namespace {

void setPriceAndRates(Tstokayarinti &d, qv::Dataset &source)
{
    d.birimfiyat->setValue(source.asFloat(u"FIYAT"));
    d.edindirim1->setValue(source.asFloat(u"IND1"));
    d.edindirim2->setValue(source.asFloat(u"IND2"));
    d.edindirim3->setValue(source.asFloat(u"IND3"));
    d.edindirim4->setValue(source.asFloat(u"IND4"));
}

bool isSalesperson(const TSonucBilgisi &b)
{
    return b.MusteriTipi() == 1 || b.MusteriTipi() == 2;
}

} // namespace

void TForm1::OpenStockListDialog(std::int32_t stokno)
{
    std::unique_ptr<Tstokayarinti> d(Tstokayarinti::Ac(this, stokno));
    LoadStockPicture(stokno, *d->Image1);
    FillDialogFromList(*d, *stok);
    if (isSalesperson(*sbilgi)) {
        d->setPriceEditable(true);
        d->GridPanel2->setVisible(true);
    }
    const std::int32_t k = stok->asInteger(u"K");
    if (k == 0) {
        setPriceAndRates(*d, *stok);
        d->indirimoran->setText(QStringLiteral("İndirim: %") + stok->asString(u"INDIRIMYAZI"));
    } else if (k > 0) {
        setPriceAndRates(*d, *stok);
        d->Label2->setText(QStringLiteral("Kampanyalı Fiyat:"));
        d->indirimoran->setText(QStringLiteral("Kampanyalı ") + stok->asString(u"INDIRIMYAZI"));
    }
    if (execModal(*d) == QDialog::Accepted) {
        const double quantity = d->TypedQuantity();
        AddToBasket(*stok,
                    quantity,
                    d->birimfiyat->value(),
                    d->edindirim1->value(),
                    d->edindirim2->value(),
                    d->edindirim3->value(),
                    d->edindirim4->value());
    }
}

void TForm1::OpenNewItemDialog(std::int32_t stokno)
{
    std::unique_ptr<Tstokayarinti> d(Tstokayarinti::Ac(this, stokno));
    LoadStockPicture(stokno, *d->Image1);
    FillDialogFromList(*d, *YENILER);
    if (isSalesperson(*sbilgi)) {
        d->setPriceEditable(true);
        d->GridPanel2->setVisible(true);
    }
    setPriceAndRates(*d, *YENILER);
    if (YENILER->asInteger(u"K") > 0) {
        d->Label2->setText(QStringLiteral("Kampanyalı Fiyat:"));
        d->indirimoran->setText(QStringLiteral("Kampanyalı ") + YENILER->asString(u"INDIRIMYAZI"));
    } else {
        d->indirimoran->setText(QStringLiteral("İndirim:  % ") + YENILER->asString(u"INDIRIMYAZI"));
    }
    if (execModal(*d) == QDialog::Accepted) {
        const double quantity = d->TypedQuantity();
        AddToBasket(*YENILER,
                    quantity,
                    d->birimfiyat->value(),
                    d->edindirim1->value(),
                    d->edindirim2->value(),
                    d->edindirim3->value(),
                    d->edindirim4->value());
    }
}

void TForm1::OpenCampaignItemDialog(std::int32_t stokno)
{
    std::unique_ptr<Tstokayarinti> d(Tstokayarinti::Ac(this, stokno));
    LoadStockPicture(stokno, *d->Image1);
    FillDialogFromList(*d, *kampstok);
    // Salespeople may change the campaign price, but see no rate panel.
    if (isSalesperson(*sbilgi))
        d->setPriceEditable(true);
    setPriceAndRates(*d, *kampstok);
    d->Label2->setText(QStringLiteral("Kampanyalı Fiyat:"));
    d->indirimoran->setText(QStringLiteral("Kampanyalı ") + kampstok->asString(u"INDIRIMYAZI"));
    if (execModal(*d) == QDialog::Accepted) {
        const double quantity = d->TypedQuantity();
        AddToBasket(*kampstok,
                    quantity,
                    d->birimfiyat->value(),
                    d->edindirim1->value(),
                    d->edindirim2->value(),
                    d->edindirim3->value(),
                    d->edindirim4->value());
    }
}

void TForm1::OpenBasketLineDialog(std::int32_t sirano)
{
    const std::size_t row = findRow(*sepet, u"SIRANO", sirano);
    if (row == qv::Dataset::npos)
        return;
    sepet->setRecNo(row);
    const std::int32_t stokno = sepet->asInteger(u"STOKNO");
    std::unique_ptr<Tstokayarinti> d(Tstokayarinti::Ac(this, stokno));
    LoadStockPicture(stokno, *d->Image1);
    // The picture download may have run a local event loop; find the line again.
    const std::size_t again = findRow(*sepet, u"SIRANO", sirano);
    if (again == qv::Dataset::npos)
        return;
    sepet->setRecNo(again);
    d->barkod->setText(sepet->asString(u"BARKOD"));
    d->adi->setText(sepet->asString(u"STOKADI"));
    d->marka->setText(sepet->asString(u"MARKA"));
    d->finishkod->setText(sepet->asString(u"FINISHKOD"));
    d->model->setText(sepet->asString(u"MODEL"));
    d->kdvoran = sepet->asFloat(u"KDV");
    d->edindirim1->setValue(sepet->asFloat(u"INDIRIMORANI1"));
    d->edindirim2->setValue(sepet->asFloat(u"INDIRIMORANI2"));
    d->edindirim3->setValue(sepet->asFloat(u"INDIRIMORANI3"));
    d->edindirim4->setValue(sepet->asFloat(u"INDIRIMORANI4"));
    if (isSalesperson(*sbilgi)) {
        d->setPriceEditable(true);
        d->GridPanel2->setVisible(true);
    }
    d->birimfiyat->setValue(sepet->asFloat(u"BIRIMFIYAT"));
    d->adet->setValue(int(sepet->asFloat(u"MIKTAR")));
    if (execModal(*d) == QDialog::Accepted) {
        const double quantity = d->TypedQuantity();
        UpdateBasketLine(sirano, quantity, d->birimfiyat->value());
        LoadBasket();
    }
}

void TForm1::AddToBasket(
    qv::Dataset &source, double quantity, double price, double d1, double d2, double d3, double d4)
{
    auto copy = std::make_unique<TSonucBilgisi>();
    copy->Kopyala(*sbilgi);
    if (!qv::CheckConnection(*bagc, true))
        return;
    std::int32_t result = 0;
    {
        CloseWhenDone closing{*bagc};
        TServerMethods1Client proxy(bagc->DBXConnection_());
        result = proxy.SepetEkle2(std::move(copy),
                                  sbilgi->CARINO(),
                                  source.asInteger(u"STOK_STOKNO"),
                                  source.asString(u"BARKOD"),
                                  source.asString(u"ADI"),
                                  quantity,
                                  double(source.asInteger(u"KDV")),
                                  price,
                                  d1,
                                  sbilgi->Sirano(),
                                  source.asInteger(u"K"),
                                  d2,
                                  d3,
                                  d4);
    }
    if (result == 1)
        LoadBasket();
}

void TForm1::UpdateBasketLine(std::int32_t lineNo, double quantity, double price)
{
    auto copy = std::make_unique<TSonucBilgisi>();
    copy->Kopyala(*sbilgi);
    if (!qv::CheckConnection(*bagc, true))
        return;
    // The line's own stored rates travel, whatever the dialog's boxes say.
    std::int32_t result = 0;
    {
        CloseWhenDone closing{*bagc};
        TServerMethods1Client proxy(bagc->DBXConnection_());
        result = proxy.SepetGuncelle2(std::move(copy),
                                      sbilgi->CARINO(),
                                      0,
                                      sepet->asString(u"BARKOD"),
                                      sepet->asString(u"STOKADI"),
                                      quantity,
                                      double(sepet->asInteger(u"KDV")),
                                      price,
                                      sepet->asFloat(u"INDIRIMORANI1"),
                                      sbilgi->Sirano(),
                                      lineNo,
                                      sepet->asFloat(u"INDIRIMORANI2"),
                                      sepet->asFloat(u"INDIRIMORANI3"),
                                      sepet->asFloat(u"INDIRIMORANI4"));
    }
    if (result == 1)
        LoadBasket();
}

void TForm1::LoadStockPicture(std::int32_t stokno, qv::AnimatedPicture &control)
{
    if (!qv::CheckConnection(*bagc, true))
        return;
    CloseWhenDone closing{*bagc};
    try {
        TServerMethods1Client proxy(bagc->DBXConnection_());
        std::int64_t boy = 0;
        QIODevice *stream = proxy.ResimVer5(stokno, boy);
        const std::optional<QByteArray> bytes = qv::DownloadStream(stream, boy);
        if (!bytes)
            return;
        QImage image;
        if (!image.loadFromData(*bytes, "JPEG"))
            throw qv::InvalidPicture("JPEG resmi okunamadı: geçersiz veri");
        control.setPixmap(QPixmap::fromImage(image));
    } catch (const std::exception &e) {
        qv::MessageSeam::showMessage(qv::errorKindName(e) + QStringLiteral(": ")
                                     + qv::errorText(e));
    }
}
