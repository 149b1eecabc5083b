#pragma once

// The data grid of the program's lists: a table view over a dataset, with
// its own list of columns. A column names the dataset field it shows, so the
// columns are defined once, before any data has arrived, and may name fields
// the dataset does not have (unbound columns whose cells are drawn).
//
// Layers, from the data up: Dataset -> DatasetModel -> column map (the
// grid's columns) -> QSortFilterProxyModel -> QTableView.

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

class QMenu;
class QPainter;
class QSortFilterProxyModel;
class QStyleOptionViewItem;
class QAbstractItemView;
class QHeaderView;
class QModelIndex;
class QTableView;
class QTimer;
class QTreeView;

namespace qv {

class Dataset;
class DatasetModel;
class DBGrid;
class DBGridFilterProxy;
class DBGridFooter;
class DBGridGroupModel;
class DBGridHeader;
class GridColumnModel;

enum class SummaryKind { None, Count, Sum, Average };
enum class CellKind { Text, Picture, CheckBox, Memo };

// Paints one cell; returns true when it drew the cell (the grid then draws
// nothing else in it). The row is the dataset row.
using CellPainter = std::function<bool(QPainter &, const QStyleOptionViewItem &, int row)>;

// One bound column as a grid's table of columns gives it: an empty caption
// lets the header show the field name.
struct ColumnDef
{
    const char16_t *field;
    const char16_t *caption;
    int weight;
    bool shown;
    bool offered = true; // in the column customisation
};

class DBGridColumn
{
public:
    const QString &fieldName() const { return m_field; }
    QString caption() const { return m_caption.isEmpty() ? m_field : m_caption; }
    void setCaption(const QString &caption);

    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    // Offered in the column customisation (the user may show or hide it).
    bool offered() const { return m_offered; }
    void setOffered(bool offered) { m_offered = offered; }

    int weight() const { return m_weight; }
    void setWeight(int weight) { m_weight = weight; }
    int width() const { return m_width; }
    void setWidth(int width);
    // The width the last best fit gave the column; 0 before the first.
    int fittedWidth() const { return m_fitted; }

    int index() const { return m_index; } // position in the grid

    // --- footer ---
    void setSummary(SummaryKind kind, const QString &format = {});
    SummaryKind summaryKind() const { return m_summary; }
    QString summaryFormat() const;
    // The summary under this column in each group's footer (grouped grids).
    void setGroupSummary(SummaryKind kind, const QString &format = {});
    SummaryKind groupSummaryKind() const { return m_groupSummary; }
    QString groupSummaryFormat() const;

    // --- cells ---
    CellKind cellKind() const { return m_kind; }
    void setCellKind(CellKind kind);
    // A picture cell shows the picture of its integer value; the name is what
    // the header filter lists for that value.
    void addPicture(int value, const QPixmap &pixmap, const QString &name = {});
    // What an empty value shows; without it an empty value shows nothing.
    void setNullPicture(const QPixmap &pixmap, const QString &name = {});
    QPixmap picture(int value) const;
    QString pictureName(int value) const;
    // The picture and name of a cell value, empty values included.
    QPixmap pictureOf(const QVariant &value) const;
    QString pictureNameOf(const QVariant &value) const;
    // What a screen reader says for a picture when its filter name is not
    // what it means ("Var" for the picture of an item in stock).
    void setPictureText(int value, const QString &text);
    void setNullPictureText(const QString &text);
    // The spoken text of a picture or check box cell.
    QString spokenTextOf(const QVariant &value) const;
    void setCustomDraw(CellPainter painter) { m_painter = std::move(painter); }
    const CellPainter &customDraw() const { return m_painter; }
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on) { m_wordWrap = on; }
    // Horizontal alignment; text is always centred vertically. Unset: by type.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a) { m_alignment = a; }

    // --- filtering ---
    bool filtering() const { return m_filtering; }
    void setFiltering(bool on) { m_filtering = on; }

private:
    friend class DBGrid;
    DBGridColumn(DBGrid *grid, int index, const QString &field);

    DBGrid *m_grid;
    int m_index;
    QString m_field;
    QString m_caption;
    bool m_visible = true;
    bool m_offered = true;
    int m_weight = 1;
    int m_width = 64;
    int m_fitted = 0;
    SummaryKind m_summary = SummaryKind::None;
    QString m_summaryFormat;
    SummaryKind m_groupSummary = SummaryKind::None;
    QString m_groupSummaryFormat;
    CellKind m_kind = CellKind::Text;
    std::map<int, std::pair<QPixmap, QString>> m_pictures;
    std::optional<std::pair<QPixmap, QString>> m_nullPicture;
    std::map<int, QString> m_spoken;
    QString m_nullSpoken;
    CellPainter m_painter;
    bool m_wordWrap = true;
    Qt::Alignment m_alignment;
    bool m_filtering = true;
};

class DBGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    // --- columns ---
    DBGridColumn &addColumn(const QString &fieldName, const QString &caption = {});
    // Adds a table of columns in its order.
    void defineColumns(std::span<const ColumnDef> defs);
    void defineColumns(std::initializer_list<ColumnDef> defs)
    {
        defineColumns(std::span<const ColumnDef>(defs.begin(), defs.size()));
    }
    int columnCount() const { return int(m_columns.size()); }
    DBGridColumn &column(int index) { return *m_columns.at(std::size_t(index)); }
    const DBGridColumn &column(int index) const { return *m_columns.at(std::size_t(index)); }
    DBGridColumn *columnByFieldName(QStringView fieldName) const; // nullptr when absent
    QList<DBGridColumn *> visibleColumns() const;
    QList<int> visibleColumnWidths() const;

    // --- data ---
    void setDataset(Dataset *dataset); // borrowed; nullptr detaches
    void detach() { setDataset(nullptr); }
    Dataset *dataset() const;
    bool attached() const { return dataset() != nullptr; }

    // --- view ---
    // While locked the view neither repaints nor lays itself out; nested.
    void beginUpdate();
    void endUpdate();
    bool updateLocked() const { return m_lockCount > 0; }

    // Every visible column to the width of its content on one line, its
    // caption beside the header's buttons, and its footers.
    void bestFit();
    // The narrowest a column may be without cutting what must never be cut:
    // a number, a date, a count, a picture, a footer, its caption wrapped
    // into the lines the header holds.
    int minimumWidth(int column) const;
    // What bestFit gives the column.
    int contentWidth(int column) const;
    // Widens each visible column that is narrower than its minimum width.
    void widenToMinimum();
    // The room a cell's text leaves on each side within its column.
    int cellTextMargin() const;
    void setDataRowHeight(int height);
    int dataRowHeight() const { return m_rowHeight; }
    void setHeaderHeight(int height);
    void setRowColors(const QColor &even, const QColor &odd);
    void setSelectionColors(const QColor &background, const QColor &text);
    void setHeaderColors(const QColor &background, const QColor &text);
    // A click on a header sorts by that column (again: the other way round).
    void setSortingAllowed(bool on);
    bool sortingAllowed() const;

    QTableView *view() const { return m_view; }
    QSortFilterProxyModel *proxy() const;

    // --- cell values (dataset row, grid column) ---
    QVariant rawValue(int row, int column) const;
    QString displayText(int row, int column) const;
    // The text a filter and the incremental search see: a picture's name.
    QString filterText(int row, int column) const;
    // What a screen reader says for a cell: a picture's meaning, a check
    // box's state, else the text.
    QString spokenText(int row, int column) const;

    // --- footer ---
    bool footerVisible() const;
    void setFooterVisible(bool visible);
    QString footerText(int column) const; // of the visible rows
    QWidget *footer() const;

    // --- header filter ---
    // Distinct values of the rows the other columns' filters let through.
    QStringList distinctValues(int column) const;
    void setColumnFilter(int column, const QStringList &values); // empty: no filter
    QStringList columnFilter(int column) const;
    bool isFiltered(int column) const;
    bool filtered() const;
    void clearFilter();
    QWidget *openFilterPopup(int column); // a check list of the column's values

    // --- grouping ---
    // Groups the rows by a column's value, groups in the given order; -1
    // goes back to the plain table. A grouped grid shows a tree: a group row
    // per value that can be collapsed, followed by the group's footer with
    // the columns' group summaries, visible also while collapsed. The grid
    // footer keeps summing over all rows.
    void setGroupColumn(int column, Qt::SortOrder order = Qt::AscendingOrder);
    int groupColumn() const;
    bool grouped() const { return groupColumn() >= 0; }
    int groupCount() const;
    QVariant groupValue(int group) const;
    QString groupText(int group) const; // "caption : value"
    int groupRowCount(int group) const;
    QString groupFooterText(int group, int column) const;
    bool groupExpanded(int group) const;
    void setGroupExpanded(int group, bool expanded);
    void collapseAll(); // nothing to do without groups
    void expandAll();
    QTreeView *groupView() const { return m_tree; } // nullptr until first grouped
    DBGridGroupModel *groupModel() const { return m_groupModel; }
    // The view on screen: the table, or the tree while grouped.
    QAbstractItemView *activeView() const;
    QHeaderView *activeHeader() const;

    // --- focus, menu, customisation ---
    int focusedRow() const; // dataset row, -1 when none
    void setFocusedRow(int row);
    int focusedColumn() const;
    QString incrementalSearchText() const { return m_search; }
    void setContextMenu(QMenu *menu) { m_menu = menu; } // borrowed
    QMenu *contextMenu() const { return m_menu; }
    QWidget *openColumnChooser(); // the offered columns, checked when shown

signals:
    void resized();
    void doubleClicked(int row);
    void filterChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class DBGridColumn;
    void columnVisibilityChanged(DBGridColumn &column);
    void columnWidthChanged(DBGridColumn &column);
    void columnCaptionChanged(DBGridColumn &column);
    void syncColumnsToView();
    bool incrementalSearch(const QString &typed);
    void summariesChanged();
    void groupSummariesChanged();
    void buildGroupView();
    void syncTreeColumns();
    void afterGroupReset();
    int datasetRowOf(const QModelIndex &viewIndex) const;
    int valuesWidth(int column, bool everyKind) const;
    int footersWidth(int column) const;

    std::vector<std::unique_ptr<DBGridColumn>> m_columns;
    DatasetModel *m_datasetModel;             // owned by this widget (QObject parent)
    GridColumnModel *m_columnModel;           // owned by this widget
    DBGridFilterProxy *m_proxy;               // owned by this widget
    QTableView *m_view;                       // child widget
    DBGridHeader *m_header;                   // owned by the view
    DBGridFooter *m_footer;                   // child widget
    QTimer *m_searchTimer;                    // owned by this widget
    DBGridGroupModel *m_groupModel = nullptr; // owned by this widget; made when first grouped
    QTreeView *m_tree = nullptr;              // child widget; made when first grouped
    QSet<QString> m_expandedGroups;           // group keys, kept across reloads
    QMenu *m_menu = nullptr;
    QString m_search;
    int m_lockCount = 0;
    int m_rowHeight = 24;
    bool m_syncing = false;
    // Widest number or date text per column, measured once per change of
    // the rows.
    mutable std::vector<int> m_numberWidths;
    mutable bool m_widthsDirty = true;
};

// The width rule of grids whose columns carry weights: every visible column
// gets weight x unit, unit = (grid width - 30) / sum of the visible weights,
// cut towards zero. A weight sum of 0 leaves the widths alone. A column that
// would be narrower than its minimum width keeps that width, and the others
// share what is left by their weights.
void WeightedColumnWidths(DBGrid &grid);

// The visible columns share the grid's width (less 30) in proportion to the
// widths of their last best fit, never narrower than those.
void ShareColumnWidths(DBGrid &grid);

} // namespace qv
