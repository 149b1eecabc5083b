/*
 * Builds a quick order: lines come from typing or scanning, a paste, a file, an earlier order or a
 * saved list, go into QuickOrderModel, are looked up on the server on pool threads, and the found
 * ones are sent to the basket. Each background task takes a cloned connection and a copy of the
 * login record (borrow) and hands its results back through postToUiThread. Every posted callback
 * first checks a weak copy of m_alive, so it does nothing once the page is gone. Keys still being
 * looked up wait in m_waiting, and m_runningJobs, m_importing, m_sending and m_refreshPending
 * together make busy(), which SetBusy shows on the buttons and the progress bar. A basket add
 * whose answer was lost leaves its line Uncertain, and a basket snapshot is kept so the next
 * SendToBasket settles that line first.
 */
#include "quickorderpage.h"

#include "baglantiu.h"
#include "checkconnection.h"
#include "connection.h"
#include "dataset.h"
#include "errors.h"
#include "messagedialog.h"
#include "ordertotals.h"
#include "pagehost.h"
#include "proxim.h"
#include "quickordergrid.h"
#include "quickorderinput.h"
#include "savedlists.h"
#include "savedlistsdialog.h"
#include "sheets.h"
#include "statuspictures.h"
#include "uithread.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Pattern for the money shown in price-change notes and in the pick list entries.
const QString MoneyFormat = QStringLiteral("#,###,##0.00");

// A copy of the login record for one call; the call takes it.
std::unique_ptr<TSonucBilgisi> copyOf(const TSonucBilgisi &record)
{
    auto copy = std::make_unique<TSonucBilgisi>();
    copy->Kopyala(record);
    return copy;
}

// What a background task takes along from the UI thread.
struct Borrowed
{
    // A clone of the host's main connection, so a pool thread never shares the UI thread's one;
    // every task closes it when it is done.
    std::shared_ptr<qv::SQLConnection> connection;
    // Held through shared_ptr so that copies of a task's lambda share one record; it stays empty
    // when the host has no login record.
    std::shared_ptr<TSonucBilgisi> login;
};

// Called on the UI thread just before a task starts; the task captures the result by value.
Borrowed borrow(IPageHost &host)
{
    Borrowed b;
    b.connection = std::shared_ptr<qv::SQLConnection>(host.mainConnection().clone());
    b.login = std::make_shared<TSonucBilgisi>();
    if (host.loginRecord())
        b.login->Kopyala(*host.loginRecord());
    return b;
}

// Opens the clone on a pool thread; a failure is said, not shown.
void openOrThrow(qv::SQLConnection &c)
{
    // The thrown text reaches the lines or the warning through qv::errorText in the callers.
    if (!qv::CheckConnection(c, false))
        throw qv::Error(QStringLiteral("Sunucuya bağlanılamadı."));
}

} // namespace

// --- the page ---

QuickOrderPage::QuickOrderPage(IPageHost &host, QWidget *tab)
    : QWidget(tab)
    , m_host(host)
    , m_model(new QuickOrderModel(this))
    , m_alive(std::make_shared<int>(0))
{
    setObjectName(QStringLiteral("shizlisiparis"));
    BuildPage();
    // A typed code is looked up, or takes the answer of an earlier line with the same part; a
    // typed quantity may merge the line into that earlier one.
    connect(m_model, &QuickOrderModel::codeEdited, this, &QuickOrderPage::OnCodeEdited);
    connect(m_model, &QuickOrderModel::quantityEdited, this, &QuickOrderPage::OnQuantityEdited);
    // Inserting and removing lines, and a reset below, refresh the sums and the counts without
    // each caller doing it.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(m_model, signal, this, [this] {
            UpdateTotals();
            UpdateCounts();
        });
    }
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        UpdateTotals();
        UpdateCounts();
    });
    // Replaceable; ImportFromFile calls it and takes an empty path as "nothing chosen".
    chooseImportFile = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent,
                                            QStringLiteral("Dosyadan Al"),
                                            QString(),
                                            QStringLiteral("Excel ve CSV dosyaları (*.xlsx *.csv "
                                                           "*.txt);;Tüm dosyalar (*)"));
    };
    // The labels show the sums and counts of no lines until the first line arrives.
    UpdateTotals();
    UpdateCounts();
}

QuickOrderPage::~QuickOrderPage()
{
    // Raising the cancel flags stops running tasks at their next key or line; resetting m_alive
    // then expires every weak copy, so results posted later never touch the page.
    Cancel();
    m_alive.reset();
}

QTableView *QuickOrderPage::grid() const
{
    // The view built in BuildPage, handed out as a plain QTableView.
    return m_view;
}

void QuickOrderPage::BuildPage()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    auto *top = new QHBoxLayout;
    auto *hint = new QLabel(QStringLiteral("Parça numarasını yazın ya da okutun, Enter'a basın; "
                                           "listeyi Excel'den Ctrl+V ile yapıştırabilirsiniz."),
                            this);
    hint->setObjectName(QStringLiteral("lblipucu"));
    hint->setWordWrap(true);
    top->addWidget(hint, 1);
    // Makes a named push button in the top row, after the hint and any earlier button.
    auto button = [this, top](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        top->addWidget(b);
        return b;
    };
    btnDosyadanAl = button("btnDosyadanAl", QStringLiteral("Dosyadan Al"));
    btnYapistir = button("btnYapistir", QStringLiteral("Yapıştır"));
    btnListelerim = button("btnListelerim", QStringLiteral("Listelerim"));
    btnSatirSil = button("btnSatirSil", QStringLiteral("Satırı Sil"));
    btnTemizle = button("btnTemizle", QStringLiteral("Temizle"));
    layout->addLayout(top);

    m_view = new QuickOrderView(m_model, this);
    // The view raises these: Ctrl+V pastes, delete removes lines, a line's list opens on request,
    // a line can be looked up again, and a finished line may open its pick list.
    m_view->paste = [this] {
        PasteFromClipboard();
    };
    m_view->deleteLines = [this] {
        DeleteSelectedLines();
    };
    m_view->openPickList = [this](int id) {
        return ShowPickList(id);
    };
    m_view->lookUpAgain = [this](int id) {
        Resolve({id});
    };
    m_view->lineDone = [this] {
        OfferPickList();
    };
    m_view->setObjectName(QStringLiteral("gridHizliSiparis"));
    m_view->setAccessibleName(QStringLiteral("Hızlı Sipariş satırları"));
    // Typing any key starts editing, so a scanner's characters land in the cell without a double
    // click.
    m_view->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                            | QAbstractItemView::EditKeyPressed);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Tab leaves the grid instead of walking through its cells.
    m_view->setTabKeyNavigation(false);
    m_view->setAlternatingRowColors(true);
    m_view->setIconSize(QSize(20, 20));
    m_view->verticalHeader()->setDefaultSectionSize(26);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *h = m_view->horizontalHeader();
    h->setHighlightSections(false);
    // Money and codes keep their widths; the name and the result share the
    // rest, and say the whole text in their hints.
    const int widths[] = {140, 125, 220, 95, 60, 90, 65, 90, 90, 95, 220};
    // Each column takes its starting width from widths by index; FitNumberColumns may widen the
    // number columns later.
    for (int c = 0; c < QuickOrderModel::ColumnCount; ++c)
        h->resizeSection(c, widths[c]);
    h->setSectionResizeMode(QuickOrderModel::NameColumn, QHeaderView::Stretch);
    h->setSectionResizeMode(QuickOrderModel::ResultColumn, QHeaderView::Stretch);
    h->setMinimumSectionSize(50);
    layout->addWidget(m_view, 1);

    auto *bottom = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("lblsayilar"));
    m_counts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_counts->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    left->addWidget(m_counts);
    auto *progressRow = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ilerleme"));
    m_progress->setAccessibleName(QStringLiteral("İlerleme"));
    // Only a placeholder: StartProgress puts its caption in front of the counts.
    m_progress->setFormat(QStringLiteral("%v / %m"));
    // The bar and the cancel button stay hidden until StartProgress or SetBusy shows them.
    m_progress->setVisible(false);
    progressRow->addWidget(m_progress, 1);
    btnIptal = new QPushButton(QStringLiteral("İptal"), this);
    btnIptal->setObjectName(QStringLiteral("btnIptal"));
    btnIptal->setVisible(false);
    progressRow->addWidget(btnIptal);
    left->addLayout(progressRow);
    left->addStretch(1);
    bottom->addLayout(left, 1);

    auto *totalsBox = new QWidget(this);
    totalsBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *totals = new QGridLayout(totalsBox);
    totals->setContentsMargins(0, 0, 0, 0);
    totals->setHorizontalSpacing(12);
    // Adds one totals row: a caption label and a bold or plain, right-aligned value label; the
    // value's accessible name is the caption with its last character dropped.
    auto row = [totals](const QString &caption, const char *name, int r, bool bold) {
        auto *c = new QLabel(caption, totals->parentWidget());
        auto *v = new QLabel(totals->parentWidget());
        v->setObjectName(QString::fromLatin1(name));
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setMinimumWidth(130);
        c->setBuddy(v);
        v->setAccessibleName(caption.chopped(1));
        QFont f = v->font();
        f.setBold(bold);
        v->setFont(f);
        c->setFont(f);
        totals->addWidget(c, r, 0);
        totals->addWidget(v, r, 1);
        return v;
    };
    // MakeOrderTotalsRows builds the rows through row and returns the value labels; UpdateTotals
    // hands them back in this same order, so the order decides which label shows which sum.
    std::tie(aratoplaml, indiriml, nettutarl, vergil, geneltoplaml)
        = MakeOrderTotalsRows(row).asTuple();
    bottom->addWidget(totalsBox, 0, Qt::AlignTop);

    btnSepeteAktar = new QPushButton(QStringLiteral("Sepete Aktar"), this);
    btnSepeteAktar->setObjectName(QStringLiteral("btnSepeteAktar"));
    btnSepeteAktar->setFixedSize(170, 48);
    QFont big = btnSepeteAktar->font();
    big.setBold(true);
    btnSepeteAktar->setFont(big);
    bottom->addWidget(btnSepeteAktar, 0, Qt::AlignBottom);
    layout->addLayout(bottom);

    connect(btnDosyadanAl, &QPushButton::clicked, this, &QuickOrderPage::ImportFromFile);
    connect(btnYapistir, &QPushButton::clicked, this, &QuickOrderPage::PasteFromClipboard);
    connect(btnListelerim, &QPushButton::clicked, this, &QuickOrderPage::OpenSavedLists);
    connect(btnSatirSil, &QPushButton::clicked, this, &QuickOrderPage::DeleteSelectedLines);
    connect(btnTemizle, &QPushButton::clicked, this, &QuickOrderPage::ClearLines);
    connect(btnSepeteAktar, &QPushButton::clicked, this, &QuickOrderPage::SendToBasket);
    connect(btnIptal, &QPushButton::clicked, this, &QuickOrderPage::Cancel);

    // One popup for every line: picked applies the choice to m_pickLineId, the line ShowPickList
    // last filled it for.
    auto *pick = new QuickOrderPickList(this);
    pick->picked = [this](int choice) {
        PickItem(m_pickLineId, choice);
    };
    m_pickList = pick;
    // Focusing the page focuses the grid.
    setFocusProxy(m_view);
}

// --- entering lines ---

void QuickOrderPage::AddEntries(const QList<QuickOrderEntry> &entries)
{
    // Ids of the lines still to be looked up; they go to Resolve together, so their keys are
    // grouped and the progress bar shows when there is more than one.
    QList<int> added;
    for (const QuickOrderEntry &entry : entries) {
        // A blank code makes no line.
        if (entry.code.trimmed().isEmpty())
            continue;
        const int id = m_model->addLine(entry);
        // duplicateOf gives 0 when no earlier line has the same part; a merge that fails leaves
        // the new line standing, and it is looked up like any other.
        if (const int first = m_model->duplicateOf(id); first && m_model->mergeInto(first, id))
            continue;
        added.append(id);
    }
    Resolve(added);
    UpdateTotals();
    UpdateCounts();
}

void QuickOrderPage::PasteText(const QString &text)
{
    // Blank lines, headers and merges are handled by the parser; here only an empty result
    // matters, and then nothing is added.
    const ParsedOrder parsed = ParseOrderRows(SplitPastedText(text));
    if (parsed.entries.isEmpty()) {
        ShowWarning(QStringLiteral("Yapıştırılan metinde parça numarası bulunamadı."), window());
        return;
    }
    AddEntries(parsed.entries);
}

void QuickOrderPage::PasteFromClipboard()
{
    PasteText(QApplication::clipboard()->text());
}

void QuickOrderPage::ImportFromFile()
{
    if (m_importing)
        return;
    // Another dialog is refused while an import or a reorder is running; an empty chooseImportFile
    // gives no path.
    const QString path = chooseImportFile ? chooseImportFile(window()) : QString();
    if (!path.isEmpty())
        ImportFile(path);
}

void QuickOrderPage::ImportFile(const QString &path)
{
    if (m_importing)
        return;
    // Set before SetBusy, so the import button is disabled for as long as the file is read.
    m_importing = true;
    SetBusy();
    // The task captures only this weak copy of m_alive, so it never keeps the page alive.
    std::weak_ptr<int> alive = m_alive;
    QThreadPool::globalInstance()->start([this, alive, path] {
        ParsedOrder parsed;
        QString error;
        try {
            // Reading and parsing run on the pool thread; any std::exception becomes the warning
            // text instead of any lines.
            parsed = ParseOrderRows(qv::ReadSheetFile(path));
        } catch (const std::exception &e) {
            error = qv::errorText(e);
        }
        // parsed and error are copied into the posted lambda and handled on the UI thread.
        qv::postToUiThread([this, alive, parsed, error] {
            if (alive.expired())
                return;
            // Cleared before SetBusy, so the import button comes back before any warning is shown.
            m_importing = false;
            SetBusy();
            if (!error.isEmpty())
                ShowWarning(error, window());
            else if (parsed.entries.isEmpty())
                ShowWarning(QStringLiteral("Dosyada parça numarası bulunamadı."), window());
            else
                AddEntries(parsed.entries);
        });
    });
}

void QuickOrderPage::OnCodeEdited(int id)
{
    // ApplyAnswer opens the pick list only for this line, so only the line typed last can open it.
    m_lastTypedId = id;
    // The same part number again (a scanner's second scan): its answer is
    // known, and the two lines become one with its quantity.
    const QuickOrderLine *first = m_model->lineById(m_model->duplicateOf(id));
    // Only a settled answer is copied; when the first line is pending, failed or unusable, or no
    // such line exists, this line gets its own lookup.
    if (first
        && (first->state == QuickLineState::Found || first->state == QuickLineState::Ambiguous
            || first->state == QuickLineState::NotFound)) {
        // A copy of the first line, taken before the model is changed.
        const QuickOrderLine known = *first;
        m_model->updateLine(id, [&known](QuickOrderLine &l) {
            l.state = known.state;
            l.item = known.item;
            l.choices = known.choices;
        });
        UpdateCounts();
        return;
    }
    Resolve({id});
}

void QuickOrderPage::OnQuantityEdited(int id)
{
    // The same part number typed again adds to its first line.
    if (const int first = m_model->duplicateOf(id))
        m_model->mergeInto(first, id);
    UpdateTotals();
    UpdateCounts();
}

void QuickOrderPage::DeleteSelectedLines()
{
    QList<int> rows;
    // Lines being sent stay, because the sending task still reports their outcome by id.
    for (const QModelIndex &i : m_view->selectionModel()->selectedRows()) {
        const QuickOrderLine *line = m_model->lineAt(i.row());
        if (line && line->send != QuickSendState::Sending)
            rows.append(i.row());
    }
    // With no selected row the current row is taken, when it holds a line that is not being sent.
    if (rows.isEmpty()) {
        const QuickOrderLine *line = m_model->lineAt(m_view->currentIndex().row());
        if (line && line->send != QuickSendState::Sending)
            rows.append(m_view->currentIndex().row());
    }
    // Rows are passed as indexes, so the model removes them in a single call.
    m_model->removeRows(rows);
}

void QuickOrderPage::ClearLines()
{
    // Nothing is cleared while lines are being sent, so every outcome still finds its line.
    if (m_sending)
        return;
    m_model->clear();
    // Puts the cursor in the first row's code column, so typing can start again at once.
    m_view->setCurrentIndex(m_model->index(0, QuickOrderModel::CodeColumn));
}

// --- looking lines up ---

void QuickOrderPage::Resolve(const QList<int> &ids)
{
    // One server query per key: every line with the same key waits for the same answer, and lines
    // from a reorder add the stock numbers they expect.
    struct Lookup
    {
        QString key;
        QList<std::int32_t> stoknos;
        QList<int> ids;
    };
    QList<Lookup> lookups;
    QHash<QString, int> byKey;
    for (int id : ids) {
        const QuickOrderLine *line = m_model->lineById(id);
        if (!line)
            continue;
        // A key of fewer than three characters is never sent: "A-1" gives key "A1" and the line
        // becomes Unusable.
        if (line->key.size() < 3) {
            m_model->updateLine(id, [](QuickOrderLine &l) { l.state = QuickLineState::Unusable; });
            continue;
        }
        // Only Pending lines accept an answer in ApplyAnswer, so an answer to an earlier lookup of
        // an edited line is ignored.
        m_model->updateLine(id, [](QuickOrderLine &l) {
            l.state = QuickLineState::Pending;
            l.lookupError.clear();
        });
        auto at = byKey.find(line->key);
        if (at == byKey.end()) {
            at = byKey.insert(line->key, int(lookups.size()));
            lookups.append({line->key, {}, {}});
        }
        Lookup &l = lookups[*at];
        l.ids.append(id);
        // A line from Reorder carries the stock it was ordered as, so the answer can also be
        // searched by that number.
        if (line->expectedStokno)
            l.stoknos.append(line->expectedStokno);
    }
    if (lookups.isEmpty()) {
        UpdateCounts();
        return;
    }
    // While earlier keys still wait, new ones share their flag, so one Cancel stops both;
    // otherwise the new lookup starts with a fresh, lowered flag.
    if (!m_lookupCancel || m_waiting.isEmpty())
        m_lookupCancel = std::make_shared<std::atomic_bool>(false);
    int total = 0;
    for (const Lookup &l : lookups) {
        // Adds to any ids already waiting for the same key, so one answer serves them all.
        m_waiting[l.key] += l.ids;
        total += int(l.ids.size());
    }
    // A single typed line shows no bar; more lines, or a bar already shown, extend the total: 5
    // running plus 3 more gives a range of 8.
    if (ids.size() > 1 || m_progress->isVisible())
        StartProgress(m_progressTotal + total, QStringLiteral("Aranıyor"));

    // A few connections at once: each lookup waits mostly on the server.
    const int workers = std::clamp(int(lookups.size()) / 8, 1, 4);
    for (int w = 0; w < workers; ++w) {
        QList<std::pair<QString, QList<std::int32_t>>> share;
        // Keys are dealt in turn: with 3 workers and 7 keys, worker 0 takes 0, 3 and 6, worker 1
        // takes 1 and 4, worker 2 takes 2 and 5.
        for (int i = w; i < int(lookups.size()); i += workers)
            share.append({lookups[i].key, lookups[i].stoknos});
        // Each worker opens its own connection clone.
        const Borrowed b = borrow(m_host);
        const std::shared_ptr<std::atomic_bool> cancel = m_lookupCancel;
        std::weak_ptr<int> alive = m_alive;
        // Counted up on the UI thread; LookupFinished counts it down once the worker is done.
        ++m_runningJobs;
        QThreadPool::globalInstance()->start([this, alive, b, share, cancel] {
            // The connection is opened once per worker; a failure here is delivered as the error
            // of each of its keys, so their lines fail instead of staying pending.
            bool open = false;
            QString openError;
            try {
                openOrThrow(*b.connection);
                open = true;
            } catch (const std::exception &e) {
                openError = qv::errorText(e);
            }
            for (const auto &[key, stoknos] : share) {
                QList<QuickOrderItem> items, exact;
                QString error = openError;
                // Checked before every key: after Cancel the remaining keys come back with the
                // cancel text and no server call.
                if (*cancel) {
                    error = QStringLiteral("İptal edildi.");
                } else if (open) {
                    try {
                        TServerMethods1Client proxy(b.connection->DBXConnection_());
                        // A fresh copy of the login record goes with each call; a null table
                        // leaves both lists empty, and the lines become NotFound.
                        const auto table = proxy.StokAraGetir(key, copyOf(*b.login));
                        if (table) {
                            // Both lists come from the same table: items for the key, exact for
                            // the stock numbers the lines expect.
                            items = MatchingItems(*table, key);
                            exact = ItemsWithStockNumbers(*table, stoknos);
                        }
                    } catch (const std::exception &e) {
                        error = qv::errorText(e);
                    }
                }
                // One post per key, so lines fill in as answers arrive rather than at the end.
                qv::postToUiThread([this, alive, key, items, exact, error] {
                    if (!alive.expired())
                        Deliver(key, items, exact, error);
                });
            }
            // The worker's clone is closed after its last key; LookupFinished is posted last,
            // behind that worker's answers.
            b.connection->close();
            qv::postToUiThread([this, alive] {
                if (!alive.expired())
                    LookupFinished();
            });
        });
    }
    SetBusy();
    UpdateCounts();
}

void QuickOrderPage::Deliver(const QString &key,
                             const QList<QuickOrderItem> &items,
                             const QList<QuickOrderItem> &byStockNo,
                             const QString &error)
{
    // take removes the key, so every waiting id gets this answer once; a key already settled by
    // LookupFinished gives no ids.
    const QList<int> ids = m_waiting.take(key);
    for (int id : ids) {
        ApplyAnswer(id, items, byStockNo, error);
        // One step per line, not per key, matching the total set in Resolve.
        Step();
    }
    ScheduleRefresh();
}

void QuickOrderPage::ScheduleRefresh()
{
    // Answers come in bursts: the totals and counts follow once per burst.
    if (m_refreshPending)
        return;
    // Also counted by busy() until the timer fires.
    m_refreshPending = true;
    // A zero timer runs after the events already queued, so a burst of posted answers is handled
    // before a single refresh.
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        UpdateTotals();
        UpdateCounts();
    });
}

void QuickOrderPage::ApplyAnswer(int id,
                                 const QList<QuickOrderItem> &items,
                                 const QList<QuickOrderItem> &byStockNo,
                                 const QString &error)
{
    const QuickOrderLine *line = m_model->lineById(id);
    if (!line || line->state != QuickLineState::Pending)
        return; // deleted, or written anew and looked up again
    // Old choices go first, so no earlier list stays on a line that is now found, failed or not
    // found.
    m_model->updateLine(id, [&](QuickOrderLine &l) {
        l.choices.clear();
        // A failed lookup keeps its message on the line, and nothing of the answer is used.
        if (!error.isEmpty()) {
            l.state = QuickLineState::Failed;
            l.lookupError = error;
            return;
        }
        // A line from a reorder first looks for the very stock it was ordered as; when that stock
        // is still there, the line is found with notes on what changed.
        if (l.expectedStokno) {
            for (const QuickOrderItem &item : byStockNo) {
                if (item.stokno != l.expectedStokno)
                    continue;
                l.state = QuickLineState::Found;
                l.item = item;
                QStringList notes;
                // A price change of at least half a hundredth is noted: 10.00 against 10.004 gives
                // no note, 10.00 against 10.01 does.
                if (l.previousNet && std::abs(*l.previousNet - item.netFiyat) >= 0.005)
                    notes << QStringLiteral("Fiyat değişti: %1 → %2")
                                 .arg(qv::FormatFloat(MoneyFormat, *l.previousNet),
                                      qv::FormatFloat(MoneyFormat, item.netFiyat));
                // Unknown values say nothing; picture 0 is "in stock".
                if (const int picture = StatusPictureFor(StockListStatuses, item.durum, 0))
                    notes << QStringLiteral("Stok durumu: ") + StatusMeaning(picture);
                l.changeNote = notes.join(QStringLiteral("; "));
                return;
            }
        }
        // Otherwise the number of matches decides: none is NotFound, one is Found, more wait for a
        // choice in the pick list.
        if (items.isEmpty()) {
            l.state = QuickLineState::NotFound;
        } else if (items.size() == 1) {
            l.state = QuickLineState::Found;
            l.item = items.first();
        } else {
            l.state = QuickLineState::Ambiguous;
            l.choices = items;
        }
        // A reordered line whose stock was not found again, but whose code still matched
        // something, says so; a line found by nothing gets no note.
        if (l.expectedStokno && l.state != QuickLineState::NotFound)
            l.changeNote = QStringLiteral("Siparişteki stok artık bu numarayla bulunmuyor");
    });
    // Only the line typed last may open the pick list, and only if it became Ambiguous.
    if (id == m_lastTypedId)
        OfferPickList();
}

void QuickOrderPage::OfferPickList()
{
    // Only between lines: while a part number or a quantity is being typed
    // (a scanner's next burst among them) a list taking the keys would
    // swallow them. The line says how to open it later.
    const QuickOrderLine *line = m_model->lineById(m_lastTypedId);
    // The list opens only when the page is shown, the grid has focus, no cell is being edited and
    // no list is already open.
    if (line && line->state == QuickLineState::Ambiguous && isVisible() && m_view->hasFocus()
        && !m_view->editing() && !m_pickList->isVisible())
        ShowPickList(line->id);
}

void QuickOrderPage::LookupFinished()
{
    // Counted down once per worker; only the last one settles the keys still waiting.
    --m_runningJobs;
    if (m_runningJobs == 0) {
        // Answers of a cancelled lookup that never came leave their lines failed.
        const auto waiting = m_waiting;
        m_waiting.clear();
        for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
            for (int id : it.value())
                ApplyAnswer(id, {}, {}, QStringLiteral("İptal edildi."));
        }
    }
    SetBusy();
    UpdateCounts();
}

bool QuickOrderPage::ShowPickList(int lineId)
{
    const QuickOrderLine *line = m_model->lineById(lineId);
    // Returns false when there is nothing to pick, so the view can tell whether a list opened.
    if (!line || line->choices.isEmpty())
        return false;
    // m_pickList is the QuickOrderPickList made in BuildPage.
    auto *list = static_cast<QuickOrderPickList *>(m_pickList);
    list->clear();
    for (const QuickOrderItem &item : line->choices) {
        const QString text = QStringLiteral("%1  ·  %2  ·  %3  ·  %4")
                                 .arg(item.adi,
                                      item.marka,
                                      item.matchedCode,
                                      qv::FormatFloat(MoneyFormat, item.netFiyat));
        // A status that is not known takes picture 3 here, while ApplyAnswer takes 0 for one.
        const int picture = StatusPictureFor(StockListStatuses, item.durum, 3);
        auto *entry = new QListWidgetItem(QIcon(StatusPicture(picture)), text, list);
        entry->setData(Qt::AccessibleTextRole,
                       text + QStringLiteral(", ") + StatusMeaning(picture));
    }
    // The first choice is current when the list opens.
    list->setCurrentRow(0);
    // Read again by picked, so the choice is applied to this line.
    m_pickLineId = lineId;
    const int row = m_model->rowOf(lineId);
    // The list opens just below the line's code cell, in global coordinates because it is a popup.
    const QRect cell = m_view->visualRect(m_model->index(row, QuickOrderModel::CodeColumn));
    const QPoint at = m_view->viewport()->mapToGlobal(cell.bottomLeft());
    // At least 520 pixels wide, or the widest entry plus 40.
    const int width = std::max(520, list->sizeHintForColumn(0) + 40);
    // Room for at most 12 entries: 5 choices with 20-pixel rows give 5·22+8 = 118 pixels, 30
    // choices give 12·22+8 = 272.
    const int height = std::min(12, int(line->choices.size())) * (list->sizeHintForRow(0) + 2) + 8;
    list->setGeometry(at.x(), at.y(), width, height);
    list->show();
    list->setFocus(Qt::PopupFocusReason);
    return true;
}

void QuickOrderPage::PickItem(int lineId, int choice)
{
    m_model->updateLine(lineId, [choice](QuickOrderLine &l) {
        // An index outside the line's choices leaves the line as it was.
        if (choice < 0 || choice >= int(l.choices.size()))
            return;
        l.item = l.choices.at(choice);
        l.state = QuickLineState::Found;
        l.choices.clear();
        // A pick replaces any note about the reordered stock.
        l.changeNote.clear();
    });
    UpdateTotals();
    UpdateCounts();
}

// --- sending ---

struct QuickOrderPage::SendBatch
{
    // A snapshot of one line taken when the sending starts, so the pool thread never reads the
    // model.
    struct Item
    {
        int id;
        QuickOrderItem item;
        int quantity;
    };
    QList<Item> items;
    // A line of an earlier sending whose answer was lost, with the basket
    // before that sending and what that sending added for sure.
    int uncertainId = 0;
    std::int32_t uncertainStokno = 0;
    int uncertainQuantity = 0;
    // Row numbers (SIRANO) of the basket as it was before that earlier sending.
    std::shared_ptr<QSet<std::int32_t>> before;
    // Stock number and quantity of each line that earlier sending surely added.
    QList<std::pair<std::int32_t, int>> addedBefore;
};

namespace {

// The basket's lines of an account: line number, stock number, quantity.
struct BasketRow
{
    std::int32_t sirano;
    std::int32_t stokno;
    int miktar;
};

QList<BasketRow> basketRows(TServerMethods1Client &proxy, std::int32_t carino)
{
    // The account's basket as the server returns it; a null table gives an empty list.
    const auto table = proxy.SepetVer2(carino);
    QList<BasketRow> rows;
    if (!table)
        return rows;
    const int sirano = table->indexOf(u"SIRANO");
    const int stokno = table->indexOf(u"STOKNO");
    const int miktar = table->indexOf(u"MIKTAR");
    // A missing column throws; inside SendToBasket this ends the sending, leaving the remaining
    // lines unsent.
    if (sirano < 0 || stokno < 0 || miktar < 0)
        throw qv::Error(QStringLiteral("Sepet bilgisi eksik geldi."));
    for (std::size_t r = 0; r < table->rowCount(); ++r)
        rows.append({table->value(r, sirano).toInt(),
                     table->value(r, stokno).toInt(),
                     int(std::lround(table->value(r, miktar).toDouble()))});
    return rows;
}

// Whether a line whose answer was lost is in the basket: the lines new
// since `before`, less those the same sending surely added, hold it.
bool reachedBasket(const QList<BasketRow> &now,
                   const QSet<std::int32_t> &before,
                   QList<std::pair<std::int32_t, int>> surelyAdded,
                   std::int32_t stokno,
                   int quantity)
{
    // Rows already there before are skipped, and each row matching a pair that was surely added
    // uses up one such pair; surelyAdded is a copy, so erasing leaves the caller's list as it was.
    for (const BasketRow &row : now) {
        if (before.contains(row.sirano))
            continue;
        const auto sure = std::find(surelyAdded.begin(),
                                    surelyAdded.end(),
                                    std::pair<std::int32_t, int>{row.stokno, row.miktar});
        if (sure != surelyAdded.end()) {
            surelyAdded.erase(sure);
            continue;
        }
        // Example: before holds rows 1 and 2, the basket now holds 1, 2, 3 and 4, rows 3 and 4
        // both being stock 7 with quantity 2, and (7, 2) was surely added; row 3 uses it up and
        // row 4 proves the lost line arrived. With row 3 alone, the answer is false.
        if (row.stokno == stokno && row.miktar == quantity)
            return true;
    }
    return false;
}

} // namespace

void QuickOrderPage::SendToBasket()
{
    if (m_sending)
        return;
    // No sending while keys are still being looked up, so no line is sent with a half-known
    // answer.
    if (!m_waiting.isEmpty()) {
        ShowWarning(QStringLiteral("Parça numaraları aranıyor; arama bitince yeniden deneyiniz."),
                    window());
        return;
    }
    // Lines typed twice are one line.
    for (int row = m_model->lineCount() - 1; row >= 0; --row) {
        const QuickOrderLine *line = m_model->lineAt(row);
        if (line && line->send == QuickSendState::NotSent)
            if (const int first = m_model->duplicateOf(line->id))
                m_model->mergeInto(first, line->id);
    }
    auto batch = std::make_shared<SendBatch>();
    for (const QuickOrderLine &line : m_model->lines()) {
        // What is sendable is decided by the line itself; the batch keeps each line's item and
        // quantity as they are now.
        if (line.sendable())
            batch->items.append({line.id, line.item, line.quantity});
        // An Uncertain line counts only when a basket snapshot is kept; if there are several, the
        // last one in order is the one settled.
        if (line.send == QuickSendState::Uncertain && m_basketBefore) {
            batch->uncertainId = line.id;
            batch->uncertainStokno = line.item.stokno;
            batch->uncertainQuantity = line.quantity;
        }
    }
    if (batch->uncertainId) {
        // The kept snapshot travels in the batch, so the pool thread does not read page members.
        batch->before = m_basketBefore;
        batch->addedBefore = m_addedBefore;
    }
    // A batch with only an uncertain line still runs, just to settle that line.
    if (batch->items.isEmpty() && !batch->uncertainId) {
        ShowWarning(
            QStringLiteral("Sepete aktarılacak satır yok: yalnızca bulunan ve miktarı doğru "
                           "olan satırlar aktarılır."),
            window());
        return;
    }
    // Lines marked Sending cannot be deleted or cleared until their outcome is reported.
    for (const SendBatch::Item &i : batch->items)
        m_model->updateLine(i.id, [](QuickOrderLine &l) {
            l.send = QuickSendState::Sending;
            l.sendMessage.clear();
        });
    m_sending = true;
    // A fresh flag per sending, so an earlier cancel does not stop this one.
    m_sendCancel = std::make_shared<std::atomic_bool>(false);
    m_progressDone = 0;
    // Counts the lines sent, not the uncertain line being settled.
    StartProgress(int(batch->items.size()), QStringLiteral("Sepete aktarılıyor"));
    SetBusy();

    const Borrowed b = borrow(m_host);
    // Both are read on the UI thread from the borrowed copy of the login record.
    const std::int32_t carino = b.login->CARINO();
    const std::int32_t verenid = b.login->Sirano();
    const std::shared_ptr<std::atomic_bool> cancel = m_sendCancel;
    std::weak_ptr<int> alive = m_alive;
    // Hands one line's outcome to the page.
    auto report = [this, alive](int id, QuickSendState state, const QString &message) {
        qv::postToUiThread([this, alive, id, state, message] {
            if (alive.expired())
                return;
            m_model->updateLine(id, [&](QuickOrderLine &l) {
                l.send = state;
                l.sendMessage = message;
            });
            if (state != QuickSendState::Uncertain)
                Step();
        });
    };
    QThreadPool::globalInstance()->start([this, alive, b, batch, carino, verenid, cancel, report] {
        // Shared with leaveRest, which reports every line from next on as not sent with the given
        // reason.
        int next = 0; // the first line not yet tried
        auto leaveRest = [&](const QString &why) {
            for (; next < int(batch->items.size()); ++next)
                report(batch->items[next].id, QuickSendState::NotSent, why);
        };
        // What this sending adds for sure, and the basket before it.
        QList<std::pair<std::int32_t, int>> added;
        // Row numbers of the basket when this sending starts, so a lost answer can be checked
        // against only the rows that are new since then.
        auto before = std::make_shared<QSet<std::int32_t>>();
        // The basket to compare a lost answer with at the next sending.
        std::shared_ptr<QSet<std::int32_t>> keepBefore;
        QList<std::pair<std::int32_t, int>> keepAdded;
        try {
            openOrThrow(*b.connection);
            TServerMethods1Client proxy(b.connection->DBXConnection_());
            // The basket is read first, before anything is added, both to settle the earlier line
            // and to take this sending's snapshot.
            const QList<BasketRow> start = basketRows(proxy, carino);
            if (batch->uncertainId) {
                const bool there = reachedBasket(start,
                                                 *batch->before,
                                                 batch->addedBefore,
                                                 batch->uncertainStokno,
                                                 batch->uncertainQuantity);
                report(batch->uncertainId,
                       there ? QuickSendState::Added : QuickSendState::NotSent,
                       QString());
            }
            // Filled only after the earlier line is settled, from the same reading.
            for (const BasketRow &r : start)
                before->insert(r.sirano);
            for (; next < int(batch->items.size()); ++next) {
                // Checked before each line: after Cancel the lines not yet tried are reported as
                // not sent, and the call in progress is left to finish.
                if (*cancel) {
                    leaveRest(QStringLiteral("Gönderilmedi: iptal edildi."));
                    break;
                }
                const SendBatch::Item &i = batch->items[next];
                std::int32_t result = 0;
                try {
                    // One line per call, with a fresh copy of the login record; a result of 1
                    // means the server added it, and any other value is counted as refused.
                    result = proxy.SepetEkle2(copyOf(*b.login),
                                              carino,
                                              i.item.stokno,
                                              i.item.barkod,
                                              i.item.adi,
                                              i.quantity,
                                              i.item.kdv,
                                              i.item.fiyat,
                                              i.item.rates[0],
                                              verenid,
                                              i.item.k,
                                              i.item.rates[1],
                                              i.item.rates[2],
                                              i.item.rates[3]);
                } catch (const std::exception &e) {
                    // The server may have added it before the answer was lost:
                    // the basket tells, now or before the next sending.
                    const QString why = qv::errorText(e);
                    // Shown as uncertain at once, then settled by reading the basket again when
                    // that works.
                    report(i.id, QuickSendState::Uncertain, why);
                    // Past this line, so leaveRest does not report it again.
                    ++next;
                    try {
                        const QList<BasketRow> now = basketRows(proxy, carino);
                        // Only rows new since this sending's start and not explained by its sure
                        // additions can prove the line arrived.
                        const bool there
                            = reachedBasket(now, *before, added, i.item.stokno, i.quantity);
                        report(i.id,
                               there ? QuickSendState::Added : QuickSendState::NotSent,
                               there ? QString() : QStringLiteral("Gönderilemedi: ") + why);
                    } catch (const std::exception &) {
                        // The basket could not be read either: the line stays Uncertain, and the
                        // snapshot waits for the next sending.
                        keepBefore = before;
                        keepAdded = added;
                    }
                    // The connection is taken as lost, so nothing else is tried in this sending.
                    leaveRest(QStringLiteral("Gönderilmedi: bağlantı koptu."));
                    break;
                }
                // Recorded so that a later lost answer in this sending is not matched against this
                // line's own row.
                if (result == 1) {
                    added.append({i.item.stokno, i.quantity});
                    report(i.id, QuickSendState::Added, QString());
                } else {
                    report(i.id,
                           QuickSendState::Refused,
                           QStringLiteral("sunucu satırı sepete eklemedi."));
                }
            }
        } catch (const std::exception &e) {
            // Opening or the first basket read failed: an earlier line that is still unsettled
            // keeps its old snapshot, unless one was kept already.
            if (batch->uncertainId && !keepBefore) {
                keepBefore = batch->before; // still unsettled
                keepAdded = batch->addedBefore;
            }
            // Every line not yet tried gets the failure's text.
            leaveRest(QStringLiteral("Gönderilmedi: ") + qv::errorText(e));
        }
        // The clone is closed on success and on failure alike.
        b.connection->close();
        qv::postToUiThread([this, alive, keepBefore, keepAdded, batch] {
            if (alive.expired())
                return;
            // Kept for the next sending, which looks at the basket first.
            m_basketBefore = keepBefore;
            m_addedBefore = keepAdded;
            // Runs last, after the outcomes already posted for each line.
            FinishSend(batch);
        });
    });
}

void QuickOrderPage::FinishSend(const std::shared_ptr<SendBatch> &batch)
{
    // Also hides the bar and resets its numbers, whatever state the lines were left in.
    m_sending = false;
    m_progress->setVisible(false);
    m_progressTotal = m_progressDone = 0;
    int added = 0, refused = 0, notSent = 0;
    for (const SendBatch::Item &i : batch->items) {
        const QuickOrderLine *line = m_model->lineById(i.id);
        if (!line)
            continue;
        // Lines deleted meanwhile are left out, and Uncertain and NotSent are both counted as not
        // sent.
        switch (line->send) {
        case QuickSendState::Added:
            ++added;
            break;
        case QuickSendState::Refused:
            ++refused;
            break;
        default:
            ++notSent;
            break;
        }
    }
    // For example, 5 added and 2 refused give "Son aktarım: 5 satır sepete eklendi, 2 satırı
    // sunucu kabul etmedi."
    m_lastSend = QStringLiteral("Son aktarım: %1 satır sepete eklendi").arg(added);
    if (refused)
        m_lastSend += QStringLiteral(", %1 satırı sunucu kabul etmedi").arg(refused);
    if (notSent)
        m_lastSend += QStringLiteral(", %1 satır gönderilmedi").arg(notSent);
    m_lastSend += u'.';
    SetBusy();
    UpdateTotals();
    UpdateCounts();
    // The basket is reloaded only when something was added and a reloadBasket callback is set.
    if (added && reloadBasket)
        reloadBasket();
}

void QuickOrderPage::Cancel()
{
    // Raises whichever flags exist; running tasks read them between keys or lines, so a server
    // call already running still ends.
    for (const auto &flag : {m_lookupCancel, m_sendCancel}) {
        if (flag)
            *flag = true;
    }
}

// --- reorder ---

void QuickOrderPage::Reorder(std::int32_t orderNo)
{
    // Reuses m_importing, so the import button is disabled and busy() holds while the order is
    // read.
    const Borrowed b = borrow(m_host);
    std::weak_ptr<int> alive = m_alive;
    m_importing = true;
    SetBusy();
    QThreadPool::globalInstance()->start([this, alive, b, orderNo] {
        struct OrderLine
        {
            QString code;
            std::int32_t stokno;
            int quantity;
            double net;
        };
        QList<OrderLine> lines;
        QString error;
        try {
            openOrThrow(*b.connection);
            qv::Dataset rows;
            {
                TServerMethods1Client proxy(b.connection->DBXConnection_());
                // Asks for the order's lines by account and order number; a null reader leaves
                // rows empty.
                qv::TableReader *reader = proxy.SiparisAyrintisi2(b.login->CARINO(), orderNo);
                if (reader)
                    qv::CopyReaderToDataset(*reader, rows);
            }
            // These three fields must be there, or the error is shown instead of any lines.
            for (const char16_t *f : {u"STOKNO", u"BARKOD", u"MIKTAR"})
                rows.fieldIndexOrThrow(f);
            // The net price is optional; -1 then marks it as absent.
            const int net = rows.fieldIndex(u"NETBIRIMFIYAT");
            for (std::size_t r = 0; r < rows.recordCount(); ++r) {
                rows.setRecNo(r);
                OrderLine l;
                l.code = rows.asString(u"BARKOD");
                // A blank BARKOD falls back to FINISHKOD, then OEMNO, for each field present.
                for (const char16_t *other : {u"FINISHKOD", u"OEMNO"}) {
                    if (l.code.trimmed().isEmpty() && rows.fieldIndex(other) >= 0)
                        l.code = rows.asString(other);
                }
                l.stokno = rows.asInteger(u"STOKNO");
                // Quantities are rounded to whole numbers.
                l.quantity = int(std::lround(rows.asFloat(u"MIKTAR")));
                l.net = net >= 0 ? rows.value(r, net).toDouble() : -1;
                lines.append(l);
            }
        } catch (const std::exception &e) {
            error = qv::errorText(e);
        }
        b.connection->close();
        qv::postToUiThread([this, alive, lines, error, orderNo] {
            if (alive.expired())
                return;
            m_importing = false;
            SetBusy();
            if (!error.isEmpty()) {
                ShowWarning(QStringLiteral("Sipariş okunamadı: ") + error, window());
                return;
            }
            if (lines.isEmpty()) {
                ShowWarning(QStringLiteral("%1 numaralı siparişte satır yok.").arg(orderNo),
                            window());
                return;
            }
            // Lines are added directly rather than through AddEntries, so no two of them merge and
            // each keeps its own stock number and net price.
            QList<int> ids;
            for (const auto &l : lines) {
                QuickOrderEntry e;
                e.code = l.code;
                e.quantity = l.quantity;
                const int id = m_model->addLine(e);
                // ApplyAnswer checks these two: the stock ordered before, and the price it was
                // ordered at.
                m_model->updateLine(id, [&l](QuickOrderLine &line) {
                    line.expectedStokno = l.stokno;
                    if (l.net >= 0)
                        line.previousNet = l.net;
                });
                ids.append(id);
            }
            // The whole order goes to a single Resolve, which shows the progress bar when the
            // order has more than one line.
            Resolve(ids);
        });
    });
}

// --- saved lists ---

void QuickOrderPage::OpenSavedLists()
{
    const TSonucBilgisi *login = m_host.loginRecord();
    // Saved lists need a login record; without one the button does nothing.
    if (!login)
        return;
    // The lists belong to the user on this account; a user without a mail
    // address is known by the computer it registered.
    const QString user = login->Kullanicimail().trimmed().isEmpty()
                             ? login->BILGISAYARID()
                             : login->Kullanicimail().trimmed().toLower();
    SavedLists store;
    SavedListsDialog dialog(store, user, login->CARINO(), window());
    // Lines with a bad quantity are left out, and only a found line gives its name.
    dialog.pageLines = [this] {
        QList<SavedListLine> lines;
        for (const QuickOrderLine &l : m_model->lines()) {
            if (!l.quantityText.isEmpty())
                continue;
            lines.append(
                {l.code, l.quantity, l.state == QuickLineState::Found ? l.item.adi : QString()});
        }
        return lines;
    };
    // Passed through as it stands; the dialog calls it when needed.
    dialog.basketLines = basketLines;
    // The host runs the dialog; anything but Accepted adds nothing.
    if (m_host.execModal(dialog) != QDialog::Accepted)
        return;
    QList<QuickOrderEntry> entries;
    for (const SavedListLine &l : dialog.chosenLines())
        entries.append({l.code, l.quantity, {}, 0});
    AddEntries(entries);
}

// --- the state shown ---

bool QuickOrderPage::busy() const
{
    // A pending refresh counts too, so SetBusy does not hide the bar before that refresh has run.
    return m_runningJobs > 0 || m_importing || m_sending || m_refreshPending;
}

void QuickOrderPage::SetBusy()
{
    const bool b = busy();
    // Cancel is offered for lookups and sending, not for an import or a reorder, which read no
    // flag.
    btnIptal->setVisible(b && (m_sending || m_runningJobs > 0));
    btnSepeteAktar->setEnabled(!m_sending);
    btnTemizle->setEnabled(!m_sending);
    btnDosyadanAl->setEnabled(!m_importing);
    // When nothing is running the bar is hidden and its numbers reset, so the next StartProgress
    // begins from 0.
    if (!b) {
        m_progress->setVisible(false);
        m_progressTotal = m_progressDone = 0;
    }
}

void QuickOrderPage::StartProgress(int total, const QString &what)
{
    m_progressTotal = total;
    // At least 1, since a range of 0..0 turns a QProgressBar into a busy indicator.
    m_progress->setRange(0, std::max(1, total));
    // Keeps the steps already made, so a total extended by Resolve goes on from where it was.
    m_progress->setValue(m_progressDone);
    m_progress->setFormat(what + QStringLiteral(": %v / %m"));
    m_progress->setVisible(true);
}

void QuickOrderPage::Step()
{
    // Single-line lookups show no bar and so count no steps.
    if (!m_progress->isVisible())
        return;
    ++m_progressDone;
    // Clamped, so extra reports never push the bar past its total.
    m_progress->setValue(std::min(m_progressDone, m_progressTotal));
}

void QuickOrderPage::FitNumberColumns()
{
    // A number is never cut: its column grows to the widest value shown.
    const QFontMetrics fm(m_view->font());
    // Two focus-frame margins plus 12 pixels of space around the text.
    const int margin
        = 2 * m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 12;
    for (int c : {QuickOrderModel::QuantityColumn,
                  QuickOrderModel::PriceColumn,
                  QuickOrderModel::NetColumn,
                  QuickOrderModel::VatIncludedColumn,
                  QuickOrderModel::AmountColumn}) {
        int widest = 0;
        for (int row = 0; row < m_model->lineCount(); ++row)
            widest = std::max(
                widest,
                fm.horizontalAdvance(m_model->index(row, c).data(Qt::DisplayRole).toString()));
        QHeaderView *h = m_view->horizontalHeader();
        // Columns only grow: a narrower value later leaves the width as it is.
        if (widest + margin > h->sectionSize(c))
            h->resizeSection(c, widest + margin);
    }
}

void QuickOrderPage::UpdateTotals()
{
    // Widths first, since a new sum can be wider than the column.
    FitNumberColumns();
    qv::TableData t;
    // A table of the four amounts, so SumOrderLines can add it up as a dataset.
    for (const char16_t *f : {u"TUTAR", u"INDIRIMTUTAR", u"NETTUTAR", u"VERGITUTARI"})
        t.addField({QString::fromUtf16(f), qv::FieldType::Float, 0});
    for (const QuickOrderLine &line : m_model->lines()) {
        // Only found lines with a valid quantity that are not yet in the basket count toward the
        // sums.
        if (line.state != QuickLineState::Found || !line.quantityText.isEmpty()
            || line.send == QuickSendState::Added)
            continue;
        const QuickLineAmounts a = AmountsOf(line);
        t.appendRow({a.tutar, a.indirim, a.net, a.vergi});
    }
    qv::Dataset lines;
    lines.setData(std::move(t));
    const TSiparisToplami sum = SumOrderLines(lines);
    // The labels go in the same order as MakeOrderTotalsRows gave them.
    ShowOrderTotals({aratoplaml, indiriml, nettutarl, vergil, geneltoplaml}, sum);
}

void QuickOrderPage::UpdateCounts()
{
    int found = 0, ambiguous = 0, notFound = 0, pending = 0, added = 0, bad = 0;
    for (const QuickOrderLine &line : m_model->lines()) {
        // Added and bad quantity are counted apart from the lookup state, so a single line can
        // appear in two counts.
        if (line.send == QuickSendState::Added)
            ++added;
        if (!line.quantityText.isEmpty())
            ++bad;
        switch (line.state) {
        case QuickLineState::Found:
            ++found;
            break;
        case QuickLineState::Ambiguous:
            ++ambiguous;
            break;
        case QuickLineState::Pending:
            ++pending;
            break;
        // NotFound, Failed, Unusable and any other state all count as not found.
        default:
            ++notFound;
            break;
        }
    }
    QStringList parts;
    parts << QStringLiteral("%1 satır").arg(m_model->lineCount());
    parts << QStringLiteral("Bulunan: %1").arg(found);
    parts << QStringLiteral("Seçim bekleyen: %1").arg(ambiguous);
    parts << QStringLiteral("Bulunamayan: %1").arg(notFound);
    if (pending)
        parts << QStringLiteral("Aranan: %1").arg(pending);
    if (bad)
        parts << QStringLiteral("Miktarı hatalı: %1").arg(bad);
    if (added)
        parts << QStringLiteral("Sepete eklenen: %1").arg(added);
    QString text = parts.join(QStringLiteral("  ·  "));
    // The summary of the last sending goes on a second line, below the counts.
    if (!m_lastSend.isEmpty())
        text += u'\n' + m_lastSend;
    m_counts->setText(text);
    m_counts->setAccessibleName(text);
}
