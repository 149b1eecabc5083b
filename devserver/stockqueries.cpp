// Catalogue queries: stock search and stock pictures.
#include "database.h"
#include "databaseimpl.h"

#include "errors.h"
#include "pictures.h"
#include "pricing.h"
#include "searchtext.h"
#include "sqlutil.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <string_view>

namespace qv {

namespace {

// The catalogue row as the client binds it; the order is part of the contract.
const FieldDef kStockFields[] = {
    {QStringLiteral("DURUM"), FieldType::Integer, 0},
    {QStringLiteral("OEM1"), FieldType::String, 30},
    {QStringLiteral("OEM2"), FieldType::String, 30},
    {QStringLiteral("OEM3"), FieldType::String, 30},
    {QStringLiteral("OEM4"), FieldType::String, 30},
    {QStringLiteral("BARKOD"), FieldType::String, 30},
    {QStringLiteral("ADI"), FieldType::String, 100},
    {QStringLiteral("STOK_STOKNO"), FieldType::Integer, 0},
    {QStringLiteral("FINISHKOD"), FieldType::String, 20},
    {QStringLiteral("URETICIKODU"), FieldType::String, 30},
    {QStringLiteral("RESIM"), FieldType::Integer, 0},
    {QStringLiteral("BARKOD_BARKODNO"), FieldType::Integer, 0},
    {QStringLiteral("DIGERADI"), FieldType::String, 100},
    {QStringLiteral("DPKOD"), FieldType::String, 20},
    {QStringLiteral("OEMNO"), FieldType::String, 30},
    {QStringLiteral("BIRIM"), FieldType::String, 10},
    {QStringLiteral("MARKA"), FieldType::String, 30},
    {QStringLiteral("MODEL"), FieldType::String, 50},
    {QStringLiteral("ANAGRUP"), FieldType::String, 30},
    {QStringLiteral("OZELKOD"), FieldType::String, 30},
    {QStringLiteral("KALAN"), FieldType::Float, 0},
    {QStringLiteral("PKOD"), FieldType::String, 10},
    {QStringLiteral("KDV"), FieldType::Float, 0},
    {QStringLiteral("ALINANSIPARIS"), FieldType::Float, 0},
    {QStringLiteral("VERILENSIPARIS"), FieldType::Float, 0},
    {QStringLiteral("LISTEFIYAT1"), FieldType::Float, 0},
    {QStringLiteral("KAMPFIYAT"), FieldType::Float, 0},
    {QStringLiteral("FIYAT"), FieldType::Float, 0},
    {QStringLiteral("Y"), FieldType::Integer, 0},
    {QStringLiteral("K"), FieldType::Integer, 0},
    {QStringLiteral("INDIRIMYAZI"), FieldType::String, 30},
    {QStringLiteral("NETFIYAT"), FieldType::Float, 0},
    {QStringLiteral("KDVDAHIL"), FieldType::Float, 0},
    {QStringLiteral("IND1"), FieldType::Float, 0},
    // The add-to-basket dialog reads all four rates; appended after the
    // columns the stock list binds.
    {QStringLiteral("IND2"), FieldType::Float, 0},
    {QStringLiteral("IND3"), FieldType::Float, 0},
    {QStringLiteral("IND4"), FieldType::Float, 0},
};

enum StockCol {
    cDURUM,
    cOEM1,
    cOEM2,
    cOEM3,
    cOEM4,
    cBARKOD,
    cADI,
    cSTOK_STOKNO,
    cFINISHKOD,
    cURETICIKODU,
    cRESIM,
    cBARKOD_BARKODNO,
    cDIGERADI,
    cDPKOD,
    cOEMNO,
    cBIRIM,
    cMARKA,
    cMODEL,
    cANAGRUP,
    cOZELKOD,
    cKALAN,
    cPKOD,
    cKDV,
    cALINANSIPARIS,
    cVERILENSIPARIS,
    cLISTEFIYAT1,
    cKAMPFIYAT,
    cFIYAT,
    cY,
    cK,
    cINDIRIMYAZI,
    cNETFIYAT,
    cKDVDAHIL,
    cIND1,
    cIND2,
    cIND3,
    cIND4,
};

// Selected in this order by the search statement.
const char kStockSelect[]
    = "s.DURUM, s.OEM1, s.OEM2, s.OEM3, s.OEM4, s.BARKOD, s.ADI, s.STOKNO, s.FINISHKOD, "
      "s.URETICIKODU, s.RESIM, s.BARKODNO, s.DIGERADI, s.DPKOD, s.OEMNO, s.BIRIM, s.MARKA, "
      "s.MODEL, s.ANAGRUP, s.OZELKOD, s.KALAN, s.PKOD, s.KDV, s.ALINANSIPARIS, s.VERILENSIPARIS, "
      "s.LISTEFIYAT1, s.KAMPFIYAT, s.KAMPANYA, s.YENI";

// The first key after every key that starts with prefix (keys are A-Z, 0-9).
QString prefixEnd(const QString &prefix)
{
    QString end = prefix;
    end.back() = QChar(end.back().unicode() + 1);
    return end;
}

TableData emptyStockTable()
{
    TableData t;
    for (const FieldDef &f : kStockFields)
        t.addField(f);
    return t;
}

// A statement read straight through SQLite's own interface: a search
// returns thousands of rows, and the UTF-8 of the text columns goes into the
// table as it is, without a QVariant and two conversions per value.
class RowStatement
{
public:
    RowStatement(const QSqlDatabase &db, const QString &sql)
        : m_sql(sql)
    {
        const QVariant handle = db.driver()->handle();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            throw Error("Stock search needs the SQLite driver");
        m_db = *static_cast<sqlite3 *const *>(handle.constData());
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr)
            != SQLITE_OK)
            fail();
    }
    ~RowStatement() { sqlite3_finalize(m_stmt); }
    RowStatement(const RowStatement &) = delete;
    RowStatement &operator=(const RowStatement &) = delete;

    void bind(int pos, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        if (sqlite3_bind_text(m_stmt, pos + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT)
            != SQLITE_OK)
            fail();
    }
    bool next()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    int integer(int col) const { return sqlite3_column_int(m_stmt, col); }
    double real(int col) const { return sqlite3_column_double(m_stmt, col); }
    std::string_view text(int col) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
        return p ? std::string_view(p, std::size_t(sqlite3_column_bytes(m_stmt, col)))
                 : std::string_view();
    }

private:
    [[noreturn]] void fail() const
    {
        throw Error(QStringLiteral("SQL failed: %1 [%2]")
                        .arg(QString::fromUtf8(sqlite3_errmsg(m_db)), m_sql.simplified()));
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
};

// Every word is a term of one compound statement, which SQLite caps at 500
// terms; no item has anywhere near this many words and codes.
constexpr qsizetype kMostSearchWords = 100;

// A repeated word, or one that starts another word of the text, adds no
// condition: whatever the longer word starts, the shorter starts too.
QStringList wordsThatCount(QStringList words)
{
    // Sorted, a word that starts others comes right before one of them.
    words.sort();
    words.removeDuplicates();
    QStringList kept;
    for (qsizetype i = 0; i < words.size(); ++i)
        if (i + 1 == words.size() || !words[i + 1].startsWith(words[i]))
            kept << words[i];
    return kept;
}

} // namespace

TableData DevDatabase::searchStock(const QString &kod, int carino, int musteriTipi)
{
    TableData table = emptyStockTable();
    const QStringList typed = searchWords(kod);
    const QString whole = typed.join(QString());
    if (whole.size() < 3)
        return table; // the client asks for three letters; less would list the catalogue
    const QStringList words = wordsThatCount(typed);
    if (words.size() > kMostSearchWords)
        return table;

    // Code hits first: the text without blanks starts one of the item's
    // codes. Then word hits: every word starts a word or code of the item.
    // Each part by name, which is the order of ADISIRA.
    const QString codeHits
        = QStringLiteral("SELECT ADISIRA FROM STOK_KOD WHERE KOD >= ? AND KOD < ?");
    QString wordHits;
    for (int i = 0; i < words.size(); ++i) {
        if (i)
            wordHits += QStringLiteral(" INTERSECT ");
        wordHits
            += QStringLiteral("SELECT ADISIRA FROM STOK_KELIME WHERE KELIME >= ? AND KELIME < ?");
    }
    const int limit = m_options.searchLimit;
    // The rows of the first `most` items among hits, without those among
    // `except`, by name. The index on ADISIRA hands them over in order.
    auto rowsOf = [](const QString &hits, const QString &except, int most) {
        QString sql = QStringLiteral("SELECT %1 FROM STOK s WHERE s.ADISIRA IN (SELECT DISTINCT "
                                     "ADISIRA FROM (%2)")
                          .arg(QString::fromLatin1(kStockSelect), hits);
        if (!except.isEmpty())
            sql += QStringLiteral(" WHERE ADISIRA NOT IN (%1)").arg(except);
        sql += QStringLiteral(" ORDER BY ADISIRA");
        if (most > 0)
            sql += QStringLiteral(" LIMIT %1").arg(most);
        return sql + QStringLiteral(") ORDER BY s.ADISIRA");
    };

    const QSqlDatabase db = connection();
    const DevPriceRules rules = loadPriceRules(db, carino);
    const bool campaigns = musteriTipi != 4;
    auto col = [&table](StockCol c) -> Column & {
        return table.column(int(c));
    };
    // Appends the priced rows of q; gives their number.
    auto append = [&](RowStatement &q) {
        int rows = 0;
        while (q.next()) {
            ++rows;
            const int stokno = q.integer(7);
            const std::string_view marka = q.text(16);
            const std::string_view anagrup = q.text(18);
            const double liste = q.real(25);
            const double kampfiyat = q.real(26);
            const bool k = campaigns && q.integer(27) == 1 && kampfiyat > 0;
            const double kdv = q.real(22);

            // A campaign price is net: no account discount on top of it.
            const DevPrice price
                = k ? DevPrice{kampfiyat, {}}
                    : rules.priceFor(
                        stokno, QString::fromUtf8(marka), QString::fromUtf8(anagrup), liste);
            const double net = netPrice(price);

            col(cDURUM).appendInt(q.integer(0));
            for (StockCol c : {cOEM1, cOEM2, cOEM3, cOEM4, cBARKOD, cADI})
                col(c).appendString(q.text(int(c)));
            col(cSTOK_STOKNO).appendInt(stokno);
            col(cFINISHKOD).appendString(q.text(8));
            col(cURETICIKODU).appendString(q.text(9));
            col(cRESIM).appendInt(q.integer(10));
            col(cBARKOD_BARKODNO).appendInt(q.integer(11));
            for (StockCol c :
                 {cDIGERADI, cDPKOD, cOEMNO, cBIRIM, cMARKA, cMODEL, cANAGRUP, cOZELKOD})
                col(c).appendString(q.text(int(c)));
            col(cKALAN).appendDouble(q.real(20));
            col(cPKOD).appendString(q.text(21));
            col(cKDV).appendDouble(kdv);
            col(cALINANSIPARIS).appendDouble(q.real(23));
            col(cVERILENSIPARIS).appendDouble(q.real(24));
            col(cLISTEFIYAT1).appendDouble(liste);
            col(cKAMPFIYAT).appendDouble(k ? kampfiyat : 0.0);
            col(cFIYAT).appendDouble(price.fiyat);
            col(cY).appendInt(q.integer(28));
            col(cK).appendInt(k ? 1 : 0);
            col(cINDIRIMYAZI).appendString(discountText(price.rates).toStdString());
            col(cNETFIYAT).appendDouble(net);
            col(cKDVDAHIL).appendDouble(withVat(net, kdv));
            col(cIND1).appendDouble(price.rates[0]);
            col(cIND2).appendDouble(price.rates[1]);
            col(cIND3).appendDouble(price.rates[2]);
            col(cIND4).appendDouble(price.rates[3]);
        }
        return rows;
    };

    RowStatement codes(db, rowsOf(codeHits, QString(), limit));
    codes.bind(0, whole);
    codes.bind(1, prefixEnd(whole));
    const int found = append(codes);
    if (limit <= 0 || found < limit) {
        RowStatement rest(db, rowsOf(wordHits, codeHits, limit > 0 ? limit - found : 0));
        int pos = 0;
        for (const QString &w : words) {
            rest.bind(pos++, w);
            rest.bind(pos++, prefixEnd(w));
        }
        rest.bind(pos++, whole);
        rest.bind(pos, prefixEnd(whole));
        append(rest);
    }
    table.finishColumns();
    return table;
}

QByteArray DevDatabase::stockPicture(int stokno)
{
    {
        std::lock_guard lock(m_impl->pictureMutex);
        if (auto it = m_impl->pictures.find(stokno); it != m_impl->pictures.end())
            return it->second;
    }
    {
        // An uploaded picture is served as it was stored, whatever it holds.
        DevQuery uploaded(connection(),
                          QStringLiteral("SELECT RESIM FROM STOKRESIM WHERE STOKNO = ?"));
        uploaded.bind(0, stokno).exec();
        if (uploaded.next())
            return uploaded.value(0).toByteArray();
    }
    DevQuery q(connection(),
               QStringLiteral(
                   "SELECT RESIM, MARKA, ANAGRUP, ADI, URETICIKODU FROM STOK WHERE STOKNO = ?"));
    q.bind(0, stokno).exec();
    if (!q.next() || q.value(0).toInt() != 1)
        return {};
    DevStockPictureInfo info;
    info.stokno = stokno;
    info.marka = q.value(1).toString();
    info.anagrup = q.value(2).toString();
    info.adi = q.value(3).toString();
    info.ureticiKodu = q.value(4).toString();
    QByteArray jpeg = renderStockPicture(info);
    std::lock_guard lock(m_impl->pictureMutex);
    if (m_impl->pictures.size() >= 4000) // a bound, not a policy: start over
        m_impl->pictures.clear();
    m_impl->pictures.emplace(stokno, jpeg);
    return jpeg;
}

} // namespace qv
