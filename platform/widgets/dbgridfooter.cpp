/*
 * Computes and paints the grid's footer summaries. The texts are cached in m_texts and marked
 * stale by invalidate(); text() recomputes them on the first read after that, so several
 * invalidations between paints cost one pass. compute() walks the rows the proxy shows and, for
 * each column with a summary kind, counts, sums or averages the raw dataset values. Placement
 * follows the grid's active header: watch() turns its resize, move and geometry signals and the
 * view's horizontal scrolling into repaints, and cellRect() maps each section into footer
 * coordinates.
 */
#include "dbgridfooter.h"

#include "dataset.h"
#include "dbgrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTreeView>

namespace qv {

DBGridFooter::DBGridFooter(DBGrid *grid, QTableView *view)
    : QWidget(grid)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("footer"));
    // The table view is followed from construction; a second view of the grid is added later
    // through watch().
    watch(view);
}

void DBGridFooter::watch(QAbstractItemView *view)
{
    auto *table = qobject_cast<QTableView *>(view);
    auto *tree = qobject_cast<QTreeView *>(view);
    // A table's columns live in its horizontal header and a tree's in header(); either way the
    // footer cells line up with those sections.
    QHeaderView *header = table ? table->horizontalHeader() : tree->header();
    // Geometry changes need only a repaint, not a recompute: the texts depend on the rows, not on
    // where the columns stand.
    const auto repaint = [this] {
        update();
    };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void DBGridFooter::invalidate()
{
    // Only marks the cache stale; the work waits for the next text() call, which paintEvent makes.
    m_dirty = true;
    update();
}

QString DBGridFooter::text(int column) const
{
    if (m_dirty)
        compute();
    // Out-of-range columns, -1 included, give an empty text, which paintEvent skips.
    return column >= 0 && std::size_t(column) < m_texts.size() ? m_texts[std::size_t(column)]
                                                               : QString();
}

void DBGridFooter::compute() const
{
    m_dirty = false;
    // Every column starts empty, so a column with no summary, or an average of no values, shows
    // nothing.
    m_texts.assign(std::size_t(m_grid->columnCount()), QString());
    const QSortFilterProxyModel *proxy = m_grid->proxy();
    const int rows = proxy->rowCount();
    std::vector<int> sourceRows;
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        const DBGridColumn &col = m_grid->column(c);
        if (col.summaryKind() == SummaryKind::None)
            continue;
        // Proxy rows are mapped to dataset rows once, and only when some column needs a summary;
        // with no visible rows the list stays empty, so Sum and Count give 0.
        if (sourceRows.empty() && rows > 0) {
            sourceRows.reserve(std::size_t(rows));
            for (int r = 0; r < rows; ++r)
                sourceRows.push_back(proxy->mapToSource(proxy->index(r, 0)).row());
        }
        double sum = 0;
        int counted = 0;
        // Count needs no values: it is the number of visible rows, nulls included, while Sum and
        // Average skip nulls; e.g. values 4, null, 8 give Count 3, Sum 12, Average 6.
        if (col.summaryKind() != SummaryKind::Count) {
            for (int row : sourceRows) {
                const QVariant v = m_grid->rawValue(row, c);
                if (!v.isValid() || v.isNull())
                    continue; // an empty value is no zero
                sum += v.toDouble();
                ++counted;
            }
        }
        double value = 0;
        switch (col.summaryKind()) {
        case SummaryKind::Count:
            value = rows;
            break;
        case SummaryKind::Sum:
            value = sum;
            break;
        case SummaryKind::Average:
            // Leaving the loop here keeps the column's text empty instead of writing 0.
            if (counted == 0)
                continue; // no average of nothing
            value = sum / counted;
            break;
        case SummaryKind::None:
            break;
        }
        m_texts[std::size_t(c)] = FormatFloat(col.summaryFormat(), value, QLocale());
    }
}

QRect DBGridFooter::cellRect(int column) const
{
    const QHeaderView *header = m_grid->activeHeader();
    if (column < 0 || column >= header->count() || header->isSectionHidden(column))
        return {};
    // The header's origin in our coordinates: the view's frame and row indicator.
    const int origin = header->mapTo(m_grid, QPoint(0, 0)).x() - x();
    return {
        origin + header->sectionViewportPosition(column), 0, header->sectionSize(column), height()};
}

QSize DBGridFooter::sizeHint() const
{
    // One text line plus a fixed margin; the width is left to the grid's layout.
    return {0, fontMetrics().height() + 8};
}

void DBGridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QHeaderView *header = m_grid->activeHeader();
    const int origin = header->mapTo(m_grid, QPoint(0, 0)).x() - x();
    // Clipped to the header's span so parts scrolled under the view's frame or the row indicator
    // stay hidden.
    p.setClipRect(QRect(origin, 0, header->width(), height()));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        const QRect r = cellRect(c);
        // Sections scrolled wholly out of the header's span are skipped before their text is asked
        // for.
        if (r.isEmpty() || r.right() < origin || r.left() > origin + header->width())
            continue;
        const QString t = text(c);
        if (t.isEmpty())
            continue;
        p.setPen(palette().color(QPalette::WindowText));
        // Too narrow a cell shows that something is missing; a number that
        // runs out of its cell would be cut off at the neighbour's edge.
        const QRect room = r.adjusted(3, 1, -3, -1);
        // The cell's tighter clip is saved and restored so the next cell starts again from the
        // header-wide clip.
        p.save();
        p.setClipRect(room.intersected(QRect(origin, 0, header->width(), height())));
        p.drawText(room,
                   Qt::AlignRight | Qt::AlignVCenter,
                   fontMetrics().elidedText(t, Qt::ElideRight, room.width()));
        p.restore();
    }
}

} // namespace qv
