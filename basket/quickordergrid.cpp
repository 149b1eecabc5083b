#include "quickordergrid.h"

#include "quickorder.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

bool isEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

// The part number and the quantity are typed in place. Enter on a part
// number goes to its quantity, Enter on the quantity to a new line; a
// scanner's burst typed into a quantity that no quantity can be (a letter,
// more than the largest quantity) is the next part number instead, so
// scanning needs no key between the items.
class QuickOrderDelegate : public QStyledItemDelegate
{
public:
    explicit QuickOrderDelegate(QObject *parent)
        : QStyledItemDelegate(parent)
    {}

    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        e->setAccessibleName(index.column() == QuickOrderModel::QuantityColumn
                                 ? QStringLiteral("Miktar")
                                 : QStringLiteral("Parça No"));
        if (index.column() == QuickOrderModel::QuantityColumn)
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setProperty("quantity", index.column() == QuickOrderModel::QuantityColumn);
        return e;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *e = static_cast<QLineEdit *>(editor);
        // Filled once: a lookup answering meanwhile must not undo the typing.
        if (e->property("filled").toBool())
            return;
        e->setProperty("filled", true);
        if (!m_divert.isEmpty() && index.column() == QuickOrderModel::CodeColumn) {
            e->setText(m_divert);
            m_divert.clear();
            return;
        }
        e->setText(index.data(Qt::EditRole).toString());
        e->setProperty("initial", e->text());
        e->selectAll();
    }

    void setModelData(QWidget *editor,
                      QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        m_committedRow = index.row();
        model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
    }

    // The row last written: a new line stays where the empty row was, while
    // the view's current index moves below it.
    int committedRow() const { return m_committedRow; }

    // Text a scanner typed into a quantity, for the new line's part number.
    bool hasDivert() const { return !m_divert.isEmpty(); }

    std::function<void()> multiLinePaste;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *e = qobject_cast<QLineEdit *>(object);
        if (!e || event->type() != QEvent::KeyPress)
            return QStyledItemDelegate::eventFilter(object, event);
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(key)) {
            // At once, not queued: the next keys of a scanner belong to the
            // next editor.
            emit commitData(e);
            emit closeEditor(e, QAbstractItemDelegate::SubmitModelCache);
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            const QString text = QApplication::clipboard()->text();
            if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\t'))) {
                emit closeEditor(e, QAbstractItemDelegate::RevertModelCache);
                if (multiLinePaste)
                    multiLinePaste();
                return true;
            }
        }
        if (e->property("quantity").toBool() && !key->text().isEmpty()
            && key->text().at(0).isPrint()) {
            QString next = e->text();
            if (e->hasSelectedText())
                next.replace(e->selectionStart(), e->selectedText().size(), key->text());
            else
                next.insert(e->cursorPosition(), key->text());
            bool number = false;
            const int q = next.toInt(&number);
            const bool digits
                = std::all_of(next.cbegin(), next.cend(), [](QChar c) { return c.isDigit(); });
            if (!digits || (number && q > MaxQuickOrderQuantity) || next.size() > 5) {
                m_divert = next;
                e->setText(e->property("initial").toString());
                emit commitData(e);
                emit closeEditor(e, QAbstractItemDelegate::SubmitModelCache);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    mutable QString m_divert;
    mutable int m_committedRow = -1;
};

QuickOrderView::QuickOrderView(QuickOrderModel *model, QWidget *parent)
    : QTableView(parent)
    , m_lines(model)
    , m_delegate(new QuickOrderDelegate(this))
{
    m_delegate->multiLinePaste = [this] {
        if (paste)
            paste();
    };
    setModel(model);
    setItemDelegate(m_delegate);
}

void QuickOrderView::goToNewLine(bool startEditing)
{
    const QModelIndex n = m_lines->index(m_lines->lineCount(), QuickOrderModel::CodeColumn);
    setCurrentIndex(n);
    scrollTo(n);
    if (!startEditing)
        return;
    edit(n);
    // The view selects an editor's text; a scanner's first characters
    // are to be followed, not replaced.
    if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        e->end(false);
}

// Coming to the page by its key or from outside with no line chosen:
// typing starts a new line.
void QuickOrderView::focusInEvent(QFocusEvent *e)
{
    QTableView::focusInEvent(e);
    if (state() != EditingState
        && (e->reason() == Qt::ShortcutFocusReason || !currentIndex().isValid()))
        goToNewLine(false);
}

void QuickOrderView::keyPressEvent(QKeyEvent *e)
{
    if (state() != EditingState) {
        if (e->matches(QKeySequence::Paste)) {
            if (paste)
                paste();
            return;
        }
        if (e->key() == Qt::Key_Delete) {
            if (deleteLines)
                deleteLines();
            return;
        }
        if (isEnter(e)) {
            const QModelIndex cur = currentIndex();
            if (const QuickOrderLine *line = m_lines->lineAt(cur.row())) {
                if (line->state == QuickLineState::Ambiguous && openPickList
                    && openPickList(line->id))
                    return;
                if (line->state == QuickLineState::Failed && lookUpAgain) {
                    lookUpAgain(line->id);
                    return;
                }
            }
            const QModelIndex target = cur.column() == QuickOrderModel::QuantityColumn
                                           ? cur
                                           : cur.siblingAtColumn(QuickOrderModel::CodeColumn);
            if (target.isValid() && (m_lines->flags(target) & Qt::ItemIsEditable)) {
                setCurrentIndex(target);
                edit(target);
            }
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

// Typing writes a new line's part number, wherever the cursor stands, so
// that a scan never overwrites a line; a quantity cell takes its quantity.
// A line's part number is changed by F2, Enter or a double click.
bool QuickOrderView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    QModelIndex target = index;
    const bool quantity
        = index.column() == QuickOrderModel::QuantityColumn && m_lines->lineAt(index.row());
    if (trigger == AnyKeyPressed && !quantity) {
        target = m_lines->index(m_lines->lineCount(), QuickOrderModel::CodeColumn);
        if (target != currentIndex()) {
            setCurrentIndex(target);
            scrollTo(target);
        }
    }
    return QTableView::edit(target, trigger, event);
}

void QuickOrderView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const QModelIndex edited = currentIndex();
    QTableView::closeEditor(
        editor,
        hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
    if (hint != QAbstractItemDelegate::SubmitModelCache)
        return;
    if (edited.column() == QuickOrderModel::CodeColumn) {
        const int row = m_delegate->committedRow();
        if (!m_lines->lineAt(row))
            return; // nothing was written on the new line
        const QModelIndex q = m_lines->index(row, QuickOrderModel::QuantityColumn);
        setCurrentIndex(q);
        edit(q);
    } else if (edited.column() == QuickOrderModel::QuantityColumn) {
        const bool scanning = m_delegate->hasDivert();
        goToNewLine(scanning);
        if (!scanning && lineDone)
            lineDone();
    }
}

QuickOrderPickList::QuickOrderPickList(QWidget *parent)
    : QListWidget(parent)
{
    setWindowFlags(Qt::Popup);
    setObjectName(QStringLiteral("pickList"));
    setAccessibleName(QStringLiteral("Uyan stoklar"));
    setIconSize(QSize(20, 20));
}

void QuickOrderPickList::keyPressEvent(QKeyEvent *e)
{
    if (isEnter(e)) {
        if (currentRow() >= 0 && picked)
            picked(currentRow());
        hide();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QListWidget::keyPressEvent(e);
}

void QuickOrderPickList::mouseDoubleClickEvent(QMouseEvent *e)
{
    QListWidget::mouseDoubleClickEvent(e);
    if (currentRow() >= 0 && picked)
        picked(currentRow());
    hide();
}
