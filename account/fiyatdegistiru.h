#pragma once

// The price dialog of the open balances (user type 2): unit price and
// discount rate, with the net and VAT-inclusive price they give.

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

class Tfiyatdegistir : public QDialog
{
    Q_OBJECT
public:
    explicit Tfiyatdegistir(QWidget *owner = nullptr);

    QDoubleSpinBox *_fiyat;
    QDoubleSpinBox *_iskonto; // 0 to 100
    QLabel *LBLNET;
    QLabel *LABELKDV;
    QPushButton *Button1; // "Değiştir"
    QPushButton *Button2; // "Vazgeç"

    void _fiyatKeyUp();
    void _iskontoKeyUp();
    // The result labels from what the fields show now.
    void Hesapla();
};

// What a currency field shows, read as a number; 0 when it cannot be read.
double CurrencyFieldValue(const QDoubleSpinBox &field);
