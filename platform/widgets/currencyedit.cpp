/*
 * The stored number in m_value is the authority. Each edit reparses the text into it without
 * touching the text. Only editingFinished rewrites the text from the number in the display format,
 * and setValue and setDisplayFormat do the same at once.
 */
#include "currencyedit.h"

#include "dataset.h"

namespace qv {

CurrencyEdit::CurrencyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, &CurrencyEdit::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &CurrencyEdit::reformat);
    setValue(0);
}

bool CurrencyEdit::parse(const QString &text, double &out, const QLocale &locale)
{
    QString t = text.trimmed();
    // Group separators are removed wherever they stand before the text is converted.
    t.remove(locale.groupSeparator());
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = locale.toDouble(t, &ok);
    if (ok)
        out = v;
    return ok;
}

void CurrencyEdit::onTextEdited(const QString &text)
{
    double v = 0;
    // Unparsable or empty text sets the value to 0, not to the previous value.
    m_value = parse(text, v, locale()) ? v : 0.0;
}

void CurrencyEdit::setValue(double value)
{
    m_value = value;
    setText(FormatFloat(m_format, value, locale()));
}

void CurrencyEdit::setDisplayFormat(const QString &format)
{
    m_format = format;
    setValue(m_value);
}

void CurrencyEdit::reformat()
{
    setValue(value());
}

} // namespace qv
