#pragma once

// The lines of the quick order: what the dealer wrote, the catalogue item
// it resolved to, and what became of it when sent. The page shows them
// through QuickOrderModel; the lookups and the sending run elsewhere and hand
// their results back by line id, since lines may be deleted or merged while
// a lookup runs.

#include "quickorderentry.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>

#include <array>
#include <cstdint>
#include <optional>

namespace qv {
class TableData;
} // namespace qv

// One catalogue item as the stock search gives it, with the customer's price.
struct QuickOrderItem
{
    std::int32_t stokno = 0;
    QString barkod;
    QString adi;
    QString marka;
    QString birim;
    QString matchedCode; // the item's code the written part number equals
    int durum = 0;       // stock status
    double fiyat = 0;    // list or campaign price
    std::array<double, 4> rates{};
    QString indirimYazi;
    double netFiyat = 0;
    double kdvDahil = 0;
    double kdv = 0;
    int k = 0; // campaign mark
};

// The catalogue items whose codes equal the part number once both are
// stripped (PartNumberKey). The item's own codes (barcode, producer code,
// finish code) rank before the OEM numbers it fits; only the best rank is
// kept, so a producer code wins over other brands sharing it as an OEM
// number. Sorted by name within the rank.
QList<QuickOrderItem> MatchingItems(const qv::TableData &stock, const QString &key);
// The items of the given stock numbers among the search's rows.
QList<QuickOrderItem> ItemsWithStockNumbers(const qv::TableData &stock,
                                            const QList<std::int32_t> &stoknos);

enum class QuickLineState {
    Pending,   // waiting for its lookup
    Found,     // one item
    Ambiguous, // several items: the dealer picks one
    NotFound,
    Unusable, // too short a part number
    Failed,   // the lookup could not be made: lookupError says why
};

enum class QuickSendState {
    NotSent,
    Sending,
    Added,
    Refused,   // the server said no: message has its text
    Uncertain, // the connection dropped before the answer: checked before a retry
};

struct QuickOrderLine
{
    int id = 0; // stable while the page lives
    QString code;
    QString key; // PartNumberKey(code)
    int quantity = 1;
    QString quantityText; // a bad quantity as written; empty when quantity is good
    QuickLineState state = QuickLineState::Pending;
    QuickOrderItem item;           // when Found
    QList<QuickOrderItem> choices; // when Ambiguous
    QString lookupError;           // when Failed
    QuickSendState send = QuickSendState::NotSent;
    QString sendMessage;
    // A reordered line: the item it was and its net price then.
    std::int32_t expectedStokno = 0;
    std::optional<double> previousNet;
    QString changeNote; // what changed since that order

    bool sendable() const
    {
        return state == QuickLineState::Found && quantityText.isEmpty()
               && send != QuickSendState::Added && send != QuickSendState::Uncertain;
    }
};

// The line's amounts the way the basket computes them: gross, net and VAT,
// each rounded to two decimals.
struct QuickLineAmounts
{
    double tutar = 0;
    double indirim = 0;
    double net = 0;
    double vergi = 0;
};
QuickLineAmounts AmountsOf(const QuickOrderLine &line);

class QuickOrderModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        CodeColumn,
        StatusColumn,
        NameColumn,
        BrandColumn,
        QuantityColumn,
        PriceColumn,
        DiscountColumn,
        NetColumn,
        VatIncludedColumn,
        AmountColumn,
        ResultColumn,
        ColumnCount
    };

    explicit QuickOrderModel(QObject *parent = nullptr);

    // The lines, and below them one empty row for the next line.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Part numbers and quantities are edited in place; a new part number
    // goes back to Pending (lineChanged tells the page to look it up).
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    const QList<QuickOrderLine> &lines() const { return m_lines; }
    int lineCount() const { return int(m_lines.size()); }
    bool isNewLineRow(int row) const { return row == int(m_lines.size()); }
    const QuickOrderLine *lineAt(int row) const;
    const QuickOrderLine *lineById(int id) const;
    int rowOf(int id) const; // -1 when gone

    // Appends a line; returns its id.
    int addLine(const QuickOrderEntry &entry);
    // Changes a line in place and repaints its row.
    bool updateLine(int id, const std::function<void(QuickOrderLine &)> &change);
    void removeRows(QList<int> rows);
    void clear();
    // An earlier line with the same part number that can take id's quantity
    // (not sent or being sent, its own quantity good); 0 when none.
    int duplicateOf(int id) const;
    // Adds the quantity of line `from` to line `into` and removes `from`.
    // False, changing nothing, when the sum is above the limit.
    bool mergeInto(int into, int from);

signals:
    void codeEdited(int id);
    void quantityEdited(int id);

private:
    QList<QuickOrderLine> m_lines;
    int m_nextId = 1;
};

// The text of the result column for a line ("Bulunamadı", "Sepete eklendi").
QString ResultText(const QuickOrderLine &line);
