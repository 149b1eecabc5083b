#pragma once

// The customer selection of salespeople: order status counters, customer
// lists by search or by state, the focused customer's details, its open
// order balances and account reports, and the choice of the customer the
// main window then works for.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class TSonucBilgisi;

namespace qv {
class DBGrid;
class Dataset;
class SQLConnection;
class UpperCaseEdit;
} // namespace qv

// The text a customer search sends: every "ı" as "i", blanks trimmed.
QString CustomerSearchText(const QString &typed);

// DocumentsFolder + "/rapor" + number + ".pdf"; the number is the report's
// plus the customer's.
QString ReportFilePath(int number);

class Tseccari : public QDialog
{
    Q_OBJECT
public:
    explicit Tseccari(QWidget *owner = nullptr);
    ~Tseccari() override;

    // Set by the opener; both borrowed. bilgim is the login record itself:
    // choosing a customer writes into it.
    qv::SQLConnection *bag = nullptr;
    TSonucBilgisi *bilgim = nullptr;
    std::unique_ptr<qv::Dataset> CARILER;

    // Counters, called by the opener before showing; throw on failure.
    void SepetSayisiYaz();
    void TusSonuclari();

    // Throw on failure; the handlers below show the error.
    void SearchCustomers();
    void ListCustomersByStatus(int code);
    void SelectCustomer();
    void FetchReport(
        int raporno, std::int32_t carino, const QString &saticiadi, double tarih1, double tarih2);

    void NEdit1KeyDown(int key);
    void sBitBtn2Click();
    void sepettusClick();
    void alinditusClick();
    void onaylanditusClick();
    void goruldutusClick();
    void parcalihazirlandiClick();
    void hazirlanditusClick();
    void sevktusClick();
    void cxGrid1DBTableView1FocusedRecordChanged();
    void Button1Click();
    void cxGrid1DBTableView1DblClick();
    void Button2Click();
    void C1Click();
    void B1Click();
    void CariAlSatTablosuSatcl1Click();
    void CariTopluAlacakVadeleri1Click();

    // Runs the modal windows this window opens; a test may take them over.
    std::function<int(QDialog &)> execDialog;

    // --- controls (owned by the window through their parents) ---
    QPushButton *sBitBtn2;
    QPushButton *sepettus;
    QPushButton *alinditus;
    QPushButton *onaylanditus;
    QPushButton *goruldutus;
    QPushButton *parcalihazirlandi;
    QPushButton *hazirlanditus;
    QPushButton *sevktus;
    qv::UpperCaseEdit *NEdit1;
    qv::DBGrid *cxGrid1;
    QGroupBox *GroupBox1; // "Cari Bilgileri"
    QLabel *carikodl;
    QLabel *cariadil;
    QLabel *yetkilil;
    QLabel *ozelkodl;
    QLabel *anagrupl;
    QLabel *altgrupl;
    QLabel *adresl;
    QLabel *vergil;
    QLabel *telefonl;
    QLabel *faxl;
    QLabel *gsml;
    QLabel *emaill;
    QLabel *indiriml;
    QLabel *vadel;
    QLabel *bakiyel;
    QPushButton *Button1;
    QPushButton *Button2;
    QMenu *PopupMenu1;
    QAction *C1;
    QAction *N1;
    QAction *B1;
    QAction *N2;
    QAction *CariAlSatTablosuSatcl1;
    QAction *CariTopluAlacakVadeleri1;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildTopBar();
    void BuildGrid();
    void BuildDetails();
    void FillList(class TServerMethods1Client &proxy, int code, const QString &text);
    // The focused row's CARINO; 0 when no row is focused.
    std::int32_t FocusedCustomer() const;
    int execModal(QDialog &dialog);
};
