#pragma once

// The quick order's grid: the lines typed in place, keyboard first, and the
// pick list of a part number several items share.

#include <QListWidget>
#include <QTableView>

#include <functional>

class QuickOrderDelegate;
class QuickOrderModel;

class QuickOrderView : public QTableView
{
public:
    QuickOrderView(QuickOrderModel *model, QWidget *parent);

    bool editing() const { return state() == EditingState; }
    // The next line's part number, with its editor open or not.
    void goToNewLine(bool startEditing);

    // What the page does for the keys of the grid.
    std::function<void()> paste;       // Ctrl+V, also in an editor for several lines
    std::function<void()> deleteLines; // Delete
    // Enter on a line: an ambiguous line's pick list (true when shown), a
    // failed lookup tried again.
    std::function<bool(int lineId)> openPickList;
    std::function<void(int lineId)> lookUpAgain;
    // A line was finished with its quantity.
    std::function<void()> lineDone;

protected:
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    using QTableView::edit;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    QuickOrderModel *m_lines;
    QuickOrderDelegate *m_delegate; // a child of this view
};

// The items one part number fits, to pick from by arrows and Enter.
class QuickOrderPickList : public QListWidget
{
public:
    explicit QuickOrderPickList(QWidget *parent);
    std::function<void(int row)> picked;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
};
