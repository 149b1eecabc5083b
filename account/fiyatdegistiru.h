#pragma once

// The price dialog of the open balances (user type 2): unit price and
// discount rate, with the net and VAT-inclusive price they give.

#include <QDialog>

#include <optional>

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
    double kdvoran = 0;   // the line's VAT rate in percent

    void _fiyatKeyUp();
    void _iskontoKeyUp();
    // The result labels from what the fields show now.
    void Hesapla();
    // What the fields show, read as numbers (0 when unreadable).
    double Fiyat() const;
    double Iskonto() const;
    // Closes with OK, or warns and stays open when the price or the rate
    // cannot be sent.
    void Degistir();
};

// What a currency field shows, read as a number; none when it cannot be read.
std::optional<double> CurrencyFieldNumber(const QDoubleSpinBox &field);
// The same, 0 when it cannot be read.
double CurrencyFieldValue(const QDoubleSpinBox &field);
