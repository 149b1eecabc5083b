/*
 * Runs the saved-lists dialog over a SavedLists store for one owner, made of the user and the
 * account number. refresh reads the owner's lists into m_lists and rebuilds the table, keeping
 * each list's id in the Qt::UserRole data of its first cell. selectedId and selectedName read the
 * selection back from there, and updateButtons enables the row actions only when a row is
 * selected. Every store call sits in a try block: the error is shown through showError, and the
 * lists are then read again quietly so that a second message about the same file does not follow.
 * Opening puts the loaded lines in m_chosen and accepts the dialog, which is how the caller gets
 * them.
 */
#include "savedlistsdialog.h"

#include "errors.h"
#include "excelexport.h"
#include "messagedialog.h"
#include "messageseam.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds a button with no parent; it gets one when the constructor adds it to a layout. The object
// name lets tests find it, and the accessible name is the caption without its & mnemonic marker.
QPushButton *makeButton(const QString &caption, const QString &accessibleName, const char *name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(accessibleName);
    // Enter belongs to the list (opens the row), not to a default button.
    b->setAutoDefault(false);
    return b;
}

// A list name as a file name: the characters Windows refuses become "_".
QString fileNameFor(const QString &listName)
{
    QString name = listName;
    for (QChar &c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32)
            c = u'_';
    return name + QStringLiteral(".xlsx");
}

} // namespace

// pageLines and basketLines are still null during construction, so nothing run from here may call
// them.
SavedListsDialog::SavedListsDialog(SavedLists &store, QString user, int carino, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_owner{std::move(user), carino}
{
    setWindowTitle(QStringLiteral("Listelerim"));
    setAccessibleName(QStringLiteral("Listelerim"));

    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("lists"));
    m_table->setAccessibleName(QStringLiteral("Kayıtlı listeler"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Liste Adı"), QStringLiteral("Satır"), QStringLiteral("Kaydedildi")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing is off, so a name changes only through the name box and the rename button.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the name box instead of moving from cell to cell, which keeps the
    // tab order set below.
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The filter turns Return and Enter pressed in the table into opening the selected list.
    m_table->installEventFilter(this);
    auto *tableLabel = new QLabel(QStringLiteral("Kayıtlı liste&ler:"), this);
    // The buddy makes Alt+L, the & letter of the label, move focus to the table.
    tableLabel->setBuddy(m_table);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("nameEdit"));
    m_name->setAccessibleName(QStringLiteral("Liste adı"));
    auto *nameLabel = new QLabel(QStringLiteral("Liste &adı:"), this);
    nameLabel->setBuddy(m_name);

    m_savePage = makeButton(
        QStringLiteral("Sayfayı &Kaydet"), QStringLiteral("Sayfayı Kaydet"), "savePageButton");
    m_saveBasket = makeButton(
        QStringLiteral("Sepeti Kay&det"), QStringLiteral("Sepeti Kaydet"), "saveBasketButton");
    m_open = makeButton(QStringLiteral("A&ç"), QStringLiteral("Aç"), "openButton");
    m_rename = makeButton(
        QStringLiteral("&Yeniden Adlandır"), QStringLiteral("Yeniden Adlandır"), "renameButton");
    m_remove = makeButton(QStringLiteral("&Sil"), QStringLiteral("Sil"), "removeButton");
    m_export = makeButton(
        QStringLiteral("&Excel'e Aktar"), QStringLiteral("Excel'e Aktar"), "exportButton");
    m_close = makeButton(QStringLiteral("Kapat"), QStringLiteral("Kapat"), "closeButton");

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(m_savePage);
    nameRow->addWidget(m_saveBasket);

    auto *left = new QVBoxLayout;
    left->addWidget(tableLabel);
    left->addWidget(m_table, 1);
    left->addLayout(nameRow);

    auto *right = new QVBoxLayout;
    // The spacing matches the table label's height, so the first button lines up with the top of
    // the table.
    right->addSpacing(tableLabel->sizeHint().height());
    right->addWidget(m_open);
    right->addWidget(m_rename);
    right->addWidget(m_remove);
    right->addWidget(m_export);
    right->addStretch(1);
    right->addWidget(m_close);

    auto *top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(right);

    setTabOrder(m_table, m_name);
    setTabOrder(m_name, m_savePage);
    setTabOrder(m_savePage, m_saveBasket);
    setTabOrder(m_saveBasket, m_open);
    setTabOrder(m_open, m_rename);
    setTabOrder(m_rename, m_remove);
    setTabOrder(m_remove, m_export);
    setTabOrder(m_export, m_close);

    // A cleared selection leaves whatever name was typed in the box.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        // The selected list's name, ready to be changed or saved over.
        if (selectedId() != 0)
            m_name->setText(selectedName());
        updateButtons();
    });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { openSelected(); });
    connect(m_savePage, &QPushButton::clicked, this, [this] {
        // Each save button passes its own line source and the warning to show when that source
        // gives no lines.
        saveLines(pageLines, QStringLiteral("Sayfada kaydedilecek satır yok."));
    });
    connect(m_saveBasket, &QPushButton::clicked, this, [this] {
        saveLines(basketLines, QStringLiteral("Sepette kaydedilecek satır yok."));
    });
    connect(m_open, &QPushButton::clicked, this, [this] { openSelected(); });
    connect(m_rename, &QPushButton::clicked, this, [this] { renameSelected(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { removeSelected(); });
    connect(m_export, &QPushButton::clicked, this, [this] { exportSelected(); });
    // Closing rejects the dialog, so the caller does not read chosenLines.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    resize(680, 420);
    // No id is passed, so no row is selected and the row buttons start disabled.
    refresh();
}

void SavedListsDialog::showEvent(QShowEvent *event)
{
    // basketLines is set after construction.
    m_saveBasket->setVisible(bool(basketLines));
    // This runs on every show, so a basketLines set or cleared between shows is taken into
    // account.
    QDialog::showEvent(event);
}

bool SavedListsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is consumed even when no row is selected, because openSelected then does
            // nothing.
            openSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SavedListsDialog::refresh(qint64 select, Errors errors)
{
    try {
        m_lists = m_store.lists(m_owner);
    } catch (const std::exception &e) {
        // A failed read empties m_lists, so the table shows no rows rather than stale ones.
        m_lists.clear();
        if (errors == Errors::Show)
            showError(e);
    }
    // Blocking the signals keeps itemSelectionChanged from overwriting the name box while rows are
    // rebuilt. This is why updateButtons is called by hand at the end.
    const QSignalBlocker block(m_table);
    // Setting the count to zero first drops every old item before the new rows are made.
    m_table->setRowCount(0);
    m_table->setRowCount(int(m_lists.size()));
    // The default locale formats both the count and the local save time; in a Turkish locale, for
    // example, 1234 shows as 1.234.
    const QLocale locale;
    int selectRow = -1;
    for (int r = 0; r < m_lists.size(); ++r) {
        const SavedListInfo &info = m_lists[r];
        auto *name = new QTableWidgetItem(info.name);
        name->setData(Qt::UserRole, info.id);
        auto *count = new QTableWidgetItem(locale.toString(info.lineCount));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *saved = new QTableWidgetItem(locale.toString(info.saved, QLocale::ShortFormat));
        m_table->setItem(r, 0, name);
        m_table->setItem(r, 1, count);
        m_table->setItem(r, 2, saved);
        // When the requested id is not among the lists, selectRow stays -1 and nothing is
        // selected.
        if (info.id == select)
            selectRow = r;
    }
    if (selectRow >= 0) {
        // The current cell is set as well, so keyboard navigation continues from the selected row.
        m_table->selectRow(selectRow);
        m_table->setCurrentCell(selectRow, 0);
    }
    updateButtons();
}

void SavedListsDialog::updateButtons()
{
    // The save buttons are left alone because they need a name, not a selection.
    const bool selected = selectedId() != 0;
    m_open->setEnabled(selected);
    m_rename->setEnabled(selected);
    m_remove->setEnabled(selected);
    m_export->setEnabled(selected);
}

qint64 SavedListsDialog::selectedId() const
{
    // With whole-row selection, all three items of the row are selected, and only the column-0
    // item carries the id. A result of 0 means no selection.
    const QList<QTableWidgetItem *> items = m_table->selectedItems();
    for (const QTableWidgetItem *item : items)
        if (item->column() == 0)
            return item->data(Qt::UserRole).toLongLong();
    return 0;
}

QString SavedListsDialog::selectedName() const
{
    // The name is taken from m_lists rather than the cell. It is empty when the id is not found.
    const qint64 id = selectedId();
    for (const SavedListInfo &info : m_lists)
        if (info.id == id)
            return info.name;
    return {};
}

void SavedListsDialog::saveLines(const std::function<QList<SavedListLine>()> &source,
                                 const QString &emptyText)
{
    // A null source, such as an unset basketLines, does nothing.
    if (!source)
        return;
    // simplified() applies the same rule the store uses for names: "  Fren   Yağ " becomes "Fren
    // Yağ". The comparison with stored names below therefore matches what save will store.
    const QString name = m_name->text().simplified();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("Kaydetmek için listeye bir ad yazın."), this);
        m_name->setFocus();
        return;
    }
    // The source is called only after the name has passed.
    const QList<SavedListLine> lines = source();
    if (lines.isEmpty()) {
        ShowWarning(emptyText, this);
        return;
    }
    try {
        // Asked against the file, not the table: another window may have
        // saved the name since.
        const QList<SavedListInfo> current = m_store.lists(m_owner);
        // The comparison is exact and case-sensitive.
        const bool exists = std::any_of(
            current.begin(), current.end(), [&](const auto &info) { return info.name == name; });
        // Answering No leaves the file untouched; saving under an existing name replaces that
        // list's lines.
        if (exists && !ask(QStringLiteral("“%1” listesi değiştirilsin mi?").arg(name)))
            return;
        const qint64 id = m_store.save(m_owner, name, lines);
        // The saved list's id is passed so that its row comes back selected.
        refresh(id);
    } catch (const std::exception &e) {
        showError(e);
        refresh(selectedId(), Errors::Quiet);
    }
}

void SavedListsDialog::openSelected()
{
    const qint64 id = selectedId();
    if (id == 0)
        return;
    try {
        m_chosen = m_store.load(id);
    } catch (const std::exception &e) {
        showError(e);
        // The list may be gone, so the lists are read again with no selection.
        refresh(0, Errors::Quiet);
        return;
    }
    accept();
}

void SavedListsDialog::renameSelected()
{
    const qint64 id = selectedId();
    if (id == 0)
        return;
    try {
        // The raw text is passed, and the store trims it and refuses an empty or duplicate name.
        m_store.rename(id, m_name->text());
    } catch (const std::exception &e) {
        showError(e);
        // Focus returns to the name box so the user can correct the name.
        m_name->setFocus();
        refresh(id, Errors::Quiet);
        return;
    }
    refresh(id);
}

void SavedListsDialog::removeSelected()
{
    const qint64 id = selectedId();
    if (id == 0)
        return;
    // The question's default button is No.
    if (!ask(QStringLiteral("“%1” listesi silinsin mi?").arg(selectedName())))
        return;
    try {
        m_store.remove(id);
    } catch (const std::exception &e) {
        showError(e);
        refresh(id, Errors::Quiet);
        return;
    }
    // The removed list's name is cleared from the box, and the refresh selects nothing, which
    // disables the row buttons.
    m_name->clear();
    refresh();
}

void SavedListsDialog::exportSelected()
{
    const qint64 id = selectedId();
    if (id == 0)
        return;
    // The suggested file name comes from the list name, with xlsx as the default suffix.
    const QString chosen = qv::SaveDialogSeam::getSaveFileName(
        this, QStringLiteral("Excel|*.xlsx"), fileNameFor(selectedName()), QStringLiteral("xlsx"));
    // An empty result means the save dialog was cancelled.
    if (chosen.isEmpty())
        return;
    QString written;
    try {
        written = m_store.exportXlsx(id, chosen);
    } catch (const std::exception &e) {
        showError(e);
        return;
    }
    // The written name may differ from the typed one (its extension).
    qv::MessageSeam::messageDialog(
        QStringLiteral("Excel dosyası kaydedildi:\r\n%1").arg(QDir::toNativeSeparators(written)),
        qv::DialogKind::Information,
        qv::buttonSet({qv::mbOK}),
        qv::mbOK,
        this);
}

void SavedListsDialog::showError(const std::exception &error)
{
    // errorText turns the exception into the user's text.
    qv::MessageSeam::messageDialog(
        qv::errorText(error), qv::DialogKind::Error, qv::buttonSet({qv::mbOK}), qv::mbOK, this);
}

bool SavedListsDialog::ask(const QString &question)
{
    // No is the default button, so only an explicit Yes returns true.
    return qv::MessageSeam::messageDialog(question,
                                          qv::DialogKind::Question,
                                          qv::buttonSet({qv::mbYes, qv::mbNo}),
                                          qv::mbNo,
                                          this)
           == qv::mrYes;
}
