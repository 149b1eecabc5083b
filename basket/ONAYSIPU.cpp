/*
 * Builds and runs the order confirmation dialog. Ac creates it, stores the borrowed connection and
 * login record, and fills the summary labels. It then loads delivery kinds and cargo types from
 * the server into two radio groups whose button ids are the server's ids. Clicking a cargo type
 * loads its carriers into the kargo dataset and the combo box, and choosing a carrier shows that
 * carrier's warning. Button1Click requires a delivery kind, a cargo type and a carrier; on accept
 * it leaves their ids in td, kt and KN for the caller to read.
 */
#include "ONAYSIPU.h"

#include "baglantiu.h"
#include "checkconnection.h"
#include "connection.h"
#include "dataset.h"
#include "messagedialog.h"
#include "proxim.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Sizes are in pixels rather than points. The monospace hint lets a system without Courier New
// fall back to another fixed-width font, which keeps the space-padded captions in Label2 lined up.
QFont makeFont(const QString &family, int pixels, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    if (family == u"Courier New")
        f.setStyleHint(QFont::Monospace);
    return f;
}

} // namespace

TONAYSIP::TONAYSIP(QWidget *owner)
    : QDialog(owner)
    , kargo(std::make_unique<qv::Dataset>())
{
    setObjectName(QStringLiteral("ONAYSIP"));
    setWindowTitle(QStringLiteral("Sipariş Onay"));
    setWindowFlag(Qt::Tool);
    resize(894, 526);

    auto *root = new QVBoxLayout(this);
    auto *upper = new QWidget(this);
    upper->setFixedHeight(171);
    auto *row = new QHBoxLayout(upper);
    row->setContentsMargins(0, 0, 0, 0);

    teslimbox = new QGroupBox(QStringLiteral("Teslim Durumu"), upper);
    teslimbox->setObjectName(QStringLiteral("teslimbox"));
    // Only the layout is made here. fillGroup adds the radio buttons through box->layout(), which
    // would be null without this line.
    new QVBoxLayout(teslimbox);
    // The group, not the layout, keeps the radio buttons exclusive and carries each button's
    // server id.
    m_teslim = new QButtonGroup(this);
    boxkargo = new QGroupBox(QStringLiteral("Kargo Türleri"), upper);
    boxkargo->setObjectName(QStringLiteral("boxkargo"));
    new QVBoxLayout(boxkargo);
    m_kargo = new QButtonGroup(this);
    row->addWidget(teslimbox);
    row->addWidget(boxkargo);

    auto *carrier = new QGroupBox(QStringLiteral("Kargo"), upper);
    auto *carrierLayout = new QVBoxLayout(carrier);
    kargocombo = new QComboBox(carrier);
    kargocombo->setObjectName(QStringLiteral("kargocombo"));
    kargocombo->setEditable(false);
    kargocombo->setAccessibleName(QStringLiteral("Kargo"));
    uyarikargo = new QLabel(carrier);
    uyarikargo->setObjectName(QStringLiteral("uyarikargo"));
    uyarikargo->setWordWrap(true);
    uyarikargo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    carrierLayout->addWidget(kargocombo);
    carrierLayout->addWidget(uyarikargo, 1);
    row->addWidget(carrier);

    auto *message = new QGroupBox(QStringLiteral("Mesaj"), upper);
    auto *messageLayout = new QVBoxLayout(message);
    aciklamagir = new QPlainTextEdit(message);
    aciklamagir->setObjectName(QStringLiteral("aciklamagir"));
    // Tab goes on to the buttons; a note needs no tab characters.
    aciklamagir->setTabChangesFocus(true);
    aciklamagir->setAccessibleName(QStringLiteral("Mesaj"));
    QFont bold = aciklamagir->font();
    bold.setBold(true);
    aciklamagir->setFont(bold);
    QPalette pale = aciklamagir->palette();
    pale.setColor(QPalette::Base, QColor(0xF0, 0xF4, 0xF8));
    aciklamagir->setPalette(pale);
    messageLayout->addWidget(aciklamagir);
    row->addWidget(message, 1);
    root->addWidget(upper);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(makeFont(QStringLiteral("Courier New"), 16, true));
    root->addWidget(Label2, 1);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(makeFont(QStringLiteral("Courier New"), 16, true));
    Label3->setWordWrap(true);
    QPalette red = Label3->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label3->setPalette(red);
    root->addWidget(Label3);
    Label1 = new QLabel(QStringLiteral("Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(makeFont(QStringLiteral("Tahoma"), 20, true));
    Label1->setAlignment(Qt::AlignCenter);
    root->addWidget(Label1);

    auto *buttons = new QWidget(this);
    buttons->setFixedHeight(81);
    auto *bar = new QHBoxLayout(buttons);
    Button1 = new QPushButton(QStringLiteral("Evet"), buttons);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Hayır"), buttons);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Button1, Button2}) {
        b->setFont(makeFont(QStringLiteral("Tahoma"), 16, true));
        b->setMinimumSize(160, 50);
        // Neither button turns into the dialog's default when focused, so Enter does not answer
        // the question for the user.
        b->setAutoDefault(false);
    }
    bar->addWidget(Button1);
    bar->addStretch(1);
    bar->addWidget(Button2);
    root->addWidget(buttons);

    connect(Button1, &QPushButton::clicked, this, &TONAYSIP::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // setChecked does not emit idClicked, so carriers load only on a real click. That is why
    // selectKargo calls click(), while selectTeslim, which needs no reaction, uses setChecked.
    connect(m_kargo, &QButtonGroup::idClicked, this, [this](int) { boxkargoClick(); });
    // LoadCarriers blocks this signal while it refills the combo, and calls kargocomboChange
    // itself when it picks the only carrier.
    connect(kargocombo, &QComboBox::currentIndexChanged, this, [this](int) { kargocomboChange(); });
}

TONAYSIP::~TONAYSIP() = default;

// The dialog gets owner as its parent. Both lists are already loaded when it is returned, and
// after accept the caller reads td, kt, KN and the message box.
TONAYSIP *TONAYSIP::Ac(QWidget *owner,
                       qv::SQLConnection *_c,
                       const QString &mesaj,
                       TSonucBilgisi *_sbilgi,
                       const QString &_toplam)
{
    auto *d = new TONAYSIP(owner);
    d->sbilgi = _sbilgi;
    d->Label3->setText(mesaj);
    d->bagc = _c;
    d->toplam = _toplam;
    // With a login record for user A and account B and total 100,00, this shows three lines:
    // "Kullanıcı: A", "Cari     : B" and "Tutar    : 100,00". The padding aligns the colons in the
    // fixed-width font.
    d->Label2->setText(QStringLiteral("Kullanıcı: ") + _sbilgi->ADI() + QLatin1Char('\n')
                       + QStringLiteral("Cari     : ") + _sbilgi->CariAdi() + QLatin1Char('\n')
                       + QStringLiteral("Tutar    : ") + _toplam);
    d->LoadDeliveryAndCargoTypes();
    return d;
}

void TONAYSIP::fillGroup(QGroupBox *box,
                         QButtonGroup *group,
                         qv::SQLConnection &connection,
                         bool delivery)
{
    // Earlier buttons are taken out of the group before they are deleted, so a reload starts from
    // an empty group.
    for (QAbstractButton *b : group->buttons()) {
        group->removeButton(b);
        delete b;
    }
    TServerMethods1Client proxy(connection.DBXConnection_());
    // Column 0 of each row becomes the button id and column 1 its caption. A null reader leaves
    // the group empty.
    qv::TableReader *reader = delivery ? proxy.TeslimVer() : proxy.KargoVer();
    int index = 0;
    while (reader && reader->next()) {
        auto *item = new QRadioButton(reader->stringValue(1), box);
        // Each button is named after its box plus a running index, for example teslimbox0,
        // teslimbox1.
        item->setObjectName(QStringLiteral("%1%2").arg(box->objectName()).arg(index));
        group->addButton(item, reader->intValue(0));
        box->layout()->addWidget(item);
        ++index;
    }
}

void TONAYSIP::LoadDeliveryAndCargoTypes()
{
    // Reads through a clone of bagc and closes the clone once both lists are read. When the check
    // fails, neither group is touched.
    std::unique_ptr<qv::SQLConnection> clone = bagc->clone();
    if (!qv::CheckConnection(*clone, true))
        return;
    fillGroup(teslimbox, m_teslim, *clone, true);
    // The second kind is the usual one; with a single kind, that one.
    if (teslimCount() >= 2)
        selectTeslim(1);
    else if (teslimCount() == 1)
        selectTeslim(0);
    // No cargo type is preselected, so the carriers stay unloaded until the user clicks one.
    fillGroup(boxkargo, m_kargo, *clone, false);
    clone->close();
}

int TONAYSIP::teslimCount() const
{
    return int(m_teslim->buttons().size());
}

int TONAYSIP::kargoCount() const
{
    return int(m_kargo->buttons().size());
}

int TONAYSIP::teslimIndex() const
{
    // indexOf of a null checked button gives -1, which is the "none" value callers test.
    return int(m_teslim->buttons().indexOf(m_teslim->checkedButton()));
}

int TONAYSIP::kargoIndex() const
{
    return int(m_kargo->buttons().indexOf(m_kargo->checkedButton()));
}

std::int32_t TONAYSIP::teslimId(int index) const
{
    // An index out of range yields a null button from value().
    return m_teslim->id(m_teslim->buttons().value(index));
}

std::int32_t TONAYSIP::kargoId(int index) const
{
    return m_kargo->id(m_kargo->buttons().value(index));
}

void TONAYSIP::selectTeslim(int index)
{
    if (QAbstractButton *b = m_teslim->buttons().value(index))
        b->setChecked(true);
}

void TONAYSIP::selectKargo(int index)
{
    // click() emits idClicked, so this runs boxkargoClick and loads the carriers just as the
    // user's click would.
    if (QAbstractButton *b = m_kargo->buttons().value(index))
        b->click();
}

void TONAYSIP::boxkargoClick()
{
    // Cleared first, so a previous carrier's warning does not stay visible if loading the new
    // carriers fails.
    uyarikargo->clear();
    const int index = kargoIndex();
    if (index >= 0)
        LoadCarriers(kargoId(index));
}

void TONAYSIP::LoadCarriers(std::int32_t cargoType)
{
    // Uses bagc itself rather than a clone and closes it after reading. If the check fails, the
    // combo keeps the previous type's carriers.
    if (!qv::CheckConnection(*bagc, true))
        return;
    {
        TServerMethods1Client proxy(bagc->DBXConnection_());
        qv::TableReader *reader = proxy.KargolarVer(cargoType);
        // With a null reader, kargo is not touched and keeps whatever rows it held.
        if (reader)
            qv::CopyReaderToDataset(*reader, *kargo);
        bagc->close();
    }
    // Blocks the change signal while the list is rebuilt, so kargocomboChange does not run once
    // per added item.
    const QSignalBlocker quiet(kargocombo);
    kargocombo->clear();
    // The blank entry at index 0 stands for "no carrier", and Button1Click treats only index > 0
    // as a choice. For example, one carrier gives count 2 and is picked at once; two carriers give
    // count 3 and neither is picked.
    kargocombo->addItem(QStringLiteral(" "));
    const int adi = kargo->fieldIndex(u"ADI");
    for (std::size_t r = 0; adi >= 0 && r < kargo->recordCount(); ++r)
        kargocombo->addItem(kargo->value(r, adi).toString());
    if (kargocombo->count() == 2) {
        kargocombo->setCurrentIndex(1);
        kargocomboChange();
    }
}

void TONAYSIP::kargocomboChange()
{
    try {
        const int adi = kargo->fieldIndex(u"ADI");
        const int uyari = kargo->fieldIndex(u"UYARI");
        const QString chosen = kargocombo->currentText();
        for (std::size_t r = 0; adi >= 0 && r < kargo->recordCount(); ++r) {
            // Matches by the shown name, so when names repeat, the first row with that name wins.
            if (kargo->value(r, adi).toString() == chosen) {
                uyarikargo->setText(uyari >= 0 ? kargo->value(r, uyari).toString() : QString());
                return;
            }
        }
        uyarikargo->clear();
    } catch (...) {
        uyarikargo->clear();
    }
}

void TONAYSIP::Button1Click()
{
    if (teslimIndex() < 0) {
        ShowWarning(QStringLiteral("Lütfen Teslim Durumu Seçiniz !"), this);
        return;
    }
    if (kargoIndex() < 0) {
        ShowWarning(QStringLiteral("Lütfen Kargo Türünü Seçiniz !"), this);
        return;
    }
    // The carrier is found by name and its SIRANO goes into KN. If no row carries that name, KN
    // keeps its previous value.
    if (kargocombo->currentIndex() > 0) {
        const int adi = kargo->fieldIndex(u"ADI");
        const QString chosen = kargocombo->currentText();
        for (std::size_t r = 0; adi >= 0 && r < kargo->recordCount(); ++r) {
            if (kargo->value(r, adi).toString() == chosen) {
                kargo->setRecNo(r);
                KN = kargo->asInteger(u"SIRANO");
                break;
            }
        }
        // These are the server ids stored on the buttons, not positions in the groups.
        td = teslimId(teslimIndex());
        kt = kargoId(kargoIndex());
        accept();
        return;
    }
    // Reached when the combo still shows the blank entry.
    ShowWarning(QStringLiteral("Lütfen Kargo  Seçiniz !"), this);
    kargocombo->setFocus();
}
