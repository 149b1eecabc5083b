#pragma once

// The one dialog through which basket lines are made and changed: it shows a
// stock item, takes the quantity (and, for salespeople, the price and the
// four successive discount rates) and computes the line on the fly. The
// openers and the senders live in the main window.

#include "quantitybox.h"

#include <QDialog>

#include <cstdint>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;
class TAsyncResim;

namespace qv {
class AnimatedPicture;
class CurrencyEdit;
} // namespace qv

struct DiscountResult
{
    double DiscountAmount = 0; // gross minus net, not rounded
    double NetTotal = 0;       // the net line amount, rounded to 2 decimals
    double NetUnitPrice = 0;   // NetTotal per unit, rounded to 2 decimals
};

// The successive discounts on a gross amount for a quantity; rates of 0 or
// below are skipped, a quantity of 0 gives a unit price of 0.
DiscountResult ComputeDiscounts(
    double gross, double d1, double d2, double d3, double d4, int quantity);

class Tstokayarinti : public QDialog
{
    Q_OBJECT
public:
    // The dialog for one stock number; the opener fills the boxes.
    static Tstokayarinti *Ac(QWidget *owner, std::int32_t _stokno);
    Tstokayarinti(QWidget *owner, std::int32_t _stokno);
    ~Tstokayarinti() override;

    std::int32_t stokno = 0;
    double kdvoran = 0;

    DiscountResult ComputeDiscounts(double gross, double d1, double d2, double d3, double d4) const;
    void Recalculate();
    bool HasDiscount() const;
    // Takes the item's own VAT (kdvoran) out of the price.
    void RemoveVat();

    // The whole-number value of the quantity box; 1 when its text is none.
    int WholeQuantity() const;
    // The quantity to send: the whole number the totals were computed with,
    // when it lies within 1 to 10000; none otherwise.
    std::optional<int> Quantity() const;
    // Closes with the confirm result, or warns and stays open when the
    // quantity cannot be sent.
    void Confirm();

    // Salespeople may change the price and the rates.
    void setPriceEditable(bool on);

    // --- controls (owned by the dialog) ---
    QWidget *Panel1;
    QLabel *barkod;
    QLabel *adi;
    QLabel *finishkod;
    QLabel *marka;
    QLabel *model;
    qv::AnimatedPicture *Image1;
    TAsyncResim *AsyncResim1;
    QWidget *Panel2;
    QPushButton *ParcaliTus1;
    QPushButton *ParcaliTus2;
    qv::QuantityBox *adet;
    QLabel *Label2;
    qv::CurrencyEdit *birimfiyat;
    QLabel *indirimoran;
    qv::CurrencyEdit *indtutar;
    QLabel *Label3;
    qv::CurrencyEdit *kdvdahiltutar;
    QLabel *sLabel6;
    qv::CurrencyEdit *geneltutar;
    QWidget *GridPanel2;
    qv::CurrencyEdit *edindirim1;
    qv::CurrencyEdit *edindirim2;
    qv::CurrencyEdit *edindirim3;
    qv::CurrencyEdit *edindirim4;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormActivate();
    void adetChange();
    void ParcaliTus1Click();
    void ParcaliTus2Click();

    bool m_shown = false;
};
