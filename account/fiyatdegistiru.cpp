/*
 * A price-change dialog with two currency fields, price and discount percent, that recomputes the
 * net and VAT-inclusive prices on every key release. The computation reads the fields' text, not
 * the committed spin-box value, so the result labels follow what is typed. The caller sets kdvoran
 * and the fields before exec, then reads Fiyat and Iskonto after Accepted. Degistir checks the
 * price and discount ranges and either accepts or warns.
 */
#include "fiyatdegistiru.h"

#include "dataset.h"
#include "messagedialog.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

const QString CurrencyFormat = QStringLiteral(",0.00 TL;-,0.00 TL");
const QString ResultFormat = QStringLiteral("#,###,##00.00");

// A currency field that shows its money format while editing too.
class CurrencyEdit : public QDoubleSpinBox
{
public:
    explicit CurrencyEdit(QWidget *parent)
        : QDoubleSpinBox(parent)
    {
        setDecimals(2);
        setButtonSymbols(QAbstractSpinBox::NoButtons);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    // The value is shown with the TL currency format in the field's locale, also while editing.
    QString textFromValue(double value) const override
    {
        return qv::FormatFloat(CurrencyFormat, value, locale());
    }

    double valueFromText(const QString &text) const override
    {
        bool ok = false;
        const double v = parse(text, &ok);
        return ok ? v : 0.0;
    }

    // Empty text or a lone minus counts as intermediate so the user can keep typing; text that
    // does not parse is refused; a number outside the range is intermediate.
    QValidator::State validate(QString &text, int &) const override
    {
        QString plain = stripped(text);
        if (plain.isEmpty() || plain == QStringLiteral("-"))
            return QValidator::Intermediate;
        bool ok = false;
        const double v = parse(text, &ok);
        if (!ok)
            return QValidator::Invalid;
        return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }

    // Drops a trailing "TL" and the locale's group separators, then parses with the field's
    // locale.
    double parse(const QString &text, bool *ok) const
    {
        QString plain = stripped(text);
        plain.remove(locale().groupSeparator());
        return locale().toDouble(plain, ok);
    }

private:
    // Trims around a trailing "TL" as well, so both "12,50 TL" and "12,50" reduce to the bare
    // number.
    static QString stripped(const QString &text)
    {
        QString s = text.trimmed();
        if (s.endsWith(QStringLiteral("TL")))
            s.chop(2);
        return s.trimmed();
    }
};

// Calls back on every key release of a field.
class KeyUpFilter : public QObject
{
public:
    KeyUpFilter(std::function<void()> onKeyUp, QObject *parent)
        : QObject(parent)
        , m_onKeyUp(std::move(onKeyUp))
    {}

protected:
    // The callback runs on each key release; the event then continues to the line edit.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease)
            m_onKeyUp();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onKeyUp;
};

} // namespace

// A CurrencyEdit parses its full shown text, currency suffix included; any other spin box uses
// cleanText. Infinite or NaN results count as no number.
std::optional<double> CurrencyFieldNumber(const QDoubleSpinBox &field)
{
    bool ok = false;
    double v = 0;
    if (const auto *edit = dynamic_cast<const CurrencyEdit *>(&field))
        v = edit->parse(field.text(), &ok);
    else
        v = field.locale().toDouble(field.cleanText(), &ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

double CurrencyFieldValue(const QDoubleSpinBox &field)
{
    return CurrencyFieldNumber(field).value_or(0.0);
}

Tfiyatdegistir::Tfiyatdegistir(QWidget *owner)
    : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("fiyatdegistir"));
    setWindowTitle(QStringLiteral("Fiyat Değiştir"));
    setSizeGripEnabled(true);

    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    root->addLayout(form);

    _fiyat = new CurrencyEdit(this);
    _fiyat->setObjectName(QStringLiteral("_fiyat"));
    // A price below zero is no price; the server refuses it as well.
    _fiyat->setRange(0, 999999999.99);
    form->addRow(QStringLiteral("Fiyat:"), _fiyat);

    _iskonto = new CurrencyEdit(this);
    _iskonto->setObjectName(QStringLiteral("_iskonto"));
    // The discount is a percentage, so 0 to 100.
    _iskonto->setRange(0, 100);
    form->addRow(QStringLiteral("İndirim Oranı %:"), _iskonto);

    LBLNET = new QLabel(QStringLiteral("Net Fiyat:"), this);
    LBLNET->setObjectName(QStringLiteral("LBLNET"));
    LBLNET->setTextFormat(Qt::PlainText);
    root->addWidget(LBLNET);
    LABELKDV = new QLabel(QStringLiteral("KDV Dahil Fiyat:"), this);
    LABELKDV->setObjectName(QStringLiteral("LABELKDV"));
    LABELKDV->setTextFormat(Qt::PlainText);
    root->addWidget(LABELKDV);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Değiştir"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Vazgeç"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &Tfiyatdegistir::Degistir);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // The key events go to the line edit inside the spin box.
    _fiyat->findChild<QLineEdit *>()->installEventFilter(
        new KeyUpFilter([this] { _fiyatKeyUp(); }, this));
    _iskonto->findChild<QLineEdit *>()->installEventFilter(
        new KeyUpFilter([this] { _iskontoKeyUp(); }, this));
}

void Tfiyatdegistir::_fiyatKeyUp()
{
    Hesapla();
}

void Tfiyatdegistir::_iskontoKeyUp()
{
    Hesapla();
}

void Tfiyatdegistir::Hesapla()
{
    const double p = Fiyat();
    const double d = Iskonto();
    // Example: price 100 and discount 10 give a net of 90; with kdvoran 18 the VAT-inclusive label
    // shows 106.20. A discount of 0 or less leaves the price as it is.
    const double n = d > 0 ? p - d * p / 100 : p;
    LBLNET->setText(qv::FormatFloat(ResultFormat, n));
    LABELKDV->setText(qv::FormatFloat(ResultFormat, n * (1 + kdvoran / 100)));
}

double Tfiyatdegistir::Fiyat() const
{
    return CurrencyFieldValue(*_fiyat);
}

double Tfiyatdegistir::Iskonto() const
{
    return CurrencyFieldValue(*_iskonto);
}

void Tfiyatdegistir::Degistir()
{
    const std::optional<double> fiyat = CurrencyFieldNumber(*_fiyat);
    QString refusal;
    // A missing, zero or over-maximum price is refused before the discount is checked, so only one
    // warning is shown at a time.
    if (!fiyat || *fiyat <= 0 || *fiyat > _fiyat->maximum())
        refusal = QStringLiteral("Fiyat sıfırdan büyük bir sayı olmalıdır.");
    else if (!(Iskonto() >= 0 && Iskonto() <= _iskonto->maximum()))
        refusal = QStringLiteral("İndirim oranı 0 ile 100 arasında olmalıdır.");
    if (!refusal.isEmpty()) {
        ShowWarning(refusal, this);
        return;
    }
    accept();
}
