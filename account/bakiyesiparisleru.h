#pragma once

// Open order balances: the order lines of the account not yet fully
// delivered, with their totals and the order information of the focused
// line. The same window is embedded in the main window's page "Bakiyeler"
// and opened modally from the previous orders.

#include <QDialog>

#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TSiparisDipAyrinti;
class TSonucBilgisi;

namespace qv {
class DBGrid;
class Dataset;
class SQLConnection;
} // namespace qv

class Tbakiyesiparisler : public QDialog
{
    Q_OBJECT
public:
    explicit Tbakiyesiparisler(QWidget *owner = nullptr);
    ~Tbakiyesiparisler() override;

    // Set by the opener before loading; borrowed.
    qv::SQLConnection *bagim = nullptr;
    TSonucBilgisi *bilgi = nullptr;

    std::unique_ptr<qv::Dataset> bakiyesepet;
    std::unique_ptr<TSiparisDipAyrinti> asagi;

    // The user type's columns: the embedded page also shows the order
    // counts of salespeople, the modal window does not.
    void ApplyUserType(int MusteriTipi, bool embedded);
    // The window as a borderless child filling the page, without "Kapat".
    void EmbedIn(QWidget *page);

    // Fetches the lines and recomputes the totals; throws on failure.
    void BakiyeAlalim();
    void ToplamHesapla();
    void SiparisBilgisiGoster();
    void Goster();

    void cxGridDBTableView1FocusedRecordChanged();
    void B1Click();
    void B2Click();
    void F1Click();
    void Button1Click();
    void Button2Click();
    void cxGrid2Resize();

    // The screen width the column rule compares with 1152; a test may fix it
    // (0 goes back to the real screen).
    int ScreenWidth() const;
    void setScreenWidth(int pixels) { m_screenWidth = pixels; }

    // --- controls (owned by the window through their parents) ---
    qv::DBGrid *cxGrid2;
    QMenu *PopupMenu1;
    QAction *B1;
    QAction *B2;
    QAction *F1;
    QLabel *_sipdurun;
    QLabel *_teslimcinsi;
    QLabel *_kargocinsi;
    QLabel *_kargo;
    QLabel *_veren;
    QPlainTextEdit *_sizin;
    QPlainTextEdit *_bizim;
    QLabel *aratoplaml;
    QLabel *indiriml;
    QLabel *nettutarl;
    QLabel *vergil;
    QLabel *geneltoplaml;
    QPushButton *Button1;
    QPushButton *Button2;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildGrid();
    QWidget *BuildLegend();
    QWidget *BuildBottom();
    // The focused row's dataset row, or -1.
    int FocusedRow() const;
    // Runs a change; the server's count tells whether it was made.
    void Report(int changed, const QString &done, const QString &refused);

    int m_screenWidth = 0;
    int m_infoRow = -1; // the record whose order information is shown
    bool m_embedded = false;
};

// sTabbakiyelerShow: a new window embedded in the page and loaded. When
// the first load fails the error is shown, nothing is embedded and the
// result is nullptr. The page owns the window; sTabbakiyelerHide deletes it.
Tbakiyesiparisler *EmbedBakiyeSiparisler(QWidget *page,
                                         qv::SQLConnection *bagc,
                                         TSonucBilgisi *bilgi);

// SipariBakiyeleriniz1Click: loads, sizes and shows the window modally,
// then frees it. A failed first load shows the error and opens nothing.
void ShowBakiyeSiparisler(QWidget *owner, qv::SQLConnection *bagc, TSonucBilgisi *bilgi);
