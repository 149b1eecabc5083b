/*
 * Lists the account's open order balances in a read-only grid over the dataset bakiyesepet, with
 * totals and the focused line's order information underneath. BakiyeAlalim fetches the lines from
 * the server, refits the columns, recomputes the totals and focuses the first row. Each focus
 * change fetches that order's footer into asagi, and SiparisBilgisiGoster copies it into the
 * labels. The context menu deletes a balance, changes it through Tbakiyedegistir, or changes the
 * price through Tfiyatdegistir; each sends the change and then reloads. The two opener functions
 * set bagim and bilgi and apply the user type before the first load, which every handler relies
 * on.
 */
#include "bakiyesiparisleru.h"

#include "baglantiu.h"
#include "bakiyedegistiru.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "excelexport.h"
#include "fiyatdegistiru.h"
#include "hesapgrid.h"
#include "messagedialog.h"
#include "messageseam.h"
#include "orderlinecolumns.h"
#include "ordertotals.h"
#include "pagehost.h"
#include "proxim.h"
#include "statuspictures.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Display format of the money totals under the grid.
const QString Money = QStringLiteral("#,###,##0.00");

QLabel *plainLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    // Names with "&" show as they are.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// An empty format is passed to qv::FormatFloat; the quantities shown in the balance dialog use
// this.
QString generalNumber(double v)
{
    return qv::FormatFloat(QString(), v);
}

// Asks a Yes/No question; defaultButton decides which answer Enter gives. Deleting defaults to No,
// changing defaults to Yes, and callers compare the result with qv::mrYes.
int ask(const QString &text, int defaultButton, QWidget *owner)
{
    return ShowMessageDialog(text,
                             int(qv::DialogKind::Question),
                             qv::buttonSet({qv::mbYes, qv::mbNo}),
                             defaultButton,
                             owner);
}

// Each server call receives its own copy made with Kopyala, so the borrowed bilgi itself is never
// handed over.
std::unique_ptr<TSonucBilgisi> copyOf(const TSonucBilgisi &b)
{
    auto k = std::make_unique<TSonucBilgisi>();
    k->Kopyala(b);
    return k;
}

// A balance line as the server knows it: the stock, the line of the order,
// its stock movement and the quantities ordered and left.
struct BalanceLine
{
    int stokno;
    int sirano;
    int stokharNo;
    double miktar;
    double kalan;
    QString barkod;
};

// Moves the dataset to row, where the handlers read the rest of the line.
BalanceLine lineAt(qv::Dataset &d, int row)
{
    // setRecNo makes row the current record. The handlers' later asString and asFloat reads
    // therefore come from the same line.
    d.setRecNo(std::size_t(row));
    return {d.asInteger(u"STOK_STOKNO"),
            d.asInteger(u"SIRANO"),
            d.asInteger(u"STOKHAR_NO"),
            d.asFloat(u"MIKTAR"),
            d.asFloat(u"KALAN"),
            d.asString(u"BARKOD")};
}

// Runs act on the focused line, if there is one; what it throws is shown.
template<typename Act>
void onFocusedLine(int row, qv::Dataset &d, Act act)
{
    // FocusedRow gives -1 when no valid line is focused; the action then does nothing and shows no
    // message.
    if (row < 0)
        return;
    try {
        const BalanceLine l = lineAt(d, row);
        // Anything thrown while reading the line or inside the action (server calls, the reload)
        // is shown here and not passed back into Qt's slot call.
        act(d, l);
    } catch (const std::exception &e) {
        qv::showDefaultError(e);
    }
}

} // namespace

Tbakiyesiparisler::Tbakiyesiparisler(QWidget *owner)
    : QDialog(owner)
    , bakiyesepet(std::make_unique<qv::Dataset>())
    , asagi(std::make_unique<TSiparisDipAyrinti>())
{
    setObjectName(QStringLiteral("bakiyesiparisler"));
    setWindowTitle(QStringLiteral("Bakiye Siparişler"));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The window takes the size it is given, also on small screens.
    root->setSizeConstraint(QLayout::SetNoConstraint);
    // BuildGrid creates cxGrid2, so it has to run before the grid is added to the layout.
    BuildGrid();
    root->addWidget(cxGrid2, 1);
    root->addWidget(BuildLegend());
    root->addWidget(BuildBottom());
}

// The unique_ptr members, bakiyesepet among them, are destroyed before the QWidget base deletes
// the child grid. The grid is therefore detached first.
Tbakiyesiparisler::~Tbakiyesiparisler()
{
    // The grid reads the dataset until it goes.
    cxGrid2->detach();
}

void Tbakiyesiparisler::BuildGrid()
{
    cxGrid2 = new qv::DBGrid(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->view()->setObjectName(QStringLiteral("cxGridDBTableView1"));
    // The columns come from the shared OpenBalances definition. The lookups by field name below
    // dereference their results, so they rely on these fields being defined.
    cxGrid2->defineColumns(orderLineColumns(OrderLineGrid::OpenBalances));
    hesap::SetupReadOnlyGrid(*cxGrid2);

    qv::DBGridColumn &yazi = *cxGrid2->columnByFieldName(u"INDIRIMYAZI");
    yazi.setAlignment(Qt::AlignHCenter);
    yazi.setWordWrap(false);

    // Stock status values and the pictures of the legend.
    qv::DBGridColumn &durum = *cxGrid2->columnByFieldName(u"DURUM");
    // The DURUM values are drawn with the same status pictures that the legend under the grid
    // explains.
    setStatusPictures(durum, OrderLineStatuses);

    // Footer summaries: a line count on the date column and sums of the ordered and remaining
    // quantities.
    cxGrid2->columnByFieldName(u"VERILISTARIHI")->setSummary(qv::SummaryKind::Count);
    cxGrid2->columnByFieldName(u"MIKTAR")->setSummary(qv::SummaryKind::Sum);
    cxGrid2->columnByFieldName(u"KALAN")->setSummary(qv::SummaryKind::Sum);
    // The dataset is attached only after the columns and summaries are defined.
    cxGrid2->setDataset(bakiyesepet.get());

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    B1 = PopupMenu1->addAction(QStringLiteral("Bakiyeyi Sil"));
    B1->setObjectName(QStringLiteral("B1"));
    PopupMenu1->addSeparator();
    B2 = PopupMenu1->addAction(QStringLiteral("Bakiye Değiştir"));
    B2->setObjectName(QStringLiteral("B2"));
    PopupMenu1->addSeparator();
    F1 = PopupMenu1->addAction(QStringLiteral("Fiyat Değiştir"));
    F1->setObjectName(QStringLiteral("F1"));
    // Price change stays hidden unless ApplyUserType shows it for user type 2.
    F1->setVisible(false);
    cxGrid2->setContextMenu(PopupMenu1);
    connect(B1, &QAction::triggered, this, &Tbakiyesiparisler::B1Click);
    connect(B2, &QAction::triggered, this, &Tbakiyesiparisler::B2Click);
    connect(F1, &QAction::triggered, this, &Tbakiyesiparisler::F1Click);

    // Current-row changes of the view drive the order-information fetch; the handler skips a row
    // that is already shown.
    connect(cxGrid2->view()->selectionModel(),
            &QItemSelectionModel::currentRowChanged,
            this,
            &Tbakiyesiparisler::cxGridDBTableView1FocusedRecordChanged);
    connect(cxGrid2, &qv::DBGrid::resized, this, &Tbakiyesiparisler::cxGrid2Resize);
}

QWidget *Tbakiyesiparisler::BuildLegend()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    // The status legend shares its pictures with the DURUM column; EmbedIn hides this panel by its
    // object name "Panel2".
    addStatusLegend(*row, panel, QStringLiteral("Durum Açıklaması:"), false);
    row->addStretch(1);
    return panel;
}

QWidget *Tbakiyesiparisler::BuildBottom()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // The fixed height keeps the bottom panel out of the grid's stretch, so extra height goes to
    // the grid.
    panel->setFixedHeight(138);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);

    auto *info = new QGroupBox(QStringLiteral("Sipariş Bilgileri"), panel);
    auto *infoGrid = new QGridLayout(info);
    infoGrid->setVerticalSpacing(0);
    int r = 0;
    // Caption and plain-text value in the next row of the info box; r is shared with totalLine and
    // reset in between.
    const auto infoLine = [info, infoGrid, &r](const char *name, const QString &caption) {
        infoGrid->addWidget(new QLabel(caption, info), r, 0);
        QLabel *v = plainLabel(name, info);
        infoGrid->addWidget(v, r++, 1);
        return v;
    };
    _sipdurun = infoLine("_sipdurun", QStringLiteral("Sipariş Durumu:"));
    _teslimcinsi = infoLine("_teslimcinsi", QStringLiteral("Teslim Cinsi:"));
    _kargocinsi = infoLine("_kargocinsi", QStringLiteral("Kargo Cinsi:"));
    _kargo = infoLine("_kargo", QStringLiteral("Kargo:"));
    _veren = infoLine("_veren", QStringLiteral("Veren:"));
    row->addWidget(info, 2);

    // Read-only message box; each one takes the same stretch as the info and totals boxes.
    const auto memo = [panel, row](const char *name, const QString &caption) {
        auto *box = new QGroupBox(caption, panel);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(2, 2, 2, 2);
        auto *m = new QPlainTextEdit(box);
        m->setObjectName(QString::fromLatin1(name));
        m->setReadOnly(true);
        l->addWidget(m);
        row->addWidget(box, 2);
        return m;
    };
    _sizin = memo("_sizin", QStringLiteral("Mesajınız:"));
    _bizim = memo("_bizim", QStringLiteral("Siparişi Alanın Notu:"));

    auto *totals = new QGroupBox(QStringLiteral("Tutar"), panel);
    auto *totalGrid = new QGridLayout(totals);
    totalGrid->setVerticalSpacing(0);
    // Totals start again at grid row 0 of their own box.
    r = 0;
    const auto totalLine = [totals, totalGrid, &r](const char *name, const QString &caption) {
        totalGrid->addWidget(new QLabel(caption, totals), r, 0);
        QLabel *v = plainLabel(name, totals);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totalGrid->addWidget(v, r++, 1);
        return v;
    };
    aratoplaml = totalLine("aratoplaml", QStringLiteral("Toplam:"));
    indiriml = totalLine("indiriml", QStringLiteral("İndirim Toplam:"));
    nettutarl = totalLine("nettutarl", QStringLiteral("Ara Toplam:"));
    vergil = totalLine("vergil", QStringLiteral("Vergi:"));
    geneltoplaml = totalLine("geneltoplaml", QStringLiteral("Genel Toplam:"));
    QFont bold = geneltoplaml->font();
    bold.setBold(true);
    geneltoplaml->setFont(bold);
    // The five totalLine calls fill rows 0 to 4, so row 4, column 0 is the "Genel Toplam:"
    // caption, which is bolded like its value.
    totalGrid->itemAtPosition(4, 0)->widget()->setFont(bold);
    row->addWidget(totals, 2);

    auto *buttons = new QVBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Kapat"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Excel Kaydet"), panel);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Button1, Button2}) {
        // With autoDefault off, Enter in the window presses neither Kapat nor the Excel button.
        b->setAutoDefault(false);
        b->setMinimumHeight(40);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &Tbakiyesiparisler::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tbakiyesiparisler::Button2Click);
    return panel;
}

// User type 2 adds the first-price column and the price action. Types 1 and 2 add ELDEKI, plus
// both order counts when embedded. Type 3 hides DURUM. Any other type, 0 included, keeps the
// default columns.
void Tbakiyesiparisler::ApplyUserType(int MusteriTipi, bool embedded)
{
    if (MusteriTipi == 2) {
        hesap::ShowColumn(*cxGrid2, u"ILKFIYAT", true);
        F1->setVisible(true);
    }
    if (MusteriTipi == 1 || MusteriTipi == 2) {
        hesap::ShowColumn(*cxGrid2, u"ELDEKI", true);
        if (embedded) {
            hesap::ShowColumn(*cxGrid2, u"ALINANSIPARIS", true);
            hesap::ShowColumn(*cxGrid2, u"VERILENSIPARIS", true);
        }
    }
    if (MusteriTipi == 3)
        hesap::ShowColumn(*cxGrid2, u"DURUM", false);
}

void Tbakiyesiparisler::EmbedIn(QWidget *page)
{
    m_embedded = true;
    // With Qt::Widget the dialog becomes a plain child of the page instead of a separate window;
    // the state reset clears any maximized or minimized flag.
    setParent(page, Qt::Widget);
    setWindowState(Qt::WindowNoState);
    Button1->setVisible(false);
    // The main window shows the same legend under every page.
    if (auto *legend = findChild<QWidget *>(QStringLiteral("Panel2"), Qt::FindDirectChildrenOnly))
        legend->setVisible(false);
    // A page with a layout takes the window into it; otherwise the window is placed over the
    // page's current size.
    if (page->layout())
        page->layout()->addWidget(this);
    else
        setGeometry(0, 0, page->width(), page->height());
}

void Tbakiyesiparisler::keyPressEvent(QKeyEvent *event)
{
    // Escape closes a dialog; inside the page there is nothing to close.
    if (m_embedded && event->key() == Qt::Key_Escape) {
        // Ignoring the key, instead of passing it to QDialog, keeps the embedded window from
        // rejecting itself.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tbakiyesiparisler::BakiyeAlalim()
{
    {
        // The connection stays open for the whole block, so the reader is copied while it is still
        // usable. ControlsDisabled keeps the grid from redrawing during the copy. A null reader
        // leaves the dataset's rows as they were. Exceptions reach the caller.
        hesap::OpenedConnection open(*bagim);
        TServerMethods1Client proxy(bagim->DBXConnection_());
        qv::TableReader *reader = proxy.BakiyelerVer2(bilgi->CARINO());
        qv::ControlsDisabled disabled(*bakiyesepet);
        if (reader)
            qv::CopyReaderToDataset(*reader, *bakiyesepet);
        qv::FormatFloatFields(*bakiyesepet);
    }
    // A new list: the first row is a newly focused record, and the widths
    // follow its values.
    m_infoRow = -1;
    cxGrid2Resize();
    ToplamHesapla();
    // On an empty list no row is focused and no fetch happens; SiparisBilgisiGoster then shows
    // whatever asagi holds.
    if (!bakiyesepet->isEmpty())
        cxGrid2->setFocusedRow(0);
    SiparisBilgisiGoster();
}

void Tbakiyesiparisler::ToplamHesapla()
{
    TSiparisToplami t;
    {
        qv::ControlsDisabled disabled(*bakiyesepet);
        // SumOrderLines walks the dataset, so grid updates stay off during the walk; the labels
        // are written after the guard is released.
        t = SumOrderLines(*bakiyesepet);
    }
    aratoplaml->setText(qv::FormatFloat(Money, t.Toplam));
    indiriml->setText(qv::FormatFloat(Money, t.Indirim));
    vergil->setText(qv::FormatFloat(Money, t.Vergi));
    nettutarl->setText(qv::FormatFloat(Money, t.AraToplam));
    geneltoplaml->setText(qv::FormatFloat(QStringLiteral("#,###,##00.00"), t.GenelToplam));
}

void Tbakiyesiparisler::SiparisBilgisiGoster()
{
    _sipdurun->setText(asagi->Durumu());
    _teslimcinsi->setText(asagi->TeslimCinsi());
    _kargocinsi->setText(asagi->KargoCinsi());
    _kargo->setText(asagi->Kargo());
    _veren->setText(asagi->Veren());
    _sizin->setPlainText(asagi->SizinMesaj());
    _bizim->setPlainText(asagi->BizimMesaj());
}

void Tbakiyesiparisler::Goster()
{
    // Falls back from the window's screen to the primary screen and then to 1366x768. That last
    // case gives a 1266x618 window at (50, 75).
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect g = s ? s->geometry() : QRect(0, 0, 1366, 768);
    // Centred on the screen from top to bottom.
    setGeometry(g.left() + 50, g.top() + 75, g.width() - 100, g.height() - 150);
}

int Tbakiyesiparisler::FocusedRow() const
{
    const int row = cxGrid2->focusedRow();
    // The grid's row is checked against the dataset, so any focused row on an empty dataset gives
    // -1.
    if (row < 0 || std::size_t(row) >= bakiyesepet->recordCount())
        return -1;
    return row;
}

void Tbakiyesiparisler::cxGridDBTableView1FocusedRecordChanged()
{
    const int row = FocusedRow();
    // Refocusing the row whose information is shown costs no server call.
    if (row < 0 || row == m_infoRow)
        return;
    // The row is marked before the fetch. After a failure the previous labels stay, and the same
    // row is not retried until focus moves away and back.
    m_infoRow = row;
    try {
        const int idno
            = bakiyesepet->value(std::size_t(row), bakiyesepet->fieldIndexOrThrow(u"IDNO")).toInt();
        hesap::OpenedConnection open(*bagim);
        TServerMethods1Client proxy(bagim->DBXConnection_());
        // An order the server does not know leaves no stale information.
        if (const TSiparisDipAyrinti *dip = proxy.SiparisAytintisiDip(0, idno))
            asagi->Kopyala(*dip);
        else
            asagi->Kopyala(TSiparisDipAyrinti());
    } catch (const std::exception &e) {
        qv::showDefaultError(e);
        return;
    }
    SiparisBilgisiGoster();
}

void Tbakiyesiparisler::Report(int changed, const QString &done, const QString &refused)
{
    // A positive count from the server shows the success message; zero or a negative count shows
    // the warning.
    if (changed > 0)
        ShowMessageDialog(
            done, int(qv::DialogKind::Information), qv::buttonSet({qv::mbOK}), qv::mbOK, this);
    else
        ShowWarning(refused, this);
}

void Tbakiyesiparisler::B1Click()
{
    // After confirmation, the line's stock, order line, stock movement, quantities and barcode are
    // sent to delete the balance, and the list reloads.
    onFocusedLine(FocusedRow(), *bakiyesepet, [this](qv::Dataset &, const BalanceLine &l) {
        if (ask(QStringLiteral("Sipariş Bakiyesini Silmek İstiyor musunuz ?"), qv::mbNo, this)
            != qv::mrYes)
            return;
        {
            hesap::OpenedConnection open(*bagim);
            TServerMethods1Client proxy(bagim->DBXConnection_());
            proxy.BakiyeDuzenle(
                copyOf(*bilgi), l.stokno, l.sirano, l.stokharNo, l.miktar, l.kalan, l.barkod);
        }
        // The reload runs after the change's connection scope has ended and opens its own.
        BakiyeAlalim();
    });
}

void Tbakiyesiparisler::B2Click()
{
    // The extra fields are read from the row that lineAt selected, before any dialog runs.
    onFocusedLine(FocusedRow(), *bakiyesepet, [this](qv::Dataset &d, const BalanceLine &l) {
        const QString aciklama = d.asString(u"ACIKLAMA");
        const QString finish = d.asString(u"FINISHKOD");
        const QString marka = d.asString(u"MARKA");
        const QString model = d.asString(u"MODEL");
        const double teslim = d.asFloat(u"TESLIMEDILEN");
        const double eldeki = d.asFloat(u"ELDEKI");
        if (ask(QStringLiteral("Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"), qv::mbYes, this)
            != qv::mrYes)
            return;

        Tbakiyedegistir dialog(this);
        dialog.barkod->setText(l.barkod);
        dialog.adi->setText(aciklama);
        dialog.finishkod->setText(finish);
        dialog.marka->setText(marka);
        dialog.model->setText(model);
        dialog.alinansiparis->setText(generalNumber(l.miktar));
        dialog.teslimedilen->setText(generalNumber(teslim));
        dialog.elimizde->setText(generalNumber(eldeki));
        dialog.eskibakiye->setText(generalNumber(l.kalan));
        // Type 0 users do not see the "Elimizde" quantity.
        if (bilgi->MusteriTipi() == 0)
            dialog.setElimizdeVisible(false);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Accepted is reached only through Degistir, which already checked Bakiye; this test
        // guards the dereference.
        const std::optional<int> bakiye = dialog.Bakiye();
        if (!bakiye)
            return;
        const int v = *bakiye;
        int changed = 0;
        {
            hesap::OpenedConnection open(*bagim);
            TServerMethods1Client proxy(bagim->DBXConnection_());
            changed = proxy.BakiyeDegistir(
                copyOf(*bilgi), l.stokno, l.sirano, l.stokharNo, v, v, l.barkod);
        }
        // Reloading before the report lets the grid show the server's state while the message is
        // up.
        BakiyeAlalim();
        Report(changed,
               QStringLiteral("Bakiye Değiştirildi !"),
               QStringLiteral("Bakiye Değiştirilemedi !"));
    });
}

void Tbakiyesiparisler::F1Click()
{
    onFocusedLine(FocusedRow(), *bakiyesepet, [this](qv::Dataset &d, const BalanceLine &l) {
        // The price and first discount rate prefill the dialog. The line's KDV is stored before
        // exec so that the dialog's VAT-inclusive label uses it.
        const double iskonto = d.asFloat(u"INDIRIMORANI1");
        const double fiyat = d.asFloat(u"BIRIMFIYAT");

        Tfiyatdegistir dialog(this);
        dialog._fiyat->setValue(fiyat);
        dialog._iskonto->setValue(iskonto);
        dialog.kdvoran = d.asFloat(u"KDV");
        if (dialog.exec() != QDialog::Accepted)
            return;
        // What the fields show is what goes, as the result labels computed it.
        const double yeniFiyat = dialog.Fiyat();
        const double yeniIskonto = dialog.Iskonto();
        int changed = 0;
        {
            hesap::OpenedConnection open(*bagim);
            TServerMethods1Client proxy(bagim->DBXConnection_());
            changed = proxy.BakiyeFiyatDegistir(copyOf(*bilgi),
                                                0,
                                                l.sirano,
                                                l.stokharNo,
                                                l.miktar,
                                                l.miktar,
                                                l.barkod,
                                                yeniFiyat,
                                                yeniIskonto);
        }
        // As with the balance change, the list reloads before the server's count is reported.
        BakiyeAlalim();
        Report(changed,
               QStringLiteral("Fiyat Değiştirildi !"),
               QStringLiteral("Fiyat Değiştirilemedi !"));
    });
}

void Tbakiyesiparisler::Button1Click()
{
    close();
}

void Tbakiyesiparisler::Button2Click()
{
    // Exports the grid as it is shown, including its visible columns.
    qv::ExportGridToExcel(*cxGrid2, this);
}

int Tbakiyesiparisler::ScreenWidth() const
{
    // A positive m_screenWidth overrides the real screen width; zero or less uses the real one.
    return m_screenWidth > 0 ? m_screenWidth : hesap::ScreenWidthOf(this);
}

void Tbakiyesiparisler::cxGrid2Resize()
{
    // Above NarrowBoundary the columns share the grid width by weight; on narrower screens each
    // column fits its contents.
    if (ScreenWidth() > NarrowBoundary)
        qv::WeightedColumnWidths(*cxGrid2);
    else
        cxGrid2->bestFit();
}

Tbakiyesiparisler *EmbedBakiyeSiparisler(QWidget *page,
                                         qv::SQLConnection *bagc,
                                         TSonucBilgisi *bilgi)
{
    // The window is held in a unique_ptr until the first load succeeds; a failed load deletes it
    // before the error is shown.
    auto window = std::make_unique<Tbakiyesiparisler>(page);
    window->bagim = bagc;
    window->bilgi = bilgi;
    window->ApplyUserType(bilgi->MusteriTipi(), true);
    window->EmbedIn(page);
    try {
        window->BakiyeAlalim();
    } catch (const std::exception &e) {
        window.reset();
        qv::showDefaultError(e);
        return nullptr;
    }
    window->show();
    // The widths are recomputed after show, once the embedded grid has its real size.
    window->cxGrid2Resize();
    return window.release(); // the page owns it now
}

void ShowBakiyeSiparisler(QWidget *owner, qv::SQLConnection *bagc, TSonucBilgisi *bilgi)
{
    // Modal use: the unique_ptr deletes the window when exec returns or the load fails.
    auto window = std::make_unique<Tbakiyesiparisler>(owner);
    window->bagim = bagc;
    window->bilgi = bilgi;
    window->ApplyUserType(bilgi->MusteriTipi(), false);
    try {
        window->BakiyeAlalim();
    } catch (const std::exception &e) {
        qv::showDefaultError(e);
        return;
    }
    // The window is sized from the screen before it runs modally.
    window->Goster();
    window->exec();
}
