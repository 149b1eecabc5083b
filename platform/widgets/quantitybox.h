#pragma once

// A whole-number quantity box. Its arrows keep within its limits, but what
// is typed stays as typed: the box never clamps a typed number on its own,
// so the quantity a dialog computes with is the one it would send, and
// quantity() tells whether that one may be sent.

#include <QSpinBox>

#include <optional>

namespace qv {

class QuantityBox : public QSpinBox
{
public:
    QuantityBox(int lowest, int highest, QWidget *parent = nullptr);

    int lowest() const { return m_lowest; }
    int highest() const { return m_highest; }

    // The typed text as a whole number within the limits; none otherwise.
    std::optional<int> quantity() const;

    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    int valueFromText(const QString &text) const override;
    StepEnabled stepEnabled() const override;

private:
    // The typed text as a whole number, whatever its size.
    std::optional<int> typed() const;

    int m_lowest;
    int m_highest;
};

} // namespace qv
