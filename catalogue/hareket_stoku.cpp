/*
 * Builds a read-only dialog that shows stock movements in a grid above a bottom bar with a close
 * button. The grid's columns come from a fixed table of field names, visibility and widths, with
 * count and average summaries in a visible footer. The constructor then copies the given table
 * into a Dataset that the dialog owns through har and binds the grid to it. The grid and the
 * button are child widgets.
 */
#include "hareket_stoku.h"

#include "dataset.h"
#include "dbgrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

Thareket_stok::Thareket_stok(QWidget *owner, const qv::TableData &_data)
    : QDialog(owner)
    , har(std::make_unique<qv::Dataset>())
{
    setObjectName(QStringLiteral("hareket_stok"));
    setWindowTitle(QStringLiteral("Stok Hareketleri"));
    // Only when there is an owner widget: the design size is shrunk in each dimension to that
    // screen's available area, so a 1280-wide screen gives a width of 1280.
    resize(1857, 619);
    // Never larger than the screen it opens on.
    if (const QScreen *sc = owner ? owner->screen() : nullptr)
        resize(size().boundedTo(sc->availableGeometry().size()));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    cxGrid1 = new qv::DBGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->view()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    root->addWidget(cxGrid1, 1);

    // No captions of their own: the headers show the field names.
    const struct
    {
        const char16_t *field;
        bool shown;
        int width;
    } columns[] = {
        {u"BARKOD", false, 354},       {u"TARIH", true, 89},
        {u"TURU", true, 171},          {u"EVRAKSERI", true, 97},
        {u"EVRAKSIRA", true, 124},     {u"MIKTAR", true, 96},
        {u"TLBIRIMFIYAT", true, 130},  {u"TLVERGI", true, 88},
        {u"TLTUTAR", true, 128},       {u"INDIRIM1", false, 74},
        {u"INDIRIM2", false, 75},      {u"INDIRIM3", false, 75},
        {u"INDIRIM4", false, 76},      {u"INDIRIM5", false, 77},
        {u"INDIRIM6", false, 77},      {u"INDIRIM7", false, 78},
        {u"INDIRIM8", false, 79},      {u"TOPLAMINDIRIM", true, 146},
        {u"MASRAF1", false, 74},       {u"MASRAF2", false, 74},
        {u"TOPLAMMASRAF", false, 74},  {u"NETBIRIMFIYAT", true, 169},
        {u"NETTLTUTAR", true, 126},    {u"VADE", false, 62},
        {u"STOKCARIKOD", false, 214},  {u"KDVDAHILBIRIMFIYAT", true, 184},
        {u"KDVDAHILTUTAR", true, 163}, {u"SATICI", false, 354},
    };
    for (const auto &c : columns) {
        qv::DBGridColumn &col = cxGrid1->addColumn(QString::fromUtf16(c.field));
        col.setVisible(c.shown);
        col.setWidth(c.width);
    }
    // columnByFieldName results are used without a null check, so these names must be among the
    // columns added above.
    cxGrid1->columnByFieldName(u"MIKTAR")->setSummary(qv::SummaryKind::Count);
    for (const char16_t *field :
         {u"NETBIRIMFIYAT", u"NETTLTUTAR", u"KDVDAHILBIRIMFIYAT", u"KDVDAHILTUTAR"})
        cxGrid1->columnByFieldName(field)->setSummary(qv::SummaryKind::Average);
    cxGrid1->setFooterVisible(true);
    cxGrid1->setHeaderHeight(40);
    cxGrid1->setDataRowHeight(40);
    cxGrid1->setRowColors(QColor(239, 239, 239), Qt::white);
    cxGrid1->setHeaderColors(QColor(61, 65, 74), Qt::white);
    cxGrid1->setSelectionColors(QColor(210, 240, 249), Qt::black);

    auto *bottom = new QWidget(this);
    bottom->setFixedHeight(54);
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(8, 6, 8, 6);
    row->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Kapat"), bottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setMinimumWidth(120);
    row->addWidget(Button1);
    root->addWidget(bottom);
    connect(Button1, &QPushButton::clicked, this, &Thareket_stok::Button1Click);

    har->disableControls();
    // The table is loaded between disableControls and enableControls, and before setDataset, so
    // the grid is bound to a dataset that already holds its rows.
    har->setData(_data);
    har->enableControls();
    cxGrid1->setDataset(har.get());
    // The design widths, unless a value or a field name would be cut.
    cxGrid1->widenToMinimum();
}

Thareket_stok::~Thareket_stok()
{
    // This body runs before har is destroyed, while the grid, as a child widget, is deleted later
    // by the QDialog base destructor; the grid therefore outlives the dataset it was given.
    cxGrid1->detach();
}

void Thareket_stok::Button1Click()
{
    close();
}
