/*
 * Shows one invoice from a statement row in a modal dialog: the invoice lines in a grid, with a
 * header box and a totals box below it. PrepareInvoiceDetail builds the window and fetches two
 * datasets over the given connection: the lines into fatura and the single totals row into alt.
 * EnIyile then copies values from both datasets into the labels, sizes the window and fits the
 * grid's columns. OpenInvoiceDetail runs that preparation and shows the result modally. The grid
 * reads fatura directly, but the labels are written once by EnIyile and do not follow later
 * changes to either dataset.
 */
#include "ayrinti_faturau.h"

#include "baglantiu.h"
#include "checkconnection.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "excelexport.h"
#include "hesapgrid.h"
#include "messageseam.h"
#include "proxim.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString Money = QStringLiteral("#,###,##0.00");

// Copies reader into dataset with the dataset's bound controls switched off during the copy. The
// catch switches them back on before rethrowing, so a failed copy does not leave the grid
// disabled. A null reader leaves the dataset as it was.
void copyInto(qv::TableReader *reader, qv::Dataset &dataset)
{
    dataset.disableControls();
    try {
        if (reader)
            qv::CopyReaderToDataset(*reader, dataset);
    } catch (...) {
        dataset.enableControls();
        throw;
    }
    dataset.enableControls();
}

QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    // "&" shows as it is, and no text is taken for markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

Tayrinti_fatura::Tayrinti_fatura(QWidget *owner)
    : QDialog(owner)
    , fatura(std::make_unique<qv::Dataset>())
    , alt(std::make_unique<qv::Dataset>())
{
    setObjectName(QStringLiteral("ayrinti_fatura"));
    setWindowTitle(QStringLiteral("Evrak Ayrıntısı"));
    resize(1064, 529);

    cxGrid1 = new qv::DBGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->view()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1->defineColumns({
        {u"OEMNO", u"Oem No", 1, true},
        {u"STOKADI", u"Açıklama", 1, true},
        {u"FINISHKOD", u"Finish Kod", 1, true},
        {u"MARKA", u"Marka", 1, true},
        {u"MODEL", u"Model", 1, true},
        {u"ANAGRUP", u"Ana Grup", 1, true},
        {u"OZELKOD", u"Özel Kod", 1, false},
        {u"BIRIM", u"Birim", 1, true},
        {u"BARKOD", u"Barkod", 1, false},
        {u"STOKHAR_HAREKETTARIHI", u"Tarih", 1, false},
        {u"STOKHAR_HAREKETTIPI2", u"Türü", 1, false},
        {u"EVRAKNO", u"Evrak No", 1, false},
        {u"STOKHAR_MIKTAR", u"Miktar", 1, true},
        {u"STOKHAR_TLBIRIMFIYATI", u"Birim Fiyat", 1, true},
        {u"STOKHAR_TLVERGI", u"Vergi", 1, false},
        {u"STOKHAR_TLTUTAR", u"Tutar", 1, true},
        {u"STOKHAR_INDIRIM1", u"%İnd1 ", 1, true},
        {u"STOKHAR_INDIRIM2", u"%İnd2", 1, true},
        {u"IRSALIYEEVRAKNO", u"İrsaliye No", 1, false},
        {u"STOKHAR_IRSTARIHI", u"İrsaliye Tarihi", 1, false},
        {u"KDV", u"Kdv", 1, true},
        {u"SATIRACIKLMASI", u"Açıklama", 1, false},
        {u"STOKHAR_TOPLAMINDIRIM", u"İndirim Tutarı", 1, true},
        {u"STOKHAR_TOPLAMMASRAF", u"Masraf Toplamı", 1, true},
        {u"STOKHAR_SAAT", u"Saat", 1, false},
        {u"STOKHAR_NETTLBIRIMFIYATI", u"Net Birim Fiyat", 1, true},
        {u"STOKHAR_NETTLTUTAR", u"Net Tutar", 1, true},
        {u"STOKHAR_VADE", u"Vade(Gün)", 1, false},
        {u"SIPARISEVRAKNO", u"Sipariş EvrakNo", 1, false},
        {u"SIPARISTARIHI", u"Sipariş Tarihi", 1, false},
        {u"IRSALIYETIP2", u"İrsaliye Tipi", 1, false},
        // Bound for the export and the header, never offered.
        {u"STOKHAR_INDIRIM3", u"%İnd3", 1, false, false},
        {u"STOKHAR_INDIRIM4", u"%İnd4", 1, false, false},
        {u"STOKHAR_INDIRIM5", u"%İnd5", 1, false, false},
        {u"STOKHAR_INDIRIM6", u"%İnd6", 1, false, false},
        {u"STOKHAR_INDIRIM7", u"%İnd7", 1, false, false},
        {u"STOKHAR_INDIRIM8", u"%İnd8", 1, false, false},
        {u"STOKHAR_DOVIZBIRIMFIYATI", u"Döviz Birim Fiyat", 1, false, false},
        {u"STOKHAR_DOVIZVERGI", u"Döviz Vergi", 1, false, false},
        {u"STOKHAR_DOVIZTUTAR", u"Döviz Tutar", 1, false, false},
        {u"STOKHAR_PARTI", u"Parti", 1, false, false},
        {u"STOKHAR_BEDEN", u"Beden", 1, false, false},
        {u"STOKHAR_RENK", u"Renk", 1, false, false},
        {u"STOKHAR_MASRAF1", u"%Masraf1", 1, false, false},
        {u"STOKHAR_MASRAF2", u"%Masraf2", 1, false, false},
        {u"STOKHAR_DOVIZTOPLAMINDIRIM", u"Döviz İndirim Tutar", 1, false, false},
        {u"STOKHAR_DOVIZTOPLAMMASRAF", u"Döviz Masraf Tutarı", 1, false, false},
        {u"STOKHAR_NETDOVIZBIRIMFIYATI", u"Net Döviz Birim Fiyat", 1, false, false},
        {u"STOKHAR_NETDOVIZTUTAR", u"Net Döviz Tutar", 1, false, false},
        {u"STOKHAR_KURTL", u"KurTL", 1, false, false},
        {u"SIPARISTIPI", u"", 1, false, false},
        {u"IRSALIYETIPINO", u"", 1, false, false},
        {u"STOKCARIKOD", u"", 1, false, false},
        {u"SUBE_NO", u"", 1, false, false},
        {u"STOKHAR_CARINO", u"", 1, false, false},
        {u"KUR_KURSIMGE", u"", 1, false, false},
        {u"SATICIADI", u"Satıcısı", 1, false, false},
        {u"URETICIKODU", u"", 1, false, false},
        {u"DPKOD", u"", 1, false, false},
        {u"ENADI", u"", 1, false, false},
        {u"PKOD", u"", 1, false, false},
        {u"BELGENO", u"", 1, false, false},
        {u"IDNO", u"", 1, false, false},
    });
    hesap::SetupReadOnlyGrid(*cxGrid1);
    // Footer summaries: a count of the lines under the OEMNO column and the sum of STOKHAR_MIKTAR.
    // columnByFieldName is dereferenced without a check, so both fields must be among the columns
    // defined above.
    cxGrid1->columnByFieldName(u"OEMNO")->setSummary(qv::SummaryKind::Count);
    cxGrid1->columnByFieldName(u"STOKHAR_MIKTAR")->setSummary(qv::SummaryKind::Sum);
    // Only fatura is bound to a control; alt is read only by EnIyile.
    cxGrid1->setDataset(fatura.get());
    // Each time the grid is resized, the column widths are spread over its new width again.
    connect(cxGrid1, &qv::DBGrid::resized, this, [this] { qv::ShareColumnWidths(*cxGrid1); });

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The window takes the size it is given, also on small screens.
    root->setSizeConstraint(QLayout::SetNoConstraint);
    root->addWidget(cxGrid1, 1);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // The panel keeps a fixed height, so the grid, added with stretch 1, takes every change in the
    // window's height.
    panel->setFixedHeight(138);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);
    root->addWidget(panel);

    // Builds one captioned box of caption/value rows. The rows list sets the count, and values and
    // names are walked in step with it, so each must have at least as many entries. Each value
    // label is written back through its QLabel** so that the member points at it. right aligns the
    // values to the right, which is used for the amounts.
    const auto group = [panel](const QString &caption,
                               std::initializer_list<const char16_t *> rows,
                               std::initializer_list<QLabel **> values,
                               std::initializer_list<const char *> names,
                               bool right) {
        auto *box = new QGroupBox(caption, panel);
        auto *grid = new QGridLayout(box);
        grid->setVerticalSpacing(0);
        auto value = values.begin();
        auto name = names.begin();
        int r = 0;
        for (const char16_t *text : rows) {
            grid->addWidget(new QLabel(QString::fromUtf16(text), box), r, 0);
            QLabel *v = valueLabel(*name++, box);
            if (right)
                v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(v, r++, 1);
            **value++ = v;
        }
        return box;
    };
    // The header box and the totals box share the row 2:2, with a stretch of 1 between them; the
    // button column is added with no stretch and keeps only its own width.
    row->addWidget(group(QStringLiteral("Evrak Bilgileri"),
                         {u"Tarih:", u"Evrak Cinsi:", u"Temsilci:", u"Evrak No:", u"Vade (Gün):"},
                         {&tarihl, &evrakcinsil, &temsilcil, &evraknol, &vadel},
                         {"tarihl", "evrakcinsil", "temsilcil", "evraknol", "vadel"},
                         false),
                   2);
    row->addStretch(1);
    row->addWidget(
        group(QStringLiteral("Tutar"),
              {u"Toplam:", u"İndirim Toplam:", u"Ara Toplam:", u"Vergi:", u"Genel Toplam:"},
              {&toplaml, &indiriml, &aratoplaml, &vergil, &geneltoplaml},
              {"toplaml", "indiriml", "aratoplaml", "vergil", "geneltoplaml"},
              true),
        2);

    auto *buttons = new QVBoxLayout;
    Kapat = new QPushButton(QStringLiteral("Kapat"), panel);
    Kapat->setObjectName(QStringLiteral("Kapat"));
    Button2 = new QPushButton(QStringLiteral("Excel Kaydet"), panel);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Kapat, Button2}) {
        // With autoDefault off, pressing Enter in the dialog does not trigger whichever button has
        // focus.
        b->setAutoDefault(false);
        b->setMinimumHeight(40);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
    connect(Kapat, &QPushButton::clicked, this, &Tayrinti_fatura::KapatClick);
    connect(Button2, &QPushButton::clicked, this, &Tayrinti_fatura::Button2Click);
}

// The unique_ptr members are destroyed before the QDialog base deletes its child grid. The grid is
// detached first so that it never points at a freed dataset during that time.
Tayrinti_fatura::~Tayrinti_fatura()
{
    cxGrid1->detach();
}

// Returns false, leaving fatura untouched, when CheckConnection reports that the connection cannot
// be opened. closing closes the connection again when the method leaves, after the copy has
// finished. Exceptions from the server call or from copyInto pass to the caller.
bool Tayrinti_fatura::FaturaAl(qv::SQLConnection &bagc, int CARINO, int IDNO)
{
    if (!qv::CheckConnection(bagc, true))
        return false;
    qv::CloseAfter closing(bagc);
    TServerMethods1Client proxy(bagc.DBXConnection_());
    copyInto(proxy.FaturaGetir(CARINO, IDNO), *fatura);
    return true;
}

// Works like FaturaAl, but fills alt with the totals row, which is looked up by IDNO alone.
bool Tayrinti_fatura::FaturaAltAl(qv::SQLConnection &bagc, int IDNO)
{
    if (!qv::CheckConnection(bagc, true))
        return false;
    qv::CloseAfter closing(bagc);
    TServerMethods1Client proxy(bagc.DBXConnection_());
    copyInto(proxy.FaturaAltGetir(IDNO), *alt);
    return true;
}

void Tayrinti_fatura::EnIyile()
{
    // Each total is read as a float from the current row of alt and written through the Money
    // pattern with two decimals.
    const auto total = [this](QLabel *label, QStringView field) {
        label->setText(qv::FormatFloat(Money, alt->asFloat(field)));
    };
    total(toplaml, u"TOPLAM");
    total(indiriml, u"TOPLAMINDIRIM");
    total(aratoplaml, u"MATRAH");
    total(vergil, u"KDVTUTAR");
    total(geneltoplaml, u"KDVDAHIL");

    const auto header = [this](QLabel *label, QStringView field) {
        // The field index is looked up before the empty test, so a missing column throws even when
        // there are no lines. When there are lines, the label gets the display text of fatura's
        // current record; when there are none, the label is emptied.
        const int col = fatura->fieldIndexOrThrow(field);
        label->setText(fatura->isEmpty() ? QString() : fatura->displayText(fatura->recNo(), col));
    };
    header(tarihl, u"STOKHAR_HAREKETTARIHI");
    header(evrakcinsil, u"STOKHAR_HAREKETTIPI2");
    header(temsilcil, u"SATICIADI");
    header(evraknol, u"EVRAKNO");
    header(vadel, u"STOKHAR_VADE");

    // Uses the window's own screen, then the primary screen, and finally a fixed 1366x768
    // rectangle when neither is available.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect g = s ? s->geometry() : QRect(0, 0, 1366, 768);
    // Leaves 40 px at each side and 75 px above and below. On a 1920x1080 screen at the origin,
    // the window gets x 40, y 75, width 1840 and height 930.
    setGeometry(g.left() + 40, g.top() + 75, g.width() - 80, g.height() - 150);

    // The columns are fitted to their contents once the money shows in its
    // format, then share the window's width.
    qv::FormatFloatFields(*fatura);
    cxGrid1->bestFit();
    qv::ShareColumnWidths(*cxGrid1);
}

void Tayrinti_fatura::KapatClick()
{
    close();
}

void Tayrinti_fatura::Button2Click()
{
    qv::ExportGridToExcel(*cxGrid1, this);
}

std::unique_ptr<Tayrinti_fatura> PrepareInvoiceDetail(QWidget *owner,
                                                      qv::SQLConnection &bagc,
                                                      const TSonucBilgisi &bilgi,
                                                      int IDNO)
{
    // The steps run in order: lines, totals row, then EnIyile, which reads both datasets. The bool
    // results of the fetches are not used. An exception from any step, including a missing field
    // in EnIyile, goes to the default error box and nullptr is returned, so the partly filled
    // window is freed without being shown.
    auto window = std::make_unique<Tayrinti_fatura>(owner);
    try {
        window->FaturaAl(bagc, bilgi.CARINO(), IDNO);
        window->FaturaAltAl(bagc, IDNO);
        window->EnIyile();
    } catch (const std::exception &e) {
        qv::showDefaultError(e);
        return nullptr;
    }
    return window;
}

void OpenInvoiceDetail(QWidget *owner,
                       qv::SQLConnection &bagc,
                       const TSonucBilgisi &bilgi,
                       int IDNO)
{
    // The window lives until exec returns and is freed when the if statement ends.
    if (auto window = PrepareInvoiceDetail(owner, bagc, bilgi, IDNO))
        window->exec();
}
