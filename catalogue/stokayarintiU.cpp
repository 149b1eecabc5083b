/*
 * Builds and runs the add-to-basket dialog: a header of item texts, the stock picture, and a
 * bottom panel with quantity, price, four rate boxes, computed totals and two buttons. A quantity
 * change, or a key release in a money or rate box, runs Recalculate, which applies the rates in
 * turn through ComputeDiscounts and adds VAT from kdvoran. Callers create it with Ac, fill its
 * boxes and kdvoran, then execute it. The first show decides whether the discount row is visible.
 * The dialog is accepted only through Confirm, and only when the quantity is valid.
 */
#include "stokayarintiU.h"

#include "animatedpicture.h"
#include "asyncresimu.h"
#include "currencyedit.h"
#include "dataset.h"
#include "messagedialog.h"
#include "quantitybox.h"
#include "sharedsettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

QFont tahoma(int pixels)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    return f;
}

QPixmap logoPicture()
{
    // An unreadable logo gives an empty pixmap.
    QSvgRenderer renderer(QStringLiteral(":/logo.svg"));
    if (!renderer.isValid())
        return {};
    // The pixmap is a fixed 350 by 100 and stays transparent wherever the SVG draws nothing.
    QPixmap pm(QSize(350, 100));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    renderer.render(&p);
    return pm;
}

} // namespace

DiscountResult ComputeDiscounts(
    double gross, double d1, double d2, double d3, double d4, int quantity)
{
    double net = gross;
    // Rates compound in order, and a rate of 0 or below is skipped: a gross of 200 with rates 10
    // and 5 becomes 180, then 171.
    for (double rate : {d1, d2, d3, d4}) {
        if (rate > 0)
            net = net - net * rate / 100;
    }
    DiscountResult r;
    // Continuing the example: the discount is 29 and the net total 171, and with quantity 2 the
    // net unit price is 85.5; the discount itself is not rounded.
    r.DiscountAmount = gross - net;
    r.NetTotal = qv::RoundTo2Decimals(net);
    // A quantity of 0 gives a unit price of 0 instead of dividing by it.
    r.NetUnitPrice = quantity != 0 ? qv::RoundTo2Decimals(r.NetTotal / quantity) : 0.0;
    return r;
}

Tstokayarinti *Tstokayarinti::Ac(QWidget *owner, std::int32_t _stokno)
{
    // The caller owns the dialog; the callers in this document hold it in a unique_ptr.
    return new Tstokayarinti(owner, _stokno);
}

Tstokayarinti::Tstokayarinti(QWidget *owner, std::int32_t _stokno)
    : QDialog(owner)
    , stokno(_stokno)
{
    setObjectName(QStringLiteral("stokayarinti"));
    setWindowTitle(QStringLiteral("Sepete Ekle"));
    resize(662, 631);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // --- header: caption and value pairs ---
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(97);
    Panel1->setFont(tahoma(11));
    auto *head = new QGridLayout(Panel1);
    head->setContentsMargins(10, 4, 10, 4);
    head->setVerticalSpacing(1);
    // Each pair is a right-aligned caption in column 0 and a selectable value label in column 1;
    // the label is returned for the member.
    const auto pair = [this, head](const QString &caption, const char *name, int row) {
        auto *c = new QLabel(caption, Panel1);
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        head->addWidget(c, row, 0);
        auto *v = new QLabel(Panel1);
        v->setObjectName(QString::fromLatin1(name));
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Read with its caption, not a stop of its own for the keyboard.
        v->setFocusPolicy(Qt::NoFocus);
        c->setBuddy(v);
        head->addWidget(v, row, 1);
        return v;
    };
    barkod = pair(QStringLiteral("Barkod:"), "barkod", 0);
    adi = pair(QStringLiteral("Açıklama:"), "adi", 1);
    finishkod = pair(QStringLiteral("Finish Kod:"), "finishkod", 2);
    marka = pair(QStringLiteral("Marka:"), "marka", 3);
    model = pair(QStringLiteral("Model:"), "model", 4);
    head->setColumnStretch(1, 1);
    root->addWidget(Panel1);

    // --- picture: the server picture under the web picture ---
    auto *pictures = new QWidget(this);
    auto *stack = new QStackedLayout(pictures);
    // StackAll shows both pictures at once, and raising AsyncResim1 puts the web picture over the
    // server picture, which starts as the logo.
    stack->setStackingMode(QStackedLayout::StackAll);
    Image1 = new qv::AnimatedPicture(pictures);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("Stok resmi"));
    Image1->setSpinnerWhenEmpty(false);
    Image1->setProportional(true);
    Image1->setCenter(true);
    Image1->setPixmap(logoPicture());
    AsyncResim1 = new TAsyncResim(pictures);
    AsyncResim1->setObjectName(QStringLiteral("AsyncResim1"));
    AsyncResim1->setAccessibleName(QStringLiteral("Stok resmi"));
    stack->addWidget(Image1);
    stack->addWidget(AsyncResim1);
    AsyncResim1->raise();
    root->addWidget(pictures, 1);

    // --- bottom: rates, values, buttons ---
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(207);
    auto *bottom = new QHBoxLayout(Panel2);
    bottom->setContentsMargins(8, 8, 8, 8);

    // Money boxes start read-only; setPriceEditable unlocks the price and the rates.
    const auto money = [](const char *name, QWidget *parent) {
        auto *e = new qv::CurrencyEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };

    GridPanel2 = new QWidget(Panel2);
    GridPanel2->setObjectName(QStringLiteral("GridPanel2"));
    auto *rates = new QGridLayout(GridPanel2);
    rates->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char *, const char *> rateBoxes[] = {{"İsk", "edindirim1"},
                                                               {"İsk2", "edindirim2"},
                                                               {"İsk3", "edindirim3"},
                                                               {"İsk4", "edindirim4"}};
    qv::CurrencyEdit **rateMembers[] = {&edindirim1, &edindirim2, &edindirim3, &edindirim4};
    // Each rate box gets its caption as buddy, a fixed width and row i of the rate grid.
    for (int i = 0; i < 4; ++i) {
        auto *rateCaption = new QLabel(QString::fromUtf8(rateBoxes[i].first), GridPanel2);
        rates->addWidget(rateCaption, i, 0);
        *rateMembers[i] = money(rateBoxes[i].second, GridPanel2);
        rateCaption->setBuddy(*rateMembers[i]);
        (*rateMembers[i])->setFixedWidth(90);
        rates->addWidget(*rateMembers[i], i, 1);
    }
    // The rate panel stays hidden until a caller shows it for salespeople.
    GridPanel2->setVisible(false);
    bottom->addWidget(GridPanel2);

    auto *values = new QWidget(Panel2);
    values->setFont(tahoma(20));
    auto *grid = new QGridLayout(values);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto caption = [values, grid](const QString &text, const char *name, int row) {
        auto *l = new QLabel(text, values);
        if (name)
            l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 0);
        return l;
    };
    caption(QStringLiteral("Adet:"), nullptr, 0);
    // The limits 1 and 10000 match the range named in Confirm's warning.
    adet = new qv::QuantityBox(1, 10000, values);
    adet->setObjectName(QStringLiteral("adet"));
    // With keyboard tracking, valueChanged follows each keystroke, not only a finished edit.
    adet->setKeyboardTracking(true);
    grid->addWidget(adet, 0, 1);
    Label2 = caption(QStringLiteral("Fiyat:"), "Label2", 1);
    birimfiyat = money("birimfiyat", values);
    Label2->setBuddy(birimfiyat);
    grid->addWidget(birimfiyat, 1, 1);
    indirimoran = caption(QStringLiteral("İndirim:"), "indirimoran", 2);
    indtutar = money("indtutar", values);
    indirimoran->setBuddy(indtutar);
    grid->addWidget(indtutar, 2, 1);
    Label3 = caption(QStringLiteral("KDV Dahil:"), "Label3", 3);
    kdvdahiltutar = money("kdvdahiltutar", values);
    Label3->setBuddy(kdvdahiltutar);
    grid->addWidget(kdvdahiltutar, 3, 1);
    sLabel6 = caption(QStringLiteral("Tutar:"), "sLabel6", 4);
    geneltutar = money("geneltutar", values);
    sLabel6->setBuddy(geneltutar);
    grid->addWidget(geneltutar, 4, 1);
    bottom->addWidget(values, 1);

    auto *buttons = new QVBoxLayout;
    ParcaliTus1 = new QPushButton(QStringLiteral("Sipariş ekle"), Panel2);
    ParcaliTus1->setObjectName(QStringLiteral("ParcaliTus1"));
    ParcaliTus2 = new QPushButton(QStringLiteral("Vazgeç"), Panel2);
    ParcaliTus2->setObjectName(QStringLiteral("ParcaliTus2"));
    for (QPushButton *b : {ParcaliTus1, ParcaliTus2}) {
        // Enter belongs to the boxes: confirm in the quantity, nothing elsewhere.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumSize(140, 80);
        b->setFont(tahoma(16));
        buttons->addWidget(b);
    }
    bottom->addLayout(buttons);
    root->addWidget(Panel2);

    // The quantity's caption names the box for a screen reader.
    if (auto *adetCaption = qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget()))
        adetCaption->setBuddy(adet);
    // Tab runs through the quantity and the value boxes in this order; the rate boxes and buttons
    // are left out of this chain.
    setTabOrder(adet, birimfiyat);
    setTabOrder(birimfiyat, indtutar);
    setTabOrder(indtutar, kdvdahiltutar);
    setTabOrder(kdvdahiltutar, geneltutar);

    // The filter catches Enter and key releases in these boxes; see eventFilter.
    adet->installEventFilter(this);
    for (qv::CurrencyEdit *e : {birimfiyat,
                                indtutar,
                                kdvdahiltutar,
                                geneltutar,
                                edindirim1,
                                edindirim2,
                                edindirim3,
                                edindirim4})
        e->installEventFilter(this);
    // The arithmetic follows the text as typed; the box's own signals cover
    // the arrows and a text it rewrites when it loses the focus.
    connect(
        adet->findChild<QLineEdit *>(), &QLineEdit::textChanged, this, &Tstokayarinti::adetChange);
    connect(adet, &QSpinBox::valueChanged, this, &Tstokayarinti::adetChange);
    connect(adet, &QAbstractSpinBox::editingFinished, this, &Tstokayarinti::adetChange);
    connect(ParcaliTus1, &QPushButton::clicked, this, &Tstokayarinti::ParcaliTus1Click);
    connect(ParcaliTus2, &QPushButton::clicked, this, &Tstokayarinti::ParcaliTus2Click);
    // The quantity has the focus at first, and FormActivate gives it back on every show.
    adet->setFocus();
}

Tstokayarinti::~Tstokayarinti() = default;

void Tstokayarinti::setPriceEditable(bool on)
{
    // The discount, VAT-inclusive and total boxes stay read-only either way.
    for (qv::CurrencyEdit *e : {birimfiyat, edindirim1, edindirim2, edindirim3, edindirim4})
        e->setReadOnly(!on);
}

int Tstokayarinti::WholeQuantity() const
{
    bool ok = false;
    // The text is read with the box's locale; empty or non-numeric text counts as 1, so the totals
    // still show while Quantity() may be empty.
    const int v = adet->locale().toInt(adet->text().trimmed(), &ok);
    return ok ? v : 1;
}

std::optional<int> Tstokayarinti::Quantity() const
{
    // Callers send nothing when this is empty.
    return adet->quantity();
}

void Tstokayarinti::Confirm()
{
    // An invalid quantity keeps the dialog open, with the quantity selected for retyping.
    if (!Quantity()) {
        ShowWarning(QStringLiteral("Miktar 1 ile 10000 arasında bir tam sayı olmalıdır."), this);
        FormActivate();
        return;
    }
    accept();
}

DiscountResult Tstokayarinti::ComputeDiscounts(
    double gross, double d1, double d2, double d3, double d4) const
{
    // Uses the whole quantity as typed, or 1 when the text does not parse.
    return ::ComputeDiscounts(gross, d1, d2, d3, d4, WholeQuantity());
}

void Tstokayarinti::Recalculate()
{
    const int quantity = WholeQuantity();
    // Example: a price of 100, quantity 2 and a rate of 10 give gross 200, net 180 and unit 90;
    // with kdvoran 18 that is 106.2 with VAT and a total of 212.4.
    const double gross = birimfiyat->value() * quantity;
    const DiscountResult r = ComputeDiscounts(
        gross, edindirim1->value(), edindirim2->value(), edindirim3->value(), edindirim4->value());
    indtutar->setValue(r.DiscountAmount);
    kdvdahiltutar->setValue(qv::RoundTo2Decimals(r.NetUnitPrice * (kdvoran / 100 + 1)));
    // The total is the rounded VAT-inclusive unit price, as displayed, times the quantity.
    geneltutar->setValue(qv::RoundTo2Decimals(kdvdahiltutar->value() * quantity));
}

bool Tstokayarinti::HasDiscount() const
{
    // The four rates are summed: 0.5 and 0.5 give 1, which counts as no discount, while 1.5 alone
    // counts.
    return edindirim1->value() + edindirim2->value() + edindirim3->value() + edindirim4->value()
           > 1;
}

void Tstokayarinti::RemoveVat()
{
    // With kdvoran 18 a price of 118 becomes 100; each further press divides again.
    birimfiyat->setValue(birimfiyat->value() / (1 + kdvoran / 100));
}

void Tstokayarinti::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs on the first show only; FormActivate runs on every show.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    FormActivate();
}

void Tstokayarinti::FormShow()
{
    // The discount row is shown or hidden once, from the rates the caller set before showing.
    const bool discount = HasDiscount();
    indirimoran->setVisible(discount);
    indtutar->setVisible(discount);
    Recalculate();
    // The web picture is requested after the first totals, from PictureUrlBase followed by the
    // stock number.
    AsyncResim1->setUrl(PictureUrlBase + QString::number(stokno));
}

void Tstokayarinti::FormActivate()
{
    adet->setFocus();
    adet->selectAll();
}

void Tstokayarinti::adetChange()
{
    Recalculate();
}

void Tstokayarinti::ParcaliTus1Click()
{
    Confirm();
}

void Tstokayarinti::ParcaliTus2Click()
{
    reject();
}

bool Tstokayarinti::eventFilter(QObject *watched, QEvent *event)
{
    // Only key events are handled here; anything else goes to the dialog's default handling.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (event->type() == QEvent::KeyPress) {
        // Enter in the quantity confirms and is consumed, so the box never sees it.
        if (watched == adet && enter) {
            Confirm();
            return true;
        }
        // Enter in the price box is swallowed; in other boxes it goes on to the default handling.
        if (watched == birimfiyat && enter)
            return true;
        return QDialog::eventFilter(watched, event);
    }
    // Key up in any money or rate box: F4 takes the item's VAT out of the price.
    if (watched != adet && !key->isAutoRepeat()) {
        bool consumed = false;
        if (key->key() == Qt::Key_F4) {
            RemoveVat();
            consumed = true;
        }
        // Every other released key recalculates, so typed prices and rates update the totals; only
        // F4 is consumed.
        Recalculate();
        return consumed;
    }
    return QDialog::eventFilter(watched, event);
}
