#pragma once

// "Listelerim": the dealer's saved lists. Saves the quick-order page's lines
// or the basket's under a name, and opens, renames, deletes or exports the
// lists. The store's errors are shown and the dialog stays open.

#include "savedlists.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class SavedListsDialog : public QDialog
{
    Q_OBJECT

public:
    SavedListsDialog(SavedLists &store, QString user, int carino, QWidget *parent = nullptr);

    // The lines to save; null basketLines hides "Sepeti Kaydet".
    std::function<QList<SavedListLine>()> pageLines, basketLines;

    // The opened list's lines, after the dialog closed with Accepted.
    QList<SavedListLine> chosenLines() const { return m_chosen; }

    // The controls, for the page's tests.
    QTableWidget *table() const { return m_table; }
    QLineEdit *nameEdit() const { return m_name; }
    QPushButton *savePageButton() const { return m_savePage; }
    QPushButton *saveBasketButton() const { return m_saveBasket; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *renameButton() const { return m_rename; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the lists again and selects the one with this id, if any. After
    // an error already shown, a second one about the same file is not.
    enum class Errors { Show, Quiet };
    void refresh(qint64 select = 0, Errors errors = Errors::Show);
    void updateButtons();
    qint64 selectedId() const;
    QString selectedName() const;
    void saveLines(const std::function<QList<SavedListLine>()> &source, const QString &emptyText);
    void openSelected();
    void renameSelected();
    void removeSelected();
    void exportSelected();
    void showError(const std::exception &error);
    bool ask(const QString &question);

    SavedLists &m_store;
    SavedListOwner m_owner;
    QList<SavedListInfo> m_lists;
    QList<SavedListLine> m_chosen;

    QTableWidget *m_table;
    QLineEdit *m_name;
    QPushButton *m_savePage;
    QPushButton *m_saveBasket;
    QPushButton *m_open;
    QPushButton *m_rename;
    QPushButton *m_remove;
    QPushButton *m_export;
    QPushButton *m_close;
};
