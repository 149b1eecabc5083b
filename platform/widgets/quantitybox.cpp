#include "quantitybox.h"

#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace qv {

namespace {

std::optional<int> wholeNumber(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const int v = locale.toInt(text.trimmed(), &ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

QuantityBox::QuantityBox(int lowest, int highest, QWidget *parent)
    : QSpinBox(parent)
    , m_lowest(lowest)
    , m_highest(highest)
{
    // The box's own range takes any whole number, so that neither typing nor
    // leaving the box turns a refused number into an accepted one.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // A text that is no number becomes 0 when the box is left, not the last
    // number: something that cannot be sent stays so.
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setValue(lowest);
}

std::optional<int> QuantityBox::typed() const
{
    return wholeNumber(lineEdit()->text(), locale());
}

std::optional<int> QuantityBox::quantity() const
{
    const std::optional<int> v = typed();
    if (!v || *v < m_lowest || *v > m_highest)
        return std::nullopt;
    return v;
}

void QuantityBox::stepBy(int steps)
{
    const qint64 next = std::clamp<qint64>(qint64(value()) + steps, m_lowest, m_highest);
    setValue(int(next));
    selectAll();
}

QValidator::State QuantityBox::validate(QString &text, int &) const
{
    // Anything may be typed; what is not a whole number is left to the confirm.
    return wholeNumber(text, locale()) ? QValidator::Acceptable : QValidator::Intermediate;
}

int QuantityBox::valueFromText(const QString &text) const
{
    return wholeNumber(text, locale()).value_or(0);
}

QAbstractSpinBox::StepEnabled QuantityBox::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    StepEnabled e = StepNone;
    if (value() < m_highest)
        e |= StepUpEnabled;
    if (value() > m_lowest)
        e |= StepDownEnabled;
    return e;
}

} // namespace qv
