#pragma once

// The invoice detail of a statement row: the invoice lines, the document's
// header values and its totals.

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class TSonucBilgisi;

namespace qv {
class DBGrid;
class Dataset;
class SQLConnection;
} // namespace qv

class Tayrinti_fatura : public QDialog
{
    Q_OBJECT
public:
    explicit Tayrinti_fatura(QWidget *owner = nullptr);
    ~Tayrinti_fatura() override;

    std::unique_ptr<qv::Dataset> fatura; // the lines
    std::unique_ptr<qv::Dataset> alt;    // one row of totals

    // The two fetches over the main connection; false when it could not be
    // opened (the check has said so).
    bool FaturaAl(qv::SQLConnection &bagc, int CARINO, int IDNO);
    bool FaturaAltAl(qv::SQLConnection &bagc, int IDNO);

    // Fits the columns, fills totals and header, sizes the window and gives
    // the lines' amounts the money format. Throws when there are no totals.
    void EnIyile();
    void KapatClick();
    void Button2Click();

    qv::DBGrid *cxGrid1;
    // "Evrak Bilgileri"
    QLabel *tarihl;
    QLabel *evrakcinsil;
    QLabel *temsilcil;
    QLabel *evraknol;
    QLabel *vadel;
    // totals
    QLabel *toplaml;
    QLabel *indiriml;
    QLabel *aratoplaml;
    QLabel *vergil;
    QLabel *geneltoplaml;
    QPushButton *Kapat;
    QPushButton *Button2;
};

// The invoice window of a statement row, filled, sized and shown modally.
// Without totals the error goes to the default error box and nothing opens.
void OpenInvoiceDetail(QWidget *owner,
                       qv::SQLConnection &bagc,
                       const TSonucBilgisi &bilgi,
                       int IDNO);
// The same window filled and sized but not shown; nullptr when the error
// was shown instead.
std::unique_ptr<Tayrinti_fatura> PrepareInvoiceDetail(QWidget *owner,
                                                      qv::SQLConnection &bagc,
                                                      const TSonucBilgisi &bilgi,
                                                      int IDNO);
