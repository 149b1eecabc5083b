/*
 * Matches typed part numbers to rows of a stock table and keeps the quick-order lines in a table
 * model. MatchingItems looks for a key first among an item's own codes, then among its fitting
 * codes, and keeps only rows of the best rank found. itemOfRow copies one stock row into a
 * QuickOrderItem. QuickOrderModel holds the lines under stable ids and shows one extra blank row
 * at the end where a new code is typed. Edits are reported through codeEdited and quantityEdited,
 * and updateLine applies later changes to a line found by id; AmountsOf and ResultText derive the
 * money and result columns.
 */
#include "quickorder.h"

#include "dataset.h"
#include "quickorderinput.h"
#include "statuspictures.h"

#include <QCollator>
#include <QColor>
#include <QLocale>

#include <algorithm>

namespace {

const QString MoneyFormat = QStringLiteral("#,###,##0.00");

// The codes an item is known by; the first three are its own.
constexpr const char16_t *OwnCodes[] = {u"BARKOD", u"URETICIKODU", u"FINISHKOD"};
// Fitting codes are consulted only when none of the row's own codes matched, and a hit here ranks
// 1 instead of 0.
constexpr const char16_t *FittingCodes[] = {u"OEMNO", u"OEM1", u"OEM2", u"OEM3", u"OEM4"};

// A negative column means the table lacks that field, so the value reads as empty text or 0
// instead of failing.
QString text(const qv::TableData &t, std::size_t row, int col)
{
    return col < 0 ? QString() : t.value(row, col).toString();
}

double number(const qv::TableData &t, std::size_t row, int col)
{
    return col < 0 ? 0.0 : t.value(row, col).toDouble();
}

// The stock list's picture for a status value; unknown values show "unknown".
int StatusPictureOf(int durum)
{
    return StatusPictureFor(StockListStatuses, durum, 3);
}

QString money(double v)
{
    return qv::FormatFloat(MoneyFormat, v);
}

} // namespace

// Every field is looked up by column name on each call. A missing column gives empty text or 0,
// and whole numbers such as STOK_STOKNO and DURUM are read as doubles and truncated.
static QuickOrderItem itemOfRow(const qv::TableData &stock, std::size_t row)
{
    auto col = [&stock](const char16_t *name) {
        return stock.indexOf(name);
    };
    QuickOrderItem item;
    item.stokno = std::int32_t(number(stock, row, col(u"STOK_STOKNO")));
    item.barkod = text(stock, row, col(u"BARKOD"));
    item.adi = text(stock, row, col(u"ADI"));
    item.marka = text(stock, row, col(u"MARKA"));
    item.birim = text(stock, row, col(u"BIRIM"));
    item.durum = int(number(stock, row, col(u"DURUM")));
    item.fiyat = number(stock, row, col(u"FIYAT"));
    const char16_t *rates[] = {u"IND1", u"IND2", u"IND3", u"IND4"};
    // IND1 to IND4 land in rates[0] to rates[3].
    for (std::size_t i = 0; i < 4; ++i)
        item.rates[i] = number(stock, row, col(rates[i]));
    item.indirimYazi = text(stock, row, col(u"INDIRIMYAZI"));
    item.netFiyat = number(stock, row, col(u"NETFIYAT"));
    item.kdvDahil = number(stock, row, col(u"KDVDAHIL"));
    item.kdv = number(stock, row, col(u"KDV"));
    item.k = int(number(stock, row, col(u"K")));
    return item;
}

QList<QuickOrderItem> MatchingItems(const qv::TableData &stock, const QString &key)
{
    QList<QuickOrderItem> best;
    // An empty key matches nothing.
    if (key.isEmpty())
        return best;
    // Rank 0 means one of the row's own codes matched, 1 means a fitting code matched, and 2 means
    // no match. Starting at 2, the first match of either rank is taken.
    int bestRank = 2;
    auto col = [&stock](const char16_t *name) {
        return stock.indexOf(name);
    };
    for (std::size_t row = 0; row < stock.rowCount(); ++row) {
        int rank = 2;
        QString matched;
        for (const char16_t *c : OwnCodes) {
            const QString code = text(stock, row, col(c));
            // Each code is turned into a key before comparing, so key must already be in
            // PartNumberKey form.
            if (!code.isEmpty() && PartNumberKey(code) == key) {
                rank = 0;
                matched = code;
                break;
            }
        }
        if (rank > 0) {
            for (const char16_t *c : FittingCodes) {
                const QString code = text(stock, row, col(c));
                if (!code.isEmpty() && PartNumberKey(code) == key) {
                    rank = 1;
                    matched = code;
                    break;
                }
            }
        }
        // Rows that do not match, or match worse than the best so far, are skipped. For example, A
        // matching by fitting code gives best=[A]. B matching its own code then clears the list to
        // [B], and a later fitting match C is dropped.
        if (rank > bestRank || rank == 2)
            continue;
        if (rank < bestRank) {
            best.clear();
            bestRank = rank;
        }
        QuickOrderItem item = itemOfRow(stock, row);
        item.matchedCode = matched;
        best.append(item);
    }
    // Sorts by name under Turkish collation. The stable sort keeps rows with equal names in table
    // order.
    QCollator byName(QLocale(QLocale::Turkish, QLocale::Turkey));
    std::stable_sort(best.begin(), best.end(), [&byName](const auto &a, const auto &b) {
        return byName.compare(a.adi, b.adi) < 0;
    });
    return best;
}

QList<QuickOrderItem> ItemsWithStockNumbers(const qv::TableData &stock,
                                            const QList<std::int32_t> &stoknos)
{
    QList<QuickOrderItem> items;
    const int col = stock.indexOf(u"STOK_STOKNO");
    if (col < 0 || stoknos.isEmpty())
        return items;
    for (std::size_t row = 0; row < stock.rowCount(); ++row) {
        // Rows come back in table order, not in stoknos order, and every row carrying a listed
        // number is added.
        if (stoknos.contains(std::int32_t(number(stock, row, col))))
            items.append(itemOfRow(stock, row));
    }
    return items;
}

QuickLineAmounts AmountsOf(const QuickOrderLine &line)
{
    QuickLineAmounts a;
    // All amounts stay 0 unless the line has found its item and holds a valid quantity.
    if (line.state != QuickLineState::Found || !line.quantityText.isEmpty())
        return a;
    // For example, quantity 3, fiyat 12.50, netFiyat 10.00 and kdv 20 give tutar 37.50, net 30.00,
    // indirim 7.50 and vergi 6.00.
    a.tutar = qv::RoundTo2Decimals(line.quantity * line.item.fiyat);
    a.net = qv::RoundTo2Decimals(line.quantity * line.item.netFiyat);
    a.indirim = qv::RoundTo2Decimals(a.tutar - a.net);
    a.vergi = qv::RoundTo2Decimals(a.net * line.item.kdv / 100.0);
    return a;
}

QString ResultText(const QuickOrderLine &line)
{
    QString s;
    // Any sending state other than NotSent answers alone. For NotSent, the send message is kept
    // and appended after the lookup state.
    switch (line.send) {
    case QuickSendState::Added:
        return QStringLiteral("Sepete eklendi");
    case QuickSendState::Sending:
        return QStringLiteral("Gönderiliyor…");
    case QuickSendState::Refused:
        return QStringLiteral("Sunucu kabul etmedi: ") + line.sendMessage;
    case QuickSendState::Uncertain:
        return QStringLiteral("Bağlantı koptu; sepetle karşılaştırılacak");
    case QuickSendState::NotSent:
        if (!line.sendMessage.isEmpty())
            s = line.sendMessage;
        break;
    }
    QString state;
    switch (line.state) {
    case QuickLineState::Pending:
        state = QStringLiteral("Aranıyor…");
        break;
    case QuickLineState::Found:
        break;
    case QuickLineState::Ambiguous:
        state = QStringLiteral("%1 stok uyuyor: seçmek için Enter").arg(line.choices.size());
        break;
    case QuickLineState::NotFound:
        state = QStringLiteral("Bulunamadı");
        break;
    case QuickLineState::Unusable:
        state = QStringLiteral("Parça numarası en az 3 harf olmalıdır");
        break;
    case QuickLineState::Failed:
        state = QStringLiteral("Aranamadı: ") + line.lookupError;
        break;
    }
    // A quantity that failed validation replaces whatever the lookup state said.
    if (!line.quantityText.isEmpty())
        state = QStringLiteral("Miktar 1 ile 10000 arasında bir tam sayı olmalıdır");
    QStringList parts;
    // Empty parts are dropped and the rest joined with "; ". For example, NotFound with change
    // note N gives "Bulunamadı; N".
    for (const QString &p : {state, line.changeNote, s}) {
        if (!p.isEmpty())
            parts << p;
    }
    return parts.join(QStringLiteral("; "));
}

QuickOrderModel::QuickOrderModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

int QuickOrderModel::rowCount(const QModelIndex &parent) const
{
    // The extra last row is the blank line where a new code is typed.
    return parent.isValid() ? 0 : int(m_lines.size()) + 1;
}

int QuickOrderModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const QuickOrderLine *QuickOrderModel::lineAt(int row) const
{
    // The blank new-line row has no line, so data() returns nothing for it.
    return row >= 0 && row < int(m_lines.size()) ? &m_lines[row] : nullptr;
}

const QuickOrderLine *QuickOrderModel::lineById(int id) const
{
    return lineAt(rowOf(id));
}

// Linear search by id. Ids are unique because addLine takes each one from m_nextId++.
int QuickOrderModel::rowOf(int id) const
{
    for (int i = 0; i < int(m_lines.size()); ++i) {
        if (m_lines[i].id == id)
            return i;
    }
    return -1;
}

QVariant QuickOrderModel::data(const QModelIndex &index, int role) const
{
    const QuickOrderLine *line = lineAt(index.row());
    if (!line)
        return {};
    const bool found = line->state == QuickLineState::Found;
    const QuickOrderItem &item = line->item;
    const int col = index.column();
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole) {
        switch (col) {
        case CodeColumn:
            return line->code;
        case StatusColumn:
            // The status meaning is display text only, so an editor never receives it.
            return found && role != Qt::EditRole ? StatusMeaning(StatusPictureOf(item.durum))
                                                 : QVariant();
        case NameColumn:
            return found ? item.adi : QVariant();
        case BrandColumn:
            return found ? item.marka : QVariant();
        case QuantityColumn:
            if (!line->quantityText.isEmpty())
                return line->quantityText;
            // The editor gets the bare number, while display uses the default locale's form.
            // Invalid input is shown exactly as typed.
            return role == Qt::EditRole ? QVariant(line->quantity)
                                        : QVariant(QLocale().toString(line->quantity));
        case PriceColumn:
            return found ? money(item.fiyat) : QVariant();
        case DiscountColumn:
            return found ? item.indirimYazi : QVariant();
        case NetColumn:
            return found ? money(item.netFiyat) : QVariant();
        case VatIncludedColumn:
            return found ? money(item.kdvDahil) : QVariant();
        case AmountColumn:
            // Left blank rather than 0.00 while the quantity is invalid.
            return found && line->quantityText.isEmpty() ? money(AmountsOf(*line).net) : QVariant();
        case ResultColumn:
            return ResultText(*line);
        }
        return {};
    }
    if (role == Qt::DecorationRole && col == StatusColumn && found)
        return StatusPicture(StatusPictureOf(item.durum));
    if (role == Qt::TextAlignmentRole) {
        switch (col) {
        case QuantityColumn:
        case PriceColumn:
        case NetColumn:
        case VatIncludedColumn:
        case AmountColumn:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (role == Qt::ForegroundRole && col == ResultColumn) {
        // Added wins over every other colour. Errors are red, and cases that need the user's
        // attention are amber.
        if (line->send == QuickSendState::Added)
            return QColor(0x1b, 0x7a, 0x1b);
        if (line->state == QuickLineState::NotFound || line->state == QuickLineState::Unusable
            || line->state == QuickLineState::Failed || line->send == QuickSendState::Refused
            || !line->quantityText.isEmpty())
            return QColor(0xb0, 0x10, 0x10);
        if (line->state == QuickLineState::Ambiguous || !line->changeNote.isEmpty()
            || line->send == QuickSendState::Uncertain)
            return QColor(0xa0, 0x5a, 0x00);
    }
    if (role == Qt::ToolTipRole && col == ResultColumn)
        return ResultText(*line);
    return {};
}

QVariant QuickOrderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Lines are numbered from 1, and the blank new-line row shows "*".
        if (role == Qt::DisplayRole)
            return section < int(m_lines.size()) ? QVariant(section + 1)
                                                 : QVariant(QStringLiteral("*"));
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (section) {
    case CodeColumn:
        return QStringLiteral("Parça No");
    case StatusColumn:
        return QStringLiteral("Stok Durumu");
    case NameColumn:
        return QStringLiteral("Stok Adı");
    case BrandColumn:
        return QStringLiteral("Marka");
    case QuantityColumn:
        return QStringLiteral("Miktar");
    case PriceColumn:
        return QStringLiteral("Liste Fiyatı");
    case DiscountColumn:
        return QStringLiteral("İndirim");
    case NetColumn:
        return QStringLiteral("Net Fiyat");
    case VatIncludedColumn:
        return QStringLiteral("KDV Dahil");
    case AmountColumn:
        return QStringLiteral("Net Tutar");
    case ResultColumn:
        return QStringLiteral("Sonuç");
    }
    return {};
}

Qt::ItemFlags QuickOrderModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QuickOrderLine *line = lineAt(index.row());
    // A line that is sent, being sent or of uncertain outcome is locked. NotSent and Refused lines
    // stay editable.
    const bool sent
        = line
          && (line->send == QuickSendState::Added || line->send == QuickSendState::Sending
              || line->send == QuickSendState::Uncertain);
    // The code cell of the blank row is editable too, since line is null there and so not sent.
    // The quantity cell requires an existing line.
    if (index.column() == CodeColumn && !sent)
        f |= Qt::ItemIsEditable;
    if (index.column() == QuantityColumn && line && !sent)
        f |= Qt::ItemIsEditable;
    return f;
}

bool QuickOrderModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    if (index.column() == CodeColumn) {
        const QString code = value.toString().trimmed();
        // A non-empty code typed into the blank row creates a new line, and addLine normalises its
        // quantity.
        if (isNewLineRow(index.row())) {
            if (code.isEmpty())
                return false;
            QuickOrderEntry e;
            e.code = code;
            const int id = addLine(e);
            emit codeEdited(id);
            return true;
        }
        QuickOrderLine &line = m_lines[index.row()];
        // An unchanged or empty code is refused, so no new lookup starts.
        if (code == line.code)
            return false;
        if (code.isEmpty())
            return false;
        // The lookup and send state are both reset, so the line is searched again from scratch as
        // a new code.
        line.code = code;
        line.key = PartNumberKey(code);
        line.state = QuickLineState::Pending;
        line.choices.clear();
        line.item = {};
        line.expectedStokno = 0;
        line.previousNet.reset();
        line.changeNote.clear();
        line.send = QuickSendState::NotSent;
        line.sendMessage.clear();
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
        emit codeEdited(line.id);
        return true;
    }
    if (index.column() == QuantityColumn) {
        QuickOrderLine &line = m_lines[index.row()];
        bool ok = false;
        const int q = value.toString().trimmed().toInt(&ok);
        // Out-of-range or non-numeric input is kept as text with quantity 0. For example, "abc" or
        // "0" turns the line red, AmountsOf gives 0 and duplicateOf skips it.
        if (ok && q >= MinQuickOrderQuantity && q <= MaxQuickOrderQuantity) {
            line.quantity = q;
            line.quantityText.clear();
        } else {
            line.quantity = 0;
            line.quantityText = value.toString().trimmed();
        }
        // A refused line becomes sendable again once its quantity is changed.
        if (line.send == QuickSendState::Refused)
            line.send = QuickSendState::NotSent;
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
        emit quantityEdited(line.id);
        return true;
    }
    return false;
}

int QuickOrderModel::addLine(const QuickOrderEntry &entry)
{
    QuickOrderLine line;
    line.id = m_nextId++;
    line.code = entry.code.trimmed();
    line.key = PartNumberKey(line.code);
    line.quantity = entry.quantity;
    line.quantityText = entry.quantityText;
    // A numeric quantity out of range is turned into invalid text. For example, quantity 0 becomes
    // quantityText "0" and shows as an error.
    if (line.quantityText.isEmpty()
        && (line.quantity < MinQuickOrderQuantity || line.quantity > MaxQuickOrderQuantity)) {
        line.quantityText = QString::number(line.quantity);
        line.quantity = 0;
    }
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(line);
    endInsertRows();
    return line.id;
}

bool QuickOrderModel::updateLine(int id, const std::function<void(QuickOrderLine &)> &change)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    change(m_lines[row]);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return true;
}

void QuickOrderModel::removeRows(QList<int> rows)
{
    // Rows are removed from the highest down, so each removal leaves the rows still to be removed
    // at their indices. Repeats are dropped, for example {2,5,2} becomes {5,2}.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row < 0 || row >= int(m_lines.size()))
            continue;
        beginRemoveRows({}, row, row);
        m_lines.removeAt(row);
        endRemoveRows();
    }
}

// m_nextId is not reset, so ids stay unique across clears.
void QuickOrderModel::clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

// Only lines above this one are searched, since the loop stops at its own id. It returns the first
// one with the same key that is not sent, being sent or uncertain, has a valid quantity, and stays
// within the maximum when added to this line. Otherwise it returns 0.
int QuickOrderModel::duplicateOf(int id) const
{
    const QuickOrderLine *line = lineById(id);
    if (!line || line->key.isEmpty())
        return 0;
    for (const QuickOrderLine &other : m_lines) {
        if (other.id == id)
            break;
        if (other.key == line->key && other.send != QuickSendState::Added
            && other.send != QuickSendState::Uncertain && other.send != QuickSendState::Sending
            && other.quantityText.isEmpty()
            && other.quantity + line->quantity <= MaxQuickOrderQuantity)
            return other.id;
    }
    return 0;
}

bool QuickOrderModel::mergeInto(int into, int from)
{
    const int a = rowOf(into);
    const int b = rowOf(from);
    // The line merged away must hold a valid quantity, and the total must stay within the maximum.
    if (a < 0 || b < 0 || a == b || !m_lines[b].quantityText.isEmpty())
        return false;
    const int sum = m_lines[a].quantity + m_lines[b].quantity;
    if (sum > MaxQuickOrderQuantity)
        return false;
    m_lines[a].quantity = sum;
    if (m_lines[a].send == QuickSendState::Refused)
        m_lines[a].send = QuickSendState::NotSent;
    emit dataChanged(index(a, 0), index(a, ColumnCount - 1));
    // The changed row is reported before the other line is removed.
    removeRows({b});
    return true;
}
