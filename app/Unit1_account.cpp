// The main window's account pages: previous orders, the account statement,
// the embedded open order balances and the online payment page.

#include "Unit1.h"

#include "animatedpicture.h"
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
#include "messageseam.h"
#include "odemesayfasi.h"
#include "proxim.h"
#include "tumsiparislerU.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>

namespace {

// What one showing of an account page hands from the UI thread to the pool
// thread and back. Loads of one page never overlap, so one state serves all.
struct AccountLoadState
{
    std::unique_ptr<qv::SQLConnection> clone;
    std::int32_t carino = 0;
    std::vector<qv::FieldDef> layout; // the page dataset's columns before this load
    TForm1::ListLoadResult result;
};

using AccountLoader = TForm1::ListLoadResult (*)(qv::SQLConnection &,
                                                 std::int32_t,
                                                 const std::vector<qv::FieldDef> &);

// A table of one account, fetched on a pool thread on the caller's clone;
// nothing here touches the window. A page keeps the column layout of its
// first load: the rows go straight into that layout, so extra trailing
// columns are appended, missing trailing ones stay empty, and a column
// renamed in place fails the load instead of silently changing what the
// grid binds.
TForm1::ListLoadResult fetchAccountTable(
    qv::SQLConnection &connection,
    const std::vector<qv::FieldDef> &layout,
    const std::function<qv::TableReader *(TServerMethods1Client &)> &call)
{
    TForm1::ListLoadResult r;
    if (!qv::CheckConnection(connection, false))
        return r;
    try {
        qv::Dataset rows;
        for (const qv::FieldDef &f : layout)
            rows.addFieldDef(f);
        {
            TServerMethods1Client proxy(connection.DBXConnection_());
            if (qv::TableReader *reader = call(proxy))
                qv::CopyReaderToDataset(*reader, rows);
        }
        connection.close();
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
PageLoad *makeAccountLoad(TForm1 *form,
                          qv::AnimatedPicture *indicator,
                          qv::DBGrid *grid,
                          qv::Dataset *dataset,
                          AccountLoader call,
                          std::function<void(bool failed)> finish)
{
    auto *load = new PageLoad(indicator, grid, nullptr, nullptr, form);
    auto st = std::make_shared<AccountLoadState>();
    load->onStart = [form, grid, dataset, st] {
        st->clone = form->bagc->clone();
        st->carino = form->sbilgi->CARINO();
        st->layout = dataset->data().fieldDefs();
        st->result = {};
        grid->detach();
        grid->beginUpdate();
    };
    load->loader = [st, call] {
        st->result = call(*st->clone, st->carino, st->layout);
        st->clone.reset();
        return !st->result.failed;
    };
    load->beforeAttach = [grid, dataset, st, finish](bool failed) {
        if (!st->result.failed && st->result.table) {
            dataset->disableControls();
            dataset->setData(std::move(*st->result.table));
            dataset->enableControls();
        }
        if (finish)
            finish(failed);
        grid->setDataset(dataset);
        grid->endUpdate();
    };
    return load;
}

QAction *menuItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = caption == u"-" ? menu->addSeparator() : menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

void TForm1::BuildAccountPages()
{
    const auto grid = [](const char *name, const char *viewName, QWidget *page) {
        auto *g = new qv::DBGrid(page);
        g->setObjectName(QString::fromLatin1(name));
        g->view()->setObjectName(QString::fromLatin1(viewName));
        page->layout()->addWidget(g);
        g->setHeaderColors(Qt::black, Qt::white);
        g->setSelectionColors(QColor(210, 240, 249), Qt::black);
        hesap::SetupReadOnlyGrid(*g);
        return g;
    };

    cxGrid3 = grid("cxGrid3", "cxGridDBTableView2", sonceki);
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
    for (const char16_t *memo : {u"VERENINNOTU", u"ALANNOTU"})
        cxGrid3->columnByFieldName(memo)->setCellKind(qv::CellKind::Memo);
    cxGrid3->setDataset(ONCEKILER.get());

    poponceki = new QMenu(this);
    poponceki->setObjectName(QStringLiteral("poponceki"));
    S1 = menuItem(poponceki, "S1", QStringLiteral("Siparişi İncele"));
    menuItem(poponceki, "N6", QStringLiteral("-"));
    SipariBakiyeleriniz1
        = menuItem(poponceki, "SipariBakiyeleriniz1", QStringLiteral("Sipariş Bakiyeleriniz"));
    menuItem(poponceki, "N7", QStringLiteral("-"));
    T1 = menuItem(poponceki, "T1", QStringLiteral("Tüm Siparişler"));
    connect(S1, &QAction::triggered, this, &TForm1::S1Click);
    connect(SipariBakiyeleriniz1, &QAction::triggered, this, &TForm1::SipariBakiyeleriniz1Click);
    connect(T1, &QAction::triggered, this, &TForm1::T1Click);
    cxGrid3->setContextMenu(poponceki);
    connect(cxGrid3, &qv::DBGrid::doubleClicked, this, &TForm1::cxGridDBTableView2DblClick);

    cxGrid5 = grid("cxGrid5", "cxGridDBTableView4", sccariekstre);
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
    for (const char16_t *right : {u"BORC", u"ALACAK", u"BAKIYE"})
        cxGrid5->columnByFieldName(right)->setAlignment(Qt::AlignRight);
    cxGrid5->columnByFieldName(u"D")->setAlignment(Qt::AlignHCenter);
    for (const char16_t *sum : {u"BORC", u"ALACAK"})
        cxGrid5->columnByFieldName(sum)->setSummary(qv::SummaryKind::Sum,
                                                    QStringLiteral("#,###,##0.00"));
    // The running balance follows the server's row order.
    cxGrid5->setSortingAllowed(false);
    cxGrid5->setDataset(EKSTRE.get());

    popekstre = new QMenu(this);
    popekstre->setObjectName(QStringLiteral("popekstre"));
    H1 = menuItem(popekstre, "H1", QStringLiteral("Hareket İncele"));
    connect(H1, &QAction::triggered, this, &TForm1::H1Click);
    cxGrid5->setContextMenu(popekstre);
    connect(cxGrid5, &qv::DBGrid::doubleClicked, this, &TForm1::cxGridDBTableView4DblClick);
}

// --- previous orders ---

TForm1::ListLoadResult TForm1::LoadPreviousOrders(qv::SQLConnection &connection,
                                                  std::int32_t carino,
                                                  const std::vector<qv::FieldDef> &layout)
{
    return fetchAccountTable(connection, layout, [carino](TServerMethods1Client &p) {
        return p.OncekiSiparisler(carino);
    });
}

void TForm1::soncekiShow()
{
    if (!m_previousOrdersLoad) {
        m_previousOrdersLoad = makeAccountLoad(this,
                                               gifoncekiler,
                                               cxGrid3,
                                               ONCEKILER.get(),
                                               &TForm1::LoadPreviousOrders,
                                               [this](bool) { qv::FormatFloatFields(*ONCEKILER); });
        m_previousOrdersLoad->onCompleted = [this](bool) {
            cxGrid3->bestFit();
            for (const char16_t *memo : {u"VERENINNOTU", u"ALANNOTU"})
                cxGrid3->columnByFieldName(memo)->setWidth(200);
        };
    }
    m_previousOrdersLoad->start();
}

bool TForm1::previousOrdersLoading() const
{
    return m_previousOrdersLoad && m_previousOrdersLoad->running();
}

void TForm1::S1Click()
{
    const int row = cxGrid3->focusedRow();
    if (row < 0 || !cxGrid3->attached())
        return;
    const int IDNO = ONCEKILER->value(std::size_t(row), ONCEKILER->fieldIndex(u"IDNO")).toInt();
    OpenOrderDetail(this, *bagc, *sbilgi, IDNO);
}

void TForm1::cxGridDBTableView2DblClick()
{
    S1Click();
}

void TForm1::SipariBakiyeleriniz1Click()
{
    ShowBakiyeSiparisler(this, bagc.get(), sbilgi.get());
}

void TForm1::T1Click()
{
    ::OpenAllOrders(this, *bagc, *sbilgi, 0);
}

// --- account statement ---

TForm1::ListLoadResult TForm1::LoadStatement(qv::SQLConnection &connection,
                                             std::int32_t carino,
                                             const std::vector<qv::FieldDef> &layout)
{
    return fetchAccountTable(
        connection, layout, [carino](TServerMethods1Client &p) { return p.CariEkstreVer(carino); });
}

void TForm1::sccariekstreShow()
{
    if (!m_statementLoad)
        m_statementLoad = makeAccountLoad(
            this, gifekstre, cxGrid5, EKSTRE.get(), &TForm1::LoadStatement, [this](bool) {
                // Also over the rows kept after a failure.
                if (EKSTRE->fieldIndex(u"BAKIYE") >= 0)
                    ComputeStatementBalance(*EKSTRE);
                qv::FormatFloatFields(*EKSTRE);
            });
    m_statementLoad->start();
}

bool TForm1::statementLoading() const
{
    return m_statementLoad && m_statementLoad->running();
}

void TForm1::H1Click()
{
    const int row = cxGrid5->focusedRow();
    if (row < 0 || !cxGrid5->attached())
        return;
    const QString TURADI
        = EKSTRE->value(std::size_t(row), EKSTRE->fieldIndex(u"TURADI")).toString();
    const int IDNO = EKSTRE->value(std::size_t(row), EKSTRE->fieldIndex(u"IDNO")).toInt();
    switch (StatementEntryKind(TURADI)) {
    case 2:
        if (auto window = PrepareInvoiceDetail(this, *bagc, *sbilgi, IDNO))
            execModal(*window);
        break;
    case 1:
        if (auto window = PrepareCollectionDetail(this, *bagc, IDNO))
            execModal(*window);
        break;
    default:
        break;
    }
}

void TForm1::cxGridDBTableView4DblClick()
{
    H1Click();
}

// --- open order balances, embedded ---

void TForm1::sTabbakiyelerShow()
{
    sTabbakiyelerHide();
    benimbakiyesiparisler = EmbedBakiyeSiparisler(sTabbakiyeler, bagc.get(), sbilgi.get());
}

void TForm1::sTabbakiyelerHide()
{
    delete benimbakiyesiparisler;
    benimbakiyesiparisler = nullptr;
}

// --- online payment ---

QString TForm1::GetAccountStatus()
{
    std::unique_ptr<qv::SQLConnection> clone = bagc->clone();
    try {
        if (!qv::CheckConnection(*clone, false))
            return {};
        QString balance;
        {
            TServerMethods1Client proxy(clone->DBXConnection_());
            balance = proxy.CariDurumVer(sbilgi->CARINO());
        }
        clone->close();
        return balance;
    } catch (const std::exception &) {
        return {};
    }
}

void TForm1::ssShow()
{
    if (!OpenPaymentPage(*sbilgi, GetAccountStatus(), this))
        sPageControl1->setCurrentWidget(sstoklistesi);
}
