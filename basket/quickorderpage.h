#pragma once

// "Hızlı Sipariş": ordering by part number. The dealer types or scans part
// numbers with quantities, pastes them from a spreadsheet or a mail, imports
// a workbook, reorders an earlier order or opens a saved list; each line is
// looked up in the catalogue in the background, and "Sepete Aktar" adds the
// found lines to the server's basket one call per line. The page borrows the
// connection and the login record from its host, as the basket does.

#include "quickorder.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class IPageHost;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QuickOrderView;
struct SavedListLine;

class QuickOrderPage : public QWidget
{
    Q_OBJECT
public:
    QuickOrderPage(IPageHost &host, QWidget *tab);
    ~QuickOrderPage() override;

    // --- what the host lends ---
    // Loads the basket page again after lines were added.
    std::function<void()> reloadBasket;
    // The basket's lines, for saving them as a list; null hides that choice.
    std::function<QList<SavedListLine>()> basketLines;
    // The file "Dosyadan Al" reads; empty when the dealer cancelled. Tests
    // answer it; by default a file dialog asks.
    std::function<QString(QWidget *parent)> chooseImportFile;

    // --- what the dealer does ---
    // Lines from a pasted text, a file's rows, a saved list or an order;
    // part numbers already on the page add to those lines' quantities.
    void AddEntries(const QList<QuickOrderEntry> &entries);
    void PasteText(const QString &text);
    void PasteFromClipboard();
    // Reads the file on a background task, then adds its lines.
    void ImportFile(const QString &path);
    void ImportFromFile(); // "Dosyadan Al"
    // "Sepete Aktar": the lines not yet added, one call each.
    void SendToBasket();
    void Cancel(); // "İptal": the running lookups, import or sending stop
    // "Tekrar Sipariş": an earlier order's lines at today's prices.
    void Reorder(std::int32_t orderNo);
    void OpenSavedLists(); // "Listelerim"
    void DeleteSelectedLines();
    void ClearLines(); // "Temizle"
    // The pick list of an ambiguous line; true when it was shown.
    bool ShowPickList(int lineId);
    void PickItem(int lineId, int choice);
    // The pick list of the line typed last, when it is ambiguous and no
    // typing goes on.
    void OfferPickList();

    bool busy() const;
    bool sending() const { return m_sending; }
    int pendingLookups() const { return int(m_waiting.size()); }

    QuickOrderModel *model() const { return m_model; }
    QTableView *grid() const;
    QLabel *countsLabel() const { return m_counts; }
    QWidget *pickList() const { return m_pickList; }

    // The totals shown under the lines: the found lines with a good quantity.
    QLabel *aratoplaml = nullptr;
    QLabel *indiriml = nullptr;
    QLabel *nettutarl = nullptr;
    QLabel *vergil = nullptr;
    QLabel *geneltoplaml = nullptr;
    QPushButton *btnDosyadanAl = nullptr;
    QPushButton *btnYapistir = nullptr;
    QPushButton *btnListelerim = nullptr;
    QPushButton *btnSatirSil = nullptr;
    QPushButton *btnTemizle = nullptr;
    QPushButton *btnSepeteAktar = nullptr;
    QPushButton *btnIptal = nullptr;

private:
    void BuildPage();
    void Resolve(const QList<int> &ids);
    // A lookup's answer for a part number, on the UI thread.
    void Deliver(const QString &key,
                 const QList<QuickOrderItem> &items,
                 const QList<QuickOrderItem> &byStockNo,
                 const QString &error);
    void LookupFinished();
    void ApplyAnswer(int id,
                     const QList<QuickOrderItem> &items,
                     const QList<QuickOrderItem> &byStockNo,
                     const QString &error);
    void OnCodeEdited(int id);
    void OnQuantityEdited(int id);
    void UpdateTotals();
    void ScheduleRefresh();
    void FitNumberColumns();
    void UpdateCounts();
    void SetBusy();
    void StartProgress(int total, const QString &what);
    void Step();
    // The lines whose sending may have reached the server before the
    // connection dropped, compared with the basket; true when that could be
    // done (or was not needed).
    struct SendBatch;
    void FinishSend(const std::shared_ptr<SendBatch> &batch);

    IPageHost &m_host;
    QuickOrderModel *m_model;
    QuickOrderView *m_view;
    QLabel *m_counts = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_pickList = nullptr;
    int m_pickLineId = 0;

    // The part numbers being looked up and the lines waiting for each.
    QHash<QString, QList<int>> m_waiting;
    int m_runningJobs = 0;
    bool m_importing = false;
    bool m_sending = false;
    bool m_refreshPending = false;
    std::shared_ptr<std::atomic_bool> m_lookupCancel;
    std::shared_ptr<std::atomic_bool> m_sendCancel;
    int m_progressTotal = 0;
    int m_progressDone = 0;
    // The line typed last: its pick list opens when its lookup is ambiguous.
    int m_lastTypedId = 0;
    // The basket's line numbers before a sending whose answers were lost;
    // kept until those lines are settled.
    std::shared_ptr<QSet<std::int32_t>> m_basketBefore;
    QList<std::pair<std::int32_t, int>> m_addedBefore; // stock number, quantity
    QString m_lastSend;                                // how the last sending went
    // Guards the hand-overs of background tasks against a page that is gone.
    std::shared_ptr<int> m_alive;
};
