#pragma once

// The stock list page: the search result grid with its columns, its narrow
// layout and price cell, the search itself (the box stays in the window's
// toolbar and is lent to the page), the row pop-up menu and the add-to-basket
// dialog the catalogue's lists share.

#include "sepeteekleme.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class IPageHost;
class PageLoad;
class QAction;
class QLineEdit;
class QMenu;
class QPainter;
class QStyleOptionViewItem;
class TSonucBilgisi;

namespace qv {
class DBGrid;
class Dataset;
class SQLConnection;
} // namespace qv

class TStokListesiSayfasi : public QWidget
{
    Q_OBJECT
public:
    // indicator: the busy picture of a search; searchBox: the toolbar's box,
    // locked while a search runs and focused after it. Both borrowed.
    TStokListesiSayfasi(IPageHost &host,
                        QWidget *indicator,
                        QLineEdit *searchBox,
                        QWidget *parent = nullptr);
    ~TStokListesiSayfasi() override;

    // "Sipariş Bakiyeleriniz" and "Siparişleri Göster" open account windows,
    // which live above the catalogue.
    std::function<void()> showOrderBalances;
    std::function<void(std::int32_t stokno)> showAllOrders;

    TSepeteEkleme &sepeteEkleme() { return m_sepeteEkleme; }

    // --- stock search ---
    // The box's text as typed; warns below 3 letters. A running search or a
    // locked box starts nothing.
    void StartStockSearch(const QString &kod);
    // Background part of a search, on its own connection and login copy.
    struct StockSearchResult
    {
        bool failed = true;
        int count = 0;
    };
    StockSearchResult SearchStock(const QString &kod,
                                  std::unique_ptr<TSonucBilgisi> bilgi,
                                  std::unique_ptr<qv::SQLConnection> connection);
    void FinishStockSearch(const StockSearchResult &result);
    // Empties the list, its caption and its filter.
    void ResetSearch();
    bool stockSearchRunning() const;
    QString lastStockSearchText() const { return m_lastStockSearchText; }

    // --- the grid ---
    void cxGrid1Resize();
    void LayoutStockGrid();
    // The price summary cell of the narrow layout; true when it drew.
    bool cxGrid1DBTableView1FiyatBilgisiCustomDrawCell(QPainter &painter,
                                                       const QStyleOptionViewItem &option,
                                                       int row);

    // --- the rows ---
    void cxGrid1DBTableView1DblClick();
    void S2Click();
    void S3Click();
    void B1Click();
    void StokHareketleri1Click();
    void OpenStockEntry();
    void ShowStockMovements();
    void OpenStockListDialog(std::int32_t stokno);

    std::unique_ptr<qv::Dataset> stok;
    qv::DBGrid *cxGrid1;

    QMenu *popstok;
    QAction *S2;
    QAction *N5;
    QAction *B1;
    QAction *N9;
    QAction *S3;
    QAction *N11;
    QAction *StokHareketleri1;

private:
    void DefineStockColumns();
    void SetupStockGrid();
    void BuildStockMenu();

    IPageHost &m_host;
    QWidget *m_indicator;
    QLineEdit *m_searchBox;
    TSepeteEkleme m_sepeteEkleme;
    PageLoad *m_stockSearch = nullptr; // owned by this page (QObject parent)
    QString m_lastStockSearchText;
};
