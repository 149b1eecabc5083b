#pragma once

// Grouping of the data grid: a tree model over the grid's sorted and
// filtered rows. Top-level rows come in pairs, the group row (its children
// are the group's data rows) and the group's footer row with the columns'
// group summaries; the footer is a sibling, so it stays visible while its
// group is collapsed. Only a grid that is grouped creates a tree view.

#include <QAbstractItemModel>
#include <QStyledItemDelegate>
#include <QVariant>

#include <vector>

class QSortFilterProxyModel;

namespace qv {

class DBGrid;

class DBGridGroupModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum RowKind { DataRow = 0, GroupRow = 1, GroupFooterRow = 2 };
    static constexpr int RowKindRole = Qt::UserRole + 101;

    DBGridGroupModel(DBGrid *grid, QSortFilterProxyModel *source);

    void setGroupColumn(int column, Qt::SortOrder order);
    int groupColumn() const { return m_column; }
    Qt::SortOrder groupOrder() const { return m_order; }

    int groupCount() const { return int(m_groups.size()); }
    QVariant groupValue(int group) const;
    QString groupText(int group) const;
    int groupRowCount(int group) const;
    QString footerText(int group, int column) const;
    // The dataset row of a view index; -1 for group and footer rows.
    int datasetRow(const QModelIndex &index) const;
    // The grid proxy's index behind a data row; invalid for the others.
    QModelIndex sourceIndex(const QModelIndex &index) const;
    // The view index of a dataset row; invalid when the row is filtered out.
    QModelIndex indexOfDatasetRow(int row, int column) const;
    QModelIndex groupIndex(int group) const { return index(2 * group, 0); }
    // A key per group that survives a reload: the value's text.
    QString groupKey(int group) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    struct Group
    {
        QVariant value;
        QString key;
        QString text;
        std::vector<int> proxyRows;
        std::vector<QString> footer; // per grid column
    };
    void rebuild();
    void build();
    void computeFooter(Group &g) const;

    DBGrid *m_grid;
    QSortFilterProxyModel *m_source;
    int m_column = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    std::vector<Group> m_groups;
};

// Paints data rows with the grid's own delegate, group and footer rows plainly.
class DBGridGroupDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    DBGridGroupDelegate(DBGridGroupModel *model, QStyledItemDelegate *cells, QObject *parent);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    DBGridGroupModel *m_model;
    QStyledItemDelegate *m_cells; // the grid's delegate; borrowed
};

} // namespace qv
