/*
 * Tests the order-handling queries of a development database: the column layouts of each reader,
 * price and permission rules for basket writes, placing orders from marked basket lines, changes
 * to open order balances, overdue-debt warnings, and the same flow through registered RPC methods.
 * One seeded database file is built for the whole suite, and each test copies it into its own
 * temporary directory. Helpers in the fixture read single values, find columns and rows in a
 * TableData, add basket lines and place orders. The wire fixture starts an in-process RpcServer on
 * a free port. It then calls the methods by name, with positional parameters and the result as the
 * parameter after the inputs.
 */
#include "baglantiu.h"
#include "connection.h"
#include "database.h"
#include "errors.h"
#include "marshal.h"
#include "methods.h"
#include "orderqueries.h"
#include "pricing.h"
#include "sqlutil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace qv;
using namespace qv::orders;

namespace {

// Account numbers passed as CARINO. Dealer writes for kDealer are expected to succeed, so the
// seeded DEMO-BAYI-0001 and DEMO-BAYI-0002 logins must belong to these two accounts.
constexpr int kDealer = 1001;
constexpr int kOtherDealer = 1002;

// One seeded file, copied for every test: each test may write freely.
class OrdersTest : public ::testing::Test
{
protected:
    // Runs once before the suite's first test and builds the template with 400 stock rows. s_dir
    // is a raw pointer owned here and freed in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        DevDatabaseOptions o;
        o.path = s_dir->filePath(QStringLiteral("template.sqlite"));
        o.stockCount = 400;
        // The database object is created and destroyed in one statement, so the template file is
        // finished before any SetUp copies it.
        std::make_unique<DevDatabase>(o).reset(); // closing folds the log into the file
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes the template file together with its directory.
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        const QString path = m_dir.filePath(QStringLiteral("orders.sqlite"));
        // A failed copy is a fatal assertion, so SetUp returns at once and the test body does not
        // run against a missing file.
        ASSERT_TRUE(QFile::copy(s_dir->filePath(QStringLiteral("template.sqlite")), path));
        DevDatabaseOptions o;
        o.path = path;
        m_db = std::make_unique<DevDatabase>(o);
        // Each caller is built from a seeded login record, so these machine ids must exist in the
        // template.
        dealer = callerFor("DEMO-BAYI-0001");
        otherDealer = callerFor("DEMO-BAYI-0002");
        // A salesperson with wider rights, working for the demo dealer's account.
        salesperson = callerFor("DEMO-SATICI-0003");
        // The login record's own CARINO is replaced. Writes for kDealer therefore count as the
        // account chosen for this salesperson, while kOtherDealer does not, as the refused-write
        // cases check.
        salesperson.carino = kDealer;
        // plainSalesperson stands for a salesperson without the wider rights, who must be refused
        // when changing an open line's price.
        plainSalesperson = callerFor("DEMO-SATICI-0001");
        plainSalesperson.carino = kDealer;
    }

    DevDatabase &db() { return *m_db; }

    // A missing record is only reported by EXPECT_TRUE and does not stop the test. The returned
    // Caller is built positionally from the record's number, machine id and account.
    Caller callerFor(const char *machineId)
    {
        const DevLoginRecord r = db().loginRecord(QString::fromLatin1(machineId), false);
        EXPECT_TRUE(r.Varmi) << machineId;
        return {r.Sirano, r.BILGISAYARID, r.CARINO};
    }

    // Returns the first column of the first row, with args bound in order to the ? placeholders,
    // on the test's own connection.
    QVariant scalar(const QString &sql, std::initializer_list<QVariant> args = {})
    {
        return devScalar(db().connection(), sql, args);
    }
    // A NULL result such as an empty MAX converts to 0 through toInt.
    int count(const QString &sql, std::initializer_list<QVariant> args = {})
    {
        return scalar(sql, args).toInt();
    }
    // The condition is appended as SQL text, not bound. MIN makes repeated calls with the same
    // condition return the same item. No match gives NULL, which is reported and turns into 0.
    int anyStock(const QString &where)
    {
        const QVariant v = scalar(QStringLiteral("SELECT MIN(STOKNO) FROM STOK WHERE ") + where);
        EXPECT_FALSE(v.isNull()) << where.toStdString();
        return v.toInt();
    }
    // An item the demo dealer was invoiced for.
    int invoicedItem()
    {
        // Takes the lowest STOKNO among the FATURA_SATIR lines of kDealer's FATURA rows, for tests
        // that need an item with invoice history.
        return scalar(QStringLiteral("SELECT MIN(l.STOKNO) FROM FATURA_SATIR l JOIN FATURA f "
                                     "ON f.IDNO = l.IDNO WHERE f.CARINO = ?"),
                      {kDealer})
            .toInt();
    }
    // Several tests call plainItem more than once and compare results, relying on MIN giving the
    // same number each time.
    int plainItem() { return anyStock(QStringLiteral("KAMPANYA = 0 AND MARKA = 'FEBI'")); }

    // Collects field names in result order, so a comparison with an expected list checks both the
    // names and their order.
    static QStringList columnsOf(const TableData &t)
    {
        QStringList l;
        for (const FieldDef &f : t.fieldDefs())
            l += f.name;
        return l;
    }
    // indexOf gives a negative index for an unknown name. EXPECT_GE only reports this, and the
    // index is still returned.
    static int col(const TableData &t, const char *name)
    {
        const int c = t.indexOf(QString::fromLatin1(name));
        EXPECT_GE(c, 0) << name;
        return c;
    }
    static QVariant cell(const TableData &t, std::size_t row, const char *name)
    {
        return t.value(row, col(t, name));
    }
    // Scans rows in order and returns the first whose column, read as int, equals value. Callers
    // dereference the result only where the row must exist.
    static std::optional<std::size_t> rowWhere(const TableData &t, const char *name, int value)
    {
        for (std::size_t r = 0; r < t.rowCount(); ++r) {
            if (cell(t, r, name).toInt() == value)
                return r;
        }
        return std::nullopt;
    }

    // A new basket line of the item; its SIRANO.
    int addLine(const Caller &who, int stokno, double miktar = 2)
    {
        // Only account, item and quantity are set, so price and rates keep the BasketLine
        // defaults. A dealer caller's price comes from the account anyway.
        BasketLine l;
        l.carino = who.carino;
        l.stokno = stokno;
        l.miktar = miktar;
        EXPECT_EQ(addBasketLine(db(), who, l), 1);
        // MAX(SIRANO) over the whole table is taken to be the line just added, so it must run
        // directly after the insert.
        return scalar(QStringLiteral("SELECT MAX(SIRANO) FROM SEPET")).toInt();
    }
    void emptyBaskets()
    {
        // Removes not-yet-ordered lines of every account, not only kDealer. Lines already moved
        // into orders (SIPARISNO set) stay.
        devExec(db().connection(), QStringLiteral("DELETE FROM SEPET WHERE SIPARISNO IS NULL"));
    }
    OrderHeader header(int carino = kDealer)
    {
        // The ordered-lines test expects a caption for each of these ids. The note with CRLF and
        // non-ASCII text is compared unchanged with the stored order's note.
        OrderHeader h;
        h.carino = carino;
        h.teslimid = 2;
        h.kargoid = 1;
        h.kargoFirma = 2; // ARAS KARGO, a carrier of cargo kind 1
        h.aciklama = QStringLiteral("Acil lütfen\r\nikinci satır");
        return h;
    }
    // Marks every open line of the account's basket and sends them.
    std::optional<int> placeAll(const Caller &who)
    {
        // Marks lines with plain SQL instead of setLineSelection. The account number is
        // substituted into the text, and every open line of that account is selected. The result
        // is the new order's IDNO, or nullopt when placement is refused.
        devExec(db().connection(),
                QStringLiteral("UPDATE SEPET SET SEC = 1 WHERE SIPARISNO IS NULL AND CARINO = %1")
                    .arg(who.carino));
        return placeOrder(db(), who, header(who.carino));
    }
    // Both counts span all accounts, so a refused or rolled-back order must leave them exactly
    // unchanged.
    int orderCount() { return count(QStringLiteral("SELECT COUNT(*) FROM SIPARIS")); }
    int orderLineCount() { return count(QStringLiteral("SELECT COUNT(*) FROM SIPARIS_SATIR")); }

    // s_dir holds the suite's template, and m_dir holds this test's copy, which is removed when
    // the fixture is destroyed.
    static QTemporaryDir *s_dir;
    QTemporaryDir m_dir;
    // m_db is declared after m_dir, so it is destroyed first. The database closes before its
    // directory is deleted.
    std::unique_ptr<DevDatabase> m_db;
    Caller dealer, otherDealer, salesperson, plainSalesperson;
};

QTemporaryDir *OrdersTest::s_dir = nullptr;

// SkipEmptyParts drops the empty pieces made by doubled or trailing spaces where the literal lines
// are joined.
QStringList split(const char *columns)
{
    return QString::fromLatin1(columns).split(u' ', Qt::SkipEmptyParts);
}

// The basket reader's column order. The order-line and balance layouts below are derived from it,
// so a change here changes all three expectations.
const char kBasketColumns[]
    = "SEC VERILISTARIHI SIRANO SIPARISNO CARINO TARIH AKTAR STOKNO BARKOD FINISHKOD OEMNO "
      "STOKADI MIKTAR BIRIMFIYAT TUTAR INDIRIMYAZI INDIRIMORANI1 INDIRIMORANI2 INDIRIMORANI3 "
      "INDIRIMORANI4 INDIRIMTUTAR NETBIRIMFIYAT KDV VERGITUTARI NETTUTAR KUR KURTL VERENIDNO "
      "SAAT TESLIMID KARGOID ACIKLAMA IDNO VERENSIRANO VEREN CARIKOD CARIADI OEM1 OEM2 OEM3 "
      "OEM4 STOK_STOKNO URETICIKODU DIGERADI DPKOD MARKA MODEL ANAGRUP OZELKOD PKOD DURUM KALAN";

// Basket columns without SEC and DURUM, then TESLIM, KARGO and TESLIMEDILEN at the end. For
// example, KALAN is followed directly by TESLIM.
QStringList orderLineColumns()
{
    QStringList l = split(kBasketColumns);
    l.removeAll(QStringLiteral("SEC"));
    l.removeAll(QStringLiteral("DURUM"));
    return l + split("TESLIM KARGO TESLIMEDILEN");
}

// Order-line columns without CARINO, then six more. DURUM returns here in a later position than in
// the basket.
QStringList balanceColumns()
{
    QStringList l = orderLineColumns();
    l.removeAll(QStringLiteral("CARINO"));
    return l + split("ILKFIYAT STOKHAR_NO ELDEKI DURUM ALINANSIPARIS VERILENSIPARIS");
}

} // namespace

// --- result layouts ------------------------------------------------------------

TEST_F(OrdersTest, EveryTableResultHasItsColumnsInOrder)
{
    // Places one order so the order readers have rows, then adds a second line so the basket
    // reader also returns a row. The order is expected to succeed, since *placeAll is
    // dereferenced.
    const int item = invoicedItem();
    addLine(dealer, item);
    const int idno = *placeAll(dealer);
    addLine(dealer, item);
    // Each case pairs the method name the client uses with a callable that produces the result and
    // the exact expected columns.
    struct Case
    {
        const char *method;
        std::function<TableData()> result;
        QStringList columns;
    };
    // The four rate columns come last, in both the new-items and the campaign layouts.
    const QStringList rates = split("IND1 IND2 IND3 IND4");
    const Case cases[] = {
        {"YenilerVer2",
         [&] { return newItems(db(), kDealer); },
         split("OEM1 OEM2 OEM3 OEM4 BARKOD ADI STOK_STOKNO FINISHKOD URETICIKODU BARKOD_BARKODNO "
               "DIGERADI DPKOD OEMNO BIRIM MARKA MODEL ANAGRUP OZELKOD KALAN PKOD KDV "
               "ALINANSIPARIS VERILENSIPARIS FIYAT K LISTEFIYAT1 KAMPFIYAT INDIRIMYAZI INDIRIM "
               "NETFIYAT KDVDAHIL")
             + rates},
        {"KampanyaliVer2",
         [&] { return campaignItems(db(), kDealer, 0); },
         split("OEM1 OEM2 OEM3 OEM4 BARKOD ADI STOK_STOKNO RESIM FINISHKOD URETICIKODU "
               "BARKOD_BARKODNO DIGERADI DPKOD OEMNO BIRIM MARKA MODEL ANAGRUP OZELKOD KALAN PKOD "
               "KDV ALINANSIPARIS VERILENSIPARIS ESKIFIYAT FIYAT Y K INDIRIM INDIRIMYAZI NETFIYAT "
               "KDVDAHIL DURUM")
             + rates},
        {"StokHareketVer",
         [&] { return stockMovements(db(), kDealer, item); },
         split("BARKOD TARIH TURU EVRAKSERI EVRAKSIRA MIKTAR TLBIRIMFIYAT TLVERGI TLTUTAR INDIRIM1 "
               "INDIRIM2 INDIRIM3 INDIRIM4 INDIRIM5 INDIRIM6 INDIRIM7 INDIRIM8 TOPLAMINDIRIM "
               "MASRAF1 MASRAF2 TOPLAMMASRAF NETBIRIMFIYAT NETTLTUTAR VADE STOKCARIKOD "
               "KDVDAHILBIRIMFIYAT KDVDAHILTUTAR SATICI")},
        {"SepetVer2", [&] { return basket(db(), kDealer); }, split(kBasketColumns)},
        {"KargolarVer", [&] { return carriers(db(), 1); }, split("SIRANO ADI UYARI")},
        {"OncekiSiparisler",
         [&] { return previousOrders(db(), kDealer); },
         split("CARINO IDNO TARIH KUR KURTL VERENIDNO KARGO TESLIM VEREN CARIKOD CARIADI VERGI "
               "NETTUTAR TUTAR DURUM KARGOADI VERENINNOTU ALANNOTU")},
        {"SiparisAyrintisi2", [&] { return orderLines(db(), kDealer, idno); }, orderLineColumns()},
        {"BakiyelerVer2", [&] { return openBalances(db(), kDealer); }, balanceColumns()},
        {"TumSiparislerVer", [&] { return allOrderLines(db(), kDealer, 0); }, balanceColumns()},
    };
    // Every reader must match its layout exactly and return at least one row, so the seeded data
    // must cover each of them.
    for (const Case &c : cases) {
        const TableData t = c.result();
        EXPECT_EQ(columnsOf(t), c.columns) << c.method;
        EXPECT_GT(t.rowCount(), 0u) << c.method;
    }
}

TEST_F(OrdersTest, ChoiceReadersCarryAnIntegerIdThenACaption)
{
    // Both choice lists must start with an integer id and a string caption, hold at least two
    // rows, and have id 1 with a non-empty caption first.
    for (const TableData &t : {deliveryKinds(db()), cargoKinds(db())}) {
        ASSERT_GE(t.fieldCount(), 2);
        EXPECT_EQ(t.fieldDef(0).type, FieldType::Integer);
        EXPECT_EQ(t.fieldDef(1).type, FieldType::String);
        ASSERT_GE(t.rowCount(), 2u);
        EXPECT_EQ(t.value(0, 0).toInt(), 1);
        EXPECT_FALSE(t.value(0, 1).toString().isEmpty());
    }
    // Cargo kind 2 has exactly two carriers, and the first has a fixed name and a warning text
    // that names an amount. An unknown kind such as 99 gives an empty result, not an error.
    const TableData c = carriers(db(), 2);
    ASSERT_EQ(c.rowCount(), 2u);
    EXPECT_EQ(cell(c, 0, "ADI").toString(), QStringLiteral("YURTİÇİ KARGO"));
    EXPECT_TRUE(cell(c, 0, "UYARI").toString().contains(QStringLiteral("5.000 TL")));
    EXPECT_EQ(carriers(db(), 99).rowCount(), 0u);
}

TEST_F(OrdersTest, StockMovementsAreTheAccountsInvoiceLinesOfTheItem)
{
    const int item = invoicedItem();
    const TableData t = stockMovements(db(), kDealer, item);
    ASSERT_GT(t.rowCount(), 0u);
    for (std::size_t r = 0; r < t.rowCount(); ++r) {
        // For every movement the checks are: EVRAKSERI is fixed, STOKCARIKOD is the account's
        // CARIKOD, KDVDAHILTUTAR is NETTLTUTAR plus TLVERGI rounded to 2 places, and TLTUTAR minus
        // TOPLAMINDIRIM matches NETTLTUTAR within 0.001.
        EXPECT_EQ(cell(t, r, "EVRAKSERI").toString(), QStringLiteral("QVF"));
        EXPECT_EQ(cell(t, r, "STOKCARIKOD").toString(),
                  scalar(QStringLiteral("SELECT CARIKOD FROM CARI WHERE CARINO = ?"), {kDealer}));
        EXPECT_DOUBLE_EQ(cell(t, r, "KDVDAHILTUTAR").toDouble(),
                         RoundTo2Decimals(cell(t, r, "NETTLTUTAR").toDouble()
                                          + cell(t, r, "TLVERGI").toDouble()));
        EXPECT_NEAR(cell(t, r, "TLTUTAR").toDouble() - cell(t, r, "TOPLAMINDIRIM").toDouble(),
                    cell(t, r, "NETTLTUTAR").toDouble(),
                    0.001);
    }
    // An account number with no invoices gives no movements for the same item.
    EXPECT_EQ(stockMovements(db(), kOtherDealer + 50, item).rowCount(), 0u);
}

TEST_F(OrdersTest, CampaignListIsEmptyForUsersWithoutCampaigns)
{
    const TableData all = campaignItems(db(), kDealer, 0);
    ASSERT_GT(all.rowCount(), 0u);
    for (std::size_t r = 0; r < all.rowCount(); ++r) {
        // Every campaign row has K equal to 1 and a price below ESKIFIYAT. With 4 as the second
        // argument the list is empty.
        EXPECT_EQ(cell(all, r, "K").toInt(), 1);
        EXPECT_LT(cell(all, r, "FIYAT").toDouble(), cell(all, r, "ESKIFIYAT").toDouble());
        EXPECT_EQ(cell(all, r, "IND1").toDouble(), 0.0); // a campaign price is net
    }
    EXPECT_EQ(campaignItems(db(), kDealer, 4).rowCount(), 0u);
}

// --- basket ---------------------------------------------------------------------

TEST_F(OrdersTest, DealersGetTheAccountPriceWhateverTheySend)
{
    // Emptying the baskets makes the new line the only row that basket returns. The condition
    // picks an item for which kDealer's terms give the list price with 20 and then 5 percent off.
    emptyBaskets();
    // The demo dealer's other BOSCH items: list price with %20+%5.
    const int item = anyStock(
        QStringLiteral("KAMPANYA = 0 AND MARKA = 'BOSCH' AND ANAGRUP <> 'FİLTRE' AND STOKNO > 1"));
    const double liste
        = scalar(QStringLiteral("SELECT LISTEFIYAT1 FROM STOK WHERE STOKNO = ?"), {item})
              .toDouble();
    BasketLine l;
    l.carino = kDealer;
    l.stokno = item;
    l.miktar = 3;
    // The price of 1.0 and the 90 percent rate are sent but must not be used for a dealer caller.
    l.fiyat = 1.0;
    l.rates = {90, 0, 0, 0};
    ASSERT_EQ(addBasketLine(db(), dealer, l), 1);

    const TableData b = basket(db(), kDealer);
    ASSERT_EQ(b.rowCount(), 1u);
    // The rates are applied one after the other. With a list price of 100, net is 100 × 0.8 × 0.95
    // = 76. Three units then give TUTAR 300, NETTUTAR 228, INDIRIMTUTAR 72 and VERGITUTARI 45.6.
    const double netUnit = netPrice(DevPrice{liste, {20, 5, 0, 0}});
    EXPECT_DOUBLE_EQ(cell(b, 0, "BIRIMFIYAT").toDouble(), liste);
    EXPECT_EQ(cell(b, 0, "INDIRIMYAZI").toString(), QStringLiteral("20+5"));
    EXPECT_DOUBLE_EQ(cell(b, 0, "TUTAR").toDouble(), RoundTo2Decimals(3 * liste));
    EXPECT_DOUBLE_EQ(cell(b, 0, "NETBIRIMFIYAT").toDouble(), netUnit);
    EXPECT_DOUBLE_EQ(cell(b, 0, "NETTUTAR").toDouble(), RoundTo2Decimals(3 * netUnit));
    // The discount amount is the difference of the two rounded totals, not 3 times the per-unit
    // difference rounded.
    EXPECT_DOUBLE_EQ(cell(b, 0, "INDIRIMTUTAR").toDouble(),
                     RoundTo2Decimals(RoundTo2Decimals(3 * liste) - RoundTo2Decimals(3 * netUnit)));
    EXPECT_DOUBLE_EQ(cell(b, 0, "VERGITUTARI").toDouble(),
                     RoundTo2Decimals(RoundTo2Decimals(3 * netUnit) * 0.2));
    // A new line starts unmarked and records who added it: the caller's number and the name the
    // seed gives that login.
    EXPECT_EQ(cell(b, 0, "SEC").toInt(), 0);
    EXPECT_EQ(cell(b, 0, "STOK_STOKNO").toInt(), item);
    EXPECT_EQ(cell(b, 0, "VERENSIRANO").toInt(), dealer.sirano);
    EXPECT_EQ(cell(b, 0, "VEREN").toString(), QStringLiteral("BAYI1"));

    // A changed line keeps the account's price too; only the quantity moves.
    const int sirano = cell(b, 0, "SIRANO").toInt();
    // The update still carries price 1.0 and rate 90. Only the quantity is expected to change,
    // with totals recomputed from the account's price.
    l.miktar = 5;
    EXPECT_EQ(updateBasketLine(db(), dealer, sirano, l), 1);
    const TableData after = basket(db(), kDealer);
    EXPECT_DOUBLE_EQ(cell(after, 0, "MIKTAR").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(cell(after, 0, "BIRIMFIYAT").toDouble(), liste);
    EXPECT_DOUBLE_EQ(cell(after, 0, "NETTUTAR").toDouble(), RoundTo2Decimals(5 * netUnit));
}

TEST_F(OrdersTest, SalespeopleSetPriceAndRates)
{
    emptyBaskets();
    BasketLine l;
    l.carino = kDealer;
    l.stokno = plainItem();
    l.miktar = 3;
    l.fiyat = 100;
    l.rates = {10, 5, 0, 0};
    // For a salesperson, the sent price and rates are used. Price 100 with 10 then 5 percent gives
    // a net unit of 100 × 0.9 × 0.95 = 85.5. For 3 units, TUTAR is 300, NETTUTAR 256.5 and
    // INDIRIMTUTAR 43.5.
    ASSERT_EQ(addBasketLine(db(), salesperson, l), 1);
    TableData b = basket(db(), kDealer);
    ASSERT_EQ(b.rowCount(), 1u);
    EXPECT_DOUBLE_EQ(cell(b, 0, "TUTAR").toDouble(), 300.0);
    EXPECT_DOUBLE_EQ(cell(b, 0, "INDIRIMTUTAR").toDouble(), 43.5);
    EXPECT_DOUBLE_EQ(cell(b, 0, "NETTUTAR").toDouble(), 256.5);
    EXPECT_DOUBLE_EQ(cell(b, 0, "NETBIRIMFIYAT").toDouble(), 85.5);

    const int sirano = cell(b, 0, "SIRANO").toInt();
    l.stokno = 0; // the basket page sends no item on a change
    l.fiyat = 200;
    l.rates = {0, 0, 0, 0};
    // With stokno 0 the line keeps its item. Price 200 with no rates gives 3 × 200 = 600 net.
    EXPECT_EQ(updateBasketLine(db(), salesperson, sirano, l), 1);
    b = basket(db(), kDealer);
    EXPECT_EQ(cell(b, 0, "STOKNO").toInt(), plainItem());
    EXPECT_DOUBLE_EQ(cell(b, 0, "NETTUTAR").toDouble(), 600.0);
}

TEST_F(OrdersTest, RefusedBasketWritesChangeNothing)
{
    emptyBaskets();
    // Both lines start at the default quantity of 2, which the final checks rely on.
    const int own = addLine(dealer, plainItem());
    const int foreign = addLine(otherDealer, plainItem());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *what;
        Caller who;
        int carino, stokno;
        double miktar, fiyat, rate;
    };
    // The stranger matches the dealer in every field except the machine id, so only the
    // unregistered machine causes the refusal.
    Caller stranger = dealer;
    stranger.machineId = QStringLiteral("NOT-REGISTERED");
    const Case cases[] = {
        {"unknown item", dealer, kDealer, 999999, 1, 0, 0},
        {"zero quantity", dealer, kDealer, plainItem(), 0, 0, 0},
        {"negative quantity", dealer, kDealer, plainItem(), -2, 0, 0},
        {"quantity not a number", dealer, kDealer, plainItem(), nan, 0, 0},
        {"another dealer's account", dealer, kOtherDealer, plainItem(), 1, 0, 0},
        {"unregistered computer", stranger, kDealer, plainItem(), 1, 0, 0},
        {"salesperson for an account not chosen", salesperson, kOtherDealer, plainItem(), 1, 5, 0},
        {"negative price", salesperson, kDealer, plainItem(), 1, -5, 0},
        {"rate above 100", salesperson, kDealer, plainItem(), 1, 5, 150},
        {"negative rate", salesperson, kDealer, plainItem(), 1, 5, -10},
    };
    // A snapshot of the row count and the own line's quantity, compared once every refused write
    // has run.
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM SEPET"));
    const QVariant ownQty
        = scalar(QStringLiteral("SELECT MIKTAR FROM SEPET WHERE SIRANO = ?"), {own});
    for (const Case &c : cases) {
        BasketLine l;
        l.carino = c.carino;
        l.stokno = c.stokno;
        l.miktar = c.miktar;
        l.fiyat = c.fiyat;
        l.rates = {c.rate, 0, 0, 0};
        EXPECT_EQ(addBasketLine(db(), c.who, l), 0) << c.what;
        // Every case except the unknown item is also tried as an update of the own line, and each
        // must be refused.
        if (c.stokno != 999999) { // an update keeps the line's item
            EXPECT_EQ(updateBasketLine(db(), c.who, own, l), 0) << c.what;
        }
    }
    // A line number of another account is not the caller's line.
    BasketLine l;
    // A line number from another account and a number that does not exist are both refused with 0,
    // and so is deleting the other account's line.
    l.carino = kDealer;
    l.miktar = 7;
    EXPECT_EQ(updateBasketLine(db(), dealer, foreign, l), 0);
    EXPECT_EQ(updateBasketLine(db(), dealer, 999999, l), 0);
    EXPECT_EQ(deleteBasketLine(db(), dealer, foreign), 0);

    // The count and quantities must equal the snapshot, and the other account's line must still
    // hold quantity 2.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SEPET")), before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MIKTAR FROM SEPET WHERE SIRANO = ?"), {own}), ownQty);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SEPET WHERE SIRANO = ? AND MIKTAR = 2"),
                    {foreign}),
              1);
}

TEST_F(OrdersTest, MarkDeleteAndClearTheBasket)
{
    emptyBaskets();
    const int a = addLine(dealer, plainItem());
    const int b = addLine(dealer, plainItem(), 4);
    const int c = addLine(dealer, plainItem(), 1);
    const int foreign = addLine(otherDealer, plainItem());
    // Reads the stored SEC value directly from the table rather than through basket.
    auto sec = [&](int sirano) {
        return scalar(QStringLiteral("SELECT SEC FROM SEPET WHERE SIRANO = ?"), {sirano}).toInt();
    };

    const struct
    {
        int secim, stored;
    } marks[] = {{1, 1}, {0, 0}, {5, 1}, {-1, 1}, {0, 0}};
    for (const auto &m : marks) {
        setLineSelection(db(), a, m.secim);
        EXPECT_EQ(sec(a), m.stored) << m.secim;
    }
    setLineSelection(db(), b, 1);
    const TableData t = basket(db(), kDealer);
    ASSERT_EQ(t.rowCount(), 3u);
    EXPECT_EQ(cell(t, *rowWhere(t, "SIRANO", b), "SEC").toInt(), 1);

    // The result is the number of rows removed, so deleting the same line a second time returns 0.
    EXPECT_EQ(deleteBasketLine(db(), dealer, a), 1);
    EXPECT_EQ(deleteBasketLine(db(), dealer, a), 0);
    EXPECT_EQ(basket(db(), kDealer).rowCount(), 2u);

    // Only the caller's account is cleared: its two remaining lines go, and the other account's
    // single line stays. Line c belonged to the dealer, so it is not in the other basket.
    EXPECT_EQ(clearBasket(db(), dealer), 2);
    EXPECT_EQ(basket(db(), kDealer).rowCount(), 0u);
    EXPECT_EQ(basket(db(), kOtherDealer).rowCount(), 1u);
    EXPECT_FALSE(rowWhere(basket(db(), kOtherDealer), "SIRANO", c).has_value());
    EXPECT_TRUE(rowWhere(basket(db(), kOtherDealer), "SIRANO", foreign).has_value());
}

// --- orders ----------------------------------------------------------------------

TEST_F(OrdersTest, AnOrderTakesTheMarkedLinesOnly)
{
    // Three dealer lines are added, and two of them are marked together with a marked line of the
    // other account. Placing the order must take only the caller's account's marked lines.
    emptyBaskets();
    const int first = addLine(dealer, plainItem(), 2);
    const int unmarked
        = addLine(dealer, anyStock(QStringLiteral("KAMPANYA = 0 AND MARKA = 'SKF'")));
    const int second
        = addLine(dealer, anyStock(QStringLiteral("KAMPANYA = 0 AND MARKA = 'NGK'")), 5);
    const int foreign = addLine(otherDealer, plainItem());
    for (int s : {first, second, foreign})
        setLineSelection(db(), s, 1);
    // A snapshot taken before placement, because the ordered lines leave the basket and their
    // values are compared afterwards.
    const TableData basketBefore = basket(db(), kDealer);

    const auto idno = placeOrder(db(), dealer, header());
    ASSERT_TRUE(idno.has_value());

    const TableData left = basket(db(), kDealer);
    ASSERT_EQ(left.rowCount(), 1u);
    EXPECT_EQ(cell(left, 0, "SIRANO").toInt(), unmarked);
    EXPECT_EQ(basket(db(), kOtherDealer).rowCount(), 1u);

    const TableData orders = previousOrders(db(), kDealer);
    ASSERT_GT(orders.rowCount(), 0u);
    EXPECT_EQ(cell(orders, 0, "IDNO").toInt(), *idno); // newest first
    // The order row shows the header's choices as captions, with the placer's name and number and
    // the note unchanged.
    EXPECT_EQ(cell(orders, 0, "DURUM").toString(), QStringLiteral("Alındı"));
    EXPECT_EQ(cell(orders, 0, "TESLIM").toString(), QStringLiteral("Depodan Teslim"));
    EXPECT_EQ(cell(orders, 0, "KARGO").toString(), QStringLiteral("Alıcı Ödemeli"));
    EXPECT_EQ(cell(orders, 0, "KARGOADI").toString(), QStringLiteral("ARAS KARGO"));
    EXPECT_EQ(cell(orders, 0, "VEREN").toString(), QStringLiteral("BAYI1"));
    EXPECT_EQ(cell(orders, 0, "VERENIDNO").toInt(), dealer.sirano);
    EXPECT_EQ(cell(orders, 0, "VERENINNOTU").toString(), header().aciklama);
    EXPECT_FALSE(rowWhere(previousOrders(db(), kOtherDealer), "IDNO", *idno).has_value());

    // Each order line copies the basket values of its source line exactly. KALAN starts equal to
    // MIKTAR and TESLIMEDILEN at 0. The order's totals are the rounded sums of its lines.
    const TableData lines = orderLines(db(), kDealer, *idno);
    ASSERT_EQ(lines.rowCount(), 2u);
    double tutar = 0, net = 0;
    for (int s : {first, second}) {
        const auto r = rowWhere(lines, "SIRANO", s);
        ASSERT_TRUE(r.has_value()) << s;
        const std::size_t br = *rowWhere(basketBefore, "SIRANO", s);
        for (const char *c : {"STOKNO", "MIKTAR", "BIRIMFIYAT", "TUTAR", "NETTUTAR", "VERGITUTARI"})
            EXPECT_EQ(cell(lines, *r, c), cell(basketBefore, br, c)) << c;
        EXPECT_DOUBLE_EQ(cell(lines, *r, "KALAN").toDouble(), cell(lines, *r, "MIKTAR").toDouble());
        EXPECT_EQ(cell(lines, *r, "TESLIMEDILEN").toDouble(), 0.0);
        EXPECT_EQ(cell(lines, *r, "IDNO").toInt(), *idno);
        tutar += cell(lines, *r, "TUTAR").toDouble();
        net += cell(lines, *r, "NETTUTAR").toDouble();
    }
    EXPECT_DOUBLE_EQ(cell(orders, 0, "TUTAR").toDouble(), RoundTo2Decimals(tutar));
    EXPECT_DOUBLE_EQ(cell(orders, 0, "NETTUTAR").toDouble(), RoundTo2Decimals(net));
    EXPECT_EQ(orderLines(db(), kOtherDealer, *idno).rowCount(), 0u);

    // Every open balance has a positive KALAN, and exactly two belong to the new order.
    const TableData open = openBalances(db(), kDealer);
    int mine = 0;
    for (std::size_t r = 0; r < open.rowCount(); ++r) {
        EXPECT_GT(cell(open, r, "KALAN").toDouble(), 0.0);
        mine += cell(open, r, "IDNO").toInt() == *idno;
    }
    EXPECT_EQ(mine, 2);
    // When an item is given, allOrderLines returns only lines of that item.
    const TableData itemLines = allOrderLines(db(), kDealer, plainItem());
    ASSERT_GT(itemLines.rowCount(), 0u);
    for (std::size_t r = 0; r < itemLines.rowCount(); ++r)
        EXPECT_EQ(cell(itemLines, r, "STOK_STOKNO").toInt(), plainItem());

    // The footer is found with 0 as the account but not with kOtherDealer, and an unknown IDNO
    // gives none.
    const auto footer = orderFooter(db(), 0, *idno);
    ASSERT_TRUE(footer.has_value());
    EXPECT_EQ(footer->sizinMesaj, header().aciklama);
    EXPECT_EQ(footer->durumu, QStringLiteral("Alındı"));
    EXPECT_EQ(footer->veren, QStringLiteral("BAYI1"));
    EXPECT_EQ(footer->kargo, QStringLiteral("ARAS KARGO"));
    EXPECT_EQ(footer->teslimCinsi, QStringLiteral("Depodan Teslim"));
    EXPECT_EQ(footer->kargoCinsi, QStringLiteral("Alıcı Ödemeli"));
    EXPECT_FALSE(orderFooter(db(), kOtherDealer, *idno).has_value());
    EXPECT_FALSE(orderFooter(db(), 0, 999999).has_value());
}

TEST_F(OrdersTest, RefusedOrdersWriteNothing)
{
    emptyBaskets();
    const int line = addLine(dealer, plainItem());
    // Carrier 6 does not belong to the header's cargo kind 1, so placement must refuse the
    // pairing.
    OrderHeader wrongCarrier = header();
    wrongCarrier.kargoFirma = 6; // a carrier of cargo kind 3
    OrderHeader noDelivery = header();
    noDelivery.teslimid = 0;
    struct Case
    {
        const char *what;
        Caller who;
        OrderHeader h;
        bool marked;
    };
    const Case cases[] = {
        {"nothing marked", dealer, header(), false},
        {"carrier of another cargo kind", dealer, wrongCarrier, true},
        {"no delivery kind", dealer, noDelivery, true},
        {"another dealer's account", otherDealer, header(kDealer), true},
    };
    const int orders = orderCount(), lines = orderLineCount();
    for (const Case &c : cases) {
        // The selection is reset in every case, so "nothing marked" is the only case without a
        // marked line.
        setLineSelection(db(), line, c.marked ? 1 : 0);
        EXPECT_FALSE(placeOrder(db(), c.who, c.h).has_value()) << c.what;
        EXPECT_EQ(orderCount(), orders) << c.what;
        EXPECT_EQ(orderLineCount(), lines) << c.what;
        // After each refusal no order or order line is written, and the basket still holds its
        // single line.
        EXPECT_EQ(basket(db(), kDealer).rowCount(), 1u) << c.what;
    }
}

TEST_F(OrdersTest, AFailureWhileSavingLeavesBasketAndOrdersAsTheyWere)
{
    emptyBaskets();
    const int a = addLine(dealer, plainItem());
    const int failing = anyStock(QStringLiteral("KAMPANYA = 0 AND MARKA = 'SKF'"));
    // The second line's item is the one the trigger below rejects. Its insert fails after the
    // first line's insert, so placement must undo everything.
    const int b = addLine(dealer, failing);
    setLineSelection(db(), a, 1);
    setLineSelection(db(), b, 1);
    // The second order line cannot be written.
    devExec(db().connection(),
            QStringLiteral("CREATE TEMP TRIGGER fail_line BEFORE INSERT ON SIPARIS_SATIR "
                           "WHEN NEW.STOKNO = %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                .arg(failing));
    const int orders = orderCount(), lines = orderLineCount();

    // The database abort surfaces as an Error exception, not as an empty optional.
    EXPECT_THROW(placeOrder(db(), dealer, header()), Error);

    // Both lines stay in the basket, still marked and with no SIPARISNO, so the rollback covered
    // the basket updates too.
    EXPECT_EQ(orderCount(), orders);
    EXPECT_EQ(orderLineCount(), lines);
    const TableData t = basket(db(), kDealer);
    ASSERT_EQ(t.rowCount(), 2u);
    for (std::size_t r = 0; r < t.rowCount(); ++r) {
        EXPECT_EQ(cell(t, r, "SEC").toInt(), 1);
        EXPECT_TRUE(cell(t, r, "SIPARISNO").isNull());
    }

    // Nothing was left half open: the next attempt goes through.
    devExec(db().connection(), QStringLiteral("DROP TRIGGER fail_line"));
    ASSERT_TRUE(placeOrder(db(), dealer, header()).has_value());
    // Two new order lines and an empty basket show that the retry took both marked lines.
    EXPECT_EQ(orderLineCount(), lines + 2);
    EXPECT_EQ(basket(db(), kDealer).rowCount(), 0u);
}

// --- open balances ------------------------------------------------------------------

TEST_F(OrdersTest, OpenQuantityChangesAndDeletion)
{
    emptyBaskets();
    const int item = plainItem();
    addLine(dealer, item, 4);
    const int idno = *placeAll(dealer);
    // The order has a single line, so this query finds its STOKHAR_NO without ambiguity.
    const int stokhar
        = scalar(QStringLiteral("SELECT STOKHAR_NO FROM SIPARIS_SATIR WHERE IDNO = ?"), {idno})
              .toInt();
    // Returns the open quantity of that line, or nullopt once openBalances no longer lists it.
    auto kalan = [&]() -> std::optional<double> {
        const TableData t = openBalances(db(), kDealer);
        const auto r = rowWhere(t, "STOKHAR_NO", stokhar);
        if (!r)
            return std::nullopt;
        return cell(t, *r, "KALAN").toDouble();
    };
    ASSERT_EQ(kalan(), 4.0);

    // Four refusals: another dealer, an item that is not the line's, a zero quantity, and the
    // value it already has. Each returns 0 and leaves KALAN at 4.
    EXPECT_EQ(changeBalance(db(), otherDealer, 0, stokhar, 2), 0);
    EXPECT_EQ(changeBalance(db(), dealer, item + 1, stokhar, 2), 0); // not this line's item
    EXPECT_EQ(changeBalance(db(), dealer, item, stokhar, 0), 0);
    EXPECT_EQ(changeBalance(db(), dealer, item, stokhar, 4), 0); // already so
    EXPECT_EQ(kalan(), 4.0);
    EXPECT_EQ(changeBalance(db(), dealer, item, stokhar, 2), 1);
    EXPECT_EQ(kalan(), 2.0);

    // The order's totals follow its lines.
    const TableData lines = orderLines(db(), kDealer, idno);
    const TableData orders = previousOrders(db(), kDealer);
    const std::size_t o = *rowWhere(orders, "IDNO", idno);
    EXPECT_DOUBLE_EQ(cell(orders, o, "TUTAR").toDouble(), cell(lines, 0, "TUTAR").toDouble());
    EXPECT_DOUBLE_EQ(cell(orders, o, "NETTUTAR").toDouble(), cell(lines, 0, "NETTUTAR").toDouble());

    // Another dealer cannot delete the balance. The owner's delete returns 1, a repeat returns 0,
    // and a later change is refused because nothing is open.
    EXPECT_EQ(deleteBalance(db(), otherDealer, item, stokhar), 0);
    EXPECT_EQ(kalan(), 2.0);
    EXPECT_EQ(deleteBalance(db(), dealer, item, stokhar), 1);
    EXPECT_FALSE(kalan().has_value());
    EXPECT_EQ(deleteBalance(db(), dealer, item, stokhar), 0);
    EXPECT_EQ(changeBalance(db(), dealer, item, stokhar, 3), 0); // nothing open any more
    // The order line is kept with KALAN 0, not removed.
    const TableData after = orderLines(db(), kDealer, idno);
    ASSERT_EQ(after.rowCount(), 1u);
    EXPECT_EQ(cell(after, 0, "KALAN").toDouble(), 0.0);
}

TEST_F(OrdersTest, OnlyWiderRightsChangeAnOpenLinesPrice)
{
    emptyBaskets();
    addLine(dealer, plainItem(), 2);
    const int idno = *placeAll(dealer);
    const int stokhar
        = scalar(QStringLiteral("SELECT STOKHAR_NO FROM SIPARIS_SATIR WHERE IDNO = ?"), {idno})
              .toInt();
    const struct
    {
        const char *what;
        Caller who;
        double fiyat, ind;
        int result;
    } cases[] = {
        {"dealer", dealer, 200, 10, 0},
        {"salesperson without wider rights", plainSalesperson, 200, 10, 0},
        {"discount above 100", salesperson, 200, 120, 0},
        {"negative price", salesperson, -1, 10, 0},
        {"wider rights", salesperson, 200, 10, 1},
        {"same again", salesperson, 200, 10, 0},
    };
    // Only the salesperson with wider rights succeeds, and only once. A discount above 100 and a
    // negative price are refused, and repeating the same values returns 0.
    for (const auto &c : cases)
        EXPECT_EQ(changeBalancePrice(db(), c.who, 0, stokhar, c.fiyat, c.ind), c.result) << c.what;
    const TableData t = orderLines(db(), kDealer, idno);
    // Price 200 with a 10 percent discount gives a net unit of 180, so the line's 2 units give 360
    // net. INDIRIMYAZI shows the single rate as text.
    EXPECT_DOUBLE_EQ(cell(t, 0, "BIRIMFIYAT").toDouble(), 200.0);
    EXPECT_DOUBLE_EQ(cell(t, 0, "NETBIRIMFIYAT").toDouble(), 180.0);
    EXPECT_EQ(cell(t, 0, "INDIRIMYAZI").toString(), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(cell(t, 0, "NETTUTAR").toDouble(), 360.0);
}

// --- overdue warning -------------------------------------------------------------------

TEST_F(OrdersTest, OverdueWarningCountsUnpaidDebtsPastTheirDueDate)
{
    // The newest entry date serves as "today", read as a number so that due dates can be offset by
    // whole days.
    const double today = scalar(QStringLiteral("SELECT MAX(TARIH) FROM CARI_HAREKET")).toDouble();
    const struct
    {
        const char *what;
        std::vector<std::array<double, 3>> entries; // debit, credit, due in days from today
        QString warning;
    } cases[] = {
        {"nothing owed", {}, QString()},
        {"paid in full", {{1000, 0, -90}, {0, 1000, -10}}, QString()},
        {"due later", {{1000, 0, 30}}, QString()},
        {"partly paid, oldest first",
         {{1000, 0, -90}, {2500, 0, 20}, {0, 400, -10}},
         QStringLiteral("Vadesi geçmiş 600,00 TL bakiyeniz bulunmaktadır. Lütfen ödeme yapınız.")},
        {"thousands",
         {{12345.67, 0, -5}},
         QStringLiteral("Vadesi geçmiş 12.345,67 TL bakiyeniz bulunmaktadır. Lütfen ödeme "
                        "yapınız.")},
    };
    for (const auto &c : cases) {
        // Each case first removes account 1040's entries, so only that case's entries count. Every
        // entry is dated 100 days before today, with its due date offset from today.
        devExec(db().connection(), QStringLiteral("DELETE FROM CARI_HAREKET WHERE CARINO = 1040"));
        DevQuery ins(db().connection(),
                     QStringLiteral("INSERT INTO CARI_HAREKET (CARINO, TARIH, TURADI, BORC, "
                                    "ALACAK, VADE) VALUES (1040, ?, 'Test', ?, ?, ?)"));
        for (const auto &e : c.entries)
            ins.execWith({today - 100, e[0], e[1], today + e[2]});
        EXPECT_EQ(overdueWarning(db(), 1040), c.warning) << c.what;
    }
}

TEST_F(OrdersTest, SomeDemoAccountsHaveAnOverdueWarning)
{
    int warned = 0;
    // Of the eight demo accounts starting at kDealer, at least one has a warning and at least one
    // does not.
    for (int carino = kDealer; carino < kDealer + 8; ++carino)
        warned += !overdueWarning(db(), carino).isEmpty();
    EXPECT_GT(warned, 0);
    EXPECT_LT(warned, 8);
}

// --- over the wire ---------------------------------------------------------------

namespace {

using wire::Value;
using WT = wire::WireType;

// The registered methods in-process, called with the parameters in the order
// the client sends them.
class OrdersWireTest : public OrdersTest
{
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        // Port 0 lets the server pick a free port, which is then read back for the client
        // connection. The methods are registered before start.
        devmethods::registerCatalogueAndOrderMethods(m_rpc, db(), DevServerOptions{});
        m_rpc.start("127.0.0.1", 0);
        m_conn.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        m_conn.params()[QStringLiteral("Port")] = QString::number(m_rpc.port());
        m_conn.open();
    }
    void TearDown() override { m_rpc.stop(); }

    // Builds the caller object that methods expect as their first argument. A non-zero carino
    // replaces the record's account, as salespeople use when working for a dealer.
    Value login(const char *machineId, int carino = 0)
    {
        const DevLoginRecord r = db().loginRecord(QString::fromLatin1(machineId), false);
        TSonucBilgisi b;
        b.setSirano(r.Sirano);
        b.setBILGISAYARID(r.BILGISAYARID);
        b.setCARINO(carino ? carino : r.CARINO);
        b.setMusteriTipi(r.MusteriTipi);
        return Value::object(wire::marshal(&b));
    }

    // The result (or the return value after the inputs) of one call.
    Value call(const char *method, const std::vector<Value> &in, WT result)
    {
        // Parameter types are taken from the input values. The result is the parameter right after
        // the inputs, at index in.size(), and it is read only when a result type was prepared.
        std::vector<WT> types;
        for (const Value &v : in)
            types.push_back(v.type);
        auto cmd = m_conn.DBXConnection_()->CreateCommand();
        cmd->CommandType = QStringLiteral("DataSnap.ServerMethod");
        cmd->Text = QStringLiteral("TServerMethods1.") + QString::fromLatin1(method);
        cmd->Prepare(types, {}, result);
        for (std::size_t i = 0; i < in.size(); ++i)
            cmd->Parameter(int(i)).value() = in[i];
        cmd->ExecuteUpdate();
        return result == WT::None ? Value() : cmd->Parameter(int(in.size())).value();
    }

    // SepetEkle2 and SepetGuncelle2: the eleventh argument is the campaign flag
    // or the basket line.
    std::vector<Value> lineArgs(int stokno, double miktar, double fiyat, int eleventh)
    {
        // The first SepetEkle2 call's 256.5 net shows that quantity, price and rates 10 and 5 are
        // read from these positions. The login is the salesperson working for kDealer.
        return {login("DEMO-SATICI-0003", kDealer),
                Value::integer(kDealer),
                Value::integer(stokno),
                Value::string(QStringLiteral("BARKOD")),
                Value::string(QStringLiteral("ADI")),
                Value::dbl(miktar),
                Value::dbl(20),
                Value::dbl(fiyat),
                Value::dbl(10),
                Value::integer(salesperson.sirano),
                Value::integer(eleventh),
                Value::dbl(5),
                Value::dbl(0),
                Value::dbl(0)};
    }

    // m_conn is declared after m_rpc, so the connection is destroyed before the server.
    rpc::RpcServer m_rpc;
    SQLConnection m_conn;
};

} // namespace

TEST_F(OrdersWireTest, BasketToOrderToBalancesWithTheClientsArguments)
{
    emptyBaskets();
    const int item = plainItem();
    // The salesperson adds 3 units at price 100 with rates 10 and 5. The returned 1 is the number
    // of lines written.
    ASSERT_EQ(call("SepetEkle2", lineArgs(item, 3, 100, 0), WT::Integer).i, 1);
    Value b = call("SepetVer2", {Value::integer(kDealer)}, WT::DataPacket);
    ASSERT_TRUE(b.table);
    ASSERT_EQ(b.table->rowCount(), 1u);
    const int sirano = cell(*b.table, 0, "SIRANO").toInt();
    EXPECT_DOUBLE_EQ(cell(*b.table, 0, "NETTUTAR").toDouble(), 256.5); // 100 x 3, %10+%5

    // An update passes item 0 and the line number in the eleventh position, changing the quantity
    // to 4. The line is then marked so the order takes it.
    ASSERT_EQ(call("SepetGuncelle2", lineArgs(0, 4, 100, sirano), WT::Integer).i, 1);
    call("SepetSecimGuncelle", {Value::integer(sirano), Value::integer(1)}, WT::None);
    b = call("SepetVer2", {Value::integer(kDealer)}, WT::DataPacket);
    EXPECT_DOUBLE_EQ(cell(*b.table, 0, "MIKTAR").toDouble(), 4.0);
    EXPECT_EQ(cell(*b.table, 0, "SEC").toInt(), 1);

    const Value carriers = call("KargolarVer", {Value::integer(3)}, WT::Reader);
    ASSERT_TRUE(carriers.table);
    // The carrier comes from the kind-3 list, so it fits the cargo kind 3 passed to SiparisKaydet.
    const int carrier = cell(*carriers.table, 0, "SIRANO").toInt();
    const Value saved = call("SiparisKaydet",
                             {login("DEMO-BAYI-0001"),
                              Value::integer(kDealer),
                              Value::integer(1),
                              Value::integer(3),
                              Value::string(QStringLiteral("Not")),
                              Value::integer(dealer.sirano),
                              Value::integer(carrier)},
                             WT::Boolean);
    EXPECT_TRUE(saved.b);
    // A successful save empties the basket of its single marked line.
    EXPECT_EQ(call("SepetVer2", {Value::integer(kDealer)}, WT::DataPacket).table->rowCount(), 0u);

    const Value orders = call("OncekiSiparisler", {Value::integer(kDealer)}, WT::Reader);
    // The newest order comes first, so row 0 is the one just saved.
    const int idno = cell(*orders.table, 0, "IDNO").toInt();
    const Value footer
        = call("SiparisAytintisiDip", {Value::integer(0), Value::integer(idno)}, WT::Object);
    const auto f = wire::unmarshalAs<TSiparisDipAyrinti>(footer.json);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->SizinMesaj(), QStringLiteral("Not"));
    EXPECT_EQ(f->Kargo(), cell(*carriers.table, 0, "ADI").toString());
    // An unknown IDNO gives a null object over the wire instead of an error.
    EXPECT_TRUE(call("SiparisAytintisiDip", {Value::integer(0), Value::integer(999999)}, WT::Object)
                    .isNullObject());

    const Value open = call("BakiyelerVer2", {Value::integer(kDealer)}, WT::Reader);
    const auto row = rowWhere(*open.table, "IDNO", idno);
    ASSERT_TRUE(row.has_value());
    const int stokhar = cell(*open.table, *row, "STOKHAR_NO").toInt();
    // Arguments for the three balance methods: the salesperson's login, account 0, the basket line
    // number, the open line's STOKHAR_NO, the quantity twice, and a barcode text.
    auto balanceArgs = [&](double adet) {
        return std::vector<Value>{login("DEMO-SATICI-0003", kDealer),
                                  Value::integer(0),
                                  Value::integer(sirano),
                                  Value::integer(stokhar),
                                  Value::dbl(adet),
                                  Value::dbl(adet),
                                  Value::string(QStringLiteral("BARKOD"))};
    };
    EXPECT_EQ(call("BakiyeDegistir", balanceArgs(2), WT::Integer).i, 1);
    std::vector<Value> price = balanceArgs(2);
    // Price 50 and discount 20 are appended after the balance arguments. The result is a net unit
    // of 50 × 0.8 = 40.
    price.push_back(Value::dbl(50));
    price.push_back(Value::dbl(20));
    EXPECT_EQ(call("BakiyeFiyatDegistir", price, WT::Integer).i, 1);
    const Value lines
        = call("SiparisAyrintisi2", {Value::integer(kDealer), Value::integer(idno)}, WT::Reader);
    EXPECT_DOUBLE_EQ(cell(*lines.table, 0, "KALAN").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(cell(*lines.table, 0, "NETBIRIMFIYAT").toDouble(), 40.0);
    EXPECT_EQ(call("BakiyeDuzenle", balanceArgs(2), WT::Integer).i, 1);
    // The wire reader must return as many lines as the direct query for the same account and item.
    EXPECT_EQ(call("TumSiparislerVer", {Value::integer(kDealer), Value::integer(item)}, WT::Reader)
                  .table->rowCount(),
              allOrderLines(db(), kDealer, item).rowCount());
}
