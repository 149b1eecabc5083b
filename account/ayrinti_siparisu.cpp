/*
 * Shows the detail of one sent order in a modal dialog. The order's lines appear in a grid bound
 * to sepet. Below it are an information box and two read-only note boxes filled from the footer
 * object asagi, and a totals box. OpenOrderDetail creates the window and loads the lines and the
 * footer with LoadOrderLines and LoadOrderFooter. SepetHesapla then sums the lines, fills the
 * labels and notes, and sizes and places the window, which then runs modally. The constructor's
 * FormCreate makes asagi before any footer is loaded, and the destructor frees it through
 * FormDestroy. After the window closes, a chosen reorder goes to the caller's callback with the
 * order number.
 */
#include "ayrinti_siparisu.h"

#include "baglantiu.h"
#include "checkconnection.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "excelexport.h"
#include "messageseam.h"
#include "orderlinecolumns.h"
#include "proxim.h"
#include "siparisgrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString MoneyFormat = QStringLiteral("#,###,##0.00");
// At least two integer digits: a total below 10 reads "05,00".
const QString GrandTotalFormat = QStringLiteral("#,###,##00.00");

QLabel *valueLabel(const char *name, QWidget *parent, Qt::Alignment align = Qt::AlignLeft)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText); // "&" and "<" as they are
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

// Wraps a read-only note editor in a captioned box and adds the box to row with stretch 1, so the
// two notes share the spare width equally with the information box.
QPlainTextEdit *memo(const char *name, const QString &title, QHBoxLayout *row, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *m = new QPlainTextEdit(box);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    m->setMinimumWidth(40); // the notes give way first on a small screen
    layout->addWidget(m);
    row->addWidget(box, 1);
    return m;
}

} // namespace

// Both amount fields are looked up first, so lines without them throw before anything is summed.
// quiet keeps the bound grid switched off while SumOrderLines runs.
TSiparisToplami OrderTotals(qv::Dataset &lines)
{
    lines.fieldIndexOrThrow(u"TUTAR");
    lines.fieldIndexOrThrow(u"INDIRIMTUTAR");
    qv::ControlsDisabled quiet(lines);
    return SumOrderLines(lines);
}

Tayrinti_siparis::Tayrinti_siparis(QWidget *parent)
    : QDialog(parent)
    , sepet(std::make_unique<qv::Dataset>())
{
    setObjectName(QStringLiteral("ayrinti_siparis"));
    setWindowTitle(QStringLiteral("Sipariş Ayrıntısı"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    cxGrid2 = new qv::DBGrid(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    layout->addWidget(cxGrid2, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(138);
    layout->addWidget(Panel1);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 4, 4, 4);

    auto *bilgi = new QGroupBox(QStringLiteral("Sipariş Bilgileri"), Panel1);
    auto *bilgiGrid = new QGridLayout(bilgi);
    bilgiGrid->setContentsMargins(6, 2, 6, 2);
    bilgiGrid->setVerticalSpacing(0);
    // Puts a caption and a left-aligned value label into grid row r and returns the value label so
    // it can be stored in its member.
    const auto infoRow = [&](int r, const char16_t *caption, const char *name) {
        bilgiGrid->addWidget(new QLabel(QString::fromUtf16(caption), bilgi), r, 0);
        QLabel *v = valueLabel(name, bilgi);
        // A long text is cut rather than widening the window.
        v->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        bilgiGrid->addWidget(v, r, 1);
        return v;
    };
    _sipdurun = infoRow(0, u"Sipariş Durumu:", "_sipdurun");
    _teslimcinsi = infoRow(1, u"Teslim Cinsi:", "_teslimcinsi");
    _kargocinsi = infoRow(2, u"Kargo Cinsi:", "_kargocinsi");
    _kargo = infoRow(3, u"Kargo:", "_kargo");
    _veren = infoRow(4, u"Veren:", "_veren");
    // Only the value column grows, so the captions keep their width.
    bilgiGrid->setColumnStretch(1, 1);
    row->addWidget(bilgi, 1);

    _sizin = memo("_sizin", QStringLiteral("Mesajınız:"), row, Panel1);
    _bizim = memo("_bizim", QStringLiteral("Siparişi Alanın Notu:"), row, Panel1);

    auto *tutar = new QGroupBox(QStringLiteral("Tutar"), Panel1);
    auto *tutarGrid = new QGridLayout(tutar);
    tutarGrid->setContentsMargins(6, 2, 6, 2);
    tutarGrid->setVerticalSpacing(0);
    // Puts a caption and a right-aligned value into row r; with bold set, both get the same bold
    // font.
    const auto totalRow = [&](const QString &caption, const char *name, int r, bool bold) {
        auto *c = new QLabel(caption, tutar);
        QLabel *v = valueLabel(name, tutar, Qt::AlignRight);
        if (bold) {
            QFont f = c->font();
            f.setBold(true);
            c->setFont(f);
            v->setFont(f);
        }
        tutarGrid->addWidget(c, r, 0);
        tutarGrid->addWidget(v, r, 1);
        return v;
    };
    // std::tie assigns in tuple order, so these five members must be listed in the order
    // MakeOrderTotalsRows returns its labels. SepetHesapla passes them to ShowOrderTotals in the
    // same order.
    std::tie(aratoplaml, indiriml, nettutarl, vergil, geneltoplaml)
        = MakeOrderTotalsRows(totalRow).asTuple();
    tutar->setMinimumWidth(180);
    row->addWidget(tutar);

    auto *buttons = new QVBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Kapat"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Excel Kaydet"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Shown only where the window can hand the order to the quick order.
    Button3 = new QPushButton(QStringLiteral("Tekrar Sipariş"), Panel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setVisible(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    buttons->addStretch(1);
    row->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &Tayrinti_siparis::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tayrinti_siparis::Button2Click);
    // reorderChosen is set before close, so OpenOrderDetail can read it once exec has returned.
    connect(Button3, &QPushButton::clicked, this, [this] {
        reorderChosen = true;
        close();
    });

    // The columns are defined before the grid setup and the dataset binding.
    DefineColumns();
    SetupOrderLineGrid(*cxGrid2);
    cxGrid2->setDataset(sepet.get());
    connect(cxGrid2, &qv::DBGrid::resized, this, &Tayrinti_siparis::cxGrid2Resize);
    // Creates asagi here, so it exists as soon as the constructor returns; OpenOrderDetail
    // dereferences it right away.
    FormCreate();
}

// Detaches the grid from sepet before the members are destroyed, because the child grid itself is
// only deleted later by the QDialog base. Then asagi is freed.
Tayrinti_siparis::~Tayrinti_siparis()
{
    cxGrid2->detach();
    FormDestroy();
}

void Tayrinti_siparis::FormCreate()
{
    asagi = std::make_unique<TSiparisDipAyrinti>();
}

void Tayrinti_siparis::FormDestroy()
{
    asagi.reset();
}

void Tayrinti_siparis::DefineColumns()
{
    cxGrid2->defineColumns(orderLineColumns(OrderLineGrid::OrderDetail));
    // Dereferenced without a check, so INDIRIMYAZI must be one of the OrderDetail columns.
    qv::DBGridColumn &indirim = *cxGrid2->columnByFieldName(u"INDIRIMYAZI");
    indirim.setAlignment(Qt::AlignHCenter);
    indirim.setWordWrap(false);
}

void Tayrinti_siparis::SepetHesapla()
{
    // OrderTotals throws before any label changes when the amount fields are missing. The grand
    // total gets GrandTotalFormat.
    const TSiparisToplami t = OrderTotals(*sepet);
    ShowOrderTotals({aratoplaml, indiriml, nettutarl, vergil, geneltoplaml}, t, GrandTotalFormat);

    _sipdurun->setText(asagi->Durumu());
    _teslimcinsi->setText(asagi->TeslimCinsi());
    _kargocinsi->setText(asagi->KargoCinsi());
    _kargo->setText(asagi->Kargo());
    _veren->setText(asagi->Veren());
    _sizin->setPlainText(asagi->SizinMesaj());
    _bizim->setPlainText(asagi->BizimMesaj());
    // The seller's note is added under the order taker's note, after a dashed line and its own
    // caption, and only when it holds more than whitespace.
    if (!asagi->SaticiNotu().trimmed().isEmpty()) {
        _bizim->appendPlainText(QStringLiteral("----------------------"));
        _bizim->appendPlainText(QStringLiteral("Satıcı Notu:"));
        _bizim->appendPlainText(asagi->SaticiNotu());
    }

    // Centred over the owner, then as wide as the screen allows.
    const QRect screen = ScreenRect(parentWidget() ? parentWidget()->window() : this);
    const int height = screen.height() - 150;
    resize(screen.width() - 100, height);
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    const int centre = owner ? owner->frameGeometry().center().y() : screen.center().y();
    move(screen.left() + 50, std::max(screen.top(), centre - height / 2));
}

void Tayrinti_siparis::Button1Click()
{
    close();
}

void Tayrinti_siparis::Button2Click()
{
    qv::ExportGridToExcel(*cxGrid2, this);
}

void Tayrinti_siparis::cxGrid2Resize()
{
    // Each grid resize spreads the column widths again by their weights.
    qv::WeightedColumnWidths(*cxGrid2);
}

bool LoadOrderLines(qv::SQLConnection &bagc,
                    const TSonucBilgisi &sbilgi,
                    qv::Dataset &sepet,
                    int IDNO)
{
    if (!qv::CheckConnection(bagc, true))
        return false;
    const qv::CloseAfter closing(bagc);
    TServerMethods1Client proxy(bagc.DBXConnection_());
    qv::TableReader *reader = proxy.SiparisAyrintisi2(sbilgi.CARINO(), IDNO);
    // quiet keeps the grid's controls off through both the copy and the float formatting, until
    // the function returns. A null reader leaves the rows as they were, but they are still
    // formatted.
    const qv::ControlsDisabled quiet(sepet);
    if (reader)
        qv::CopyReaderToDataset(*reader, sepet);
    qv::FormatFloatFields(sepet);
    return true;
}

bool LoadOrderFooter(qv::SQLConnection &bagc, TSiparisDipAyrinti &asagi, int IDNO)
{
    if (!qv::CheckConnection(bagc, true))
        return false;
    const qv::CloseAfter closing(bagc);
    TServerMethods1Client proxy(bagc.DBXConnection_());
    // Both callers look the order up by its number alone.
    if (const TSiparisDipAyrinti *dip = proxy.SiparisAytintisiDip(0, IDNO))
        asagi.Kopyala(*dip);
    return true;
}

bool OpenOrderDetail(QWidget *owner,
                     qv::SQLConnection &bagc,
                     const TSonucBilgisi &sbilgi,
                     int IDNO,
                     const std::function<void(int IDNO)> &reorder)
{
    // The "Tekrar Sipariş" button appears only when a reorder callback was given.
    auto window = std::make_unique<Tayrinti_siparis>(owner);
    window->Button3->setVisible(bool(reorder));
    try {
        // The bool results of the two loads are not used. Any exception from them or from
        // SepetHesapla is shown in the default error box, and the window is freed without being
        // shown.
        LoadOrderLines(bagc, sbilgi, *window->sepet, IDNO);
        LoadOrderFooter(bagc, *window->asagi, IDNO);
        window->SepetHesapla();
    } catch (const std::exception &e) {
        qv::showDefaultError(e);
        return false;
    }
    window->exec();
    const bool again = window->reorderChosen;
    // reorderChosen is read before the window is freed, and the window is freed before reorder
    // runs, so the callback never sees the detail window still open.
    window.reset();
    if (again && reorder)
        reorder(IDNO);
    return true;
}
