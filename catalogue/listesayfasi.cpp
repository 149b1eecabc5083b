#include "listesayfasi.h"

#include "baglantiu.h"
#include "beklesinu.h"
#include "checkconnection.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "katalogizgara.h"
#include "pagehost.h"
#include "proxim.h"
#include "sepeteekleme.h"
#include "statuspictures.h"
#include "stockcolumns.h"

#include <QTableView>
#include <QVBoxLayout>

#include <functional>

namespace {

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

// What one showing of a list page hands from the UI thread to the pool
// thread and back. Loads of one page never overlap, so one state serves all.
struct ListLoadState
{
    std::unique_ptr<qv::SQLConnection> clone;
    std::int32_t carino = 0;
    std::int32_t satici = 0;
    TListeSayfasi::ListLoadResult result;
};

} // namespace

TListeSayfasi::TListeSayfasi(
    IPageHost &host, Liste liste, QWidget *indicator, TSepeteEkleme &sepeteEkleme, QWidget *parent)
    : QWidget(parent)
    , dataset(std::make_unique<qv::Dataset>())
    , m_host(host)
    , m_liste(liste)
    , m_indicator(indicator)
    , m_sepeteEkleme(sepeteEkleme)
{
    const bool yeniler = m_liste == Liste::Yeniler;
    setObjectName(yeniler ? QStringLiteral("syeniler") : QStringLiteral("skampanyali"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    grid = new qv::DBGrid(this);
    grid->setObjectName(yeniler ? QStringLiteral("cxGrid6") : QStringLiteral("cxkampanyali"));
    grid->view()->setObjectName(yeniler ? QStringLiteral("cxGridDBTableView5")
                                        : QStringLiteral("cxGridDBTableViewkampanyali"));
    layout->addWidget(grid);

    if (yeniler)
        DefineNewItemsColumns();
    else
        DefineCampaignColumns();
    SetupGrid();
    grid->setDataset(dataset.get());
    connect(grid, &qv::DBGrid::resized, this, &TListeSayfasi::GridResize);
}

TListeSayfasi::~TListeSayfasi()
{
    // The grid reads the dataset until it goes; detach it first.
    grid->detach();
}

// --- the grid ---

void TListeSayfasi::DefineNewItemsColumns()
{
    grid->defineColumns(stockColumns(StockGrid::NewItems));
}

void TListeSayfasi::DefineCampaignColumns()
{
    grid->defineColumns(stockColumns(StockGrid::Campaign));
}

void TListeSayfasi::SetupGrid()
{
    listGridStyle(*grid);
    if (m_liste == Liste::Yeniler) {
        grid->view()->setFont(gridFont(QStringLiteral("Tahoma"), 13));
        grid->setRowColors(Qt::white, QColor(239, 239, 239));
        // In the new items only the campaign mark has a picture, and "no" shows none.
        grid->columnByFieldName(u"K")->addPicture(0, QPixmap(), QStringLiteral("Hayır"));
    } else {
        grid->view()->setFont(gridFont(QStringLiteral("Arial"), 11));
        grid->setRowColors(QColor(239, 239, 239), Qt::white);
        setStatusPictures(*grid->columnByFieldName(u"DURUM"), BasketStatuses, BasketNullPicture);
    }
    connect(grid, &qv::DBGrid::doubleClicked, this, &TListeSayfasi::DblClick);
}

void TListeSayfasi::GridResize()
{
    // The campaign grid waits while a load has it disabled; the new items'
    // grid always followed its size.
    if (m_liste == Liste::Yeniler || grid->isEnabled())
        LayoutGrid();
}

void TListeSayfasi::LayoutGrid()
{
    if (m_host.ScreenWidth() > NarrowBoundary)
        qv::WeightedColumnWidths(*grid);
    else
        grid->bestFit();
}

// --- the list ---

TListeSayfasi::ListLoadResult TListeSayfasi::LoadNewItems(qv::SQLConnection &connection,
                                                          std::int32_t carino)
{
    ListLoadResult r;
    r.table = fetchList(
        connection, [carino](TServerMethods1Client &p) { return p.YenilerVer2(carino); }, r.failed);
    r.count = r.table ? int(r.table->rowCount()) : 0;
    return r;
}

TListeSayfasi::ListLoadResult TListeSayfasi::LoadCampaignItems(qv::SQLConnection &connection,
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

bool TListeSayfasi::loading() const
{
    return m_load && m_load->running();
}

void TListeSayfasi::Show()
{
    if (!m_load)
        MakeLoad();
    m_load->start();
}

// The list is fetched on a pool thread and put into the page's dataset on
// the UI thread, while the grid is detached; nothing on the pool thread
// touches the page.
void TListeSayfasi::MakeLoad()
{
    m_load = new PageLoad(m_indicator, grid, nullptr, nullptr, this);
    auto st = std::make_shared<ListLoadState>();
    const Liste liste = m_liste;
    const QString name
        = liste == Liste::Yeniler ? QStringLiteral("Yeni Stoklar") : QStringLiteral("Kampanyalı");
    m_load->onStart = [this, st] {
        st->clone = m_host.mainConnection().clone();
        st->carino = m_host.loginRecord()->CARINO();
        st->satici = m_host.loginRecord()->MusteriTipi();
        st->result = {};
        grid->detach();
        grid->beginUpdate();
    };
    m_load->loader = [st, liste] {
        st->result = liste == Liste::Yeniler
                         ? LoadNewItems(*st->clone, st->carino)
                         : LoadCampaignItems(*st->clone, st->carino, st->satici);
        st->clone.reset();
        return !st->result.failed;
    };
    // After a failure or an error of the call the grid shows the rows the
    // dataset still holds.
    m_load->beforeAttach = [this, st](bool) {
        if (!st->result.failed && st->result.table) {
            dataset->disableControls();
            dataset->setData(std::move(*st->result.table));
            qv::FormatFloatFields(*dataset);
            dataset->enableControls();
        }
        grid->setDataset(dataset.get());
        grid->endUpdate();
    };
    m_load->onCompleted = [this, st, name](bool) {
        if (!st->result.failed)
            m_host.setPageCaption(this, TabCountCaption(st->result.count, name));
        // The widths follow the values: a price of the new rows is not cut.
        LayoutGrid();
    };
}

// --- the rows ---

void TListeSayfasi::DblClick()
{
    if (grid->focusedRow() < 0)
        return;
    const std::int32_t stokno = focusedStockNo(*grid, *dataset);
    dataset->locate(u"STOK_STOKNO", stokno);
    if (const std::int32_t line = m_sepeteEkleme.basketLineOf(stokno))
        m_sepeteEkleme.OpenBasketLineDialog(line);
    else if (m_liste == Liste::Kampanyali)
        m_sepeteEkleme.OpenCampaignItemDialog(stokno, *dataset);
    else
        m_sepeteEkleme.OpenNewItemDialog(stokno, *dataset);
}
