/*
 * A modal tool dialog that shows the read-only facts of one balance line next to a quantity box
 * for the new balance. The caller fills the labels, calls exec, and after Accepted reads the value
 * through Bakiye. An event filter on the box and its inner line edit turns Enter into Degistir.
 * Degistir validates through Bakiye and either accepts or warns and keeps the dialog open.
 * showEvent focuses and selects the box, so the first key typed replaces the shown number.
 */
#include "bakiyedegistiru.h"

#include "messagedialog.h"
#include "quantitybox.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tbakiyedegistir::Tbakiyedegistir(QWidget *owner)
    : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("bakiyedegistir"));
    setWindowTitle(QStringLiteral("Bakiye Değiştir"));

    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    root->addLayout(grid);
    int row = 0;
    // Adds one row to the grid: a right-aligned caption in column 0 and a plain-text value label
    // in column 1, then advances the shared row counter. Plain text makes markup characters in
    // stock data show literally. The optional out-parameter hands back the caption so it can be
    // hidden later.
    const auto line = [this, grid, &row](const char *name,
                                         const QString &caption,
                                         QLabel **captionLabel = nullptr) {
        auto *c = new QLabel(caption, this);
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(c, row, 0);
        auto *v = new QLabel(this);
        v->setObjectName(QString::fromLatin1(name));
        v->setTextFormat(Qt::PlainText);
        grid->addWidget(v, row, 1);
        ++row;
        if (captionLabel)
            *captionLabel = c;
        return v;
    };
    barkod = line("barkod", QStringLiteral("Barkod:"));
    adi = line("adi", QStringLiteral("Açıklama:"));
    finishkod = line("finishkod", QStringLiteral("Finish Kod:"));
    marka = line("marka", QStringLiteral("Marka:"));
    model = line("model", QStringLiteral("Model:"));
    alinansiparis = line("alinansiparis", QStringLiteral("Alınan sipariş:"));
    teslimedilen = line("teslimedilen", QStringLiteral("Teslim Edilen:"));
    // The caption is kept in m_elimizdeCaption so that setElimizdeVisible can hide or show it
    // together with its value.
    elimizde = line("elimizde", QStringLiteral("Elimizde:"), &m_elimizdeCaption);
    eskibakiye = line("eskibakiye", QStringLiteral("Eski bakiye:"));

    auto *caption = new QLabel(QStringLiteral("Yeni bakiye:"), this);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(caption, row, 0);
    // The 1 to 1000 range is the same range that the warning in Degistir names.
    adet = new qv::QuantityBox(1, 1000, this);
    adet->setObjectName(QStringLiteral("adet"));
    grid->addWidget(adet, row, 1);
    caption->setBuddy(adet);
    adet->installEventFilter(this);
    // Keys typed into the box arrive at its inner QLineEdit, so the filter watches both the box
    // and that edit.
    adet->findChild<QLineEdit *>()->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Değiştir"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Vazgeç"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Enter belongs to the spin field, not to a default button.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &Tbakiyedegistir::Degistir);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tbakiyedegistir::setElimizdeVisible(bool visible)
{
    elimizde->setVisible(visible);
    m_elimizdeCaption->setVisible(visible);
}

bool Tbakiyedegistir::adetKeyDown(int key)
{
    // Any other key returns false, so the event filter lets it reach the box unchanged.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    Degistir();
    return true;
}

std::optional<int> Tbakiyedegistir::Bakiye() const
{
    return adet->quantity();
}

void Tbakiyedegistir::Degistir()
{
    // An empty result means the text is not a whole number from 1 to 1000. The dialog warns,
    // refocuses and selects the text for retyping, and stays open.
    if (!Bakiye()) {
        ShowWarning(QStringLiteral("Yeni bakiye 1 ile 1000 arasında bir tam sayı olmalıdır."),
                    this);
        adet->setFocus();
        adet->selectAll();
        return;
    }
    accept();
}

bool Tbakiyedegistir::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && (watched == adet || watched == adet->findChild<QLineEdit *>())) {
        // Returning true consumes Enter, so neither the box nor the dialog's own key handling sees
        // it.
        if (adetKeyDown(static_cast<QKeyEvent *>(event)->key()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tbakiyedegistir::showEvent(QShowEvent *event)
{
    // The base showEvent runs first. Focus and selection are then applied to the now visible box.
    QDialog::showEvent(event);
    adet->setFocus();
    adet->selectAll();
}
