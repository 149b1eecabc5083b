#pragma once

// The account pages of the main window: previous orders, the account
// statement, the embedded open order balances and the online payment page.
// Each lives on its tab and borrows the connection, the login record and the
// modal running from its host.

#include "pagehost.h"

#include <QObject>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IPageHost;
class PageLoad;
class QAction;
class QMenu;
class Tbakiyesiparisler;

namespace qv {
class DBGrid;
class Dataset;
struct FieldDef;
class SQLConnection;
class TableData;
} // namespace qv

// "Önceki Siparişler": the account's orders, fetched on every showing.
class TOncekiSiparislerSayfasi : public QWidget
{
    Q_OBJECT
public:
    // A child of tab; the host puts it into the tab's layout.
    // busyIndicator (the toolbar's gifoncekiler) shows while a load runs.
    TOncekiSiparislerSayfasi(IPageHost &host, QWidget *tab, QWidget *busyIndicator);
    ~TOncekiSiparislerSayfasi() override;

    void soncekiShow();
    void S1Click(); // "Siparişi İncele"
    void cxGridDBTableView2DblClick();
    void SipariBakiyeleriniz1Click();
    void T1Click(); // "Tüm Siparişler": every stock item
    // "Tekrar Sipariş": the focused order to the quick order.
    void TekrarSiparis1Click();
    // Where an order goes to be ordered again; null hides the choice.
    void setReorder(std::function<void(int IDNO)> reorder);
    // On a pool thread. layout: the page's columns of earlier loads (empty:
    // take the server's).
    static ListLoadResult LoadPreviousOrders(qv::SQLConnection &connection,
                                             std::int32_t carino,
                                             const std::vector<qv::FieldDef> &layout = {});
    bool previousOrdersLoading() const;

    std::unique_ptr<qv::Dataset> ONCEKILER;
    qv::DBGrid *cxGrid3;
    QMenu *poponceki;
    QAction *S1;
    QAction *SipariBakiyeleriniz1;
    QAction *T1;
    QAction *TekrarSiparis1;

private:
    int FocusedOrder() const; // 0 when none

    IPageHost &m_host;
    QWidget *m_busyIndicator;
    PageLoad *m_load = nullptr; // a child of this page
    std::function<void(int IDNO)> m_reorder;
};

// "Cari Ekstre": the account statement with its running balance, fetched on
// every showing.
class TCariEkstreSayfasi : public QWidget
{
    Q_OBJECT
public:
    // As the previous orders page; busyIndicator is the toolbar's gifekstre.
    TCariEkstreSayfasi(IPageHost &host, QWidget *tab, QWidget *busyIndicator);
    ~TCariEkstreSayfasi() override;

    void sccariekstreShow();
    void H1Click(); // "Hareket İncele"
    void cxGridDBTableView4DblClick();
    static ListLoadResult LoadStatement(qv::SQLConnection &connection,
                                        std::int32_t carino,
                                        const std::vector<qv::FieldDef> &layout = {});
    bool statementLoading() const;
    // The description takes the width the other columns leave.
    void LayoutStatementGrid();

    std::unique_ptr<qv::Dataset> EKSTRE;
    qv::DBGrid *cxGrid5;
    QMenu *popekstre;
    QAction *H1;

private:
    IPageHost &m_host;
    QWidget *m_busyIndicator;
    PageLoad *m_load = nullptr; // a child of this page
};

// "Bakiyeler": the open order balances window, embedded in the tab while the
// tab is shown.
class TBakiyelerSayfasi : public QObject
{
    Q_OBJECT
public:
    TBakiyelerSayfasi(IPageHost &host, QWidget *tab);

    void sTabbakiyelerShow();
    void sTabbakiyelerHide();

    Tbakiyesiparisler *benimbakiyesiparisler = nullptr; // a child of the tab

private:
    IPageHost &m_host;
    QWidget *m_tab;
};

// "Sanal Pos": the online payment page opens in the browser.
class TSanalPosSayfasi : public QObject
{
    Q_OBJECT
public:
    TSanalPosSayfasi(IPageHost &host, QWidget *tab);

    void ssShow();
    // Blocks on its own clone for the balance, as the page always did.
    QString GetAccountStatus();

signals:
    // Without the balance the payment page does not open and the tab is
    // not to stay shown.
    void notOpened();

private:
    IPageHost &m_host;
    QWidget *m_tab;
};
