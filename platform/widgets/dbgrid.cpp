/*
 * Shows a dataset in a QTableView through a chain of models: DatasetModel holds the dataset,
 * GridColumnModel maps the grid's columns onto its fields by name, and DBGridFilterProxy sorts and
 * filters for the view. Each DBGridColumn keeps caption, visibility, width, summaries and
 * pictures, and tells the grid of changes, which the grid pushes into the table and, once grouping
 * is used, into a tree built on demand over DBGridGroupModel. Width helpers measure captions,
 * values and footers, and two free functions share the grid's width among its visible columns. Key
 * presses on the table drive open, filter and type-ahead search.
 */
#include "dbgrid.h"

#include "dataset.h"
#include "dbgridaccessible.h"
#include "dbgriddelegate.h"
#include "dbgridfilter.h"
#include "dbgridfooter.h"
#include "dbgridgroup.h"

#include <QAccessible>
#include <QCollator>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QResizeEvent>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qv {

// Maps the grid's columns onto the dataset model's fields by name. A column
// whose field is missing stays empty; painting such cells is left to a
// delegate.
class GridColumnModel : public QAbstractTableModel
{
public:
    GridColumnModel(DBGrid *grid, DatasetModel *source)
        : QAbstractTableModel(grid)
        , m_grid(grid)
        , m_source(source)
    {
        // Rows map one to one, so row inserts and removes pass through unchanged. Resets, layout
        // changes and column changes all become one full reset with the map rebuilt between begin
        // and end, because the grid's columns are not the source's columns.
        connect(
            source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            rebuildMap();
            endResetModel();
        });
        // A layout change of the source is turned into a full reset here, so this model has no
        // persistent indexes to move.
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
            beginResetModel();
        });
        connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
            rebuildMap();
            endResetModel();
        });
        // The same row range is announced; the parent is ignored and the source is treated as
        // flat.
        connect(
            source,
            &QAbstractItemModel::rowsAboutToBeInserted,
            this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
        connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
        connect(
            source,
            &QAbstractItemModel::rowsAboutToBeRemoved,
            this,
            [this](const QModelIndex &, int first, int last) { beginRemoveRows({}, first, last); });
        connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
        // A change of the field list is a new structure: remap everything.
        connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, [this] {
            beginResetModel();
        });
        connect(source, &QAbstractItemModel::columnsInserted, this, [this] {
            rebuildMap();
            endResetModel();
        });
        connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, [this] {
            beginResetModel();
        });
        connect(source, &QAbstractItemModel::columnsRemoved, this, [this] {
            rebuildMap();
            endResetModel();
        });
        connect(source,
                &QAbstractItemModel::dataChanged,
                this,
                [this](const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles) {
                    // Source columns are not translated into grid columns, so every grid column of
                    // the changed rows is reported. With no grid columns there is no valid index
                    // to emit.
                    if (columnCount() > 0)
                        emit dataChanged(
                            index(tl.row(), 0), index(br.row(), columnCount() - 1), roles);
                });
    }

    // Called after the grid's own column list changes; the map is resized to the new column count
    // inside the reset.
    void columnsChanged()
    {
        beginResetModel();
        rebuildMap();
        endResetModel();
    }

    void captionChanged(int column) { emit headerDataChanged(Qt::Horizontal, column, column); }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_source->rowCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_grid->columnCount();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The map may be shorter than the grid's column list until rebuildMap has run, so the
        // map's size is the bound here.
        if (!index.isValid() || std::size_t(index.column()) >= m_map.size())
            return {};
        const CellKind kind = m_grid->column(index.column()).cellKind();
        // Picture and check box cells answer assistive tools with spoken text before the field
        // lookup, so even an unbound column gives its null text.
        if (role == Qt::AccessibleTextRole
            && (kind == CellKind::Picture || kind == CellKind::CheckBox))
            return m_grid->spokenText(index.row(), index.column());
        const int field = m_map[std::size_t(index.column())];
        if (field < 0)
            return {};
        // Only text and memo cells give display text; other kinds return nothing for DisplayRole,
        // so no text is drawn over them.
        if (role == Qt::DisplayRole && kind != CellKind::Text && kind != CellKind::Memo)
            return {};
        return m_source->data(m_source->index(index.row(), field), role);
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || section < 0 || section >= m_grid->columnCount())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return m_grid->column(section).caption();
        case Qt::ToolTipRole:
            // A filtered column's tooltip lists its chosen values, in the sorted order
            // columnFilter gives, for example "A, B".
            return m_grid->isFiltered(section) ? QVariant(m_grid->columnFilter(section).join(u", "))
                                               : QVariant();
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    // Every slot starts at -1, so without a dataset all columns stay unbound. Otherwise each
    // column looks up its field by name, which can also give -1.
    void rebuildMap()
    {
        m_map.assign(std::size_t(m_grid->columnCount()), -1);
        const Dataset *ds = m_source->dataset();
        if (!ds)
            return;
        for (int i = 0; i < m_grid->columnCount(); ++i)
            m_map[std::size_t(i)] = ds->fieldIndex(m_grid->column(i).fieldName());
    }

    DBGrid *m_grid;
    DatasetModel *m_source;
    std::vector<int> m_map; // grid column -> dataset field, -1 when unbound
};

// --- DBGridColumn ---

DBGridColumn::DBGridColumn(DBGrid *grid, int index, const QString &field)
    : m_grid(grid)
    , m_index(index)
    , m_field(field)
{}

void DBGridColumn::setCaption(const QString &caption)
{
    // Notifies even when the caption is unchanged, unlike setVisible.
    m_caption = caption;
    m_grid->columnCaptionChanged(*this);
}

void DBGridColumn::setVisible(bool visible)
{
    // The same value sends no notification, so the view is not touched.
    if (m_visible == visible)
        return;
    m_visible = visible;
    m_grid->columnVisibilityChanged(*this);
}

void DBGridColumn::setWidth(int width)
{
    // Negative widths become 0. The grid applies the width to the view only while the column is
    // visible.
    m_width = std::max(0, width);
    m_grid->columnWidthChanged(*this);
}

void DBGridColumn::setSummary(SummaryKind kind, const QString &format)
{
    m_summary = kind;
    m_summaryFormat = format;
    m_grid->summariesChanged();
}

QString DBGridColumn::summaryFormat() const
{
    if (!m_summaryFormat.isEmpty())
        return m_summaryFormat;
    // An empty format falls back by kind: counts as whole numbers, every other kind with grouping
    // and two decimals.
    return m_summary == SummaryKind::Count ? QStringLiteral("0") : QStringLiteral("#,###,##0.00");
}

void DBGridColumn::setGroupSummary(SummaryKind kind, const QString &format)
{
    m_groupSummary = kind;
    m_groupSummaryFormat = format;
    m_grid->groupSummariesChanged();
}

QString DBGridColumn::groupSummaryFormat() const
{
    if (!m_groupSummaryFormat.isEmpty())
        return m_groupSummaryFormat;
    return m_groupSummary == SummaryKind::Count ? QStringLiteral("0")
                                                : QStringLiteral("#,###,##0.00");
}

void DBGridColumn::setCellKind(CellKind kind)
{
    m_kind = kind;
    // Memo turns word wrap on; switching to another kind later leaves it on.
    if (kind == CellKind::Memo)
        m_wordWrap = true;
}

void DBGridColumn::addPicture(int value, const QPixmap &pixmap, const QString &name)
{
    m_kind = CellKind::Picture;
    // Any picture makes the column a picture column; a second picture for the same value replaces
    // the first.
    m_pictures[value] = {pixmap, name};
}

void DBGridColumn::setNullPicture(const QPixmap &pixmap, const QString &name)
{
    m_kind = CellKind::Picture;
    m_nullPicture = std::make_pair(pixmap, name);
}

namespace {
bool emptyCellValue(const QVariant &value)
{
    // Invalid, null and empty string values count as empty and use the null picture; a number 0 is
    // not empty.
    return !value.isValid() || value.isNull()
           || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}
} // namespace

QPixmap DBGridColumn::pictureOf(const QVariant &value) const
{
    if (emptyCellValue(value))
        return m_nullPicture ? m_nullPicture->first : QPixmap();
    // A non-empty value is converted with toInt, so text that is not a number looks up the picture
    // for 0.
    return picture(value.toInt());
}

QString DBGridColumn::pictureNameOf(const QVariant &value) const
{
    if (emptyCellValue(value))
        return m_nullPicture ? m_nullPicture->second : QString();
    return pictureName(value.toInt());
}

void DBGridColumn::setPictureText(int value, const QString &text)
{
    m_spoken[value] = text;
}

void DBGridColumn::setNullPictureText(const QString &text)
{
    m_nullSpoken = text;
}

QString DBGridColumn::spokenTextOf(const QVariant &value) const
{
    // Check boxes always speak their state. For an empty value a set null text wins, and without a
    // null picture the empty null text is returned; only an empty null text with a null picture
    // falls through to that picture's name. A non-empty value takes its own spoken text, or else
    // its picture name.
    if (m_kind == CellKind::CheckBox)
        return CheckBoxValue(value) ? QStringLiteral("Seçili") : QStringLiteral("Seçili değil");
    if (emptyCellValue(value)) {
        if (!m_nullSpoken.isEmpty() || pictureOf(value).isNull())
            return m_nullSpoken;
    } else if (const auto it = m_spoken.find(value.toInt()); it != m_spoken.end()) {
        return it->second;
    }
    return pictureNameOf(value);
}

QPixmap DBGridColumn::picture(int value) const
{
    const auto it = m_pictures.find(value);
    return it == m_pictures.end() ? QPixmap() : it->second.first;
}

QString DBGridColumn::pictureName(int value) const
{
    const auto it = m_pictures.find(value);
    return it == m_pictures.end() ? QString() : it->second.second;
}

// --- DBGrid ---

DBGrid::DBGrid(QWidget *parent)
    : QWidget(parent)
    // Before the view exists: an interface asked for early would be Qt's.
    , m_datasetModel((installGridAccessibility(), new DatasetModel(this)))
    , m_columnModel(new GridColumnModel(this, m_datasetModel))
    , m_proxy(new DBGridFilterProxy(this))
    , m_view(new QTableView(this))
    , m_header(new DBGridHeader(this))
    , m_footer(nullptr)
    , m_searchTimer(new QTimer(this))
{
    m_view->setHorizontalHeader(m_header);
    // The footer is built against the view and stays hidden until setFooterVisible.
    m_footer = new DBGridFooter(this, m_view);
    m_footer->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    m_view->setItemDelegate(new DBGridDelegate(this));

    // Sorting uses the raw value role, so numbers and dates sort by value and not by their
    // formatted text.
    m_proxy->setSourceModel(m_columnModel);
    m_proxy->setSortRole(DatasetModel::RawValueRole);
    m_view->setModel(m_proxy);
    // The view announces the focused cell by Qt's numbering, which counts
    // hidden columns; the grid's interface does not, so tell it again.
    connect(m_view->selectionModel(),
            &QItemSelectionModel::currentChanged,
            this,
            [this](const QModelIndex &current) {
                // Nothing is sent while no assistive tool is active or the view lacks focus; a
                // cell without a child number is skipped.
                if (!QAccessible::isActive() || !m_view->hasFocus())
                    return;
                const int child = accessibleChildOfCell(m_view, current);
                if (child < 0)
                    return;
                QAccessibleEvent event(m_view, QAccessible::Focus);
                event.setChild(child);
                QAccessible::updateAccessibility(&event);
            });

    // The grid is read-only: no edit trigger opens an editor.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the next control; the arrows move in it.
    m_view->setTabKeyNavigation(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(true);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setMinimumSectionSize(1);
    // Rows have a fixed height, which setDataRowHeight changes later.
    m_view->verticalHeader()->setDefaultSectionSize(m_rowHeight);
    QHeaderView *header = m_view->horizontalHeader();
    header->setMinimumSectionSize(4);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionsMovable(true);
    // The header draws its own sort arrow, above the filter button.
    header->setSortIndicatorShown(false);
    // Nothing is sorted until the user asks for it; rows keep the server's order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);

    // Summaries follow every change of the visible rows, filters included.
    const auto invalidate = [this] {
        m_footer->invalidate();
        m_widthsDirty = true;
    };
    // Every change of the proxy's rows also marks the cached value widths stale, so valuesWidth
    // measures again on its next call.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, invalidate);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, invalidate);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, invalidate);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, invalidate);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, invalidate);
    connect(m_header, &DBGridHeader::filterButtonClicked, this, [this](int logical) {
        openFilterPopup(logical);
    });

    // Typed characters collect in m_search; 1.5 seconds without a key clears it, so the next key
    // starts a new search.
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(1500);
    connect(m_searchTimer, &QTimer::timeout, this, [this] { m_search.clear(); });
    // The grid filters its own table's keys; see eventFilter.
    m_view->installEventFilter(this);

    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // Handlers get dataset row numbers, mapped back through the proxy, so sorting and
        // filtering do not change what they receive.
        if (index.isValid())
            emit doubleClicked(m_proxy->mapToSource(index).row());
    });
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Without a menu nothing happens. Otherwise the row under the pointer becomes current
        // first, so menu actions act on that row.
        if (!m_menu)
            return;
        const QModelIndex at = m_view->indexAt(pos);
        if (at.isValid())
            m_view->setCurrentIndex(at);
        m_menu->popup(m_view->viewport()->mapToGlobal(pos));
    });

    // A reset of the model (every load) makes the header forget hidden
    // sections and widths; the columns keep them and put them back.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DBGrid::syncColumnsToView);
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // m_syncing screens out the resizes the grid makes itself. Only a visible column stores a
        // size, and zero sizes are ignored, so hiding a column never saves a width of 0.
        if (m_syncing || logical < 0 || logical >= columnCount() || size <= 0)
            return;
        DBGridColumn &c = column(logical);
        if (c.visible())
            c.m_width = size; // the user dragged it, or a best fit
    });
}

DBGrid::~DBGrid()
{
    // The dataset is detached before the children go, so the models stop reading it during
    // teardown.
    m_datasetModel->setDataset(nullptr);
    // The children ask the columns while they go; the columns die first otherwise.
    delete m_footer;
    delete m_tree;
    delete m_groupModel;
    delete m_view;
}

void DBGrid::defineColumns(std::span<const ColumnDef> defs)
{
    // One reset for the whole table: the view re-reads every column on each
    // reset, so one per column made a wide grid cost a good part of start-up.
    for (const ColumnDef &d : defs) {
        // The fields are written directly, past the setters, so no per-column notifications fire.
        // Each column's index is its position when it is pushed.
        m_columns.push_back(std::unique_ptr<DBGridColumn>(
            new DBGridColumn(this, columnCount(), QString::fromUtf16(d.field))));
        DBGridColumn &c = *m_columns.back();
        c.m_caption = QString::fromUtf16(d.caption);
        c.m_weight = d.weight;
        c.m_visible = d.shown;
        c.m_offered = d.offered;
    }
    m_columnModel->columnsChanged();
}

// Each call resets the column model once; defineColumns is the batch form.
DBGridColumn &DBGrid::addColumn(const QString &fieldName, const QString &caption)
{
    m_columns.push_back(
        std::unique_ptr<DBGridColumn>(new DBGridColumn(this, columnCount(), fieldName)));
    DBGridColumn &c = *m_columns.back();
    c.m_caption = caption;
    m_columnModel->columnsChanged();
    return c;
}

DBGridColumn *DBGrid::columnByFieldName(QStringView fieldName) const
{
    // Linear search: when two columns share a field, the first one wins.
    for (const auto &c : m_columns)
        if (c->fieldName() == fieldName)
            return c.get();
    return nullptr;
}

QList<DBGridColumn *> DBGrid::visibleColumns() const
{
    QList<DBGridColumn *> out;
    for (const auto &c : m_columns)
        if (c->visible())
            out.append(c.get());
    return out;
}

QList<int> DBGrid::visibleColumnWidths() const
{
    QList<int> out;
    for (const auto &c : m_columns)
        if (c->visible())
            out.append(c->width());
    return out;
}

void DBGrid::setDataset(Dataset *dataset)
{
    m_datasetModel->setDataset(dataset);
}

Dataset *DBGrid::dataset() const
{
    return m_datasetModel->dataset();
}

void DBGrid::beginUpdate()
{
    // Nestable: only the outermost begin/end pair switches painting off and on. An endUpdate
    // without a begin is ignored.
    if (m_lockCount++ == 0) {
        m_view->setUpdatesEnabled(false);
        // The tree exists only after grouping has been used once.
        if (m_tree)
            m_tree->setUpdatesEnabled(false);
    }
}

void DBGrid::endUpdate()
{
    if (m_lockCount == 0)
        return;
    if (--m_lockCount == 0) {
        m_view->setUpdatesEnabled(true);
        m_view->viewport()->update();
        if (m_tree) {
            m_tree->setUpdatesEnabled(true);
            m_tree->viewport()->update();
        }
    }
}

void DBGrid::bestFit()
{
    beginUpdate();
    // Hidden columns keep their width and their fitted width.
    for (const auto &c : m_columns) {
        if (!c->visible())
            continue;
        // A painter of its own knows its width; the column keeps it.
        if (!c->customDraw())
            c->setWidth(contentWidth(c->index()));
        // Columns with their own painting keep their width but still record it as fitted, because
        // ShareColumnWidths starts from the fitted width.
        c->m_fitted = c->width();
    }
    endUpdate();
}

namespace {

// Only these field types are measured for the minimum width, since they get no room to wrap.
bool numberOrDate(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::DateTime:
        return true;
    default:
        return false;
    }
}

// Whole pixels: a text laid out in a fraction less than its width wraps.
int advance(const QFontMetricsF &fm, const QString &text)
{
    // For example, 37.2 pixels of text needs a width of 38.
    return int(std::ceil(fm.horizontalAdvance(text)));
}

// Memo text is measured line by line, so the widest line counts and not the whole string.
int widestLine(const QFontMetricsF &fm, const QString &text)
{
    int w = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        w = std::max(w, advance(fm, line));
    return w;
}

} // namespace

int DBGrid::cellTextMargin() const
{
    return m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
}

// Returns the width a column's values need, margins included, or 0 when there is nothing to
// measure. m_numberWidths caches, per column, the widest formatted value of bound, plain-text
// number or date columns. The cache is rebuilt only when m_widthsDirty, which every change of the
// proxy's rows sets. With everyKind, text and memo columns that have no cached width are measured
// over every record. Picture columns also count their widest picture, and check boxes the style's
// indicator width.
int DBGrid::valuesWidth(int column, bool everyKind) const
{
    const Dataset *ds = dataset();
    if (m_widthsDirty) {
        m_widthsDirty = false;
        m_numberWidths.assign(std::size_t(columnCount()), 0);
        const QFontMetricsF fm(m_view->font());
        // Without a dataset the cache stays all zeros.
        for (int c = 0; ds && c < columnCount(); ++c) {
            const DBGridColumn &col = *m_columns[std::size_t(c)];
            const int field = ds->fieldIndex(col.fieldName());
            if (field < 0 || col.cellKind() != CellKind::Text || col.customDraw()
                || !numberOrDate(ds->data().fieldDef(field).type))
                continue;
            int w = 0;
            for (std::size_t r = 0; r < ds->recordCount(); ++r)
                w = std::max(w, advance(fm, ds->displayText(r, field)));
            m_numberWidths[std::size_t(c)] = w;
        }
    }
    const DBGridColumn &col = *m_columns.at(std::size_t(column));
    int w = m_numberWidths.at(std::size_t(column));
    const int field = ds ? ds->fieldIndex(col.fieldName()) : -1;
    // Measuring every record on each call is costly; minimumWidth passes false and skips it, and
    // only contentWidth measures free text.
    if (everyKind && w == 0 && field >= 0 && !col.customDraw()
        && (col.cellKind() == CellKind::Text || col.cellKind() == CellKind::Memo)) {
        const QFontMetricsF fm(m_view->font());
        for (std::size_t r = 0; r < ds->recordCount(); ++r)
            w = std::max(w, widestLine(fm, ds->displayText(r, field)));
    }
    if (col.cellKind() == CellKind::Picture) {
        int p
            = col.m_nullPicture ? int(col.m_nullPicture->first.deviceIndependentSize().width()) : 0;
        for (const auto &[value, picture] : col.m_pictures)
            p = std::max(p, int(picture.first.deviceIndependentSize().width()));
        w = std::max(w, p);
    } else if (col.cellKind() == CellKind::CheckBox) {
        w = std::max(w, m_view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_view));
    }
    // 0 tells callers the values need nothing, so no margins are added either.
    if (w == 0)
        return 0;
    // The expand arrows of a grouped grid stand in its first column on screen.
    const int indent
        = grouped() && m_tree->treePosition() == column ? 2 * m_tree->indentation() : 0;
    // For example, values 50 px wide with a cell margin of 3 give 50 + 6 + 1 = 57, plus twice the
    // tree's indentation in the column that holds the expand arrows.
    return w + 2 * cellTextMargin() + 1 + indent;
}

int DBGrid::footersWidth(int column) const
{
    int w = 0;
    const QString text = footerText(column);
    // The grand footer counts only while shown, with 7 px of padding. Group footers use the cell
    // margins plus one indentation in the arrow column.
    if (!text.isEmpty() && footerVisible())
        w = advance(QFontMetricsF(m_footer->font()), text) + 7;
    if (grouped()) {
        const QFontMetricsF fm(m_tree->font());
        const int indent = m_tree->treePosition() == column ? m_tree->indentation() : 0;
        for (int g = 0; g < groupCount(); ++g) {
            const QString t = groupFooterText(g, column);
            if (!t.isEmpty())
                w = std::max(w, advance(fm, t) + 2 * cellTextMargin() + 1 + indent);
        }
    }
    return w;
}

// The width below which something would be cut: header chrome with the header's caption measure,
// the number, date, picture and check box values, and the footers. Measures come from the header
// of the view on screen.
int DBGrid::minimumWidth(int column) const
{
    const DBGridColumn &col = this->column(column);
    const auto *header = static_cast<const DBGridHeader *>(activeHeader());
    // The style sheet sets the header's font when it is first polished,
    // which may be after a page has laid out its grid.
    header->ensurePolished();
    return std::max({header->chromeWidth() + header->captionWidth(col.caption()) + 1,
                     valuesWidth(column, false),
                     footersWidth(column)});
}

int DBGrid::contentWidth(int column) const
{
    const DBGridColumn &col = this->column(column);
    const auto *header = static_cast<const DBGridHeader *>(activeHeader());
    header->ensurePolished();
    // Unlike minimumWidth, the caption is measured as one line in the header font and free text
    // values count too, which gives the width bestFit sets.
    return std::max(
        {header->chromeWidth() + advance(QFontMetricsF(header->font()), col.caption()) + 1,
         valuesWidth(column, true),
         footersWidth(column)});
}

void DBGrid::widenToMinimum()
{
    beginUpdate();
    for (const auto &c : m_columns) {
        // Only widens; a column already at or above its minimum keeps its width.
        if (c->visible() && c->width() < minimumWidth(c->index()))
            c->setWidth(minimumWidth(c->index()));
    }
    endUpdate();
}

void DBGrid::setDataRowHeight(int height)
{
    m_rowHeight = height;
    m_view->verticalHeader()->setDefaultSectionSize(height);
}

void DBGrid::setHeaderHeight(int height)
{
    m_view->horizontalHeader()->setFixedHeight(height);
}

void DBGrid::setRowColors(const QColor &even, const QColor &odd)
{
    // Sets the two colours the rows alternate between, and switches alternating on in case it was
    // off.
    QPalette p = m_view->palette();
    p.setColor(QPalette::Base, even);
    p.setColor(QPalette::AlternateBase, odd);
    m_view->setPalette(p);
    m_view->setAlternatingRowColors(true);
}

void DBGrid::setSelectionColors(const QColor &background, const QColor &text)
{
    QPalette p = m_view->palette();
    // Active and inactive groups both get the colours, so the selected row looks the same when the
    // grid loses focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Highlight, background);
        p.setColor(g, QPalette::HighlightedText, text);
    }
    m_view->setPalette(p);
}

void DBGrid::setHeaderColors(const QColor &background, const QColor &text)
{
    QPalette p = m_header->palette();
    p.setColor(QPalette::Button, background);
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::ButtonText, text);
    m_header->setPalette(p);
}

void DBGrid::setSortingAllowed(bool on)
{
    // Switching sorting off also drops the current sort; sort(-1) brings back the source order.
    if (!on)
        m_proxy->sort(-1);
    m_view->setSortingEnabled(on);
}

bool DBGrid::sortingAllowed() const
{
    return m_view->isSortingEnabled();
}

QSortFilterProxyModel *DBGrid::proxy() const
{
    return m_proxy;
}

// The row is a dataset row and not a view row; an unbound column gives an invalid value.
QVariant DBGrid::rawValue(int row, int column) const
{
    return m_columnModel->data(m_columnModel->index(row, column), DatasetModel::RawValueRole);
}

QString DBGrid::displayText(int row, int column) const
{
    const Dataset *ds = dataset();
    // Out-of-range rows or columns and unbound columns give empty text; values are formatted with
    // the default QLocale.
    if (!ds || row < 0 || std::size_t(row) >= ds->recordCount() || column < 0
        || column >= columnCount())
        return {};
    const int field = ds->fieldIndex(this->column(column).fieldName());
    return field < 0 ? QString() : ds->displayText(std::size_t(row), field, QLocale());
}

QString DBGrid::filterText(int row, int column) const
{
    // Picture columns filter and search by picture name, since they give no display text.
    if (column >= 0 && column < columnCount()
        && this->column(column).cellKind() == CellKind::Picture) {
        return this->column(column).pictureNameOf(rawValue(row, column));
    }
    return displayText(row, column);
}

QString DBGrid::spokenText(int row, int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    const CellKind kind = this->column(column).cellKind();
    if (kind == CellKind::Picture || kind == CellKind::CheckBox)
        return this->column(column).spokenTextOf(rawValue(row, column));
    return displayText(row, column);
}

bool DBGrid::footerVisible() const
{
    return !m_footer->isHidden();
}

void DBGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

QString DBGrid::footerText(int column) const
{
    return m_footer->text(column);
}

QWidget *DBGrid::footer() const
{
    return m_footer;
}

void DBGrid::summariesChanged()
{
    m_footer->invalidate();
}

// Rows are dataset rows tested with the proxy's passes for this column. Duplicates merge in the
// set, then the list is sorted with the user's locale collation.
QStringList DBGrid::distinctValues(int column) const
{
    QSet<QString> seen;
    const int rows = m_columnModel->rowCount();
    for (int r = 0; r < rows; ++r)
        if (m_proxy->passes(r, column))
            seen.insert(filterText(r, column));
    QStringList out(seen.begin(), seen.end());
    const QCollator collator{QLocale()}; // the user's alphabet: Ö after O
    std::sort(out.begin(), out.end(), collator);
    return out;
}

void DBGrid::setColumnFilter(int column, const QStringList &values)
{
    // Repaints the header so its filter button shows the new state, then tells listeners.
    m_proxy->setValues(column, QSet<QString>(values.begin(), values.end()));
    m_header->viewport()->update();
    emit filterChanged();
}

QStringList DBGrid::columnFilter(int column) const
{
    const auto it = m_proxy->filters().find(column);
    if (it == m_proxy->filters().end())
        return {};
    // Sorted with plain QString order, unlike the locale collation of distinctValues.
    QStringList out(it->second.begin(), it->second.end());
    out.sort();
    return out;
}

bool DBGrid::isFiltered(int column) const
{
    return m_proxy->filters().count(column) > 0;
}

bool DBGrid::filtered() const
{
    return !m_proxy->filters().empty();
}

void DBGrid::clearFilter()
{
    m_proxy->clearAll();
    m_header->viewport()->update();
    emit filterChanged();
}

namespace {

// A pop-up check list under a point of the grid; deletes itself when closed.
QListWidget *popupList(QWidget *owner, const QString &name, const QString &listName, QPoint at)
{
    // Qt::Popup closes the frame on a click outside it, and WA_DeleteOnClose then frees the frame
    // and its list.
    auto *frame = new QFrame(owner, Qt::Popup);
    frame->setObjectName(name);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *list = new QListWidget(frame);
    list->setObjectName(listName);
    layout->addWidget(list);
    frame->move(owner->mapToGlobal(at));
    return list;
}

void showPopup(QListWidget *list)
{
    QWidget *frame = list->parentWidget();
    // At most 15 rows high and at least 160 px wide. For example, 20 values with 18 px rows give a
    // height of 15 × 18 + 8 = 278.
    const int rows = std::min(list->count(), 15);
    frame->resize(std::max(160, list->sizeHintForColumn(0) + 40),
                  rows * std::max(1, list->sizeHintForRow(0)) + 8);
    frame->show();
    // Opened from the keyboard too: the arrows and Space work in the list.
    list->setFocus(Qt::PopupFocusReason);
    if (list->count() > 0)
        list->setCurrentRow(0);
}

} // namespace

// Returns null for a column out of range or one that does not allow filtering. The list opens
// under the header at the column's filter button, or at the header's left edge when the button
// rectangle is empty. Item 0 is "(Tümü)" and the values follow from distinctValues.
QWidget *DBGrid::openFilterPopup(int column)
{
    if (column < 0 || column >= columnCount() || !this->column(column).filtering())
        return nullptr;
    const QRect button = m_header->filterButtonRect(column);
    const QPoint at
        = m_header->mapTo(this, QPoint(button.isEmpty() ? 0 : button.left(), m_header->height()));
    QListWidget *list
        = popupList(this, QStringLiteral("filterPopup"), QStringLiteral("filterList"), at);
    list->setAccessibleName(QStringLiteral("Süzgeç: ") + this->column(column).caption());
    list->parentWidget()->setAccessibleName(list->accessibleName());
    const QStringList current = columnFilter(column);
    const QSet<QString> chosen(current.begin(), current.end());
    auto *all = new QListWidgetItem(QStringLiteral("(Tümü)"), list);
    all->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    bool every = true;
    for (const QString &v : distinctValues(column)) {
        auto *item = new QListWidgetItem(v, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // With no filter every value starts checked; "(Tümü)" is checked only when all of them
        // are.
        const bool on = chosen.isEmpty() || chosen.contains(v);
        every = every && on;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    all->setCheckState(every ? Qt::Checked : Qt::Unchecked);

    connect(list, &QListWidget::itemChanged, this, [this, list, column](QListWidgetItem *changed) {
        // Blocked so that the check states set here do not re-enter this handler.
        const QSignalBlocker block(list);
        QListWidgetItem *allItem = list->item(0);
        if (changed == allItem) {
            for (int i = 1; i < list->count(); ++i)
                list->item(i)->setCheckState(allItem->checkState());
        }
        QStringList values;
        for (int i = 1; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                values.append(list->item(i)->text());
        // For example, three values all checked clear the filter; all unchecked also give an empty
        // list and clear it.
        const bool everything = values.size() == list->count() - 1;
        allItem->setCheckState(everything ? Qt::Checked : Qt::Unchecked);
        // Everything or nothing checked: no filter, as with a fresh list.
        setColumnFilter(column, everything ? QStringList() : values);
    });
    showPopup(list);
    return list->parentWidget();
}

QWidget *DBGrid::openColumnChooser()
{
    // Only offered columns are listed. Each item carries its column index in UserRole, and
    // checking or unchecking it shows or hides that column at once.
    QListWidget *list = popupList(this,
                                  QStringLiteral("columnChooser"),
                                  QStringLiteral("columnChooserList"),
                                  m_header->mapTo(this, QPoint(0, m_header->height())));
    list->setAccessibleName(QStringLiteral("Sütunlar"));
    list->parentWidget()->setAccessibleName(list->accessibleName());
    for (const auto &c : m_columns) {
        if (!c->offered())
            continue;
        auto *item = new QListWidgetItem(c->caption(), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(c->visible() ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, c->index());
    }
    connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        column(item->data(Qt::UserRole).toInt()).setVisible(item->checkState() == Qt::Checked);
    });
    showPopup(list);
    return list->parentWidget();
}

int DBGrid::datasetRowOf(const QModelIndex &viewIndex) const
{
    if (!viewIndex.isValid())
        return -1;
    // In the tree the group model maps the index; in the table the proxy maps it back to a dataset
    // row.
    if (grouped())
        return m_groupModel->datasetRow(viewIndex);
    return m_proxy->mapToSource(viewIndex).row();
}

int DBGrid::focusedRow() const
{
    return datasetRowOf(activeView()->currentIndex());
}

void DBGrid::setFocusedRow(int row)
{
    // Keeps the current column, or else the first visible one.
    const int col = std::max(0, focusedColumn());
    if (grouped()) {
        // In the tree the group holding the row is expanded first. An invalid index still replaces
        // the current index, which clears the focus.
        const QModelIndex at = m_groupModel->indexOfDatasetRow(row, col);
        if (at.isValid())
            m_tree->expand(at.parent()); // a focused row is a visible row
        m_tree->setCurrentIndex(at);
        if (at.isValid())
            m_tree->scrollTo(at);
        return;
    }
    const QModelIndex at = m_proxy->mapFromSource(m_columnModel->index(row, col));
    m_view->setCurrentIndex(at);
    if (at.isValid())
        m_view->scrollTo(at);
}

int DBGrid::focusedColumn() const
{
    const QModelIndex current = activeView()->currentIndex();
    // With no current cell, returns the first column in screen order that is not hidden, or -1
    // when all are hidden.
    if (current.isValid())
        return current.column();
    const QHeaderView *header = activeHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            return logical;
    }
    return -1;
}

namespace {

// Upper case that also folds the Turkish dotted capital I onto I, so that a
// typed "i" finds both.
QString searchFold(const QString &s)
{
    // toUpper maps "i" to "I" without regard to the locale, so only the dotted capital needs
    // folding.
    return s.toUpper().replace(QChar(0x0130), QLatin1Char('I'));
}

} // namespace

bool DBGrid::incrementalSearch(const QString &typed)
{
    const int col = focusedColumn();
    const int rows = m_proxy->rowCount();
    if (col < 0 || rows == 0)
        return false;
    const QString needle = searchFold(typed);
    // The search starts at the current row and wraps round, so the current row is tested first.
    // For example, with 10 rows and row 7 current the order is 7, 8, 9, 0, …, 6.
    const int start = std::max(0, m_view->currentIndex().row());
    for (int i = 0; i < rows; ++i) {
        const int r = (start + i) % rows;
        const int source = m_proxy->mapToSource(m_proxy->index(r, col)).row();
        // Picture columns compare their picture names, through filterText.
        if (searchFold(filterText(source, col)).startsWith(needle)) {
            const QModelIndex at = m_proxy->index(r, col);
            m_view->setCurrentIndex(at);
            m_view->scrollTo(at);
            return true;
        }
    }
    return false;
}

bool DBGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter on a row does what a double-click on it does.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & ~Qt::KeypadModifier) && m_view->currentIndex().isValid()) {
            // Only plain Enter or keypad Enter; any other modifier lets the key through to the
            // view.
            emit doubleClicked(m_proxy->mapToSource(m_view->currentIndex()).row());
            return true;
        }
        // Alt+Down: the filter of the focused column, as its header button.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
            // Does nothing when the focused column does not filter, but the key is still used up.
            openFilterPopup(focusedColumn());
            return true;
        }
        // Escape is used up only while a search is in progress; otherwise the view gets it.
        if (key->key() == Qt::Key_Escape && !m_search.isEmpty()) {
            m_search.clear();
            m_searchTimer->stop();
            return true;
        }
        const QString text = key->text();
        // Printable keys without Ctrl or Alt go to the search. A space is let through when no
        // search is in progress, so Space keeps its usual meaning.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !text.isEmpty()
            && text.at(0).isPrint() && !(m_search.isEmpty() && text == u" ")) {
            // A character that matches nothing is dropped, the rest kept.
            if (incrementalSearch(m_search + text))
                m_search += text;
            // Each typed key restarts the 1.5 second window. For example, with "ab" found and
            // "abx" finding nothing, m_search stays "ab".
            m_searchTimer->start();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DBGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

// m_syncing keeps the header's resize signal from storing a width while the grid applies it; the
// tree follows afterwards.
void DBGrid::columnVisibilityChanged(DBGridColumn &c)
{
    m_syncing = true;
    m_view->setColumnHidden(c.index(), !c.visible());
    if (c.visible())
        m_view->setColumnWidth(c.index(), c.width());
    m_syncing = false;
    syncTreeColumns();
}

void DBGrid::columnWidthChanged(DBGridColumn &c)
{
    // A hidden column only stores the new width.
    if (!c.visible())
        return; // applied when it is shown
    m_syncing = true;
    m_view->setColumnWidth(c.index(), c.width());
    if (m_tree)
        m_tree->setColumnWidth(c.index(), c.width());
    m_syncing = false;
}

void DBGrid::columnCaptionChanged(DBGridColumn &c)
{
    m_columnModel->captionChanged(c.index());
}

void DBGrid::syncColumnsToView()
{
    // Puts back every column's hidden state and width after a model reset, then does the same in
    // the tree.
    m_syncing = true;
    for (const auto &c : m_columns) {
        m_view->setColumnHidden(c->index(), !c->visible());
        if (c->visible())
            m_view->setColumnWidth(c->index(), c->width());
    }
    m_syncing = false;
    syncTreeColumns();
}

// --- grouping ---

void DBGrid::buildGroupView()
{
    // Built the first time a group column is set and kept afterwards. The tree reads the same
    // proxy, so filters and sorting carry over. It copies the table header's settings, palette,
    // font and sorting, and its delegate is given the table's delegate.
    m_groupModel = new DBGridGroupModel(this, m_proxy);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("groupView"));
    m_tree->setAccessibleName(accessibleName().isEmpty() ? window()->windowTitle()
                                                         : accessibleName());
    auto *header = new DBGridHeader(this);
    m_tree->setHeader(header);
    header->setMinimumSectionSize(4);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(false);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_tree->setModel(m_groupModel);
    m_tree->setItemDelegate(new DBGridGroupDelegate(
        m_groupModel, static_cast<QStyledItemDelegate *>(m_view->itemDelegate()), m_tree));
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setAlternatingRowColors(true);
    m_tree->setPalette(m_view->palette());
    m_tree->setFont(m_view->font());
    m_tree->setUniformRowHeights(true);
    m_tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setSortingEnabled(m_view->isSortingEnabled());
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tree goes above the table in the layout; setGroupColumn shows exactly one of them.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_tree);
    m_footer->watch(m_tree);

    connect(header, &DBGridHeader::filterButtonClicked, this, [this](int logical) {
        openFilterPopup(logical);
    });
    // Each reset of the groups reapplies column state and reopens the groups remembered by key.
    connect(m_groupModel, &QAbstractItemModel::modelReset, this, &DBGrid::afterGroupReset);
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex &at) {
        // Groups are remembered by key and not by number, so they reopen after a reload; the
        // top-level row halved gives the group number.
        m_expandedGroups.insert(m_groupModel->groupKey(at.row() / 2));
    });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex &at) {
        m_expandedGroups.remove(m_groupModel->groupKey(at.row() / 2));
    });
    connect(m_tree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const int row = m_groupModel->datasetRow(index);
        if (row >= 0)
            emit doubleClicked(row);
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!m_menu)
            return;
        const QModelIndex at = m_tree->indexAt(pos);
        if (at.isValid())
            m_tree->setCurrentIndex(at);
        m_menu->popup(m_tree->viewport()->mapToGlobal(pos));
    });
    // The same width bookkeeping as the table header's handler, for sizes changed in the tree.
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_syncing || logical < 0 || logical >= columnCount() || size <= 0)
            return;
        DBGridColumn &c = column(logical);
        if (c.visible())
            c.m_width = size;
    });
}

void DBGrid::setGroupColumn(int column, Qt::SortOrder order)
{
    // A column past the end means no grouping. Turning grouping off before it was ever used builds
    // nothing.
    if (column >= columnCount())
        column = -1;
    if (column < 0 && !m_groupModel)
        return;
    if (!m_groupModel)
        buildGroupView();
    // Each call forgets which groups were open, then shows the tree only while grouped and the
    // table only while not.
    m_expandedGroups.clear();
    m_groupModel->setGroupColumn(column, order);
    m_tree->setVisible(column >= 0);
    m_view->setVisible(column < 0);
    m_footer->invalidate();
}

int DBGrid::groupColumn() const
{
    return m_groupModel ? m_groupModel->groupColumn() : -1;
}

int DBGrid::groupCount() const
{
    return grouped() ? m_groupModel->groupCount() : 0;
}

QVariant DBGrid::groupValue(int group) const
{
    return grouped() ? m_groupModel->groupValue(group) : QVariant();
}

QString DBGrid::groupText(int group) const
{
    return grouped() ? m_groupModel->groupText(group) : QString();
}

int DBGrid::groupRowCount(int group) const
{
    return grouped() ? m_groupModel->groupRowCount(group) : 0;
}

QString DBGrid::groupFooterText(int group, int column) const
{
    return grouped() ? m_groupModel->footerText(group, column) : QString();
}

bool DBGrid::groupExpanded(int group) const
{
    // False when not grouped or when the group number is out of range.
    return grouped() && group >= 0 && group < groupCount()
           && m_tree->isExpanded(m_groupModel->groupIndex(group));
}

void DBGrid::setGroupExpanded(int group, bool expanded)
{
    if (grouped() && group >= 0 && group < groupCount())
        m_tree->setExpanded(m_groupModel->groupIndex(group), expanded);
}

void DBGrid::collapseAll()
{
    if (!grouped())
        return;
    m_expandedGroups.clear();
    m_tree->collapseAll();
}

void DBGrid::expandAll()
{
    if (!grouped())
        return;
    // The tree does not signal each group here; remember them for reloads.
    for (int g = 0; g < m_groupModel->groupCount(); ++g)
        m_expandedGroups.insert(m_groupModel->groupKey(g));
    m_tree->expandAll();
}

QAbstractItemView *DBGrid::activeView() const
{
    return grouped() ? static_cast<QAbstractItemView *>(m_tree) : m_view;
}

QHeaderView *DBGrid::activeHeader() const
{
    return grouped() ? m_tree->header() : m_view->horizontalHeader();
}

// Setting the same column and order again makes the group model recompute its groups, and with
// them the group footers.
void DBGrid::groupSummariesChanged()
{
    // The footers are computed with the groups.
    if (grouped())
        m_groupModel->setGroupColumn(m_groupModel->groupColumn(), m_groupModel->groupOrder());
}

void DBGrid::syncTreeColumns()
{
    if (!m_tree)
        return;
    // The caller's m_syncing is restored afterwards, so this can run inside another sync.
    const bool was = m_syncing;
    m_syncing = true;
    for (const auto &c : m_columns) {
        m_tree->setColumnHidden(c->index(), !c->visible());
        if (c->visible())
            m_tree->setColumnWidth(c->index(), c->width());
    }
    // The expand arrows go in the first column on screen; the grouped
    // column itself is usually hidden.
    const QHeaderView *header = m_tree->header();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical)) {
            m_tree->setTreePosition(logical);
            break;
        }
    }
    m_syncing = was;
}

void DBGrid::afterGroupReset()
{
    syncTreeColumns();
    // A copy is needed: expanding a group fires expanded, which adds to m_expandedGroups. Putting
    // the copy back keeps keys of groups absent now for later reloads.
    const QSet<QString> keep = m_expandedGroups;
    for (int g = 0; g < m_groupModel->groupCount(); ++g) {
        const QModelIndex at = m_groupModel->groupIndex(g);
        if (keep.contains(m_groupModel->groupKey(g)))
            m_tree->expand(at);
    }
    m_expandedGroups = keep;
}

// Shares the grid's width less 30 px among the visible columns by weight. For example, a grid 430
// px wide gives 400. Weights 1, 1, 2 with minimums 50, 150, 50 give a unit of 100, so the second
// column would get 100 < 150 and is fixed. The next pass leaves 250 for weight 3, a unit of 83,
// and widths 83, 150, 166. Weight 0 columns get a floor of 0 and a width of 0.
void WeightedColumnWidths(DBGrid &grid)
{
    grid.beginUpdate();
    const QList<DBGridColumn *> visible = grid.visibleColumns();
    int sum = 0;
    for (const DBGridColumn *c : visible)
        sum += c->weight();
    if (sum != 0) {
        // Columns whose share would cut their values keep their minimum; the
        // rest is shared again by the others, until no share is too narrow.
        std::vector<int> floor;
        for (const DBGridColumn *c : visible)
            floor.push_back(c->weight() > 0 ? grid.minimumWidth(c->index()) : 0);
        std::vector<bool> fixed(std::size_t(visible.size()), false);
        int unit = 0;
        for (bool again = true; again;) {
            again = false;
            int weights = 0;
            int room = grid.width() - 30;
            for (std::size_t i = 0; i < fixed.size(); ++i) {
                if (fixed[i])
                    room -= floor[i];
                else
                    weights += visible[qsizetype(i)]->weight();
            }
            // A negative room counts as zero, which fixes every weighted column with a floor above
            // zero at that floor.
            unit = weights > 0 ? std::max(0, room) / weights : 0; // cuts towards zero
            for (std::size_t i = 0; i < fixed.size(); ++i) {
                // Each pass fixes at least one more column or ends the loop, so it stops after at
                // most one pass per column.
                if (!fixed[i] && visible[qsizetype(i)]->weight() * unit < floor[i]) {
                    fixed[i] = true;
                    again = true;
                }
            }
        }
        for (std::size_t i = 0; i < fixed.size(); ++i) {
            DBGridColumn *c = visible[qsizetype(i)];
            c->setWidth(fixed[i] ? floor[i] : c->weight() * unit);
        }
    }
    grid.endUpdate();
}

// Starts each column at its fitted width, or its current width, and never below its minimum.
void ShareColumnWidths(DBGrid &grid)
{
    const QList<DBGridColumn *> visible = grid.visibleColumns();
    std::vector<int> base;
    std::vector<int> floor;
    qint64 total = 0;
    qint64 give = 0; // what the columns may give up without cutting anything
    for (const DBGridColumn *c : visible) {
        floor.push_back(grid.minimumWidth(c->index()));
        base.push_back(
            std::max(c->fittedWidth() > 0 ? c->fittedWidth() : c->width(), floor.back()));
        total += base.back();
        give += base.back() - floor.back();
    }
    const int room = grid.width() - 30;
    // With no visible columns, or bases summing to nothing, the widths stay as they are.
    if (total <= 0)
        return;
    grid.beginUpdate();
    int used = 0;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        const int b = base[std::size_t(i)];
        int w = b;
        // With room to spare, widths scale up in proportion. For example, room 600 with bases 100
        // and 200 gives 200 and 400, and the last column takes what the rounding left.
        if (room > total) {
            // The last column takes what the rounding left over.
            w = i + 1 == visible.size() ? room - used : int(qint64(b) * room / total);
        } else if (give > 0) {
            // Too narrow for every content on one line: text gives up room
            // and wraps, numbers and dates keep theirs.
            const qint64 spare = b - floor[std::size_t(i)];
            // For example, bases 100 and 200 with minimums 60 and 200 give a total of 300 and a
            // give of 40; room 280 needs 20. The first column, spare 40, is cut by 20 to 80 and
            // the second keeps 200. With no give at all the bases stay.
            const qint64 cut = (std::min(give, total - room) * spare + give - 1) / give;
            w = int(b - std::min(spare, cut));
        }
        visible[i]->setWidth(w);
        used += w;
    }
    grid.endUpdate();
}

} // namespace qv
