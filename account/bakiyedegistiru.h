#pragma once

// The quantity dialog of the open balances: the line's facts and the new
// open quantity.

#include "quantitybox.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;

class Tbakiyedegistir : public QDialog
{
    Q_OBJECT
public:
    explicit Tbakiyedegistir(QWidget *owner = nullptr);

    // Read-only values beside their captions.
    QLabel *barkod;
    QLabel *adi;
    QLabel *finishkod;
    QLabel *marka;
    QLabel *model;
    QLabel *alinansiparis;
    QLabel *teslimedilen;
    QLabel *elimizde;
    QLabel *eskibakiye;
    qv::QuantityBox *adet; // "Yeni bakiye:", 1 to 1000
    QPushButton *Button1;  // "Değiştir"
    QPushButton *Button2;  // "Vazgeç"

    // Hides "Elimizde:" with its value (customer users).
    void setElimizdeVisible(bool visible);

    // Enter confirms; true when it took the key.
    bool adetKeyDown(int key);
    // The new open quantity as typed, when it is a whole number from 1 to 1000.
    std::optional<int> Bakiye() const;
    // Closes with OK, or warns and stays open when the quantity cannot be sent.
    void Degistir();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_elimizdeCaption;
};
