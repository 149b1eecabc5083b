/*
 * Builds the grouped view of the grid: a tree model that buckets the grid proxy's visible rows by
 * the text of one column's raw value. build() walks the proxy in its current order, so rows inside
 * a group keep the proxy's sort, then orders the groups themselves and computes each group's
 * footer summaries. Indexes carry their level in internalId: 0 marks a top-level row, where even
 * rows are group headers and odd rows their footers, and g + 1 marks a data row of group g. Every
 * change of the proxy's rows rebuilds everything with a model reset, and the delegate hands data
 * rows to the grid's own cell delegate with the proxy index behind them.
 */
#include "dbgridgroup.h"

#include "dataset.h"
#include "dbgrid.h"

#include <QBrush>
#include <QCollator>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <map>

namespace qv {

namespace {

// Booleans count as numbers, so when groups are sorted false comes before true as 0 before 1.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Invalid and null variants are treated alike: they share one group, sort first, and are left out
// of sums and averages.
bool isEmpty(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

DBGridGroupModel::DBGridGroupModel(DBGrid *grid, QSortFilterProxyModel *source)
    : QAbstractItemModel(grid)
    , m_grid(grid)
    , m_source(source)
{
    // Any change of the rows underneath regroups: the groups are derived data.
    const auto again = [this] {
        rebuild();
    };
    connect(source, &QAbstractItemModel::modelReset, this, again);
    connect(source, &QAbstractItemModel::layoutChanged, this, again);
    connect(source, &QAbstractItemModel::rowsInserted, this, again);
    connect(source, &QAbstractItemModel::rowsRemoved, this, again);
    connect(source, &QAbstractItemModel::dataChanged, this, again);
    // Header changes are forwarded as they are, since the columns and their captions are the
    // proxy's.
    connect(source,
            &QAbstractItemModel::headerDataChanged,
            this,
            &QAbstractItemModel::headerDataChanged);
}

void DBGridGroupModel::setGroupColumn(int column, Qt::SortOrder order)
{
    // A column outside the grid's columns, such as the initial -1, leaves the model with no groups
    // and no rows.
    m_column = column;
    m_order = order;
    rebuild();
}

void DBGridGroupModel::rebuild()
{
    // A full reset rather than finer signals: group positions, row counts and footers can all
    // change with any row.
    beginResetModel();
    build();
    endResetModel();
}

void DBGridGroupModel::build()
{
    m_groups.clear();
    if (m_column < 0 || m_column >= m_grid->columnCount())
        return;
    const int rows = m_source->rowCount();
    // Maps each key to its group's position in m_groups, which holds the groups in first-seen
    // order until the sort.
    std::map<QString, std::size_t> byKey;
    for (int r = 0; r < rows; ++r) {
        const int dataRow = m_source->mapToSource(m_source->index(r, 0)).row();
        const QVariant v = m_grid->rawValue(dataRow, m_column);
        // Null and empty text are one group, as a reader shows them alike.
        const QString key = isEmpty(v) ? QString() : v.toString();
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            // The first row of a key fixes the group's value and text; later rows with the same
            // key only add their proxy row.
            it = byKey.emplace(key, m_groups.size()).first;
            Group g;
            g.value = v;
            g.key = key;
            // e.g. caption City and display text Ankara give the group text "City : Ankara".
            g.text = m_grid->column(m_column).caption() + QStringLiteral(" : ")
                     + m_grid->displayText(dataRow, m_column);
            m_groups.push_back(std::move(g));
        }
        // Proxy rows are stored rather than dataset rows, so sourceIndex can give the cell
        // delegate the proxy's own index.
        m_groups[it->second].proxyRows.push_back(r);
    }
    const QCollator collator{QLocale()}; // the user's alphabet: Ş after S
    // stable_sort keeps first-seen order among groups that compare equal, such as numbers with the
    // same double value.
    std::stable_sort(m_groups.begin(), m_groups.end(), [&](const Group &a, const Group &b) {
        // The empty group goes before every other group; two empties compare equal.
        if (isEmpty(a.value) || isEmpty(b.value))
            return isEmpty(a.value) && !isEmpty(b.value);
        // Two numbers compare by value, so 9 precedes 10; a number against text falls to the
        // collated comparison of their keys.
        if (isNumber(a.value) && isNumber(b.value))
            return a.value.toDouble() < b.value.toDouble();
        return collator.compare(a.key, b.key) < 0;
    });
    // Reversing the ascending result also moves the empty group to the end in descending order.
    if (m_order == Qt::DescendingOrder)
        std::reverse(m_groups.begin(), m_groups.end());
    for (Group &g : m_groups)
        computeFooter(g);
}

void DBGridGroupModel::computeFooter(Group &g) const
{
    // Sized to the grid's column count so footerText can index by column; columns without a group
    // summary keep an empty text.
    g.footer.assign(std::size_t(m_grid->columnCount()), QString());
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        const DBGridColumn &col = m_grid->column(c);
        const SummaryKind kind = col.groupSummaryKind();
        if (kind == SummaryKind::None)
            continue;
        double sum = 0;
        int counted = 0;
        for (int r : g.proxyRows) {
            const int dataRow = m_source->mapToSource(m_source->index(r, 0)).row();
            const QVariant v = m_grid->rawValue(dataRow, c);
            if (isEmpty(v))
                continue; // an empty value is no zero
            sum += v.toDouble();
            ++counted;
        }
        double value = 0;
        // Count is the group's row count, nulls included; Sum and Average cover only non-empty
        // values, and an average over none leaves the cell empty.
        if (kind == SummaryKind::Count)
            value = double(g.proxyRows.size());
        else if (kind == SummaryKind::Sum)
            value = sum;
        else if (counted == 0)
            continue; // no average of nothing
        else
            value = sum / counted;
        g.footer[std::size_t(c)] = FormatFloat(col.groupSummaryFormat(), value, QLocale());
    }
}

QVariant DBGridGroupModel::groupValue(int group) const
{
    // Out-of-range groups give an empty value instead of an out-of-bounds read; the other
    // per-group accessors keep the same guard.
    return group >= 0 && group < groupCount() ? m_groups[std::size_t(group)].value : QVariant();
}

QString DBGridGroupModel::groupText(int group) const
{
    return group >= 0 && group < groupCount() ? m_groups[std::size_t(group)].text : QString();
}

QString DBGridGroupModel::groupKey(int group) const
{
    return group >= 0 && group < groupCount() ? m_groups[std::size_t(group)].key : QString();
}

int DBGridGroupModel::groupRowCount(int group) const
{
    return group >= 0 && group < groupCount() ? int(m_groups[std::size_t(group)].proxyRows.size())
                                              : 0;
}

QString DBGridGroupModel::footerText(int group, int column) const
{
    if (group < 0 || group >= groupCount())
        return {};
    const auto &f = m_groups[std::size_t(group)].footer;
    return column >= 0 && std::size_t(column) < f.size() ? f[std::size_t(column)] : QString();
}

int DBGridGroupModel::datasetRow(const QModelIndex &index) const
{
    // Group and footer rows have internalId 0 and stand for no dataset row.
    if (!index.isValid() || index.internalId() == 0)
        return -1;
    // internalId is one past the group's position, which frees 0 to mark top-level rows.
    const Group &g = m_groups[std::size_t(index.internalId() - 1)];
    const int r = g.proxyRows[std::size_t(index.row())];
    return m_source->mapToSource(m_source->index(r, 0)).row();
}

QModelIndex DBGridGroupModel::sourceIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == 0)
        return {};
    const Group &g = m_groups[std::size_t(index.internalId() - 1)];
    return m_source->index(g.proxyRows[std::size_t(index.row())], index.column());
}

QModelIndex DBGridGroupModel::indexOfDatasetRow(int row, int column) const
{
    // The dataset row is first mapped into the proxy; a row the filter hides has no proxy index
    // and so no view index.
    const QModelIndex at = m_source->mapFromSource(m_source->sourceModel()->index(row, 0));
    if (!at.isValid())
        return {};
    // A linear search through every group; the position inside the group becomes the child row,
    // e.g. proxy row 7 found third in group 1 gives row 2 with internalId 2.
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const auto &rows = m_groups[g].proxyRows;
        const auto it = std::find(rows.begin(), rows.end(), at.row());
        if (it != rows.end())
            return createIndex(int(it - rows.begin()), column, quintptr(g + 1));
    }
    return {};
}

QModelIndex DBGridGroupModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < 2 * groupCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    // Only a group header row has children; footer rows and data rows are leaves.
    if (parent.internalId() != 0 || parent.row() % 2 != 0)
        return {};
    const int g = parent.row() / 2;
    if (row >= groupRowCount(g))
        return {};
    return createIndex(row, column, quintptr(g + 1));
}

QModelIndex DBGridGroupModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    // A data row's parent is its group's header, top-level row 2g in column 0.
    return createIndex(2 * int(child.internalId() - 1), 0, quintptr(0));
}

int DBGridGroupModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return 2 * groupCount();
    // Children hang under column 0 only, matching the column-0 parent that parent() creates.
    if (parent.internalId() != 0 || parent.row() % 2 != 0 || parent.column() != 0)
        return 0;
    return groupRowCount(parent.row() / 2);
}

int DBGridGroupModel::columnCount(const QModelIndex &) const
{
    return m_grid->columnCount();
}

QVariant DBGridGroupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() != 0) {
        // Data rows answer the row kind themselves; every other role comes from the proxy cell in
        // the same column.
        if (role == RowKindRole)
            return int(DataRow);
        const Group &g = m_groups[std::size_t(index.internalId() - 1)];
        const int r = g.proxyRows[std::size_t(index.row())];
        return m_source->index(r, index.column()).data(role);
    }
    const int group = index.row() / 2;
    const bool footer = index.row() % 2 == 1;
    switch (role) {
    case RowKindRole:
        return int(footer ? GroupFooterRow : GroupRow);
    case Qt::DisplayRole:
        // Every column answers the group text; the delegate draws it once
        // across the row.
        return footer ? footerText(group, index.column()) : groupText(group);
    case Qt::FontRole:
        if (!footer) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        return footer ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                      : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::BackgroundRole:
        return QBrush(footer ? QColor(0xF0, 0xF0, 0xF0) : QColor(0xE4, 0xE9, 0xF2));
    default:
        return {};
    }
}

QVariant DBGridGroupModel::headerData(int section, Qt::Orientation o, int role) const
{
    return m_source->headerData(section, o, role);
}

Qt::ItemFlags DBGridGroupModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.internalId() == 0 && index.row() % 2 == 1)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void DBGridGroupModel::sort(int column, Qt::SortOrder order)
{
    // Sorting orders the rows inside each group; the groups keep their order.
    m_source->sort(column, order);
}

// --- DBGridGroupDelegate ---

DBGridGroupDelegate::DBGridGroupDelegate(DBGridGroupModel *model,
                                         QStyledItemDelegate *cells,
                                         QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_cells(cells)
{}

void DBGridGroupDelegate::paint(QPainter *painter,
                                const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // Data rows look exactly as in the ungrouped grid: pictures, check boxes
    // and the columns' own painters.
    const QModelIndex cell = m_model->sourceIndex(index);
    // Only data rows have a valid proxy index, so whatever passes on is a group or footer row.
    if (cell.isValid()) {
        m_cells->paint(painter, option, cell);
        return;
    }
    const auto *tree = qobject_cast<const QTreeView *>(option.widget);
    // Footer rows, and any painting outside a tree view, fall back to default painting of the
    // model's text.
    if (!tree || index.data(DBGridGroupModel::RowKindRole).toInt() != DBGridGroupModel::GroupRow) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The group text runs across the whole row from the tree column on; each
    // cell paints its own background and the part of the text over it, so
    // the order the cells are painted in does not matter.
    QStyleOptionViewItem opt = option;
    // The text is taken out so the style draws only the cell's background and selection state; the
    // text itself is drawn by hand below.
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    QStyle *style = tree->style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, tree);
    // The text's span starts at the tree column, whose rect includes the indentation, and runs to
    // the viewport's right edge; a treePosition of -1 falls back to column 0.
    QRect row = tree->visualRect(index.siblingAtColumn(std::max(0, tree->treePosition())));
    row.setRight(tree->viewport()->width());
    painter->save();
    // Clipping to this cell keeps each column's call from drawing over its neighbours, which paint
    // their own slice of the same text.
    painter->setClipRect(option.rect);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                         : QPalette::Text));
    painter->drawText(row.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

} // namespace qv
