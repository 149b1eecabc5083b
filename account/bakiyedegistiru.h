#pragma once

// The quantity dialog of the open balances: the line's facts and the new
// open quantity.

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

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
    QSpinBox *adet;       // "Yeni bakiye:", 1 to 1000
    QPushButton *Button1; // "Değiştir"
    QPushButton *Button2; // "Vazgeç"

    // Hides "Elimizde:" with its value (customer users).
    void setElimizdeVisible(bool visible);

    // Enter closes with OK when the value is above 0; true when it took the key.
    bool adetKeyDown(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_elimizdeCaption;
};
