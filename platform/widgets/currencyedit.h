#pragma once

// A money or rate box: shows its value in a display format in the user's
// locale, also while it is being edited, and reads what the user typed back
// as a number.

#include <QLineEdit>
#include <QLocale>

namespace qv {

class CurrencyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CurrencyEdit(QWidget *parent = nullptr);

    // The number the box holds, unrounded; typing sets it to what the text
    // reads as (0 when it is no number).
    double value() const { return m_value; }
    void setValue(double value);

    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString &format);

    // Reads money text as the user writes it: group separators of the locale
    // are ignored. False when the text is no number.
    static bool parse(const QString &text, double &out, const QLocale &locale = QLocale());

private:
    void reformat();
    void onTextEdited(const QString &text);

    double m_value = 0;
    QString m_format = QStringLiteral("#,###,##0.00");
};

} // namespace qv
