/*
 * Four tab pages of an account. The previous orders and statement pages load their tables off the
 * UI thread through a PageLoad. On start, the UI side clones the host's main connection and
 * records the account number and the dataset's current columns in a shared AccountLoadState. A
 * pool thread then fetches through a server proxy into a dataset built on those columns. Before
 * the grid reattaches, the UI side swaps in the rows and runs the page's finishing step. The
 * balances page recreates its embedded window on every showing and deletes it on hiding, and the
 * payment page fetches the balance on a fresh clone while the caller waits.
 */
#include "hesapsayfalari.h"

#include "ayrinti_faturau.h"
#include "ayrinti_siparisu.h"
#include "ayrinti_tahsilatu.h"
#include "baglantiu.h"
#include "bakiyesiparisleru.h"
#include "beklesinu.h"
#include "cariekstre.h"
#include "checkconnection.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "hesapgrid.h"
#include "odemesayfasi.h"
#include "pagehost.h"
#include "proxim.h"
#include "tumsiparislerU.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// What one showing of an account page hands from the UI thread to the pool
// thread and back. Loads of one page never overlap, so one state serves all.
struct AccountLoadState
{
    // Made in onStart and released by the loader right after its call, so the pool thread works on
    // its own connection rather than the host's.
    std::unique_ptr<qv::SQLConnection> clone;
    std::int32_t carino = 0;
    // Taken on the UI side, where the dataset is read, and handed to the pool thread as a copy.
    std::vector<qv::FieldDef> layout; // the page dataset's columns before this load
    // Written by the loader and read in beforeAttach; reset on each start so a table from an
    // earlier showing is never applied again.
    ListLoadResult result;
};

using AccountLoader
    = ListLoadResult (*)(qv::SQLConnection &, std::int32_t, const std::vector<qv::FieldDef> &);

// A table of one account, fetched on a pool thread on the caller's clone;
// nothing here touches a window. A page keeps the column layout of its
// first load: the rows go straight into that layout, so extra trailing
// columns are appended, missing trailing ones stay empty, and a column
// renamed in place fails the load instead of silently changing what the
// grid binds.
ListLoadResult fetchAccountTable(
    qv::SQLConnection &connection,
    const std::vector<qv::FieldDef> &layout,
    const std::function<qv::TableReader *(TServerMethods1Client &)> &call)
{
    // r keeps its default values unless every step below succeeds; only the success path clears
    // failed.
    ListLoadResult r;
    // A failed connection check returns the default result without fetching anything.
    if (!qv::CheckConnection(connection, false))
        return r;
    try {
        qv::Dataset rows;
        // The dataset starts with the columns of earlier loads, so the copied rows land in that
        // layout; on the first load the layout is empty.
        for (const qv::FieldDef &f : layout)
            rows.addFieldDef(f);
        {
            // The proxy lives only in this block, so it is destroyed before the connection is
            // closed below.
            TServerMethods1Client proxy(connection.DBXConnection_());
            // A null reader still counts as success, with the seeded columns and no rows.
            if (qv::TableReader *reader = call(proxy))
                qv::CopyReaderToDataset(*reader, rows);
        }
        connection.close();
        // The rows' storage is moved into a shared table; rows is not read afterwards.
        r.table = std::make_shared<qv::TableData>(std::move(rows.mutableData()));
        r.count = int(r.table->rowCount());
        r.failed = false;
    } catch (const std::exception &) {
        // A failed call is the page's common connection message.
        connection.close();
    }
    return r;
}

// The rows go into the page's dataset on the UI thread while the grid is
// detached; a failed load leaves the rows the dataset held.
PageLoad *makeAccountLoad(QObject *page,
                          IPageHost &host,
                          QWidget *indicator,
                          qv::DBGrid *grid,
                          qv::Dataset *dataset,
                          AccountLoader call,
                          std::function<void(bool failed)> finish)
{
    // Parented to page, so the load lives as long as the page; the three callbacks share st.
    auto *load = new PageLoad(indicator, grid, nullptr, nullptr, page);
    auto st = std::make_shared<AccountLoadState>();
    load->onStart = [&host, grid, dataset, st] {
        st->clone = host.mainConnection().clone();
        st->carino = host.loginRecord()->CARINO();
        st->layout = dataset->data().fieldDefs();
        // Clearing the result means a failed fetch cannot reapply the previous table.
        st->result = {};
        // The grid is detached and held in an update until beforeAttach, so it does not read the
        // dataset while the rows are replaced.
        grid->detach();
        grid->beginUpdate();
    };
    load->loader = [st, call] {
        // call is a plain function pointer, so the loader can capture it by value with nothing
        // tied to the page.
        st->result = call(*st->clone, st->carino, st->layout);
        st->clone.reset();
        // True means success to PageLoad, the opposite of the result's failed flag.
        return !st->result.failed;
    };
    load->beforeAttach = [grid, dataset, st, finish](bool failed) {
        // Rows are replaced only when the fetch succeeded with a table; otherwise the dataset
        // keeps what it held.
        if (!st->result.failed && st->result.table) {
            dataset->disableControls();
            dataset->setData(std::move(*st->result.table));
            dataset->enableControls();
        }
        // finish runs on both paths, so formatting also covers rows kept after a failure.
        if (finish)
            finish(failed);
        // The grid reattaches only after finish, so it first sees the finished data; endUpdate
        // pairs with beginUpdate in onStart.
        grid->setDataset(dataset);
        grid->endUpdate();
    };
    return load;
}

// The read-only grid of an account page, filling the page.
qv::DBGrid *accountGrid(const char *name, const char *viewName, QWidget *page)
{
    // A zero-margin, zero-spacing layout lets the grid fill the whole page.
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *g = new qv::DBGrid(page);
    g->setObjectName(QString::fromLatin1(name));
    g->view()->setObjectName(QString::fromLatin1(viewName));
    column->addWidget(g);
    g->setHeaderColors(Qt::black, Qt::white);
    g->setSelectionColors(QColor(210, 240, 249), Qt::black);
    hesap::SetupReadOnlyGrid(*g);
    return g;
}

QAction *menuItem(QMenu *menu, const char *name, const QString &caption)
{
    // The caption "-" yields a separator instead of an item; the name is set either way.
    QAction *a = caption == u"-" ? menu->addSeparator() : menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

// --- previous orders ---

TOncekiSiparislerSayfasi::TOncekiSiparislerSayfasi(IPageHost &host,
                                                   QWidget *tab,
                                                   QWidget *busyIndicator)
    : QWidget(tab)
    , ONCEKILER(std::make_unique<qv::Dataset>())
    , m_host(host)
    , m_busyIndicator(busyIndicator)
{
    cxGrid3 = accountGrid("cxGrid3", "cxGridDBTableView2", this);
    cxGrid3->defineColumns({{u"CARINO", u"", 1, false, false},
                            {u"IDNO", u"Sipariş No", 1, true},
                            {u"TARIH", u"Tarih", 1, true},
                            {u"KUR", u"Kur", 1, false, false},
                            {u"KURTL", u"Kur TL", 1, false, false},
                            {u"VERENIDNO", u"", 1, false, false},
                            {u"KARGO", u"Kargo Türü", 1, true},
                            {u"TESLIM", u"Teslim", 1, true},
                            {u"VEREN", u"Veren", 1, true},
                            {u"CARIKOD", u"Cari Kod", 1, false},
                            {u"CARIADI", u"Cari Adı", 1, false},
                            {u"VERGI", u"Vergi Tutarı", 1, true},
                            {u"NETTUTAR", u"Net Tutar", 1, true},
                            {u"TUTAR", u"Tutar", 1, true},
                            {u"DURUM", u"Durum", 1, true},
                            {u"KARGOADI", u"Kargo Adı", 1, true},
                            {u"VERENINNOTU", u"Verenin Notu", 1, true},
                            {u"ALANNOTU", u"Alanın Notu", 1, true}});
    // Both note fields are defined above, so columnByFieldName is dereferenced without a check.
    for (const char16_t *memo : {u"VERENINNOTU", u"ALANNOTU"})
        cxGrid3->columnByFieldName(memo)->setCellKind(qv::CellKind::Memo);
    // The grid binds to the still-empty dataset until the first showing loads it.
    cxGrid3->setDataset(ONCEKILER.get());

    poponceki = new QMenu(this);
    poponceki->setObjectName(QStringLiteral("poponceki"));
    S1 = menuItem(poponceki, "S1", QStringLiteral("Siparişi İncele"));
    menuItem(poponceki, "N6", QStringLiteral("-"));
    SipariBakiyeleriniz1
        = menuItem(poponceki, "SipariBakiyeleriniz1", QStringLiteral("Sipariş Bakiyeleriniz"));
    menuItem(poponceki, "N7", QStringLiteral("-"));
    T1 = menuItem(poponceki, "T1", QStringLiteral("Tüm Siparişler"));
    TekrarSiparis1 = menuItem(poponceki, "TekrarSiparis1", QStringLiteral("Tekrar Sipariş"));
    // Stays hidden until setReorder supplies a target.
    TekrarSiparis1->setVisible(false);
    connect(
        TekrarSiparis1, &QAction::triggered, this, &TOncekiSiparislerSayfasi::TekrarSiparis1Click);
    connect(S1, &QAction::triggered, this, &TOncekiSiparislerSayfasi::S1Click);
    connect(SipariBakiyeleriniz1,
            &QAction::triggered,
            this,
            &TOncekiSiparislerSayfasi::SipariBakiyeleriniz1Click);
    connect(T1, &QAction::triggered, this, &TOncekiSiparislerSayfasi::T1Click);
    cxGrid3->setContextMenu(poponceki);
    // A double click does the same as "Siparişi İncele".
    connect(cxGrid3,
            &qv::DBGrid::doubleClicked,
            this,
            &TOncekiSiparislerSayfasi::cxGridDBTableView2DblClick);
}

TOncekiSiparislerSayfasi::~TOncekiSiparislerSayfasi()
{
    // The grid reads the dataset until it goes, and it goes after the dataset.
    cxGrid3->detach();
}

// Static and touches no widget, so it can run on the pool thread with only the clone and the
// values copied in onStart.
ListLoadResult TOncekiSiparislerSayfasi::LoadPreviousOrders(qv::SQLConnection &connection,
                                                            std::int32_t carino,
                                                            const std::vector<qv::FieldDef> &layout)
{
    return fetchAccountTable(connection, layout, [carino](TServerMethods1Client &p) {
        return p.OncekiSiparisler(carino);
    });
}

void TOncekiSiparislerSayfasi::soncekiShow()
{
    // The load is built on the first showing and restarted on each later one.
    if (!m_load) {
        m_load = makeAccountLoad(this,
                                 m_host,
                                 m_busyIndicator,
                                 cxGrid3,
                                 ONCEKILER.get(),
                                 &TOncekiSiparislerSayfasi::LoadPreviousOrders,
                                 [this](bool) { qv::FormatFloatFields(*ONCEKILER); });
        // Columns are fitted to their content first, then both note columns are fixed at 200, so
        // long notes cannot widen the grid.
        m_load->onCompleted = [this](bool) {
            cxGrid3->bestFit();
            for (const char16_t *memo : {u"VERENINNOTU", u"ALANNOTU"})
                cxGrid3->columnByFieldName(memo)->setWidth(200);
        };
    }
    m_load->start();
}

bool TOncekiSiparislerSayfasi::previousOrdersLoading() const
{
    // False before the first showing, when no load exists yet.
    return m_load && m_load->running();
}

int TOncekiSiparislerSayfasi::FocusedOrder() const
{
    // A detached grid means a load is running, so no row is read while the dataset is being
    // replaced.
    const int row = cxGrid3->focusedRow();
    if (row < 0 || !cxGrid3->attached())
        return 0;
    // The IDNO column is looked up by name, because the layout can carry extra columns from the
    // server.
    return ONCEKILER->value(std::size_t(row), ONCEKILER->fieldIndex(u"IDNO")).toInt();
}

void TOncekiSiparislerSayfasi::S1Click()
{
    const int IDNO = FocusedOrder();
    // 0 means there is no usable focused order.
    if (!IDNO)
        return;
    // The reorder target is passed on, so the detail gets the same target as this page's menu
    // item.
    OpenOrderDetail(window(), m_host.mainConnection(), *m_host.loginRecord(), IDNO, m_reorder);
}

void TOncekiSiparislerSayfasi::TekrarSiparis1Click()
{
    // Needs both a focused order and a reorder target; otherwise nothing happens.
    if (const int IDNO = FocusedOrder(); IDNO && m_reorder)
        m_reorder(IDNO);
}

void TOncekiSiparislerSayfasi::setReorder(std::function<void(int IDNO)> reorder)
{
    m_reorder = std::move(reorder);
    // An empty function hides the menu item, so it is shown only when there is somewhere to send
    // the order.
    TekrarSiparis1->setVisible(bool(m_reorder));
}

void TOncekiSiparislerSayfasi::cxGridDBTableView2DblClick()
{
    S1Click();
}

void TOncekiSiparislerSayfasi::SipariBakiyeleriniz1Click()
{
    ShowBakiyeSiparisler(window(), &m_host.mainConnection(), m_host.loginRecord());
}

void TOncekiSiparislerSayfasi::T1Click()
{
    ::OpenAllOrders(window(), m_host.mainConnection(), *m_host.loginRecord(), 0);
}

// --- account statement ---

TCariEkstreSayfasi::TCariEkstreSayfasi(IPageHost &host, QWidget *tab, QWidget *busyIndicator)
    : QWidget(tab)
    , EKSTRE(std::make_unique<qv::Dataset>())
    , m_host(host)
    , m_busyIndicator(busyIndicator)
{
    cxGrid5 = accountGrid("cxGrid5", "cxGridDBTableView4", this);
    cxGrid5->defineColumns({{u"CARINO", u"", 1, false, false},
                            {u"TARIH", u"Tarih", 1, true},
                            {u"TURADI", u"Tür Adı", 1, true},
                            {u"EVRAK", u"Evrak No", 1, true},
                            {u"BORC", u"Borç", 1, true},
                            {u"ALACAK", u"Alacak", 1, true},
                            {u"KUR", u"Kur", 1, true},
                            {u"BAKIYE", u"Bakiye", 1, true},
                            {u"D", u"", 1, true},
                            {u"IDNO", u"", 1, false, false},
                            {u"ACIKLAMA", u"Açıklama", 1, true}});
    // The amount columns are right-aligned and the one-letter D column is centred.
    for (const char16_t *right : {u"BORC", u"ALACAK", u"BAKIYE"})
        cxGrid5->columnByFieldName(right)->setAlignment(Qt::AlignRight);
    cxGrid5->columnByFieldName(u"D")->setAlignment(Qt::AlignHCenter);
    // The debit and credit totals go into the footer that SetupReadOnlyGrid turns on.
    for (const char16_t *sum : {u"BORC", u"ALACAK"})
        cxGrid5->columnByFieldName(sum)->setSummary(qv::SummaryKind::Sum,
                                                    QStringLiteral("#,###,##0.00"));
    // The running balance follows the server's row order.
    cxGrid5->setSortingAllowed(false);
    // Designed for amounts into the hundred millions and dates with their
    // time; the description takes what is left.
    const std::pair<const char16_t *, int> widths[] = {{u"TARIH", 140},
                                                       {u"TURADI", 140},
                                                       {u"EVRAK", 140},
                                                       {u"BORC", 130},
                                                       {u"ALACAK", 130},
                                                       {u"KUR", 50},
                                                       {u"BAKIYE", 130},
                                                       {u"D", 40},
                                                       {u"ACIKLAMA", 250}};
    // Every name in widths is defined above, so the lookup is not checked.
    for (const auto &[field, width] : widths)
        cxGrid5->columnByFieldName(field)->setWidth(width);
    cxGrid5->setDataset(EKSTRE.get());
    // Each resize of the grid gives the description column the width left over.
    connect(cxGrid5, &qv::DBGrid::resized, this, &TCariEkstreSayfasi::LayoutStatementGrid);

    popekstre = new QMenu(this);
    popekstre->setObjectName(QStringLiteral("popekstre"));
    H1 = menuItem(popekstre, "H1", QStringLiteral("Hareket İncele"));
    connect(H1, &QAction::triggered, this, &TCariEkstreSayfasi::H1Click);
    cxGrid5->setContextMenu(popekstre);
    connect(
        cxGrid5, &qv::DBGrid::doubleClicked, this, &TCariEkstreSayfasi::cxGridDBTableView4DblClick);
}

// Detached for the same reason as the previous orders page: the grid outlives the dataset.
TCariEkstreSayfasi::~TCariEkstreSayfasi()
{
    cxGrid5->detach();
}

// The same fetch as the previous orders, through the statement call.
ListLoadResult TCariEkstreSayfasi::LoadStatement(qv::SQLConnection &connection,
                                                 std::int32_t carino,
                                                 const std::vector<qv::FieldDef> &layout)
{
    return fetchAccountTable(
        connection, layout, [carino](TServerMethods1Client &p) { return p.CariEkstreVer(carino); });
}

void TCariEkstreSayfasi::sccariekstreShow()
{
    // Unlike the previous orders page, only the load is built once; onCompleted below is assigned
    // again on every showing.
    if (!m_load)
        m_load = makeAccountLoad(this,
                                 m_host,
                                 m_busyIndicator,
                                 cxGrid5,
                                 EKSTRE.get(),
                                 &TCariEkstreSayfasi::LoadStatement,
                                 [this](bool) {
                                     // Also over the rows kept after a failure.
                                     if (EKSTRE->fieldIndex(u"BAKIYE") >= 0)
                                         ComputeStatementBalance(*EKSTRE);
                                     qv::FormatFloatFields(*EKSTRE);
                                 });
    // No fitting: a column narrower than an amount or a date of these rows
    // is widened, no other.
    m_load->onCompleted = [this](bool) {
        // The description width is recomputed after the widening, because the other columns may
        // have grown.
        cxGrid5->widenToMinimum();
        LayoutStatementGrid();
    };
    m_load->start();
}

// The description takes the grid width minus 30 pixels and minus the visible other columns, never
// less than 250. With the designed widths the other columns total 900, so a 1200-pixel grid gives
// 270 and a 1100-pixel grid gives 250.
void TCariEkstreSayfasi::LayoutStatementGrid()
{
    qv::DBGridColumn *aciklama = cxGrid5->columnByFieldName(u"ACIKLAMA");
    // A hidden description column needs no width.
    if (!aciklama->visible())
        return;
    // Hidden columns such as CARINO and IDNO are not counted.
    int others = 0;
    for (const qv::DBGridColumn *c : cxGrid5->visibleColumns())
        others += c == aciklama ? 0 : c->width();
    aciklama->setWidth(std::max(250, cxGrid5->width() - 30 - others));
}

bool TCariEkstreSayfasi::statementLoading() const
{
    return m_load && m_load->running();
}

void TCariEkstreSayfasi::H1Click()
{
    // Same guard as FocusedOrder: there must be a focused row and an attached grid.
    const int row = cxGrid5->focusedRow();
    if (row < 0 || !cxGrid5->attached())
        return;
    const QString TURADI
        = EKSTRE->value(std::size_t(row), EKSTRE->fieldIndex(u"TURADI")).toString();
    const int IDNO = EKSTRE->value(std::size_t(row), EKSTRE->fieldIndex(u"IDNO")).toInt();
    // The entry kind comes from the type name: 2 opens an invoice detail, 1 a collection detail,
    // and any other kind opens nothing.
    switch (StatementEntryKind(TURADI)) {
    case 2:
        // The host runs the dialog modally only when one could be prepared.
        if (auto detail
            = PrepareInvoiceDetail(window(), m_host.mainConnection(), *m_host.loginRecord(), IDNO))
            m_host.execModal(*detail);
        break;
    case 1:
        if (auto detail = PrepareCollectionDetail(window(), m_host.mainConnection(), IDNO))
            m_host.execModal(*detail);
        break;
    default:
        break;
    }
}

void TCariEkstreSayfasi::cxGridDBTableView4DblClick()
{
    H1Click();
}

// --- open order balances, embedded ---

TBakiyelerSayfasi::TBakiyelerSayfasi(IPageHost &host, QWidget *tab)
    : QObject(tab)
    , m_host(host)
    , m_tab(tab)
{}

void TBakiyelerSayfasi::sTabbakiyelerShow()
{
    // Deleting any earlier window first means repeated showings never stack windows in the tab.
    sTabbakiyelerHide();
    benimbakiyesiparisler
        = EmbedBakiyeSiparisler(m_tab, &m_host.mainConnection(), m_host.loginRecord());
}

void TBakiyelerSayfasi::sTabbakiyelerHide()
{
    // Deleting null does nothing, so hiding is fine when nothing is embedded.
    delete benimbakiyesiparisler;
    benimbakiyesiparisler = nullptr;
}

// --- online payment ---

TSanalPosSayfasi::TSanalPosSayfasi(IPageHost &host, QWidget *tab)
    : QObject(tab)
    , m_host(host)
    , m_tab(tab)
{}

// Runs on the caller's thread and blocks it. It returns an empty string when the check fails or
// the call throws, and OpenPaymentPage treats an empty string as having no balance. The clone is
// released by its unique_ptr on every return.
QString TSanalPosSayfasi::GetAccountStatus()
{
    std::unique_ptr<qv::SQLConnection> clone = m_host.mainConnection().clone();
    try {
        if (!qv::CheckConnection(*clone, false))
            return {};
        QString balance;
        {
            // The proxy lives only in this block, so it is destroyed before the clone is closed.
            TServerMethods1Client proxy(clone->DBXConnection_());
            balance = proxy.CariDurumVer(m_host.loginRecord()->CARINO());
        }
        clone->close();
        return balance;
    } catch (const std::exception &) {
        return {};
    }
}

void TSanalPosSayfasi::ssShow()
{
    // In the code shown, OpenPaymentPage returns false only for an empty balance, so notOpened
    // means the balance could not be fetched.
    if (!OpenPaymentPage(*m_host.loginRecord(), GetAccountStatus(), m_tab->window()))
        emit notOpened();
}
