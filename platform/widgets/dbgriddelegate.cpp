/*
 * Paints DBGrid cells according to each grid column's settings. initStyleOption applies the
 * column's alignment and wrapping; paint first offers the cell to the column's custom drawer, then
 * draws picture and check box cells itself over the standard background, and leaves all other
 * cells to QStyledItemDelegate. The row given to column code and to rawValue is the source model's
 * row, mapped through the grid's proxy.
 */
#include "dbgriddelegate.h"

#include "dbgrid.h"

#include <QApplication>
#include <QPainter>
#include <QSortFilterProxyModel>

namespace qv {

DBGridDelegate::DBGridDelegate(DBGrid *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{}

// Strings count as true only when they are "1" or "true", ignoring case and surrounding blanks;
// e.g. " TRUE " is true and "yes" is false. Any other type uses QVariant::toBool.
bool CheckBoxValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed().toLower();
        return s == u"1" || s == u"true";
    }
    return value.toBool();
}

// Columns outside the grid's range keep the standard options. The column's horizontal alignment
// wins when set and the vertical is centred, except for memo cells, which always wrap and sit at
// the top.
void DBGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() < 0 || index.column() >= m_grid->columnCount())
        return;
    const DBGridColumn &c = m_grid->column(index.column());
    const Qt::Alignment h = c.alignment() & Qt::AlignHorizontal_Mask;
    if (h)
        option->displayAlignment = h | Qt::AlignVCenter;
    else
        option->displayAlignment
            = (option->displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    if (c.wordWrap() || c.cellKind() == CellKind::Memo)
        option->features |= QStyleOptionViewItem::WrapText;
    else
        option->features &= ~QStyleOptionViewItem::WrapText;
    if (c.cellKind() == CellKind::Memo)
        option->displayAlignment
            = (option->displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
}

void DBGridDelegate::paint(QPainter *painter,
                           const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    if (index.column() < 0 || index.column() >= m_grid->columnCount()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const DBGridColumn &c = m_grid->column(index.column());
    // The column's drawer and rawValue work on source rows, so the view's index goes through the
    // proxy first.
    const int row = m_grid->proxy()->mapToSource(index).row();
    if (c.customDraw()) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        painter->save();
        // The painter's state is saved around the drawer; when it returns false the cell is
        // painted as usual below.
        const bool drawn = c.customDraw()(*painter, opt, row);
        painter->restore();
        if (drawn)
            return;
    }
    if (c.cellKind() != CellKind::Picture && c.cellKind() != CellKind::CheckBox) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Background and selection as for text, but without the text.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // With the text cleared, CE_ItemViewItem draws only the background, selection and focus.
    opt.text.clear();
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QVariant v = m_grid->rawValue(row, index.column());
    if (c.cellKind() == CellKind::Picture) {
        const QPixmap pm = c.pictureOf(v);
        if (pm.isNull())
            return;
        // The picture at its device-independent size, limited in width and height to the cell,
        // centred in it.
        const QSize size = pm.deviceIndependentSize().toSize();
        const QRect target(QPoint(0, 0), size.boundedTo(opt.rect.size()));
        painter->drawPixmap(QRect(opt.rect.center() - target.center(), target.size()), pm);
        return;
    }
    QStyleOptionViewItem check = opt;
    check.features |= QStyleOptionViewItem::HasCheckIndicator;
    check.checkState = CheckBoxValue(v) ? Qt::Checked : Qt::Unchecked;
    // A check indicator square of the style's indicator width, centred in the cell, drawn without
    // focus and read-only.
    const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
    check.rect = QRect(opt.rect.center() - QPoint(side / 2, side / 2), QSize(side, side));
    check.state = (check.state & ~QStyle::State_HasFocus) | QStyle::State_ReadOnly;
    check.state |= check.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
}

} // namespace qv
