/*
 * Gives screen readers a table view of a data grid that lists only the columns its header shows,
 * in their visual order, plus a footer that reads out its sums. gridFactory, installed once
 * through installGridAccessibility, hands Qt a GridTableAccessible for a QTableView whose parent
 * is a DBGrid, and a GridFooterAccessible for the footer. The table numbers its children row by
 * row with the header row first: child = (row + 1) * shown columns + position among the shown
 * columns, the same formula accessibleChildOfCell uses for focus events. Cells are made on demand
 * by cell(), registered with QAccessible and cached by (row, logical column) until a model change
 * or the table's destruction deletes them all.
 */
#include "dbgridaccessible.h"

#include "dbgrid.h"
#include "dbgridfooter.h"

#include <QAbstractItemModel>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

namespace qv {

namespace {

// Logical column numbers of the sections that are not hidden, in visual order; e.g. logical 0
// hidden and the header showing 2 before 1 gives {2, 1}. Every child and column position in this
// file is a position in this list.
QList<int> shownColumns(const QTableView *view)
{
    QList<int> columns;
    const QHeaderView *h = view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

class GridTableAccessible;

// A header cell (row -1) or a data cell of the grid's table.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    // A negative row marks the header cell, which keeps no model index; a data cell holds a
    // persistent index so that it follows its row when the model moves it.
    GridCellAccessible(QTableView *view, int row, int column)
        : m_view(view)
        , m_index(row < 0 ? QModelIndex() : view->model()->index(row, column))
        , m_header(row < 0)
        , m_column(column)
    {}

    // Lets the table's cache check that a stored cell still stands at the key it was filed under;
    // a persistent index that the model moved or invalidated fails the test.
    bool isAt(int row, int column) const
    {
        if (m_header)
            return row < 0 && column == m_column;
        return m_index.isValid() && m_index.row() == row && m_index.column() == column;
    }

    // The cell becomes invalid when the view is destroyed (the QPointer clears) or, for a data
    // cell, when its row or column is removed from the model.
    bool isValid() const override { return m_view && (m_header || m_index.isValid()); }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_view);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    // A header cell gives only its column caption, as its name. A data cell's name prefers
    // AccessibleTextRole and falls back to DisplayRole when that is empty.
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (m_header)
            return t == QAccessible::Name
                       ? m_view->model()->headerData(m_column, Qt::Horizontal).toString()
                       : QString();
        if (t == QAccessible::Description)
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        if (t != QAccessible::Name)
            return {};
        const QString spoken = m_index.data(Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : spoken;
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        QRect r;
        if (m_header) {
            const QHeaderView *h = m_view->horizontalHeader();
            // Built in the header's viewport coordinates, then mapped to global screen
            // coordinates, as accessibility rects are expected to be.
            r = QRect(
                h->sectionViewportPosition(m_column), 0, h->sectionSize(m_column), h->height());
            return QRect(h->viewport()->mapToGlobal(r.topLeft()), r.size());
        }
        r = m_view->visualRect(m_index);
        return QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override
    {
        return m_header ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    // A header cell reports only whether it is visible. A data cell is offscreen when its visual
    // rect misses the viewport, e.g. when it is scrolled away.
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        if (!m_view->isVisible())
            s.invisible = true;
        if (m_header)
            return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = isSelected();
        s.focused = m_view->hasFocus() && m_view->currentIndex() == QModelIndex(m_index);
        if (!m_view->viewport()->rect().intersects(m_view->visualRect(m_index)))
            s.offscreen = true;
        return s;
    }

    // Only data cells expose the table cell interface; a header cell answers nullptr.
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableCellInterface && !m_header
                   ? static_cast<QAccessibleTableCellInterface *>(this)
                   : nullptr;
    }

    // --- cell ---
    bool isSelected() const override
    {
        return !m_header && m_view->selectionModel()
               && m_view->selectionModel()->isSelected(m_index);
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    // The position among the shown columns, or -1 once the column has been hidden.
    int columnIndex() const override { return shownColumns(m_view).indexOf(m_column); }
    int rowIndex() const override { return m_header ? -1 : m_index.row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    QPointer<QTableView> m_view;
    QPersistentModelIndex m_index;
    bool m_header;
    int m_column; // logical
};

class GridTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit GridTableAccessible(QTableView *view)
        : QAccessibleWidget(view, QAccessible::Table)
    {}
    // Deletes every cell interface this table registered, so none outlives it.
    ~GridTableAccessible() override { forget(); }

    QTableView *view() const { return static_cast<QTableView *>(widget()); }

    // A grid's view has no name of its own: the grid's, else its window's.
    QString text(QAccessible::Text t) const override
    {
        // gridFactory makes this interface only for views whose parent is a DBGrid, so grid is
        // that grid.
        const QWidget *grid = view()->parentWidget();
        if (t == QAccessible::Description)
            return view()->accessibleDescription().isEmpty() ? grid->accessibleDescription()
                                                             : view()->accessibleDescription();
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        if (!view()->accessibleName().isEmpty())
            return view()->accessibleName();
        if (!grid->accessibleName().isEmpty())
            return grid->accessibleName();
        return grid->window()->windowTitle();
    }

    // One header row plus one row per model row, times the shown columns; e.g. 10 rows and 3 shown
    // columns give 33. With no shown column there is no header row either, so the count is 0.
    int childCount() const override
    {
        const int columns = int(shownColumns(view()).size());
        return columns == 0 ? 0 : (view()->model()->rowCount() + 1) * columns;
    }

    QAccessibleInterface *child(int index) const override
    {
        const QList<int> columns = shownColumns(view());
        if (index < 0 || columns.isEmpty() || index >= childCount())
            return nullptr;
        // Inverse of childIndex: with 3 shown columns, index 7 gives row 7 / 3 - 1 = 1 and shown
        // position 7 % 3 = 1.
        return cell(index / int(columns.size()) - 1, columns[index % columns.size()]);
    }

    // Searches only the cached cells; an interface that was never handed out or was already
    // forgotten answers -1.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return childIndex(it.key().first, it.key().second);
        return -1;
    }

    // The global point is mapped into the view's viewport and resolved by the view's own indexAt,
    // so only data cells come back from here.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(at);
        return index.isValid() ? cell(index.row(), index.column()) : nullptr;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Header row -1 maps to children 0 to shown - 1; a hidden logical column gives -1.
    int childIndex(int row, int logical) const
    {
        const QList<int> columns = shownColumns(view());
        const int at = int(columns.indexOf(logical));
        return at < 0 ? -1 : (row + 1) * int(columns.size()) + at;
    }

    // Returns the cached interface while it still reports this position; a stale one is deleted
    // and its key removed before a fresh one is made. m_cells is mutable because const queries
    // create cells.
    QAccessibleInterface *cell(int row, int logical) const
    {
        const auto key = qMakePair(row, logical);
        const auto found = m_cells.constFind(key);
        if (found != m_cells.cend()) {
            auto *known = static_cast<GridCellAccessible *>(
                QAccessible::accessibleInterface(found.value()));
            if (known && known->isAt(row, logical))
                return known;
            QAccessible::deleteAccessibleInterface(found.value());
            m_cells.remove(key);
        }
        // Row -1 passes this check, which is how header cells get made; rows or columns past the
        // model's end give nullptr.
        if (row >= view()->model()->rowCount() || logical >= view()->model()->columnCount())
            return nullptr;
        auto *made = new GridCellAccessible(view(), row, logical);
        // Registration hands the interface to QAccessible; the hash keeps only its Id, which
        // forget() later passes to deleteAccessibleInterface.
        m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // --- table ---
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    // column is a position among the shown columns; its caption is read from the logical column it
    // maps to.
    QString columnDescription(int column) const override
    {
        const QList<int> columns = shownColumns(view());
        return column >= 0 && column < columns.size()
                   ? view()->model()->headerData(columns[column], Qt::Horizontal).toString()
                   : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override { return int(shownColumns(view()).size()); }
    int rowCount() const override { return view()->model()->rowCount(); }
    // Maps the shown position to its logical column before fetching the cell from the cache.
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        const QList<int> columns = shownColumns(view());
        if (row < 0 || column < 0 || column >= columns.size())
            return nullptr;
        return cell(row, columns[column]);
    }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    // Cells in hidden columns are skipped, so the list matches what the table exposes as children.
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        if (!view()->selectionModel())
            return cells;
        for (const QModelIndex &i : view()->selectionModel()->selectedIndexes())
            if (!view()->isColumnHidden(i.column()))
                cells << cell(i.row(), i.column());
        return cells;
    }
    // Column selection is not offered: the counts are 0 and selecting or unselecting a column
    // returns false.
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (view()->selectionModel())
            for (const QModelIndex &i : view()->selectionModel()->selectedRows())
                rows << i.row();
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        // The empty parent index asks about top-level rows of the view's model.
        return view()->selectionModel() && view()->selectionModel()->isRowSelected(row, {});
    }
    // One row at a time, as the grid selects.
    bool selectRow(int row) override
    {
        if (row < 0 || row >= rowCount())
            return false;
        view()->selectRow(row);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Any model change may shift rows or columns under the cached keys, so every cell is dropped
    // and made again on demand.
    void modelChange(QAccessibleTableModelChangeEvent *) override { forget(); }

private:
    void forget() const
    {
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    mutable QHash<QPair<int, int>, QAccessible::Id>
        m_cells; // (row, logical column); row -1: header
};

// The header cell comes from the table's cache at row -1, so repeated calls return the same
// interface.
QList<QAccessibleInterface *> GridCellAccessible::columnHeaderCells() const
{
    auto *t = static_cast<GridTableAccessible *>(parent());
    QAccessibleInterface *h = t ? t->cell(-1, m_column) : nullptr;
    return h ? QList<QAccessibleInterface *>{h} : QList<QAccessibleInterface *>{};
}

// The footer row: named, with the sums of the shown columns as its text.
class GridFooterAccessible : public QAccessibleWidget
{
public:
    explicit GridFooterAccessible(DBGridFooter *footer)
        : QAccessibleWidget(footer, QAccessible::Footer)
    {}

    // Name is a fixed string. Description and Value both list "caption: sum" for each shown column
    // whose footer text is not empty, joined by "; ", e.g. "Amount: 120; Tax: 18". Without a
    // DBGrid parent they are empty.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("Alt toplamlar");
        if (t != QAccessible::Description && t != QAccessible::Value)
            return QAccessibleWidget::text(t);
        auto *footer = static_cast<DBGridFooter *>(widget());
        auto *grid = qobject_cast<DBGrid *>(footer->parentWidget());
        if (!grid)
            return {};
        QStringList sums;
        for (int logical : shownColumns(grid->view())) {
            const QString sum = footer->text(logical);
            if (!sum.isEmpty())
                sums << grid->column(logical).caption() + QStringLiteral(": ") + sum;
        }
        return sums.join(QStringLiteral("; "));
    }
};

// Qt calls installed factories with an object's class name. A QTableView outside a DBGrid and
// every other class get nullptr, which leaves them to Qt's default interfaces.
QAccessibleInterface *gridFactory(const QString &className, QObject *object)
{
    if (className == u"QTableView") {
        auto *view = static_cast<QTableView *>(object);
        if (qobject_cast<DBGrid *>(view->parentWidget()))
            return new GridTableAccessible(view);
    } else if (className == u"qv::DBGridFooter") {
        return new GridFooterAccessible(static_cast<DBGridFooter *>(object));
    }
    return nullptr;
}

} // namespace

void installGridAccessibility()
{
    // A function-local static runs its initialiser only once, so the factory is installed once
    // however often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(gridFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// The child numbering of GridTableAccessible::childIndex, worked out without the interface; the
// index's column is taken as the logical column. Views that are not a QTableView, invalid indexes
// and hidden columns give -1.
int accessibleChildOfCell(QAbstractItemView *view, const QModelIndex &index)
{
    auto *table = qobject_cast<QTableView *>(view);
    if (!table || !index.isValid())
        return -1;
    const QList<int> columns = shownColumns(table);
    const int at = int(columns.indexOf(index.column()));
    return at < 0 ? -1 : (index.row() + 1) * int(columns.size()) + at;
}

} // namespace qv
