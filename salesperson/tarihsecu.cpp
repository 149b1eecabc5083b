/*
 * A small modal date chooser: two calendar pickers that start at today, a default button that
 * accepts, and accessors that turn each picked date into a day number at midnight. Callers show
 * it, read Date1 and Date2 after it is accepted, and may first hide the second row for a report
 * that needs one date.
 */
#include "tarihsecu.h"

#include "dataset.h"

#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Fixing the time at 00:00 makes every date map to a whole day number, whatever the clock said
// when the picker was created.
double dayNumberOf(const QDate &date)
{
    return qv::toDayNumber(QDateTime(date, QTime(0, 0)));
}

QDateEdit *datePicker(QWidget *parent, const char *name)
{
    auto *picker = new QDateEdit(QDate::currentDate(), parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return picker;
}

} // namespace

Ttarihsec::Ttarihsec(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("tarihsec"));
    setWindowTitle(QStringLiteral("Tarih Seç"));
    auto *grid = new QGridLayout(this);
    Label1 = new QLabel(QStringLiteral("Tarih 1:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DateTimePicker1 = datePicker(this, "DateTimePicker1");
    Label2 = new QLabel(QStringLiteral("Tarih 1:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    DateTimePicker2 = datePicker(this, "DateTimePicker2");
    Label1->setBuddy(DateTimePicker1);
    // Both captions read "Tarih 1:"; the second picker is told apart by name.
    DateTimePicker2->setAccessibleName(QStringLiteral("Tarih 2"));
    Button1 = new QPushButton(QStringLiteral("Seç"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // As the default button, it accepts the dialog when Enter is pressed in either picker.
    Button1->setDefault(true);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DateTimePicker1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(DateTimePicker2, 1, 1);
    grid->addWidget(Button1, 2, 1, Qt::AlignRight);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// This only hides the row: Date2 still reads the hidden picker, which holds today unless it was
// changed.
void Ttarihsec::HideSecondDate()
{
    Label2->setVisible(false);
    DateTimePicker2->setVisible(false);
}

double Ttarihsec::Date1() const
{
    return dayNumberOf(DateTimePicker1->date());
}

double Ttarihsec::Date2() const
{
    return dayNumberOf(DateTimePicker2->date());
}

void Ttarihsec::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DateTimePicker1->setFocus();
}
