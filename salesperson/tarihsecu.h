#pragma once

// The date dialog of the reports: one or two dates, both today at first.

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

class Ttarihsec : public QDialog
{
    Q_OBJECT
public:
    explicit Ttarihsec(QWidget *owner = nullptr);

    // For a report that needs one date.
    void HideSecondDate();
    // The chosen dates as day numbers, without time of day.
    double Date1() const;
    double Date2() const;

    QLabel *Label1;
    QDateEdit *DateTimePicker1;
    QLabel *Label2;
    QDateEdit *DateTimePicker2;
    QPushButton *Button1;

protected:
    void showEvent(QShowEvent *event) override;
};
