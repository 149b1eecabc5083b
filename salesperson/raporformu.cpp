/*
 * Shows two server reports for the date range picked in the top bar, each in its own grid on its
 * own tab. The constructor builds the widgets, declares both datasets' fields, then binds columns
 * to them. Button1Click runs the report of the current tab: it reopens the window's own
 * connection, sends a copy of the login record and the two dates, copies the returned rows into
 * that tab's dataset and reshapes the grid. Each report throws on a server error, and the click
 * handler shows that error.
 */
#include "raporformu.h"

#include "baglantiu.h"
#include "checkconnection.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "messageseam.h"
#include "proxim.h"

#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using qv::FieldType;

double dayNumberOf(const QDate &date)
{
    // The time is fixed at midnight, so both ends of the range reach the server as whole-day
    // numbers with no time part.
    return qv::toDayNumber(QDateTime(date, QTime(0, 0)));
}

// The server call owns and consumes this copy, so the opener's record behind sbilgi is never
// handed over.
std::unique_ptr<TSonucBilgisi> copyOf(const TSonucBilgisi &source)
{
    auto copy = std::make_unique<TSonucBilgisi>();
    copy->Kopyala(source);
    return copy;
}

void declare(qv::Dataset &ds, std::initializer_list<qv::FieldDef> fields)
{
    for (const qv::FieldDef &f : fields)
        ds.addFieldDef(f);
}

// Copies a report into its dataset; the declared fields must match.
void fill(qv::Dataset &ds, qv::TableReader *reader, bool toFirst)
{
    // The guard lives until return, so whatever it holds ends after the copy, the formatting and
    // first(), even when one of them throws.
    const qv::ControlsDisabled quiet(ds);
    // A null reader skips the copy, so the dataset keeps the rows it already had; the float
    // formatting still runs.
    if (reader)
        qv::CopyReaderToDataset(*reader, ds);
    qv::FormatFloatFields(ds);
    if (toFirst)
        ds.first();
}

} // namespace

Traporform::Traporform(QWidget *owner)
    : QDialog(owner)
    , siparis(std::make_unique<qv::Dataset>())
    , stok(std::make_unique<qv::Dataset>())
{
    setObjectName(QStringLiteral("raporform"));
    setWindowTitle(QStringLiteral("Raporlar"));
    setWindowState(Qt::WindowMaximized);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(top);
    Label1 = new QLabel(QStringLiteral("Tarihler"), top);
    Label1->setObjectName(QStringLiteral("Label1"));
    tarih1 = new QDateEdit(top);
    tarih1->setObjectName(QStringLiteral("tarih1"));
    tarih2 = new QDateEdit(top);
    tarih2->setObjectName(QStringLiteral("tarih2"));
    Label1->setBuddy(tarih1);
    tarih1->setAccessibleName(QStringLiteral("Başlangıç tarihi"));
    tarih2->setAccessibleName(QStringLiteral("Bitiş tarihi"));
    for (QDateEdit *d : {tarih1, tarih2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    Button1 = new QPushButton(QStringLiteral("Göster"), top);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    row->addWidget(Label1);
    row->addWidget(tarih1);
    row->addWidget(tarih2);
    row->addWidget(Button1);
    row->addStretch(1);
    root->addWidget(top);

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxPageControl1->setAccessibleName(QStringLiteral("Raporlar"));
    tabsiparis = new QWidget;
    tabsiparis->setObjectName(QStringLiteral("tabsiparis"));
    tabstok = new QWidget;
    tabstok->setObjectName(QStringLiteral("tabstok"));
    cxPageControl1->addTab(tabsiparis, QStringLiteral("Alınan Siparişler"));
    cxPageControl1->addTab(tabstok, QStringLiteral("Satılan Stoklar"));
    root->addWidget(cxPageControl1, 1);

    // Datasets get their fields before the grids are built, because DefineGrids binds each grid to
    // its dataset. FormCreate runs last so both date edits already exist when they are set.
    DefineDatasets();
    DefineGrids();
    connect(Button1, &QPushButton::clicked, this, &Traporform::Button1Click);
    FormCreate();
}

Traporform::~Traporform()
{
    // Members are destroyed before the QDialog base deletes its child widgets, so the datasets go
    // before the grids do; detaching here keeps the grids from referring to a destroyed dataset.
    cxGrid1->detach();
    cxGrid2->detach();
}

void Traporform::DefineDatasets()
{
    declare(*siparis,
            {{QStringLiteral("SATICIADI"), FieldType::String, 50},
             {QStringLiteral("IDNO"), FieldType::Float, 0},
             {QStringLiteral("CARINO"), FieldType::Integer, 0},
             {QStringLiteral("TARIH"), FieldType::DateTime, 0},
             {QStringLiteral("KUR"), FieldType::String, 5},
             {QStringLiteral("KURTL"), FieldType::Float, 0},
             {QStringLiteral("VERENIDNO"), FieldType::Integer, 0},
             {QStringLiteral("KARGO"), FieldType::String, 50},
             {QStringLiteral("TESLIM"), FieldType::String, 50},
             {QStringLiteral("VEREN"), FieldType::String, 50},
             {QStringLiteral("CARIKOD"), FieldType::String, 25},
             {QStringLiteral("CARIADI"), FieldType::String, 100},
             {QStringLiteral("DURUM"), FieldType::String, 100},
             {QStringLiteral("KARGOADI"), FieldType::String, 50},
             {QStringLiteral("VERGI"), FieldType::Float, 0},
             {QStringLiteral("NETTUTAR"), FieldType::Float, 0},
             {QStringLiteral("TUTAR"), FieldType::Float, 0}});
    declare(*stok,
            {{QStringLiteral("BARKOD"), FieldType::String, 50},
             {QStringLiteral("KOD"), FieldType::String, 50},
             {QStringLiteral("ADI"), FieldType::String, 100},
             {QStringLiteral("DEPARTMAN"), FieldType::String, 50},
             {QStringLiteral("MIKTAR"), FieldType::Float, 0},
             {QStringLiteral("NETTUTAR"), FieldType::Float, 0},
             {QStringLiteral("TLVERGI"), FieldType::Float, 0},
             {QStringLiteral("TUTAR"), FieldType::Float, 0}});
}

void Traporform::DefineGrids()
{
    cxGrid1 = new qv::DBGrid(tabsiparis);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->view()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    // Column order here is the grid's column order; hidden columns are still bound and can be
    // shown later. Every name must match a field declared in DefineDatasets.
    const std::pair<const char16_t *, bool> orders[] = {
        {u"SATICIADI", false},
        {u"TARIH", true},
        {u"IDNO", false},
        {u"VERGI", true},
        {u"NETTUTAR", true},
        {u"TUTAR", true},
        {u"CARINO", false},
        {u"KUR", false},
        {u"KURTL", false},
        {u"VERENIDNO", false},
        {u"KARGO", true},
        {u"TESLIM", true},
        {u"VEREN", true},
        {u"CARIKOD", true},
        {u"CARIADI", true},
        {u"DURUM", true},
        {u"KARGOADI", true},
    };
    for (const auto &[field, shown] : orders)
        cxGrid1->addColumn(QString::fromUtf16(field)).setVisible(shown);
    // Both lookups are dereferenced unchecked, which relies on TUTAR and TARIH being in the list
    // above.
    qv::DBGridColumn &tutar = *cxGrid1->columnByFieldName(u"TUTAR");
    qv::DBGridColumn &tarih = *cxGrid1->columnByFieldName(u"TARIH");
    tutar.setSummary(qv::SummaryKind::Sum);
    tarih.setSummary(qv::SummaryKind::Count);
    tutar.setGroupSummary(qv::SummaryKind::Sum);
    tarih.setGroupSummary(qv::SummaryKind::Count);
    cxGrid1->setFooterVisible(true);
    cxGrid1->setDataset(siparis.get());
    // Rows group by salesperson name in ascending order, and the group summaries give each
    // salesperson a TUTAR sum and a TARIH count.
    cxGrid1->setGroupColumn(cxGrid1->columnByFieldName(u"SATICIADI")->index(), Qt::AscendingOrder);

    cxGrid2 = new qv::DBGrid(tabstok);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->view()->setObjectName(QStringLiteral("cxGrid2DBTableView1"));
    for (const char16_t *field :
         {u"BARKOD", u"KOD", u"ADI", u"DEPARTMAN", u"MIKTAR", u"NETTUTAR", u"TLVERGI", u"TUTAR"})
        cxGrid2->addColumn(QString::fromUtf16(field));
    for (const char16_t *field : {u"MIKTAR", u"NETTUTAR", u"TLVERGI", u"TUTAR"})
        cxGrid2->columnByFieldName(QStringView(field))->setSummary(qv::SummaryKind::Sum);
    cxGrid2->setFooterVisible(true);
    cxGrid2->setDataset(stok.get());

    // The pages get their layouts only here, after the grids were created as their children, so
    // each grid is added to a layout that has just been made.
    for (QWidget *page : {tabsiparis, tabstok}) {
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
    }
    tabsiparis->layout()->addWidget(cxGrid1);
    tabstok->layout()->addWidget(cxGrid2);
}

void Traporform::FormCreate()
{
    tarih1->setDate(QDate::currentDate());
    tarih2->setDate(QDate::currentDate());
}

void Traporform::Button1Click()
{
    try {
        // Only the visible tab's report runs; the other tab keeps whatever rows it last received.
        if (cxPageControl1->currentWidget() == tabsiparis)
            ReportOrdersReceived();
        else if (cxPageControl1->currentWidget() == tabstok)
            ReportStockSold();
    } catch (const std::exception &e) {
        qv::showDefaultError(e);
    }
}

void Traporform::ReportOrdersReceived()
{
    // Closing first makes the check open a fresh connection for each click. If the check fails,
    // this returns without touching the dataset.
    bag->close();
    if (!qv::CheckConnection(*bag, false))
        return;
    // The guard is built only after the check succeeds, so it exists only for a connection that is
    // open.
    qv::CloseAfter closing(*bag);
    TServerMethods1Client proxy(bag->DBXConnection_());
    qv::TableReader *reader = proxy.RaporAlinanSiparisler(
        copyOf(*sbilgi), dayNumberOf(tarih1->date()), dayNumberOf(tarih2->date()));
    fill(*siparis, reader, false);
    // Only the salesperson groups with their subtotals at first.
    cxGrid1->collapseAll();
    cxGrid1->bestFit();
}

void Traporform::ReportStockSold()
{
    bag->close();
    if (!qv::CheckConnection(*bag, false))
        return;
    qv::CloseAfter closing(*bag);
    TServerMethods1Client proxy(bag->DBXConnection_());
    qv::TableReader *reader = proxy.RaporEnCokSatilanStoklar(
        copyOf(*sbilgi), dayNumberOf(tarih1->date()), dayNumberOf(tarih2->date()));
    // Unlike the orders report, the cursor is moved to the first row after the copy.
    fill(*stok, reader, true);
    cxGrid2->collapseAll();
    cxGrid2->bestFit();
}
