/*
 * Tests the development server's SQLite database from several sides. They check that seeding gives
 * the same rows on every fresh file, that older schema versions are upgraded and newer ones
 * refused, and that seeded figures, barcodes and stored pictures hold. They also cover login
 * records with auto-registration, stock search (columns, matching by codes and Turkish-folded name
 * words, order against a plain scan, row cap), account and campaign pricing, and concurrent use.
 * DevDatabaseTest shares one 2000-item database in a temporary folder across its tests, and the
 * suite's writes, such as registrations, persist for later tests. Standalone tests open their own
 * small files.
 */
#include "database.h"
#include "errors.h"
#include "pictures.h"
#include "pricing.h"
#include "schema.h"
#include "searchtext.h"
#include "seed.h"
#include "sqlutil.h"

#include <QCryptographicHash>
#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

using namespace qv;

namespace {

// Item count of the shared database. kStock + 100 is used below as an item number with no picture
// row.
constexpr int kStock = 2000;

// searchLimit 0 leaves search results uncapped, and stock sets how many items a newly seeded file
// gets.
std::unique_ptr<DevDatabase> openDb(const QString &path, int stock = kStock)
{
    DevDatabaseOptions o;
    o.path = path;
    o.stockCount = stock;
    o.searchLimit = 0;
    return std::make_unique<DevDatabase>(o);
}

QVariant scalar(DevDatabase &db, const QString &sql, std::initializer_list<QVariant> args = {})
{
    return devScalar(db.connection(), sql, args);
}

// A digest of every row of every table, in key order.
QByteArray contentDigest(DevDatabase &db)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &table : devTableNames()) {
        QSqlQuery q(db.connection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table)));
        hash.addData(table.toUtf8());
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // NULL is hashed as its own marker, not as an empty value. A zero byte after every
                // value keeps "ab","c" from hashing like "a","bc".
                hash.addData(v.isNull() ? QByteArray("\x01null") : v.toByteArray());
                hash.addData(QByteArray(1, '\0'));
            }
        }
    }
    return hash.result();
}

// Turns a current database back into the layout of schema version 2: search
// keys by STOKNO and no name order in STOK.
void downgradeToVersion2(DevDatabase &db)
{
    // Builds the old key tables by joining through ADISIRA before the current ones are dropped,
    // then renames them into place. The ADISIRA index is dropped before its column, because SQLite
    // will not drop an indexed column. The version stamp is set last, so the next open runs the
    // upgrade.
    const QSqlDatabase c = db.connection();
    for (const char *sql : {
             "CREATE TABLE K2 (KOD TEXT NOT NULL, STOKNO INTEGER NOT NULL, "
             "PRIMARY KEY (KOD, STOKNO)) WITHOUT ROWID",
             "INSERT INTO K2 SELECT k.KOD, s.STOKNO FROM STOK_KOD k JOIN STOK s USING (ADISIRA)",
             "CREATE TABLE W2 (KELIME TEXT NOT NULL, STOKNO INTEGER NOT NULL, "
             "PRIMARY KEY (KELIME, STOKNO)) WITHOUT ROWID",
             "INSERT INTO W2 SELECT k.KELIME, s.STOKNO FROM STOK_KELIME k "
             "JOIN STOK s USING (ADISIRA)",
             "DROP TABLE STOK_KOD",
             "DROP TABLE STOK_KELIME",
             "ALTER TABLE K2 RENAME TO STOK_KOD",
             "ALTER TABLE W2 RENAME TO STOK_KELIME",
             "DROP INDEX IX_STOK_ADISIRA",
             "ALTER TABLE STOK DROP COLUMN ADISIRA",
             "UPDATE schema_version SET version = 2",
         })
        devExec(c, QString::fromLatin1(sql));
}

// Weights the first twelve digits 1,3,1,3,… and expects the thirteenth to bring the total to a
// multiple of ten. For example, a sum of 87 needs check digit 3, and a sum of 90 gives (10 − 0) %
// 10 = 0. A non-digit in the last place has digitValue −1 and fails the comparison.
bool validEan13(const QString &code)
{
    if (code.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        if (!code[i].isDigit())
            return false;
        sum += code[i].digitValue() * (i % 2 ? 3 : 1);
    }
    return code[12].digitValue() == (10 - sum % 10) % 10;
}

class DevDatabaseTest : public ::testing::Test
{
protected:
    // The database is released from its unique_ptr and owned through the raw pointer until
    // TearDownTestSuite. There it is deleted before the folder that holds its file.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_db = openDb(s_dir->filePath(QStringLiteral("shared.sqlite"))).release();
    }
    static void TearDownTestSuite()
    {
        delete s_db;
        delete s_dir;
        s_db = nullptr;
        s_dir = nullptr;
    }

    DevDatabase &db() { return *s_db; }

    // A missing column records a failure and returns −1.
    int col(const TableData &t, const char *name) const
    {
        const int c = t.indexOf(QString::fromLatin1(name));
        EXPECT_GE(c, 0) << name;
        return c;
    }
    std::set<int> stocknos(const TableData &t) const
    {
        std::set<int> s;
        const int c = col(t, "STOK_STOKNO");
        for (std::size_t r = 0; r < t.rowCount(); ++r)
            s.insert(t.column(c).intAt(r));
        return s;
    }
    // The one row of an item, found through its barcode.
    std::size_t rowOf(const TableData &t, int stokno) const
    {
        const int c = col(t, "STOK_STOKNO");
        for (std::size_t r = 0; r < t.rowCount(); ++r) {
            if (t.column(c).intAt(r) == stokno)
                return r;
        }
        ADD_FAILURE() << "stock " << stokno << " not in result";
        return 0;
    }
    // The where text is pasted into the SQL as is. When no item matches, MIN gives NULL, a failure
    // is recorded and 0 is returned.
    int anyStock(const QString &where)
    {
        const QVariant v
            = scalar(db(), QStringLiteral("SELECT MIN(STOKNO) FROM STOK WHERE ") + where);
        EXPECT_FALSE(v.isNull()) << where.toStdString();
        return v.toInt();
    }
    QString barcode(int stokno)
    {
        return scalar(db(), QStringLiteral("SELECT BARKOD FROM STOK WHERE STOKNO = ?"), {stokno})
            .toString();
    }

    static QTemporaryDir *s_dir;
    static DevDatabase *s_db;
};

QTemporaryDir *DevDatabaseTest::s_dir = nullptr;
DevDatabase *DevDatabaseTest::s_db = nullptr;

} // namespace

// --- creation and seeding ----------------------------------------------------

TEST(DevDatabaseSeed, TwoFreshDatabasesHoldTheSameRows)
{
    QTemporaryDir dir;
    // Small files keep seeding quick, and seeding twice must give byte-equal content.
    auto a = openDb(dir.filePath(QStringLiteral("a.sqlite")), 300);
    auto b = openDb(dir.filePath(QStringLiteral("b.sqlite")), 300);
    EXPECT_TRUE(a->seededOnOpen());
    EXPECT_TRUE(b->seededOnOpen());
    EXPECT_EQ(contentDigest(*a), contentDigest(*b));
}

TEST(DevDatabaseSeed, ReopeningKeepsTheDataAndDoesNotSeedAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    QByteArray before;
    {
        auto db = openDb(path, 300);
        ASSERT_TRUE(db->seededOnOpen());
        // Emptying SEPET shows that reopening keeps the change instead of seeding again.
        devExec(db->connection(), QStringLiteral("DELETE FROM SEPET"));
        before = contentDigest(*db);
    }
    auto again = openDb(path, 300);
    EXPECT_FALSE(again->seededOnOpen());
    EXPECT_EQ(again->schemaVersion(), DevSchemaVersion);
    EXPECT_EQ(scalar(*again, QStringLiteral("SELECT COUNT(*) FROM SEPET")).toInt(), 0);
    EXPECT_EQ(contentDigest(*again), before);
}

TEST(DevDatabaseSeed, AFirstVersionDatabaseGetsTheUploadedPicturesTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    {
        auto db = openDb(path, 50);
        // Version 1 is version 2 without the picture upload table. Reopening must run every
        // upgrade step from there.
        downgradeToVersion2(*db);
        devExec(db->connection(), QStringLiteral("DROP TABLE STOKRESIM"));
        devExec(db->connection(), QStringLiteral("UPDATE schema_version SET version = 1"));
    }
    auto again = openDb(path, 50);
    EXPECT_EQ(again->schemaVersion(), DevSchemaVersion);
    devExec(again->connection(),
            QStringLiteral("INSERT INTO STOKRESIM (STOKNO, RESIM) VALUES (1, x'00')"));
    // A one-byte picture stored by hand is read back unchanged.
    EXPECT_EQ(again->stockPicture(1), QByteArray(1, '\0'));
}

TEST(DevDatabaseSeed, ASecondVersionDatabaseGetsTheSameSearchKeysAsANewOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    QByteArray fresh;
    std::vector<std::size_t> rows;
    const QString texts[]
        = {QStringLiteral("FRE"), QStringLiteral("BAL ON"), QStringLiteral("869")};
    {
        // Digest and search counts are taken on the current layout, then the file is turned back
        // to version 2. The upgrade must rebuild the same rows and search results.
        auto db = openDb(path, 300);
        fresh = contentDigest(*db);
        for (const QString &t : texts)
            rows.push_back(db->searchStock(t, DevDemoDealerCarino, 0).rowCount());
        downgradeToVersion2(*db);
    }
    auto again = openDb(path, 300);
    EXPECT_FALSE(again->seededOnOpen());
    EXPECT_EQ(again->schemaVersion(), DevSchemaVersion);
    EXPECT_EQ(contentDigest(*again), fresh);
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(again->searchStock(texts[i], DevDemoDealerCarino, 0).rowCount(), rows[i]);
}

TEST(DevDatabaseSeed, AThirdVersionDatabaseLosesThePercentSignsOfItsAccountDiscounts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    {
        auto db = openDb(path, 50);
        // Version 4 strips percent signs from account discount texts, so '%10+%5' must come back
        // as '10+5'.
        devExec(db->connection(),
                QStringLiteral("UPDATE CARI SET INDIRIM = '%10+%5' WHERE CARINO = %1")
                    .arg(DevDemoDealerCarino));
        devExec(db->connection(), QStringLiteral("UPDATE schema_version SET version = 3"));
    }
    auto again = openDb(path, 50);
    EXPECT_EQ(again->schemaVersion(), DevSchemaVersion);
    EXPECT_EQ(scalar(*again,
                     QStringLiteral("SELECT INDIRIM FROM CARI WHERE CARINO = ?"),
                     {DevDemoDealerCarino})
                  .toString(),
              QStringLiteral("10+5"));
    EXPECT_EQ(
        scalar(*again, QStringLiteral("SELECT COUNT(*) FROM CARI WHERE INSTR(INDIRIM, '%') > 0"))
            .toInt(),
        0);
}

TEST(DevDatabaseSeed, ANewerSchemaIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    {
        auto db = openDb(path, 50);
        devExec(db->connection(), QStringLiteral("UPDATE schema_version SET version = 99"));
    }
    // A schema version higher than the code knows makes opening throw.
    EXPECT_THROW(openDb(path, 50), Error);
}

TEST_F(DevDatabaseTest, SeedFigures)
{
    struct Case
    {
        const char *sql;
        int atLeast;
        int atMost;
    };
    // Bounds are inclusive, and equal bounds demand an exact count. The last three cases check
    // consistency: no campaign price at or above the list price, balances equal to their statement
    // sums, and no order line pointing at a missing item.
    const Case cases[] = {
        {"SELECT COUNT(*) FROM SATICI", 8, 8},
        {"SELECT COUNT(*) FROM CARI", 60, 60},
        {"SELECT COUNT(*) FROM STOK", kStock, kStock},
        {"SELECT COUNT(*) FROM KULLANICI WHERE AKTIF = 0", 1, 100},
        {"SELECT COUNT(DISTINCT MUSTERITIPI) FROM KULLANICI", 5, 5},
        {"SELECT COUNT(*) FROM KULLANICI WHERE MUSTERITIPI IN (1, 2) AND SATICINO IS NOT NULL",
         4,
         100},
        {"SELECT COUNT(*) FROM ACILIS_EKRAN WHERE ACILIS = 1", 5, 5},
        {"SELECT COUNT(*) FROM BANNER", 3, 3},
        {"SELECT COUNT(DISTINCT CARINO) FROM SIPARIS", 5, 60},
        {"SELECT COUNT(*) FROM SIPARIS_SATIR", 200, 100000},
        {"SELECT COUNT(*) FROM FATURA", 50, 100000},
        {"SELECT COUNT(*) FROM TAHSILAT WHERE SANALPOSSIRANO IS NOT NULL", 1, 1000},
        {"SELECT COUNT(*) FROM SEPET", 1, 1000},
        {"SELECT COUNT(DISTINCT DURUM) FROM STOK", 6, 6},
        {"SELECT COUNT(DISTINCT DURUMNO) FROM SIPARIS", 5, 6},
        {"SELECT COUNT(*) FROM STOK WHERE KAMPANYA = 1 AND KAMPFIYAT >= LISTEFIYAT1", 0, 0},
        // the statement and the balance figures agree
        {"SELECT COUNT(*) FROM CARI c WHERE ABS(c.TLBORC - (SELECT SUM(BORC) FROM CARI_HAREKET h "
         "WHERE h.CARINO = c.CARINO)) > 0.001",
         0,
         0},
        // every order line's stock exists (foreign keys are on)
        {"SELECT COUNT(*) FROM SIPARIS_SATIR l LEFT JOIN STOK s ON s.STOKNO = l.STOKNO WHERE "
         "s.STOKNO IS NULL",
         0,
         0},
    };
    for (const Case &c : cases) {
        const int n = scalar(db(), QString::fromLatin1(c.sql)).toInt();
        EXPECT_GE(n, c.atLeast) << c.sql;
        EXPECT_LE(n, c.atMost) << c.sql;
    }
}

TEST_F(DevDatabaseTest, BarcodesAreValidEan13AndUnique)
{
    QSqlQuery q(db().connection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT BARKOD FROM STOK")));
    std::set<QString> seen;
    while (q.next()) {
        const QString code = q.value(0).toString();
        EXPECT_TRUE(validEan13(code)) << code.toStdString();
        EXPECT_TRUE(seen.insert(code).second) << "duplicate " << code.toStdString();
    }
}

TEST_F(DevDatabaseTest, StoredPicturesDecode)
{
    struct Case
    {
        const char *sql;
        const char *format;
    };
    // The declared format is forced on decoding, so a picture stored in another format fails.
    const Case cases[] = {
        {"SELECT RESIM FROM BANNER WHERE SIRANO = 1", "GIF"},
        {"SELECT RESIM FROM BANNER WHERE SIRANO = 2", "GIF"},
        {"SELECT RESIM FROM BANNER WHERE SIRANO = 3", "BMP"},
        {"SELECT RESIM FROM ACILIS_EKRAN WHERE SIRANO = 1", "JPEG"},
        {"SELECT RESIM FROM ACILIS_EKRAN WHERE SIRANO = 5", "JPEG"},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = scalar(db(), QString::fromLatin1(c.sql)).toByteArray();
        QImage image;
        EXPECT_TRUE(image.loadFromData(bytes, c.format)) << c.sql;
        EXPECT_FALSE(image.isNull()) << c.sql;
    }
    QImage header;
    ASSERT_TRUE(header.loadFromData(
        scalar(db(), QStringLiteral("SELECT RESIM FROM BANNER WHERE SIRANO = 1")).toByteArray()));
    EXPECT_EQ(header.size(), QSize(409, 100));
}

TEST(DevGif, EncodedFramesDecodeToTheirPixels)
{
    // Large enough for the code table to fill and start over several times.
    QImage image(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y, qRgb((x * 7 + y * 3) % 256 & 0xE0, (x ^ y) & 0xE0, (y * 5) % 256 & 0xC0));
    }
    // Two frames, the second mirrored. Loading as a single QImage reads the first frame only, and
    // that frame is compared pixel by pixel.
    const QByteArray gif = encodeGif({image, image.mirrored()}, 10);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(gif, "GIF"));
    ASSERT_EQ(decoded.size(), image.size());
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            wrong += decoded.pixel(x, y) != image.pixel(x, y);
    }
    EXPECT_EQ(wrong, 0); // at most 256 colours: nothing is lost
}

// --- login record ------------------------------------------------------------

TEST_F(DevDatabaseTest, LoginRecordOfEveryDemoComputer)
{
    // Dealers (nonzero carino) get their account's name and a 120. account code. The other demo
    // users carry a salesperson number and no account name.
    for (const DevDemoLogin &d : devDemoLogins()) {
        SCOPED_TRACE(d.machineId);
        const DevLoginRecord r = db().loginRecord(QString::fromLatin1(d.machineId), false);
        EXPECT_TRUE(r.Varmi);
        EXPECT_EQ(r.BILGISAYARID, QString::fromLatin1(d.machineId));
        EXPECT_EQ(r.ADI, QString::fromUtf8(d.userName));
        EXPECT_EQ(r.SIFRE, QString::fromUtf8(d.password));
        EXPECT_EQ(r.MusteriTipi, d.musteriTipi);
        EXPECT_EQ(r.AKTIF, d.active ? 1 : 0);
        EXPECT_EQ(r.CARINO, d.carino);
        EXPECT_EQ(r.Version, DevProgramVersion);
        EXPECT_GT(r.Sirano, 0);
        EXPECT_FALSE(r.SaticiAdi.isEmpty());
        EXPECT_FALSE(r.SaticiTelefon.isEmpty());
        EXPECT_TRUE(r.SaticiMail.contains(u'@'));
        if (d.carino) {
            EXPECT_FALSE(r.CariAdi.isEmpty());
            EXPECT_TRUE(r.carikod.startsWith(QStringLiteral("120.")));
        } else {
            EXPECT_EQ(r.SaticiNo, d.saticino);
            EXPECT_TRUE(r.CariAdi.isEmpty());
        }
    }
}

TEST_F(DevDatabaseTest, DealersSeeTheirAccountsSalesperson)
{
    // The salesperson comes from the dealer's account in CARI, not from the user row.
    const DevLoginRecord r = db().loginRecord(QString::fromLatin1(DevDemoDealerMachineId), false);
    const int saticino
        = scalar(db(), QStringLiteral("SELECT SATICINO FROM CARI WHERE CARINO = ?"), {r.CARINO})
              .toInt();
    EXPECT_EQ(r.SaticiNo, saticino);
    EXPECT_EQ(r.SaticiAdi,
              scalar(db(), QStringLiteral("SELECT ADI FROM SATICI WHERE SATICINO = ?"), {saticino})
                  .toString());
}

// An unknown computer gets a default record with Varmi false, customer type 1, the current program
// version and no account or credentials.
TEST_F(DevDatabaseTest, UnknownComputerIsNotRegistered)
{
    const DevLoginRecord r = db().loginRecord(QStringLiteral("UNKNOWN-PC-1"), false);
    EXPECT_FALSE(r.Varmi);
    EXPECT_EQ(r.BILGISAYARID, QStringLiteral("UNKNOWN-PC-1"));
    EXPECT_EQ(r.MusteriTipi, 1);
    EXPECT_EQ(r.Version, DevProgramVersion); // request form, not the update window
    EXPECT_EQ(r.CARINO, 0);
    EXPECT_TRUE(r.ADI.isEmpty());
    EXPECT_TRUE(r.SIFRE.isEmpty());
    // asking did not register it
    EXPECT_FALSE(db().loginRecord(QStringLiteral("UNKNOWN-PC-1"), false).Varmi);
}

// Auto-registration copies the demo dealer's name and password under a new sequence number, and
// the row stays for later lookups. It remains in the shared file for later tests.
TEST_F(DevDatabaseTest, AutoRegisterGivesTheDemoDealerAndStays)
{
    const DevLoginRecord demo
        = db().loginRecord(QString::fromLatin1(DevDemoDealerMachineId), false);
    const DevLoginRecord r = db().loginRecord(QStringLiteral("NEW-PC-7"), true);
    EXPECT_TRUE(r.Varmi);
    EXPECT_EQ(r.BILGISAYARID, QStringLiteral("NEW-PC-7"));
    EXPECT_EQ(r.CARINO, DevDemoDealerCarino);
    EXPECT_EQ(r.ADI, demo.ADI);
    EXPECT_EQ(r.SIFRE, demo.SIFRE);
    EXPECT_EQ(r.AKTIF, 1);
    EXPECT_NE(r.Sirano, demo.Sirano);
    const DevLoginRecord later = db().loginRecord(QStringLiteral("NEW-PC-7"), false);
    EXPECT_TRUE(later.Varmi);
    EXPECT_EQ(later.Sirano, r.Sirano);
}

// --- stock search --------------------------------------------------------------

TEST_F(DevDatabaseTest, SearchResultHasTheCatalogueColumnsInOrder)
{
    // Each String field must also declare a positive size.
    const std::pair<const char *, FieldType> expected[] = {
        {"DURUM", FieldType::Integer},
        {"OEM1", FieldType::String},
        {"OEM2", FieldType::String},
        {"OEM3", FieldType::String},
        {"OEM4", FieldType::String},
        {"BARKOD", FieldType::String},
        {"ADI", FieldType::String},
        {"STOK_STOKNO", FieldType::Integer},
        {"FINISHKOD", FieldType::String},
        {"URETICIKODU", FieldType::String},
        {"RESIM", FieldType::Integer},
        {"BARKOD_BARKODNO", FieldType::Integer},
        {"DIGERADI", FieldType::String},
        {"DPKOD", FieldType::String},
        {"OEMNO", FieldType::String},
        {"BIRIM", FieldType::String},
        {"MARKA", FieldType::String},
        {"MODEL", FieldType::String},
        {"ANAGRUP", FieldType::String},
        {"OZELKOD", FieldType::String},
        {"KALAN", FieldType::Float},
        {"PKOD", FieldType::String},
        {"KDV", FieldType::Float},
        {"ALINANSIPARIS", FieldType::Float},
        {"VERILENSIPARIS", FieldType::Float},
        {"LISTEFIYAT1", FieldType::Float},
        {"KAMPFIYAT", FieldType::Float},
        {"FIYAT", FieldType::Float},
        {"Y", FieldType::Integer},
        {"K", FieldType::Integer},
        {"INDIRIMYAZI", FieldType::String},
        {"NETFIYAT", FieldType::Float},
        {"KDVDAHIL", FieldType::Float},
        {"IND1", FieldType::Float},
        {"IND2", FieldType::Float},
        {"IND3", FieldType::Float},
        {"IND4", FieldType::Float},
    };
    // The layout is the same with and without rows.
    for (const char *text : {"BALATA", "ZZZZZZQ", "", "AB"}) {
        const TableData t = db().searchStock(QString::fromLatin1(text), DevDemoDealerCarino, 0);
        ASSERT_EQ(t.fieldCount(), int(std::size(expected))) << text;
        for (int i = 0; i < t.fieldCount(); ++i) {
            EXPECT_EQ(t.fieldDef(i).name, QString::fromLatin1(expected[i].first)) << i;
            EXPECT_EQ(t.fieldDef(i).type, expected[i].second) << expected[i].first;
            if (expected[i].second == FieldType::String) {
                EXPECT_GT(t.fieldDef(i).size, 0) << expected[i].first;
            }
        }
    }
}

TEST_F(DevDatabaseTest, SearchFindsAnItemByItsCodes)
{
    // ford is an item with a dashed OEM number and a finish code. bosch is one whose producer code
    // starts with '0 986 '.
    const int ford = anyStock(QStringLiteral("OEMNO LIKE '%-%-%' AND FINISHKOD <> ''"));
    const int bosch = anyStock(QStringLiteral("URETICIKODU LIKE '0 986 %'"));
    auto field = [&](int stokno, const char *column) {
        return scalar(db(),
                      QStringLiteral("SELECT %1 FROM STOK WHERE STOKNO = ?")
                          .arg(QLatin1String(column)),
                      {stokno})
            .toString();
    };
    const QString oem = field(ford, "OEMNO");
    const QString finish = field(ford, "FINISHKOD");
    const QString uretici = field(bosch, "URETICIKODU");
    struct Case
    {
        QString text;
        int stokno;
    };
    // Codes match by prefix and ignore case, dashes and blanks. Input with blanks around it is
    // trimmed.
    const Case cases[] = {
        {barcode(bosch), bosch},
        {barcode(bosch).left(9), bosch},          // prefix
        {oem, ford},                              // as printed, with dashes
        {QString(oem).remove(u'-'), ford},        // run together
        {QString(oem).replace(u'-', u' '), ford}, // with blanks
        {QString(oem).toLower(), ford},
        {finish, ford},
        {uretici, bosch}, // "0 986 494 104"
        {QString(uretici).remove(u' '), bosch},
        {QStringLiteral("  ") + uretici + QStringLiteral(" "),
         bosch}, // the client sends it untrimmed
    };
    for (const Case &c : cases) {
        const TableData t = db().searchStock(c.text, DevDemoDealerCarino, 0);
        EXPECT_TRUE(stocknos(t).count(c.stokno)) << c.text.toStdString();
    }
    // A whole barcode is unique: exactly its item.
    EXPECT_EQ(stocknos(db().searchStock(barcode(bosch), DevDemoDealerCarino, 0)),
              std::set<int>{bosch});
}

TEST_F(DevDatabaseTest, CodeHitsComeBeforeNameHits)
{
    // "GDB" is a TRW code start and no word; "BKR" NGK's. Any code hit ranks first.
    const int item = anyStock(QStringLiteral("URETICIKODU LIKE 'GDB%'"));
    // Searched without an account (carino 0).
    const TableData t = db().searchStock(QStringLiteral("GDB"), 0, 0);
    ASSERT_GT(t.rowCount(), 0u);
    const int c = col(t, "URETICIKODU");
    EXPECT_TRUE(stocknos(t).count(item));
    // Every row's producer code starts with GDB, so no name-only hit gets in.
    for (std::size_t r = 0; r < t.rowCount(); ++r)
        EXPECT_TRUE(QString::fromUtf8(t.column(c).stringAt(r)).startsWith(QStringLiteral("GDB")));
}

TEST_F(DevDatabaseTest, SearchByNameWordsFoldsTurkishLetters)
{
    // Counts the items the given SQL condition selects, for comparison with the search result.
    auto count = [&](const char *sqlWhere) {
        return scalar(db(),
                      QStringLiteral("SELECT COUNT(*) FROM STOK WHERE ")
                          + QString::fromUtf8(sqlWhere))
            .toInt();
    };
    struct Case
    {
        const char *text;
        const char *where; // the items the text means
    };
    // Turkish letters fold to their plain Latin forms before matching. The search text is the same
    // upper or lower case, with or without Turkish letters. Words match by prefix in any order.
    // Texts with fewer than three letters once blanks are removed find nothing.
    const Case cases[] = {
        {"ON FREN BALATASI",
         "ADI LIKE 'ÖN FREN BALATASI %'"}, // as the client sends Turkish letters
        {"ön fren balatası", "ADI LIKE 'ÖN FREN BALATASI %'"},
        {"ÖN FREN BALATASI", "ADI LIKE 'ÖN FREN BALATASI %'"},
        {"FILTRE", "ANAGRUP = 'FİLTRE'"},
        {"filtre", "ANAGRUP = 'FİLTRE'"}, // i upper-cases to İ
        {"fıltre", "ANAGRUP = 'FİLTRE'"}, // ı to I; both fold alike
        {"SANZIMAN", "ANAGRUP = 'ŞANZIMAN'"},
        {"şanzıman", "ANAGRUP = 'ŞANZIMAN'"},
        {"AMORTISOR ON SAG", "ADI LIKE 'AMORTİSÖR ÖN SAĞ %'"},
        {"BAL ON FRE", "ADI LIKE 'ÖN FREN BALATASI %'"}, // word prefixes, any order
        {"DOBLO YAG", "ADI LIKE 'YAĞ FİLTRESİ DOBLO %'"},
        {"BOSCH BALATA", "MARKA = 'BOSCH' AND ADI LIKE '% BALATASI %'"},
        {"LEMFORDER ROTIL", "MARKA = 'LEMFÖRDER' AND ADI LIKE 'ROTİL %'"},
        {"QQQXYZ", "0"},
        {"AB", "0"}, // fewer than three letters
        {"  AB  ", "0"},
        {"A B", "0"},
    };
    for (const Case &c : cases) {
        const TableData t = db().searchStock(QString::fromUtf8(c.text), DevDemoDealerCarino, 0);
        EXPECT_EQ(int(t.rowCount()), count(c.where)) << c.text;
    }
}

TEST_F(DevDatabaseTest, SearchLimitCapsTheRows)
{
    // A copy of the shared options opens the same file, so the capped handle finds it seeded.
    DevDatabaseOptions o = db().options();
    o.searchLimit = 25;
    DevDatabase capped(o);
    EXPECT_FALSE(capped.seededOnOpen());
    EXPECT_EQ(capped.searchStock(QStringLiteral("FILTRE"), 0, 0).rowCount(), 25u);
}

// The search as a plain scan of every item: code hits (the text without
// blanks starts a code) first, then items whose words or codes each word
// starts, each part by (ADI, STOKNO); at most `limit` rows (0: all).
std::vector<int> scannedSearch(DevDatabase &db, const QString &text, int limit)
{
    struct Item
    {
        int stokno;
        QByteArray adi;
        QStringList codes;
        QStringList words;
    };
    // Items are read once and kept for every later call, so all callers must pass the same
    // unchanged database.
    static std::vector<Item> items;
    if (items.empty()) {
        QSqlQuery q(db.connection());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "SELECT STOKNO, ADI, BARKOD, URETICIKODU, FINISHKOD, OEMNO, OEM1, OEM2, OEM3, OEM4, "
            "DIGERADI, MARKA, MODEL, ANAGRUP FROM STOK")));
        while (q.next()) {
            Item it{q.value(0).toInt(), q.value(1).toString().toUtf8(), {}, {}};
            // Columns 2 to 9 are the code columns, and codes empty after searchKey are skipped.
            for (int c = 2; c <= 9; ++c) {
                const QString key = searchKey(q.value(c).toString());
                if (!key.isEmpty())
                    it.codes += key;
            }
            // Word matching also accepts code prefixes, plus the words of ADI, DIGERADI, MARKA,
            // MODEL and ANAGRUP.
            it.words = it.codes;
            for (int c : {1, 10, 11, 12, 13})
                it.words += searchWords(q.value(c).toString());
            items.push_back(std::move(it));
        }
    }
    const QStringList words = searchWords(text);
    // The words joined without blanks. "A B" gives "AB", which is under three characters and finds
    // nothing.
    const QString whole = words.join(QString());
    if (whole.size() < 3)
        return {};
    auto startsOne = [](const QStringList &keys, const QString &prefix) {
        return std::any_of(
            keys.begin(), keys.end(), [&](const QString &k) { return k.startsWith(prefix); });
    };
    // The tuple sort orders rank 0 before rank 1, then by UTF-8 name bytes, then by item number.
    std::vector<std::tuple<int, QByteArray, int>> hits; // rank, name, stokno
    for (const Item &it : items) {
        if (startsOne(it.codes, whole))
            hits.emplace_back(0, it.adi, it.stokno);
        else if (std::all_of(words.begin(), words.end(), [&](const QString &w) {
                     return startsOne(it.words, w);
                 }))
            hits.emplace_back(1, it.adi, it.stokno);
    }
    std::sort(hits.begin(), hits.end());
    // The cap applies after sorting, so the first limit rows of the full order are kept.
    if (limit > 0 && hits.size() > std::size_t(limit))
        hits.resize(std::size_t(limit));
    std::vector<int> out;
    for (const auto &h : hits)
        out.push_back(std::get<2>(h));
    return out;
}

TEST_F(DevDatabaseTest, SearchGivesTheItemsAndOrderOfAPlainScan)
{
    const int ford = anyStock(QStringLiteral("OEMNO LIKE '%-%-%' AND OEM1 <> ''"));
    const QString oem1
        = scalar(db(), QStringLiteral("SELECT OEM1 FROM STOK WHERE STOKNO = ?"), {ford}).toString();
    const QString texts[] = {
        QStringLiteral("FRE"),
        QStringLiteral("fil"),
        QStringLiteral("BOS"),
        QStringLiteral("404"), // digits: codes and model names
        QStringLiteral("869"), // barcode starts: code hits only
        QStringLiteral("0 986"),
        QStringLiteral("BAL ON FRE"),
        QStringLiteral("ön fren"),
        QStringLiteral("DOBLO YAG"),
        QString::fromUtf8("şanzıman"),
        barcode(ford).left(7),
        oem1,
        QString(oem1).toLower().replace(u'-', u' '),
        QStringLiteral("FREN QQQ"),
        QStringLiteral("QQQXYZ"),
        QStringLiteral("AB"),
    };
    DevDatabaseOptions o = db().options();
    o.searchLimit = 37;
    // A second handle on the same file, capped at 37 rows.
    DevDatabase capped(o);
    for (const QString &text : texts) {
        const std::vector<int> all = scannedSearch(db(), text, 0);
        const TableData t = db().searchStock(text, DevDemoDealerCarino, 0);
        // The column index from the uncapped result is reused for the capped one, since both
        // results share one layout.
        const int c = col(t, "STOK_STOKNO");
        std::vector<int> got;
        for (std::size_t r = 0; r < t.rowCount(); ++r)
            got.push_back(t.column(c).intAt(r));
        EXPECT_EQ(got, all) << text.toStdString();

        const TableData limited = capped.searchStock(text, DevDemoDealerCarino, 0);
        got.clear();
        for (std::size_t r = 0; r < limited.rowCount(); ++r)
            got.push_back(limited.column(c).intAt(r));
        EXPECT_EQ(got, scannedSearch(db(), text, 37)) << text.toStdString();
    }
}

// --- prices ------------------------------------------------------------------

TEST(DevPricing, DiscountsApplyOneAfterAnother)
{
    struct Case
    {
        double fiyat;
        std::array<double, 4> rates;
        const char *text;
        double net;
        double kdvDahil;
    };
    // Rates compound. 80 × 0.75 = 60, × 0.95 = 57, × 0.98 = 55.86, plus 20% VAT = 67.032 → 67.03.
    // A rate of 12.5 is written with a decimal comma.
    const Case cases[] = {
        {1234.50, {10, 5, 0, 0}, "10+5", 1055.50, 1266.60},
        {100.00, {10, 5, 0, 0}, "10+5", 85.50, 102.60}, // 90 then 85.5, not 85
        {100.00, {}, "", 100.00, 120.00},
        {80.00, {25, 5, 2, 0}, "25+5+2", 55.86, 67.03},
        {199.90, {12.5, 0, 0, 0}, "12,5", 174.91, 209.89},
        {50.00, {0, 10, 0, 0}, "0+10", 45.00, 54.00},
    };
    for (const Case &c : cases) {
        const DevPrice p{c.fiyat, c.rates};
        EXPECT_EQ(discountText(c.rates), QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(netPrice(p), c.net) << c.text;
        EXPECT_DOUBLE_EQ(withVat(netPrice(p), 20), c.kdvDahil) << c.text;
    }
}

// A discount rule for both brand and group beats one for the brand or the group alone. An item's
// own net price for the account replaces the list price with no discount. Without an account, the
// list price applies.
TEST_F(DevDatabaseTest, AccountPricesFollowTheMostSpecificRule)
{
    const int plain = anyStock(
        QStringLiteral("MARKA <> 'BOSCH' AND ANAGRUP <> 'FİLTRE' AND KAMPANYA = 0 AND STOKNO > 1"));
    const int bosch = anyStock(
        QStringLiteral("MARKA = 'BOSCH' AND ANAGRUP <> 'FİLTRE' AND KAMPANYA = 0 AND STOKNO > 1"));
    const int filter = anyStock(
        QStringLiteral("MARKA <> 'BOSCH' AND ANAGRUP = 'FİLTRE' AND KAMPANYA = 0 AND STOKNO > 1"));
    const int boschFilter = anyStock(
        QStringLiteral("MARKA = 'BOSCH' AND ANAGRUP = 'FİLTRE' AND KAMPANYA = 0 AND STOKNO > 1"));
    // Item 1 carries the special net price case, which a campaign would override.
    ASSERT_EQ(scalar(db(), QStringLiteral("SELECT KAMPANYA FROM STOK WHERE STOKNO = 1")).toInt(), 0)
        << "the special price below needs item 1 without campaign";
    struct Case
    {
        int stokno;
        int carino;
        double priceFactor; // of the list price
        std::array<double, 4> rates;
        const char *text;
    };
    const Case cases[] = {
        {plain, DevDemoDealerCarino, 1.0, {10, 5, 0, 0}, "10+5"},
        {bosch, DevDemoDealerCarino, 1.0, {20, 5, 0, 0}, "20+5"},
        {filter, DevDemoDealerCarino, 1.0, {15, 0, 0, 0}, "15"},
        {boschFilter, DevDemoDealerCarino, 1.0, {25, 5, 2, 0}, "25+5+2"},
        {1, DevDemoDealerCarino, 0.85, {}, ""}, // the item's own net price
        {plain, 0, 1.0, {}, ""},                // no account: list price
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stokno);
        const TableData t = db().searchStock(barcode(c.stokno), c.carino, 0);
        const std::size_t r = rowOf(t, c.stokno);
        const double liste = scalar(db(),
                                    QStringLiteral("SELECT LISTEFIYAT1 FROM STOK WHERE STOKNO = ?"),
                                    {c.stokno})
                                 .toDouble();
        // Recomputes the expected price the way the case states: base price rounded to cents,
        // rates applied in turn, the net rounded to cents. The tolerances allow half a cent on the
        // net and 1.5 cents after VAT.
        const double fiyat = RoundTo2Decimals(liste * c.priceFactor);
        double net = fiyat;
        for (double rate : c.rates)
            net *= 1 - rate / 100;
        net = std::round(net * 100) / 100;
        EXPECT_DOUBLE_EQ(t.column(col(t, "LISTEFIYAT1")).doubleAt(r), liste);
        EXPECT_DOUBLE_EQ(t.column(col(t, "FIYAT")).doubleAt(r), fiyat);
        EXPECT_EQ(QString::fromUtf8(t.column(col(t, "INDIRIMYAZI")).stringAt(r)),
                  QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(t.column(col(t, "IND1")).doubleAt(r), c.rates[0]);
        EXPECT_NEAR(t.column(col(t, "NETFIYAT")).doubleAt(r), net, 0.0051);
        EXPECT_NEAR(t.column(col(t, "KDVDAHIL")).doubleAt(r), net * 1.2, 0.0151);
        EXPECT_DOUBLE_EQ(t.column(col(t, "KDV")).doubleAt(r), 20.0);
        EXPECT_EQ(t.column(col(t, "K")).intAt(r), 0);
        EXPECT_DOUBLE_EQ(t.column(col(t, "KAMPFIYAT")).doubleAt(r), 0.0);
    }
}

TEST_F(DevDatabaseTest, CampaignPricesExceptForUsersWithoutCampaigns)
{
    const int item = anyStock(QStringLiteral("KAMPANYA = 1"));
    const double kamp
        = scalar(db(), QStringLiteral("SELECT KAMPFIYAT FROM STOK WHERE STOKNO = ?"), {item})
              .toDouble();
    // Every customer type except 4 gets the campaign price as both price and net. Type 4 falls
    // back to discounted prices below the list price.
    for (int tip : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(tip);
        const TableData t = db().searchStock(barcode(item), DevDemoDealerCarino, tip);
        const std::size_t r = rowOf(t, item);
        const bool campaign = tip != 4;
        EXPECT_EQ(t.column(col(t, "K")).intAt(r), campaign ? 1 : 0);
        EXPECT_DOUBLE_EQ(t.column(col(t, "KAMPFIYAT")).doubleAt(r), campaign ? kamp : 0.0);
        if (campaign) {
            EXPECT_DOUBLE_EQ(t.column(col(t, "FIYAT")).doubleAt(r), kamp);
            EXPECT_DOUBLE_EQ(t.column(col(t, "NETFIYAT")).doubleAt(r), kamp);
        } else {
            EXPECT_LT(t.column(col(t, "NETFIYAT")).doubleAt(r),
                      t.column(col(t, "LISTEFIYAT1")).doubleAt(r));
        }
    }
}

// --- pictures ----------------------------------------------------------------

TEST_F(DevDatabaseTest, StockPictureIsAJpegOnlyForItemsWithOne)
{
    const int with = anyStock(QStringLiteral("RESIM = 1"));
    const int without = anyStock(QStringLiteral("RESIM = 0"));
    // Must be a JPEG (FF D8 start) of 480×360, and the same item must give the same bytes on each
    // call.
    const QByteArray jpeg = db().stockPicture(with);
    ASSERT_FALSE(jpeg.isEmpty());
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
    QImage image;
    ASSERT_TRUE(image.loadFromData(jpeg, "JPEG"));
    EXPECT_EQ(image.size(), QSize(480, 360));
    EXPECT_EQ(db().stockPicture(with), jpeg);
    // An item in another main group must get a different picture.
    EXPECT_NE(db().stockPicture(
                  anyStock(QStringLiteral("RESIM = 1 AND ANAGRUP <> (SELECT ANAGRUP FROM STOK "
                                          "WHERE STOKNO = ")
                           + QString::number(with) + u')')),
              jpeg);
    // Items without a picture and item numbers past the last item give empty data.
    EXPECT_TRUE(db().stockPicture(without).isEmpty());
    EXPECT_TRUE(db().stockPicture(kStock + 100).isEmpty());
}

// --- threads -----------------------------------------------------------------

TEST_F(DevDatabaseTest, ManyThreadsAtOnce)
{
    const TableData expected = db().searchStock(QStringLiteral("BALATA"), DevDemoDealerCarino, 0);
    const int pictured = anyStock(QStringLiteral("RESIM = 1"));
    const QByteArray picture = db().stockPicture(pictured);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Eight threads each run 15 rounds of search, login lookups and picture reads against the one
    // handle. Exceptions are counted as failures instead of ending the thread.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            try {
                for (int i = 0; i < 15; ++i) {
                    const TableData r
                        = db().searchStock(QStringLiteral("BALATA"), DevDemoDealerCarino, 0);
                    if (r.rowCount() != expected.rowCount())
                        ++failures;
                    if (!db().loginRecord(QString::fromLatin1(DevDemoDealerMachineId), false).Varmi)
                        ++failures;
                    // every thread registers the same new computer at once
                    if (!db().loginRecord(QStringLiteral("RACE-PC"), true).Varmi)
                        ++failures;
                    if (!db().loginRecord(QStringLiteral("THREAD-PC-%1").arg(t), true).Varmi)
                        ++failures;
                    // Even rounds read the next item, which may have no picture, so only odd
                    // rounds on the pictured item count an empty result as a failure.
                    if (db().stockPicture(pictured + (i % 2 ? 0 : 1)).isEmpty() && i % 2)
                        ++failures;
                }
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
                ++failures;
            }
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    // Racing registrations of one computer must leave exactly one row, and each thread's own
    // computer one row each, eight in all.
    EXPECT_EQ(
        scalar(db(),
               QStringLiteral("SELECT COUNT(*) FROM KULLANICI WHERE BILGISAYARID = 'RACE-PC'"))
            .toInt(),
        1);
    EXPECT_EQ(scalar(db(),
                     QStringLiteral(
                         "SELECT COUNT(*) FROM KULLANICI WHERE BILGISAYARID LIKE 'THREAD-PC-%'"))
                  .toInt(),
              8);
    EXPECT_EQ(db().stockPicture(pictured), picture);
}
