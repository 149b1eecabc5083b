#include "dbgridfilter.h"

#include "dbgrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

#include <cmath>

namespace qv {

DBGridFilterProxy::DBGridFilterProxy(DBGrid *grid)
    : QSortFilterProxyModel(grid)
    , m_grid(grid)
{}

void DBGridFilterProxy::setValues(int column, const QSet<QString> &values)
{
    if (values.isEmpty())
        m_filters.erase(column);
    else
        m_filters[column] = values;
    invalidateFilter();
}

void DBGridFilterProxy::clearAll()
{
    if (m_filters.empty())
        return;
    m_filters.clear();
    invalidateFilter();
}

bool DBGridFilterProxy::passes(int row, int skipColumn) const
{
    for (const auto &[column, values] : m_filters)
        if (column != skipColumn && !values.contains(m_grid->filterText(row, column)))
            return false;
    return true;
}

bool DBGridFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return passes(sourceRow);
}

DBGridHeader::DBGridHeader(DBGrid *grid)
    : QHeaderView(Qt::Horizontal)
    , m_grid(grid)
{
    setSectionsClickable(true);
}

namespace {

constexpr int LabelPadding = 4; // left and right of the caption
constexpr int ButtonSide = 14;
constexpr int ButtonMargin = 2; // between the button and the section's right edge
constexpr int ArrowWidth = 8;
// The program's accent red: a filter that is on stands out on any header.
const QColor FilterMarkColour(0xE2, 0x0A, 0x17);

// Breaks a caption at its blanks into lines no wider than width; a word
// wider than that stays whole on its own line.
QStringList wrapWords(const QString &text, const QFontMetricsF &fm, int width)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && std::ceil(fm.horizontalAdvance(longer)) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

} // namespace

int DBGridHeader::chromeWidth() const
{
    return 2 * LabelPadding + ButtonSide + ButtonMargin;
}

QRect DBGridHeader::sectionRect(int logical) const
{
    if (logical < 0 || logical >= count() || isSectionHidden(logical))
        return {};
    return {sectionViewportPosition(logical), 0, sectionSize(logical), height()};
}

QRect DBGridHeader::buttonIn(const QRect &section, int logical) const
{
    if (logical < 0 || logical >= m_grid->columnCount() || !m_grid->column(logical).filtering())
        return {};
    const int side = std::min(ButtonSide, std::max(0, section.height() - 4));
    if (section.width() < side * 2)
        return {};
    // Low in the section when the arrow stands above it, else centred.
    const int top = section.height() >= 2 * ButtonSide + 4
                        ? section.bottom() - side - (section.height() - 2 * side) / 3 + 1
                        : section.top() + (section.height() - side) / 2;
    return {section.right() - side - ButtonMargin + 1, top, side, side};
}

QRect DBGridHeader::arrowIn(const QRect &section) const
{
    const int right = section.right() - ButtonMargin - (ButtonSide - ArrowWidth) / 2;
    const int top = section.height() >= 2 * ButtonSide + 4
                        ? section.top() + (section.height() - 2 * ButtonSide) / 3
                        : section.top() + (section.height() - ArrowWidth / 2) / 2;
    return {right - ArrowWidth + 1, top, ArrowWidth, ArrowWidth / 2};
}

QRect DBGridHeader::labelIn(const QRect &section) const
{
    return section.adjusted(LabelPadding, 0, -(LabelPadding + ButtonSide + ButtonMargin), 0);
}

QRect DBGridHeader::filterButtonRect(int logical) const
{
    const QRect section = sectionRect(logical);
    return section.isEmpty() ? QRect() : buttonIn(section, logical);
}

QRect DBGridHeader::sortArrowRect(int logical) const
{
    const QRect section = sectionRect(logical);
    return section.isEmpty() ? QRect() : arrowIn(section);
}

QRect DBGridHeader::labelRect(int logical) const
{
    const QRect section = sectionRect(logical);
    return section.isEmpty() ? QRect() : labelIn(section);
}

QStringList DBGridHeader::labelLines(int logical) const
{
    const QString caption
        = model() ? model()->headerData(logical, orientation()).toString() : QString();
    return wrapWords(caption,
                     QFontMetricsF(font()),
                     labelIn(QRect(0, 0, sectionSize(logical), height())).width());
}

int DBGridHeader::captionWidth(const QString &caption) const
{
    // The narrowest room in which the caption wraps into the lines the
    // header's height holds, found by halving between its longest word and
    // its whole length.
    const QFontMetricsF fm(font());
    const int lines = std::max(1, (height() - 4) / QFontMetrics(font()).lineSpacing());
    int low = 0;
    for (const QString &word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        low = std::max(low, int(std::ceil(fm.horizontalAdvance(word))));
    int high = std::max(low, int(std::ceil(fm.horizontalAdvance(caption))));
    while (low < high) {
        const int mid = (low + high) / 2;
        if (wrapWords(caption, fm, mid).size() <= lines)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

QSize DBGridHeader::sectionSizeFromContents(int logical) const
{
    // The caption on one line beside the button and the arrow.
    const QString caption
        = model() ? model()->headerData(logical, orientation()).toString() : QString();
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(caption))) + chromeWidth() + 1,
            QHeaderView::sectionSizeFromContents(logical).height()};
}

void DBGridHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    if (!rect.isValid())
        return;
    // The style draws the section and the caption, which is given its room
    // and its line breaks here: centred over the whole section it ran under
    // the button, and the style cut what did not fit.
    QStyleOptionHeader opt;
    initStyleOptionForIndex(&opt, logical);
    opt.rect = rect;
    opt.text.clear();
    // The view turns the header's own indicator on with sorting; the style
    // would draw it in the caption's place and in a colour of its own.
    opt.sortIndicator = QStyleOptionHeader::None;
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
    const QRect label = labelIn(rect);
    const QStringList lines = wrapWords(model()->headerData(logical, orientation()).toString(),
                                        QFontMetricsF(font()),
                                        label.width());
    painter->save();
    painter->setClipRect(rect);
    painter->setFont(font());
    style()->drawItemText(painter,
                          label,
                          Qt::AlignCenter,
                          palette(),
                          isEnabled(),
                          lines.join(QLatin1Char('\n')),
                          QPalette::ButtonText);
    painter->restore();

    // The arrow and the button in the caption's colour, light on a dark header.
    const QBrush glyph = palette().buttonText();
    if (sortIndicatorSection() == logical && m_grid->sortingAllowed()) {
        const QRectF r = arrowIn(rect);
        QPainterPath arrow;
        if (sortIndicatorOrder() == Qt::AscendingOrder) {
            arrow.moveTo(r.bottomLeft());
            arrow.lineTo(r.bottomRight());
            arrow.lineTo(r.center().x(), r.top());
        } else {
            arrow.moveTo(r.topLeft());
            arrow.lineTo(r.topRight());
            arrow.lineTo(r.center().x(), r.bottom());
        }
        arrow.closeSubpath();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(arrow, glyph);
        painter->restore();
    }
    const QRect button = buttonIn(rect, logical);
    if (button.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool on = m_grid->isFiltered(logical);
    // A filtered column shows its button filled in the accent colour and a
    // line of it under the caption.
    if (on) {
        painter->fillRect(button, FilterMarkColour);
        painter->fillRect(QRect(rect.left(), rect.bottom() - 2, rect.width(), 3), FilterMarkColour);
    } else {
        painter->setPen(QPen(glyph, 1));
        painter->drawRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    QPainterPath arrow;
    const QRectF r = QRectF(button).adjusted(3, 4, -3, -4);
    arrow.moveTo(r.topLeft());
    arrow.lineTo(r.topRight());
    arrow.lineTo(r.center().x(), r.bottom());
    arrow.closeSubpath();
    painter->fillPath(arrow, on ? QBrush(Qt::white) : glyph);
    painter->restore();
}

void DBGridHeader::mousePressEvent(QMouseEvent *event)
{
    const int logical = logicalIndexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && logical >= 0
        && filterButtonRect(logical).contains(event->position().toPoint())) {
        emit filterButtonClicked(logical);
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

} // namespace qv
