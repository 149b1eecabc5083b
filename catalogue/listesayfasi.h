#pragma once

// The new items and the campaign items pages: a list the server makes for
// the account, loaded each time the page is shown, and the add-to-basket
// dialog on a double-clicked row. One class serves both; they differ in
// their columns, look, server call and dialog.

#include "pagehost.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class IPageHost;
class PageLoad;
class TSepeteEkleme;

namespace qv {
class DBGrid;
class Dataset;
class SQLConnection;
class TableData;
} // namespace qv

class TListeSayfasi : public QWidget
{
    Q_OBJECT
public:
    enum class Liste {
        Yeniler,    // syeniler: cxGrid6 on YENILER
        Kampanyali, // skampanyali: cxkampanyali on kampstok
    };

    // indicator: the page's busy picture, borrowed; the dialog is the stock
    // list page's.
    TListeSayfasi(IPageHost &host,
                  Liste liste,
                  QWidget *indicator,
                  TSepeteEkleme &sepeteEkleme,
                  QWidget *parent = nullptr);
    ~TListeSayfasi() override;

    using ListLoadResult = ::ListLoadResult;
    // Background steps on a connection clone; they touch no window.
    static ListLoadResult LoadNewItems(qv::SQLConnection &connection, std::int32_t carino);
    static ListLoadResult LoadCampaignItems(qv::SQLConnection &connection,
                                            std::int32_t carino,
                                            std::int32_t satici);

    // syenilerShow or skampanyaliShow.
    void Show();
    bool loading() const;
    // cxGridDBTableView5DblClick or cxGridDBTableViewkampanyaliDblClick.
    void DblClick();
    // cxGrid6Resize or cxkampanyaliResize.
    void GridResize();
    // LayoutNewItemsGrid or LayoutCampaignGrid.
    void LayoutGrid();

    // YENILER or kampstok.
    std::unique_ptr<qv::Dataset> dataset;
    // cxGrid6 or cxkampanyali.
    qv::DBGrid *grid;

private:
    void DefineNewItemsColumns();
    void DefineCampaignColumns();
    void SetupGrid();
    void MakeLoad();

    IPageHost &m_host;
    const Liste m_liste;
    QWidget *m_indicator;
    TSepeteEkleme &m_sepeteEkleme;
    PageLoad *m_load = nullptr; // owned by this page (QObject parent)
};
