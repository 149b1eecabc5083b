/*
 * Lets the user pick a customer from a server-side list and shows the focused customer's details
 * beside the grid. The top bar holds a search edit and buttons that list customers by a numeric
 * status code; the buttons' captions are counters set by SepetSayisiYaz and TusSonuclari. Each
 * list call opens the connection for its own scope, fills CARILER and refreshes the details panel
 * through cxGrid1DBTableView1FocusedRecordChanged. Choosing a customer writes its number, code and
 * name into the login record bilgim and accepts the dialog. The grid's context menu opens a
 * balances window for a copy of the record, or fetches a PDF report into the documents folder and
 * opens it.
 */
#include "seccariu.h"

#include "ayrinti_tahsilatu.h"
#include "baglantiu.h"
#include "bakiyesiparisleru.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "documents.h"
#include "exitseam.h"
#include "hesapgrid.h"
#include "machinefacts.h"
#include "messageseam.h"
#include "proxim.h"
#include "tarihsecu.h"
#include "uppercaseedit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The pattern for the balance in the details panel; FormatFloat applies it with the current
// locale.
const QString Money = QStringLiteral("#,###,##0.00");

// The copy is given to a server call or to another window, so bilgim itself is never changed by
// them.
std::unique_ptr<TSonucBilgisi> copyOf(const TSonucBilgisi &source)
{
    auto copy = std::make_unique<TSonucBilgisi>();
    copy->Kopyala(source);
    return copy;
}

// Runs a handler's work; a failure is shown by the default error display.
template<typename F>
void guarded(F &&work)
{
    // Only std::exception is caught; anything else passes through to the caller.
    try {
        work();
    } catch (const std::exception &e) {
        qv::showDefaultError(e);
    }
}

QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Read with its caption, not a stop of its own for the keyboard.
    l->setFocusPolicy(Qt::NoFocus);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

} // namespace

QString CustomerSearchText(const QString &typed)
{
    QString text = typed;
    // The only change made is that each code point 0x0131 becomes the Latin letter 'i'; the ends
    // are then trimmed, so " KOD1 " becomes "KOD1".
    text.replace(QChar(0x0131), QLatin1Char('i'));
    return text.trimmed();
}

QString ReportFilePath(int number)
{
    // For example, number 7 gives the documents folder followed by "/rapor7.pdf".
    return DocumentsFolder() + QStringLiteral("/rapor") + QString::number(number)
           + QStringLiteral(".pdf");
}

Tseccari::Tseccari(QWidget *owner)
    : QDialog(owner)
    , CARILER(std::make_unique<qv::Dataset>())
{
    setObjectName(QStringLiteral("seccari"));
    setWindowTitle(QStringLiteral("Cari Seçimi"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    BuildTopBar();
    BuildGrid();
    BuildDetails();

    // GroupBox1 has a fixed width and stretch factor 0, so widening the window gives all the extra
    // width to the grid.
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(cxGrid1);
    splitter->addWidget(GroupBox1);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    GroupBox1->setFixedWidth(380);
    // Panel1 was built by BuildTopBar and is found again here by its object name, which keeps the
    // top bar above the splitter.
    root->addWidget(findChild<QWidget *>(QStringLiteral("Panel1")));
    root->addWidget(splitter, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    auto *row = new QHBoxLayout(bottom);
    Button1 = new QPushButton(QStringLiteral("Seç"), bottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Vazgeç"), bottom);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Button1, Button2}) {
        b->setAutoDefault(false);
        b->setMinimumSize(120, 36);
    }
    row->addWidget(Button1);
    row->addStretch(1);
    row->addWidget(Button2);
    root->addWidget(bottom);
    connect(Button1, &QPushButton::clicked, this, &Tseccari::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tseccari::Button2Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    C1 = PopupMenu1->addAction(QStringLiteral("Cari Özeti Göster"));
    C1->setObjectName(QStringLiteral("C1"));
    N1 = PopupMenu1->addSeparator();
    B1 = PopupMenu1->addAction(QStringLiteral("Bakiyelerini Göster"));
    B1->setObjectName(QStringLiteral("B1"));
    N2 = PopupMenu1->addSeparator();
    CariAlSatTablosuSatcl1
        = PopupMenu1->addAction(QStringLiteral("Cari Alış Satış Tablosu (Satıcılı)"));
    CariAlSatTablosuSatcl1->setObjectName(QStringLiteral("CariAlSatTablosuSatcl1"));
    CariTopluAlacakVadeleri1 = PopupMenu1->addAction(QStringLiteral("Cari Toplu Alacak Vadeleri"));
    CariTopluAlacakVadeleri1->setObjectName(QStringLiteral("CariTopluAlacakVadeleri1"));
    cxGrid1->setContextMenu(PopupMenu1);
    connect(C1, &QAction::triggered, this, &Tseccari::C1Click);
    connect(B1, &QAction::triggered, this, &Tseccari::B1Click);
    connect(
        CariAlSatTablosuSatcl1, &QAction::triggered, this, &Tseccari::CariAlSatTablosuSatcl1Click);
    connect(CariTopluAlacakVadeleri1,
            &QAction::triggered,
            this,
            &Tseccari::CariTopluAlacakVadeleri1Click);

    // The dataset is still empty at this point, so the call always hides the details group box
    // until a list is loaded.
    cxGrid1DBTableView1FocusedRecordChanged();
}

Tseccari::~Tseccari()
{
    cxGrid1->detach();
}

void Tseccari::BuildTopBar()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);
    // The lambda takes the member pointer by reference, so each call both builds a button and
    // stores it in the right member.
    const auto button = [panel, row](QPushButton *&b, const char *name, const QString &hint) {
        b = new QPushButton(panel);
        b->setObjectName(QString::fromLatin1(name));
        // "\r\n" in a hint is a line break; Qt breaks on "\n".
        b->setToolTip(QString(hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // The buttons show pictures only; the hint is what they do.
        b->setAccessibleName(
            QString(hint).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).simplified());
        b->setFixedSize(155, 48);
        b->setAutoDefault(false);
        row->addWidget(b);
    };
    button(sBitBtn2, "sBitBtn2", QStringLiteral("Tüm Carileri Listeler"));
    sBitBtn2->setIcon(QIcon(QStringLiteral(":/search.svg")));
    button(
        sepettus, "sepettus", QStringLiteral("Sipariş sepetinde \r\nstok olan carileri listeler."));
    button(alinditus, "alinditus", QStringLiteral("Yeni Alınan \r\nSiparişleri Listeler"));
    button(onaylanditus, "onaylanditus", QStringLiteral("Onaylanan Siparişler"));
    button(goruldutus, "goruldutus", QStringLiteral("Görülen Siparişler"));
    button(parcalihazirlandi, "parcalihazirlandi", QStringLiteral("Eksik Hazırlanan siparişler"));
    button(hazirlanditus, "hazirlanditus", QStringLiteral("Hazırlanan Siparişler"));
    button(sevktus, "sevktus", QStringLiteral("Sevk Edilen Siparişler"));
    NEdit1 = new qv::UpperCaseEdit(panel);
    NEdit1->setObjectName(QStringLiteral("NEdit1"));
    NEdit1->setMinimumHeight(36);
    NEdit1->setAccessibleName(QStringLiteral("Cari Ara"));
    // The dialog filters the edit's keys so that Enter starts a search; see eventFilter.
    NEdit1->installEventFilter(this);
    row->addWidget(NEdit1, 1);

    connect(sBitBtn2, &QPushButton::clicked, this, &Tseccari::sBitBtn2Click);
    connect(sepettus, &QPushButton::clicked, this, &Tseccari::sepettusClick);
    connect(alinditus, &QPushButton::clicked, this, &Tseccari::alinditusClick);
    connect(onaylanditus, &QPushButton::clicked, this, &Tseccari::onaylanditusClick);
    connect(goruldutus, &QPushButton::clicked, this, &Tseccari::goruldutusClick);
    connect(parcalihazirlandi, &QPushButton::clicked, this, &Tseccari::parcalihazirlandiClick);
    connect(hazirlanditus, &QPushButton::clicked, this, &Tseccari::hazirlanditusClick);
    connect(sevktus, &QPushButton::clicked, this, &Tseccari::sevktusClick);
}

void Tseccari::BuildGrid()
{
    cxGrid1 = new qv::DBGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->view()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    const bool shown = true;
    const bool hidden = false;
    const std::pair<const char16_t *, bool> columns[] = {
        {u"CARINO", hidden},
        {u"CARIKOD", shown},
        {u"CARIADI", shown},
        {u"SATICISI", shown},
        {u"TLBAKIYE", shown},
        {u"DURUM", shown},
        {u"OZELKOD", hidden},
        {u"KOD1", hidden},
        {u"KOD2", hidden},
        {u"KOD3", hidden},
        {u"KOD4", hidden},
        {u"KOD5", hidden},
        {u"TEL1", hidden},
        {u"TEL2", hidden},
        {u"ILCE", hidden},
        {u"IL", hidden},
        {u"GSM", hidden},
        {u"SEPET", shown},
        {u"YETKILI", hidden},
        {u"INDIRIM", hidden},
        {u"VADE", hidden},
        {u"VADEKONTROLGUN", hidden},
        {u"VADEKONTROLAY", hidden},
        {u"VERGIDAIRESI", hidden},
        {u"VERGINO", hidden},
        {u"ADRES1", hidden},
        {u"ADRES2", hidden},
        {u"ANAGRUP", hidden},
        {u"ALTGRUP", hidden},
        {u"FAX1", hidden},
        {u"FAX2", hidden},
        {u"EMAIL", hidden},
        {u"ALINDI", shown},
        {u"ONAYLANDI", shown},
        {u"GORULDU", shown},
        {u"HAZIRLANDI", shown},
        {u"PARCALIHAZIRLANDI", shown},
    };
    for (const auto &[field, visible] : columns) {
        qv::DBGridColumn &c = cxGrid1->addColumn(QString::fromUtf16(field));
        c.setVisible(visible);
        c.setWordWrap(false);
    }
    // The footer counts the CARIKOD column, which gives the number of listed customers.
    cxGrid1->columnByFieldName(u"CARIKOD")->setSummary(qv::SummaryKind::Count);
    cxGrid1->setFooterVisible(true);
    cxGrid1->setDataset(CARILER.get());
    // This connects to the selection model the view has once the dataset is bound, so each move of
    // the current cell refreshes the details panel.
    connect(cxGrid1->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        cxGrid1DBTableView1FocusedRecordChanged();
    });
    connect(cxGrid1, &qv::DBGrid::doubleClicked, this, [this] { cxGrid1DBTableView1DblClick(); });
}

void Tseccari::BuildDetails()
{
    GroupBox1 = new QGroupBox(QStringLiteral("Cari Bilgileri"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(GroupBox1);
    grid->setColumnStretch(1, 1);
    int r = 0;
    // The lambda captures r by reference and advances it, so each caption goes in column 0 and its
    // value in column 1 of a new row.
    const auto add = [&](const QString &caption, QLabel *&value, const char *name) {
        auto *l = new QLabel(caption, GroupBox1);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        value = valueLabel(GroupBox1, name);
        l->setBuddy(value);
        grid->addWidget(l, r, 0);
        grid->addWidget(value, r, 1);
        ++r;
    };
    add(QStringLiteral("CariKod:"), carikodl, "carikodl");
    add(QStringLiteral("Cari Adı:"), cariadil, "cariadil");
    add(QStringLiteral("Yetkili:"), yetkilil, "yetkilil");
    add(QStringLiteral("Özel Kod:"), ozelkodl, "ozelkodl");
    add(QStringLiteral("Ana Grup:"), anagrupl, "anagrupl");
    add(QStringLiteral("Alt Grup:"), altgrupl, "altgrupl");
    add(QStringLiteral("Adres:"), adresl, "adresl");
    add(QStringLiteral("Vergi D.:"), vergil, "vergil");
    add(QStringLiteral("Telefon:"), telefonl, "telefonl");
    add(QStringLiteral("Fax:"), faxl, "faxl");
    add(QStringLiteral("Gsm:"), gsml, "gsml");
    add(QStringLiteral("E-mail:"), emaill, "emaill");
    add(QStringLiteral("İndirim %:"), indiriml, "indiriml");
    add(QStringLiteral("Vade (Gün):"), vadel, "vadel");
    add(QStringLiteral("Bakiye:"), bakiyel, "bakiyel");
    bakiyel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // An extra stretching row below the last one keeps the rows packed at the top of the box.
    grid->setRowStretch(r, 1);
}

void Tseccari::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow: the work area less 50 pixels on every side.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    // When no screen is known, a fixed fallback area is used. For example, an area of 1366x728 at
    // 0,0 gives a window at 50,50 sized 1266x628.
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1366, 728);
    setGeometry(area.left() + 50, area.top() + 50, area.width() - 100, area.height() - 100);
    // Focus goes to the search edit each time the dialog is shown, so typing can start at once.
    NEdit1->setFocus();
}

bool Tseccari::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == NEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            NEdit1KeyDown(key);
            // Returning true consumes the key, so Enter in the edit runs the search and the dialog
            // never receives it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int Tseccari::execModal(QDialog &dialog)
{
    // When the execDialog hook is set, it runs the dialog in place of exec() and its result is
    // returned as exec's would be.
    return execDialog ? execDialog(dialog) : dialog.exec();
}

// --- counters ---

void Tseccari::SepetSayisiYaz()
{
    // The copy is made before the connection guard opens the connection.
    auto copy = copyOf(*bilgim);
    hesap::OpenedConnection opened(*bag);
    TServerMethods1Client proxy(bag->DBXConnection_());
    const std::int32_t n = proxy.SepetSayisi(std::move(copy));
    // A count below 1 leaves the button without text; for example 0 shows nothing and 3 shows "3".
    sepettus->setText(n >= 1 ? QString::number(n) : QString());
}

void Tseccari::TusSonuclari()
{
    auto copy = copyOf(*bilgim);
    hesap::OpenedConnection opened(*bag);
    TServerMethods1Client proxy(bag->DBXConnection_());
    TTusSonuclari counts;
    // A null result leaves counts at the defaults of a fresh TTusSonuclari, and those values fill
    // the six captions.
    if (TTusSonuclari *r = proxy.TusSonuclariVer(std::move(copy)))
        counts.Kopyala(*r);
    alinditus->setText(QString::number(counts.Alindi()));
    onaylanditus->setText(QString::number(counts.Onaylandi()));
    goruldutus->setText(QString::number(counts.Goruldu()));
    parcalihazirlandi->setText(QString::number(counts.ParcaliHazirlandi()));
    hazirlanditus->setText(QString::number(counts.Hazirlandi()));
    sevktus->setText(QString::number(counts.SevkEdildi()));
}

// --- lists ---

void Tseccari::FillList(TServerMethods1Client &proxy, int code, const QString &text)
{
    // A positive code asks for the customers of that status; 0 or less searches by text. The
    // reader is copied into CARILER and not kept.
    qv::TableReader *reader = code > 0 ? proxy.CariSepetVer(copyOf(*bilgim), code)
                                       : proxy.CariAra(copyOf(*bilgim), text);
    // Controls are re-enabled on both paths; the catch does so before rethrowing, so a failed copy
    // does not leave the grid disabled.
    CARILER->disableControls();
    try {
        if (reader)
            qv::CopyReaderToDataset(*reader, *CARILER);
        qv::FormatFloatFields(*CARILER);
    } catch (...) {
        CARILER->enableControls();
        throw;
    }
    CARILER->enableControls();
    cxGrid1->bestFit();
    // The first row is focused only when there are rows. The refresh that follows hides the
    // details when the list is empty.
    if (!CARILER->isEmpty())
        cxGrid1->setFocusedRow(0);
    cxGrid1DBTableView1FocusedRecordChanged();
}

void Tseccari::SearchCustomers()
{
    {
        hesap::OpenedConnection opened(*bag);
        const QString text = CustomerSearchText(NEdit1->text());
        TServerMethods1Client proxy(bag->DBXConnection_());
        FillList(proxy, 0, text);
    }
    // Selecting the text lets the next search be typed straight over the last one.
    NEdit1->selectAll();
    NEdit1->setFocus();
}

void Tseccari::ListCustomersByStatus(int code)
{
    hesap::OpenedConnection opened(*bag);
    TServerMethods1Client proxy(bag->DBXConnection_());
    // Codes 1 to 7 come from the seven status buttons; each is positive, so FillList always takes
    // the status branch here.
    FillList(proxy, code, {});
}

void Tseccari::NEdit1KeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        guarded([this] { SearchCustomers(); });
}

void Tseccari::sBitBtn2Click()
{
    NEdit1->clear();
    // Clearing the edit first makes this a search with an empty text.
    guarded([this] { SearchCustomers(); });
}

void Tseccari::sepettusClick()
{
    guarded([this] {
        ListCustomersByStatus(1);
        NEdit1->selectAll();
        NEdit1->setFocus();
    });
}

void Tseccari::alinditusClick()
{
    guarded([this] { ListCustomersByStatus(2); });
}

void Tseccari::onaylanditusClick()
{
    guarded([this] { ListCustomersByStatus(3); });
}

void Tseccari::goruldutusClick()
{
    guarded([this] { ListCustomersByStatus(4); });
}

void Tseccari::parcalihazirlandiClick()
{
    guarded([this] { ListCustomersByStatus(5); });
}

void Tseccari::hazirlanditusClick()
{
    guarded([this] { ListCustomersByStatus(6); });
}

void Tseccari::sevktusClick()
{
    guarded([this] { ListCustomersByStatus(7); });
}

// --- details and choice ---

void Tseccari::cxGrid1DBTableView1FocusedRecordChanged()
{
    // Any row outside the loaded records, including every row when the list is empty, hides the
    // panel instead of showing stale values.
    const int row = cxGrid1->focusedRow();
    if (row < 0 || std::size_t(row) >= CARILER->recordCount()) {
        GroupBox1->setVisible(false);
        return;
    }
    // A field missing from the dataset reads as an empty string, so the labels never fail on a
    // list without that column.
    const auto text = [this, row](QStringView field) {
        const int col = CARILER->fieldIndex(field);
        return col < 0 ? QString() : CARILER->value(std::size_t(row), col).toString();
    };
    const QString nl = QStringLiteral("\n");
    carikodl->setText(text(u"CARIKOD"));
    cariadil->setText(text(u"CARIADI"));
    yetkilil->setText(text(u"YETKILI"));
    ozelkodl->setText(text(u"OZELKOD"));
    anagrupl->setText(text(u"ANAGRUP"));
    altgrupl->setText(text(u"ALTGRUP"));
    // For example, ADRES1 "A", ADRES2 "B", ILCE "C" and IL "D" give "A\nB\nC/D".
    adresl->setText(text(u"ADRES1") + nl + text(u"ADRES2") + nl + text(u"ILCE")
                    + QStringLiteral("/") + text(u"IL"));
    vergil->setText(text(u"VERGIDAIRESI") + QStringLiteral("/") + text(u"VERGINO"));
    telefonl->setText(text(u"TEL1") + nl + text(u"TEL2"));
    faxl->setText(text(u"FAX1") + nl + text(u"FAX2"));
    gsml->setText(text(u"GSM"));
    emaill->setText(text(u"EMAIL"));
    indiriml->setText(text(u"INDIRIM"));
    vadel->setText(text(u"VADE"));
    const int bakiye = CARILER->fieldIndex(u"TLBAKIYE");
    // A missing TLBAKIYE field shows as 0 formatted with Money, followed by a space and the DURUM
    // text.
    const double balance = bakiye < 0 ? 0.0 : CARILER->value(std::size_t(row), bakiye).toDouble();
    bakiyel->setText(qv::FormatFloat(Money, balance, QLocale()) + QStringLiteral(" ")
                     + text(u"DURUM"));
    GroupBox1->setVisible(true);
}

std::int32_t Tseccari::FocusedCustomer() const
{
    const int row = cxGrid1->focusedRow();
    const int col = CARILER->fieldIndex(u"CARINO");
    // It returns 0 when there is no valid row or no CARINO field; callers treat any value of 0 or
    // less as no customer.
    if (row < 0 || col < 0 || std::size_t(row) >= CARILER->recordCount())
        return 0;
    return CARILER->value(std::size_t(row), col).toInt();
}

void Tseccari::SelectCustomer()
{
    const int row = cxGrid1->focusedRow();
    if (row < 0 || std::size_t(row) >= CARILER->recordCount())
        return;
    const std::int32_t carino = FocusedCustomer();
    if (carino <= 0)
        return;
    // The number, code and name are written to bilgim itself, which is the record the dialog's
    // caller sees after accept().
    bilgim->setCARINO(carino);
    bilgim->setcarikod(
        CARILER->value(std::size_t(row), CARILER->fieldIndex(u"CARIKOD")).toString());
    bilgim->setCariAdi(
        CARILER->value(std::size_t(row), CARILER->fieldIndex(u"CARIADI")).toString());
    accept();
}

void Tseccari::Button1Click()
{
    SelectCustomer();
}

void Tseccari::cxGrid1DBTableView1DblClick()
{
    SelectCustomer();
}

void Tseccari::Button2Click()
{
    // Cancelling ends the whole process with exit code 0 instead of rejecting the dialog.
    qv::terminateProcess(0);
}

// --- balances and reports ---

void Tseccari::B1Click()
{
    if (cxGrid1->focusedRow() < 0)
        return;
    // The real login record stays with the chosen customer; the window gets
    // a copy for the focused one.
    auto copy = copyOf(*bilgim);
    copy->setCARINO(FocusedCustomer());
    // The window is declared after copy, so it is destroyed first and the copy outlives the raw
    // pointer it is given.
    Tbakiyesiparisler window(this);
    window.bagim = bag;
    window.bilgi = copy.get();
    window.setWindowState(Qt::WindowMaximized);
    // A customer type of 2 is passed on as 2, and any other type as 1.
    window.ApplyUserType(bilgim->MusteriTipi() == 2 ? 2 : 1, false);
    for (const char16_t *field : {u"ELDEKI", u"ALINANSIPARIS", u"VERILENSIPARIS"})
        hesap::ShowColumn(*window.cxGrid2, QStringView(field), true);
    try {
        // If the balances cannot be fetched, the error is shown and the window is never opened.
        window.BakiyeAlalim();
    } catch (const std::exception &e) {
        qv::showDefaultError(e);
        return;
    }
    execModal(window);
}

void Tseccari::C1Click()
{
    const int row = cxGrid1->focusedRow();
    const std::int32_t carino = FocusedCustomer();
    if (row < 0 || carino <= 0)
        return;
    const QString satici
        = CARILER->value(std::size_t(row), CARILER->fieldIndex(u"SATICISI")).toString();
    Ttarihsec dates(this);
    // Only one date is asked for, and that date is sent as both ends of the range.
    dates.HideSecondDate();
    if (execModal(dates) != QDialog::Accepted)
        return;
    guarded([&] { FetchReport(6, carino, satici, dates.Date1(), dates.Date1()); });
}

void Tseccari::CariAlSatTablosuSatcl1Click()
{
    const int row = cxGrid1->focusedRow();
    const std::int32_t carino = FocusedCustomer();
    if (row < 0 || carino <= 0)
        return;
    const QString satici
        = CARILER->value(std::size_t(row), CARILER->fieldIndex(u"SATICISI")).toString();
    Ttarihsec dates(this);
    // Both dates are shown, so the report covers the picked range.
    if (execModal(dates) != QDialog::Accepted)
        return;
    guarded([&] { FetchReport(7, carino, satici, dates.Date1(), dates.Date2()); });
}

void Tseccari::CariTopluAlacakVadeleri1Click()
{
    // A salesperson of type 1 sees only his own customers' receivables.
    const QString satici = bilgim->MusteriTipi() == 1 ? bilgim->ADI() : QStringLiteral(".");
    Ttarihsec dates(this);
    dates.HideSecondDate();
    if (execModal(dates) != QDialog::Accepted)
        return;
    // Customer number 0 is sent, so the menu item works even when no row is focused.
    guarded([&] { FetchReport(6, 0, satici, dates.Date1(), dates.Date1()); });
}

void Tseccari::FetchReport(
    int raporno, std::int32_t carino, const QString &saticiadi, double tarih1, double tarih2)
{
    // An empty result from preparing the folder stops the fetch before any file is touched.
    if (qv::PrepareDocumentsFolder(this).isEmpty())
        return;
    // The report number and customer number are added; for example, report 7 for customer 120
    // gives "rapor127.pdf", and report 6 with customer 0 gives "rapor6.pdf".
    const QString path = ReportFilePath(raporno + carino);
    // An old file is removed first, so the exists check at the end only opens a file that this
    // call wrote.
    if (QFile::exists(path))
        QFile::remove(path);
    {
        hesap::OpenedConnection opened(*bag);
        TServerMethods1Client proxy(bag->DBXConnection_());
        try {
            std::int64_t size = 0;
            QIODevice *stream = proxy.RaporGetir(
                raporno, raporno, bilgim->Sirano(), carino, saticiadi, tarih1, tarih2, size);
            // The stream is rewound before it is saved, in case the call left its position at the
            // end.
            if (stream)
                stream->seek(0);
            SaveReceipt(stream, size, path, this);
        } catch (const std::exception &) {
            // A report that cannot be fetched leaves no file; nothing is said.
        }
    }
    // The connection guard's scope has already ended here, so the document is opened after the
    // connection work is over.
    if (QFile::exists(path))
        qv::OpenDocument(path, this);
}
