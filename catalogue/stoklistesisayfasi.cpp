/*
 * Shows the results of a stock search in a grid over a dataset the page owns, and handles the
 * actions on its rows. The constructor defines the columns, styles them, builds the pop-up menu
 * and only then attaches the dataset. A search goes through a PageLoad: onStart detaches the grid,
 * the loader runs SearchStock on a cloned connection and a copied login record, beforeAttach
 * attaches the grid again, and onCompleted calls FinishStockSearch to set the tab caption and lay
 * out the columns. Double clicks and menu items look up the focused stock number, then open a
 * basket dialog through the shared TSepeteEkleme, list orders or show stock movements.
 */
#include "stoklistesisayfasi.h"

#include "baglantiu.h"
#include "beklesinu.h"
#include "checkconnection.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "hareket_stoku.h"
#include "katalogizgara.h"
#include "messagedialog.h"
#include "pagehost.h"
#include "proxim.h"
#include "statuspictures.h"
#include "stockcolumns.h"
#include "stoklistesi.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString StockPageName = QStringLiteral("Stok Listesi");

} // namespace

TStokListesiSayfasi::TStokListesiSayfasi(IPageHost &host,
                                         QWidget *indicator,
                                         QLineEdit *searchBox,
                                         QWidget *parent)
    : QWidget(parent)
    , stok(std::make_unique<qv::Dataset>())
    , m_host(host)
    , m_indicator(indicator)
    , m_searchBox(searchBox)
    , m_sepeteEkleme(host, this)
{
    setObjectName(QStringLiteral("sstoklistesi"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    cxGrid1 = new qv::DBGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->view()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    layout->addWidget(cxGrid1);

    // This order matters: SetupStockGrid and LayoutStockGrid dereference the result of
    // columnByFieldName without checking it, so every field they name must already come from
    // stockColumns.
    DefineStockColumns();
    SetupStockGrid();
    BuildStockMenu();
    cxGrid1->setDataset(stok.get());
    cxGrid1->setHeaderHeight(40);
    // Each resize lays the columns out again, but only when no search holds the box locked.
    connect(cxGrid1, &qv::DBGrid::resized, this, &TStokListesiSayfasi::cxGrid1Resize);
}

TStokListesiSayfasi::~TStokListesiSayfasi()
{
    // The grid reads the dataset until it goes; detach it first.
    cxGrid1->detach();
}

// --- the grid ---

void TStokListesiSayfasi::DefineStockColumns()
{
    cxGrid1->defineColumns(stockColumns(StockGrid::StockList));
    // A row height of 60 is the wide layout's; LayoutStockGrid switches it to 100 for narrow
    // windows.
    cxGrid1->setDataRowHeight(60);
}

void TStokListesiSayfasi::SetupStockGrid()
{
    qv::DBGrid &g = *cxGrid1;
    // The DURUM column must exist; its values are drawn as pictures from StockListStatuses.
    qv::DBGridColumn &durum = *g.columnByFieldName(u"DURUM");
    setStatusPictures(durum, StockListStatuses);

    for (const char16_t *field : {u"LISTEFIYAT1", u"KAMPFIYAT", u"INDIRIMYAZI"})
        g.columnByFieldName(field)->setWordWrap(false);
    g.columnByFieldName(u"INDIRIMYAZI")->setAlignment(Qt::AlignHCenter);
    // Stock numbers take no column filter.
    g.columnByFieldName(u"STOK_STOKNO")->setFiltering(false);

    // The footer shows the count of OEM1 values, which acts as the row count of the list.
    g.columnByFieldName(u"OEM1")->setSummary(qv::SummaryKind::Count);
    g.setFooterVisible(true);
    // These stripe colours are repeated by hand in the custom-drawn price cell, so change both
    // places together.
    g.setRowColors(QColor(239, 239, 239), Qt::white);
    // The price summary column is painted by this page rather than by the grid.
    g.columnByFieldName(u"FiyatBilgisi")
        ->setCustomDraw([this](QPainter &p, const QStyleOptionViewItem &option, int row) {
            return cxGrid1DBTableView1FiyatBilgisiCustomDrawCell(p, option, row);
        });

    g.setHeaderColors(Qt::black, Qt::white);
    g.setSelectionColors(QColor(210, 240, 249), Qt::black);
    g.view()->setFont(gridFont(QStringLiteral("Arial"), 13));
    flagPictures(g);
    g.columnByFieldName(u"RESIM")->setAlignment(Qt::AlignHCenter);
    g.columnByFieldName(u"Y")->setAlignment(Qt::AlignHCenter);
    g.columnByFieldName(u"K")->setAlignment(Qt::AlignHCenter);

    connect(cxGrid1,
            &qv::DBGrid::doubleClicked,
            this,
            &TStokListesiSayfasi::cxGrid1DBTableView1DblClick);
}

void TStokListesiSayfasi::BuildStockMenu()
{
    popstok = new QMenu(this);
    popstok->setObjectName(QStringLiteral("popstok"));
    // A caption of "-" adds a separator rather than an action; each entry gets its name as object
    // name, so separators can be found by name as well.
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
    connect(S2, &QAction::triggered, this, &TStokListesiSayfasi::S2Click);
    connect(S3, &QAction::triggered, this, &TStokListesiSayfasi::S3Click);
    connect(B1, &QAction::triggered, this, &TStokListesiSayfasi::B1Click);
    connect(
        StokHareketleri1, &QAction::triggered, this, &TStokListesiSayfasi::StokHareketleri1Click);
    cxGrid1->setContextMenu(popstok);
}

void TStokListesiSayfasi::cxGrid1Resize()
{
    // A running search locks the box; the grid is laid out once it ends.
    if (m_searchBox->isEnabled())
        LayoutStockGrid();
}

void TStokListesiSayfasi::LayoutStockGrid()
{
    qv::DBGrid &g = *cxGrid1;
    // The outer width of the main window, not the screen's.
    const bool wide = window()->frameGeometry().width() > NarrowBoundary;
    // Campaign prices stay hidden from those who are shown no campaigns.
    const TSonucBilgisi *sbilgi = m_host.loginRecord();
    // Without a login record, campaign prices are shown; only customer type 4 hides them.
    const bool campaigns = !sbilgi || sbilgi->MusteriTipi() != 4;
    for (const char16_t *field : {u"KDVDAHIL", u"NETFIYAT", u"KAMPFIYAT", u"LISTEFIYAT1"})
        if (qv::DBGridColumn *c = g.columnByFieldName(field))
            c->setVisible(wide && (campaigns || field != std::u16string_view(u"KAMPFIYAT")));
    qv::DBGridColumn *fiyatBilgisi = g.columnByFieldName(u"FiyatBilgisi");
    fiyatBilgisi->setVisible(!wide);
    g.setDataRowHeight(wide ? 60 : 100);

    // The fixed narrow widths are set after the weighting, so the weighting does not replace them.
    qv::WeightedColumnWidths(g);

    if (!wide) {
        for (const char16_t *field : {u"OEM1", u"OEM2", u"OEM3"})
            g.columnByFieldName(field)->setWidth(80);
        fiyatBilgisi->setWidth(150);
        g.setDataRowHeight(100);
    }
}

bool TStokListesiSayfasi::cxGrid1DBTableView1FiyatBilgisiCustomDrawCell(
    QPainter &painter, const QStyleOptionViewItem &option, int row)
{
    // A missing field or a row outside the dataset counts as 0 rather than failing the paint.
    const auto amount = [this, row](QStringView field) {
        const int col = stok->fieldIndex(field);
        if (col < 0 || row < 0 || std::size_t(row) >= stok->recordCount())
            return 0.0;
        return stok->value(std::size_t(row), col).toDouble();
    };
    const TSonucBilgisi *sbilgi = m_host.loginRecord();
    const bool campaigns = !sbilgi || sbilgi->MusteriTipi() != 4;
    // When campaigns are hidden, the campaign price goes into the summary as 0.
    QString text = PriceSummaryText(amount(u"LISTEFIYAT1"),
                                    campaigns ? amount(u"KAMPFIYAT") : 0.0,
                                    amount(u"NETFIYAT"),
                                    amount(u"KDVDAHIL"));
    // The last line break would only add an empty line under the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // For example, "a\r\nb\r\n" becomes "a\nb\n" and then "a\nb".
    text.chop(1);

    // The row comes from the model index when one is given; even rows get the grey stripe and odd
    // rows white, to match setRowColors.
    const int visualRow = option.index.isValid() ? option.index.row() : row;
    QColor fill;
    if (option.state & QStyle::State_Selected)
        fill = QColor(210, 240, 249);
    else
        fill = visualRow % 2 ? QColor(Qt::white) : QColor(239, 239, 239);
    // The painter's state is saved and restored so this cell's font and pen do not carry over to
    // other cells.
    painter.save();
    painter.fillRect(option.rect, fill);
    painter.setFont(option.font);
    painter.setPen(Qt::black);
    // The text is inset by 10 pixels on each side, right-aligned and centred vertically.
    painter.drawText(option.rect.adjusted(10, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    painter.restore();
    return true;
}

// --- stock search ---

bool TStokListesiSayfasi::stockSearchRunning() const
{
    // Before the first search no PageLoad exists, which counts as not running.
    return m_stockSearch && m_stockSearch->running();
}

void TStokListesiSayfasi::StartStockSearch(const QString &kod)
{
    // A running search keeps the box disabled; nothing may start a second one.
    if (!m_searchBox->isEnabled() || stockSearchRunning())
        return;
    // The length is counted after trimming, so " ab " counts as 2 letters and only shows the
    // warning.
    if (kod.trimmed().size() < 3) {
        ShowWarning(QStringLiteral("Lütfen en az 3 harf giriniz !"), window());
        return;
    }

    // The text is stored before the search starts, so it holds the last attempt even when that
    // attempt fails.
    m_lastStockSearchText = kod;
    // Copied and cloned here, on the UI thread that owns the originals.
    auto bilgi
        = std::make_shared<std::unique_ptr<TSonucBilgisi>>(std::make_unique<TSonucBilgisi>());
    (*bilgi)->Kopyala(*m_host.loginRecord());
    // Wrapping the unique pointers in shared pointers keeps the lambda copyable; the loader moves
    // them out, so each start's captures serve one run.
    auto connection
        = std::make_shared<std::unique_ptr<qv::SQLConnection>>(m_host.mainConnection().clone());
    // The result is shared between the loader, which fills it, and onCompleted, which reads it.
    auto result = std::make_shared<StockSearchResult>();

    // The page-load pattern with the search's differences: the box is locked
    // instead of the grid, the grid is detached by itself (it keeps its column
    // states) and its filter cleared, and a failure empties the list.
    if (!m_stockSearch)
        m_stockSearch = new PageLoad(m_indicator, m_searchBox, nullptr, nullptr, this);
    m_stockSearch->loader = [this, kod, bilgi, connection, result] {
        *result = SearchStock(kod, std::move(*bilgi), std::move(*connection));
        return !result->failed;
    };
    m_stockSearch->onStart = [this] {
        cxGrid1->detach();
        cxGrid1->beginUpdate();
        cxGrid1->clearFilter();
    };
    m_stockSearch->beforeAttach = [this](bool failed) {
        // After a failure the dataset is closed, so the attached grid shows an empty list;
        // endUpdate pairs with the beginUpdate in onStart.
        if (failed)
            stok->close();
        cxGrid1->setDataset(stok.get());
        cxGrid1->endUpdate();
    };
    // The bool passed in is ignored; success is read from result.failed.
    m_stockSearch->onCompleted = [this, result](bool) {
        FinishStockSearch(*result);
    };
    m_stockSearch->start();
}

TStokListesiSayfasi::StockSearchResult TStokListesiSayfasi::SearchStock(
    const QString &kod,
    std::unique_ptr<TSonucBilgisi> bilgi,
    std::unique_ptr<qv::SQLConnection> connection)
{
    // The result starts as failed with a count of 0, so an early return after a failed connection
    // check reports a failure.
    StockSearchResult result;
    bool disabled = false;
    try {
        if (!qv::CheckConnection(*connection, false))
            return result;
        {
            TServerMethods1Client proxy(connection->DBXConnection_());
            stok->disableControls();
            // This flag makes sure enableControls runs only after disableControls has run, even
            // when an exception skips the rest of the block.
            disabled = true;
            const std::shared_ptr<qv::TableData> table = proxy.StokAraGetir(kod, std::move(bilgi));
            // Moved, not copied: a copy of a large result would double its
            // memory. Only the proxy, which goes at the end of this block,
            // still refers to the emptied table.
            stok->setData(table ? std::move(*table) : qv::TableData());
            // A result without the discount column is no stock list.
            stok->fieldIndexOrThrow(u"IND1");
            result.count = int(stok->recordCount());
            qv::FormatFloatFields(*stok);
        }
        result.failed = false;
    } catch (...) {
        result.failed = true;
        result.count = 0;
    }
    if (disabled)
        stok->enableControls();
    // The clone closes when it goes, on success and on failure alike.
    connection.reset();
    return result;
}

// After the grid is attached again and the box enabled; the common failure
// message follows from the page load.
void TStokListesiSayfasi::FinishStockSearch(const StockSearchResult &result)
{
    // Selecting the text means the next thing typed replaces the old search.
    m_searchBox->selectAll();
    m_searchBox->setFocus();
    // On failure the caption drops any count and shows only the plain page name.
    m_host.setPageCaption(
        this, result.failed ? StockPageName : TabCountCaption(result.count, StockPageName));
    // The widths follow the values: a price of the new rows is not cut.
    LayoutStockGrid();
}

void TStokListesiSayfasi::ResetSearch()
{
    // The dataset is closed and the caption reset only when it holds a result; the filter is
    // cleared in every case.
    if (stok->fieldCount() > 0) {
        stok->close();
        m_host.setPageCaption(this, StockPageName);
    }
    cxGrid1->clearFilter();
}

// --- the rows ---

void TStokListesiSayfasi::cxGrid1DBTableView1DblClick()
{
    OpenStockEntry();
}

void TStokListesiSayfasi::S2Click()
{
    OpenStockEntry();
}

void TStokListesiSayfasi::OpenStockEntry()
{
    // Without a focused row, nothing opens.
    if (cxGrid1->focusedRow() < 0)
        return;
    const std::int32_t stokno = focusedStockNo(*cxGrid1, *stok);
    // The dataset is moved to the focused stock number before either dialog opens, because the
    // new-line dialog is given the dataset itself.
    stok->locate(u"STOK_STOKNO", stokno);
    // A nonzero basket line means the item is already in the basket, so that line is edited; 0
    // opens the dialog for a new line.
    if (const std::int32_t line = m_sepeteEkleme.basketLineOf(stokno))
        m_sepeteEkleme.OpenBasketLineDialog(line);
    else
        OpenStockListDialog(stokno);
}

void TStokListesiSayfasi::OpenStockListDialog(std::int32_t stokno)
{
    m_sepeteEkleme.OpenStockListDialog(stokno, *stok);
}

void TStokListesiSayfasi::S3Click()
{
    if (cxGrid1->focusedRow() < 0)
        return;
    showAllOrders(focusedStockNo(*cxGrid1, *stok));
}

void TStokListesiSayfasi::B1Click()
{
    showOrderBalances();
}

void TStokListesiSayfasi::StokHareketleri1Click()
{
    ShowStockMovements();
}

void TStokListesiSayfasi::ShowStockMovements()
{
    if (cxGrid1->focusedRow() < 0)
        return;
    const std::int32_t stokno = focusedStockNo(*cxGrid1, *stok);
    // The movements query runs on its own clone; if the connection check fails, nothing is shown.
    std::unique_ptr<qv::SQLConnection> clone = m_host.mainConnection().clone();
    if (!qv::CheckConnection(*clone, false))
        return;
    std::shared_ptr<qv::TableData> packet;
    {
        // The proxy lives only in this block, so it is gone before the clone is released.
        TServerMethods1Client proxy(clone->DBXConnection_());
        packet = proxy.StokHareketVer(m_host.loginRecord()->CARINO(), stokno);
    }
    clone.reset();
    // A missing packet shows the movements window with an empty table.
    Thareket_stok movements(window(), packet ? *packet : qv::TableData());
    m_host.execModal(movements);
}
