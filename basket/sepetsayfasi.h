#pragma once

// The basket page: the server's basket of the account, the marks of the
// lines that go into the next order, the totals of the marked lines,
// deleting lines, the export, and sending the order. It fills the tab
// "Sepet" of the main window and borrows the connection, the login record,
// the caption and the modal running from its host.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class IPageHost;
class PageLoad;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace qv {
class DBGrid;
class Dataset;
} // namespace qv

// An open dataset with at least one row; with at least one marked line.
bool HasRows(const qv::Dataset &dataset);
bool HasLinesToSend(const qv::Dataset &dataset);

// Where the basket is exported; the dialog itself is made when it is needed.
struct TSaveDialog
{
    QString Filter;
    QString FileName;
};

class TSepetSayfasi : public QWidget
{
    Q_OBJECT
public:
    // A child of tab, whose caption carries the line count; the host puts
    // it into the tab's layout. busyIndicator (the toolbar's gifsepet)
    // shows while a load runs.
    TSepetSayfasi(IPageHost &host, QWidget *tab, QWidget *busyIndicator);
    ~TSepetSayfasi() override;

    void ssepetShow();
    // On the UI thread (with totals and caption) or as a page load's step.
    void LoadBasket();
    void FinishBasketLoad();
    void ComputeBasketTotals();
    bool UpdateLineSelection(std::int32_t line, std::int32_t selection);
    void CariBakiyeUyariBak();
    void cxGridDBTableView1DblClick();
    void Deitir1Click();
    // The mark of a basket line, on and off; what a double-click on the
    // mark and Space on the line do.
    void ToggleMark(int row);
    void SatrSil1Click();
    void HepsiniSil1Click();
    void Button4Click();
    void Button5Click();
    void Button1Click();
    void Button2Click();
    void cxGrid2Resize();
    void LayoutBasketGrid();
    bool basketLoading() const;
    // Sending: true when the order was saved.
    bool SendOrder(std::int32_t carrier,
                   std::int32_t cargoType,
                   const QString &message,
                   std::int32_t deliveryKind);

    std::unique_ptr<qv::Dataset> sepet;
    TSaveDialog SaveDialog1;

    qv::DBGrid *cxGrid2;
    QWidget *panelsec;
    QPushButton *Button4;
    QPushButton *Button5;
    QLabel *lbluyarbakiye;
    QWidget *Panel4;
    QGroupBox *GroupBox1;
    QLabel *aratoplaml;
    QLabel *indiriml;
    QLabel *nettutarl;
    QLabel *vergil;
    QLabel *geneltoplaml;
    QPushButton *Button1;
    QPushButton *Button2;
    QMenu *PopupMenu1;
    QAction *Deitir1;
    QAction *Sil1;
    QAction *SatrSil1;
    QAction *N1;
    QAction *HepsiniSil1;

signals:
    // "Satır Değiştir" on a line that is not its mark: the add-to-basket
    // dialog on the line belongs to the catalogue.
    void lineChangeRequested(std::int32_t sirano);
    // After "Hepsini Seç" or "Seçimleri Kaldır": typing goes on in the
    // search box.
    void marksSet();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DefineBasketColumns();
    void BuildBasketPage();
    void SetAllMarks(std::int32_t mark);
    void SetCountCaption();

    IPageHost &m_host;
    QWidget *m_tab;
    QWidget *m_busyIndicator;
    PageLoad *m_basketLoad = nullptr; // a child of this page
};
