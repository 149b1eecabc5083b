// The development server against hostile or mistaken input: quotes and SQL
// in every text it takes, one account asking for another's rows or acting on
// them, what its log keeps, where it listens, and HTTPS end to end.

#include "devserverfixture.h"
#include "tlstestcert.h"

#include "baglantiu.h"
#include "connection.h"
#include "dataset.h"
#include "errors.h"
#include "mobilstokunit.h"
#include "proxim.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <set>

namespace {

using P = TServerMethods1Client;

const QString kBayi1 = QStringLiteral("DEMO-BAYI-0001"); // account 1001
const QString kBayi2 = QStringLiteral("DEMO-BAYI-0002"); // account 1002
// A salesperson rather than a dealer. It is used where a call needs a salesperson's record, as in
// BakiyeFiyatDegistir and the reports.
const QString kSatici3 = QStringLiteral("DEMO-SATICI-0003");
// The accounts of the two dealers above; the tests check the rows they get back against these
// numbers.
constexpr std::int32_t kA = 1001;
constexpr std::int32_t kB = 1002;
constexpr double kFrom = 45292; // 1 January 2024
constexpr double kTo = 45838;   // 30 June 2025

// Each of these is passed to every text parameter below: quotes of both kinds, statement ends,
// comment markers, LIKE wildcards and non-ASCII letters. Each must be stored or searched as plain
// data and must never change a table.
const QStringList kHostileTexts = {
    QStringLiteral("' OR '1'='1"),
    QStringLiteral("'; DROP TABLE STOK; --"),
    QStringLiteral("x'); DELETE FROM CARI; --"),
    QStringLiteral("\" OR \"\"=\""),
    QStringLiteral("1) OR (1=1"),
    QStringLiteral("%' OR CARINO LIKE '%"),
    QStringLiteral("_%"),
    QStringLiteral("\\'; UPDATE KULLANICI SET SIFRE = 'x' /*"),
    QStringLiteral("ÇĞİ' ÖŞÜ -- ığ"),
};

// Calls that take a record by unique_ptr consume it, so each call gets its own copy and the
// suite's records stay intact.
std::unique_ptr<TSonucBilgisi> copyOf(const TSonucBilgisi &b)
{
    auto c = std::make_unique<TSonucBilgisi>();
    c->Kopyala(b);
    return c;
}

// Copies the reader's table into data the test can keep after the proxy and its connection are
// gone. A null reader throws, and the callers turn that into a test failure.
std::shared_ptr<qv::TableData> rowsOf(qv::TableReader *r)
{
    if (!r)
        throw qv::Error("no reader");
    return std::make_shared<qv::TableData>(r->table());
}

// A missing column throws rather than giving an empty set, so a renamed column cannot let a check
// over every value pass with no values. Duplicate values collapse into one.
std::set<std::int32_t> intsIn(const qv::TableData &t, const char *col)
{
    std::set<std::int32_t> s;
    const int c = t.indexOf(QString::fromLatin1(col));
    if (c < 0)
        throw qv::Error(std::string("no column ") + col);
    for (std::size_t r = 0; r < t.rowCount(); ++r)
        s.insert(t.value(r, c).toInt());
    return s;
}

// The same as intsIn, but for text values such as customer codes.
std::set<QString> textsIn(const qv::TableData &t, const char *col)
{
    std::set<QString> s;
    const int c = t.indexOf(QString::fromLatin1(col));
    if (c < 0)
        throw qv::Error(std::string("no column ") + col);
    for (std::size_t r = 0; r < t.rowCount(); ++r)
        s.insert(t.value(r, c).toString());
    return s;
}

// Only a TCP connect; nothing is sent. The result is true only when connect succeeds, which is all
// the listening test needs.
bool connectsTo(const char *address, std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &addr.sin_addr);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

class SecurityTest : public ::testing::Test
{
protected:
    // Returns the connection unopened; call opens it.
    static std::unique_ptr<qv::SQLConnection> connection()
    {
        auto c = std::make_unique<qv::SQLConnection>();
        c->params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        c->params()[QStringLiteral("Port")] = QString::number(server->port());
        return c;
    }

    // f on a fresh proxy over a fresh connection; results are copied out
    // inside f, before the proxy goes.
    template<class F>
    static auto call(F f)
    {
        // A new connection per call, as the client makes them. The proxy lives only until f
        // returns.
        auto c = connection();
        c->open();
        P proxy(c->DBXConnection_());
        return f(proxy);
    }

    // A single server with 300 seeded items for the whole suite, so the tests share its data and
    // see each other's changes. The three sign-in records are read once and reused by every test.
    static void SetUpTestSuite()
    {
        server = new qvtest::DevServer({"--seed-stock", "300"});
        bayi1 = new TSonucBilgisi;
        bayi2 = new TSonucBilgisi;
        satici3 = new TSonucBilgisi;
        call([](P &p) {
            bayi1->Kopyala(*p.BuyukGetir(kBayi1));
            bayi2->Kopyala(*p.BuyukGetir(kBayi2));
            satici3->Kopyala(*p.BuyukGetir(kSatici3));
        });
    }
    // The records are freed first and the server last; setting server to null matches its initial
    // value.
    static void TearDownTestSuite()
    {
        delete bayi1;
        delete bayi2;
        delete satici3;
        delete server;
        server = nullptr;
    }

    // A read of the server's database beside the server.
    static QVariant scalar(const QString &sql, const QVariantList &binds = {})
    {
        // A unique connection name per read, so reads never collide. The connection is read-only
        // with a 5000 ms busy timeout, so a read that meets the server's write lock waits instead
        // of failing.
        const QString name = QUuid::createUuid().toString();
        QVariant v;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(server->databasePath());
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
            if (!db.open())
                throw qv::Error("cannot open the server's database");
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &b : binds)
                q.addBindValue(b);
            if (!q.exec())
                throw qv::Error("query failed: " + sql);
            // Only the first column of the first row is returned. A query with no rows gives a
            // null QVariant.
            if (q.next())
                v = q.value(0);
        }
        QSqlDatabase::removeDatabase(name);
        return v;
    }

    // Rows of the tables no call in these tests may change, and the schema.
    static std::vector<qint64> untouchable()
    {
        // Row counts of the tables no call may change, plus sqlite_master, which counts the
        // schema's objects. The last count is the number of users whose password equals the value
        // the hostile UPDATE text tries to set. Any difference between two snapshots shows that a
        // statement ran.
        std::vector<qint64> n;
        for (const char *t :
             {"STOK", "CARI", "KULLANICI", "SATICI", "CARI_HAREKET", "sqlite_master"})
            n.push_back(
                scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)).toLongLong());
        n.push_back(scalar(QStringLiteral("SELECT COUNT(*) FROM KULLANICI WHERE SIFRE = 'x'"))
                        .toLongLong());
        return n;
    }

    // Adds one line of item 1 for the given account and returns the largest SIRANO in that
    // account's basket, which is taken to be the new line.
    static std::int32_t basketLineOf(const TSonucBilgisi &who, std::int32_t carino)
    {
        // Any item will do; a dealer gets the account's price whatever it sends.
        const std::int32_t added = call([&](P &p) {
            return p.SepetEkle2(
                copyOf(who), carino, 1, {}, {}, 1, 20, 1, 0, who.Sirano(), 0, 0, 0, 0);
        });
        if (added != 1)
            throw qv::Error("no basket line added");
        const auto t = call([&](P &p) { return p.SepetVer2(carino); });
        return *intsIn(*t, "SIRANO").rbegin();
    }

    // Set in SetUpTestSuite and freed in TearDownTestSuite. The static helpers reach them without
    // a test object.
    static inline qvtest::DevServer *server = nullptr;
    static inline TSonucBilgisi *bayi1 = nullptr;
    static inline TSonucBilgisi *bayi2 = nullptr;
    static inline TSonucBilgisi *satici3 = nullptr;
};

// ---- text parameters stay values --------------------------------------------

TEST_F(SecurityTest, QuotesAndSqlInEveryTextParameterAreOnlyValues)
{
    // A snapshot taken before any hostile text is sent; it is compared at the end of the test.
    const auto before = untouchable();
    // One method and the text parameters it receives; the lambda passes the same hostile text to
    // each of them.
    struct Case
    {
        const char *method;
        std::function<void(P &, const QString &)> call;
    };
    const Case cases[] = {
        {"BuyukGetir idsi",
         [](P &p, const QString &s) {
             // An unknown id must still give a record, but one that says nobody: not found and no
             // password.
             const TSonucBilgisi *b = p.BuyukGetir(s);
             ASSERT_NE(b, nullptr);
             EXPECT_FALSE(b->Varmi());
             EXPECT_TRUE(b->SIFRE().isEmpty());
         }},
        {"StokAraGetir kod",
         [](P &p, const QString &s) {
             // The search answers with a reader even when the text contains quotes or SQL.
             EXPECT_NE(p.StokAraGetir(s, copyOf(*bayi1)), nullptr);
         }},
        {"SepetEkle2 barkod, stokadi",
         [](P &p, const QString &s) {
             // The answer is not checked here; what counts is that no error is raised and no
             // protected table changes.
             p.SepetEkle2(copyOf(*bayi1), kA, 1, s, s, 1, 20, 1, 0, bayi1->Sirano(), 0, 0, 0, 0);
         }},
        {"SepetGuncelle2 barkod, stokadi",
         [](P &p, const QString &s) {
             p.SepetGuncelle2(
                 copyOf(*bayi1), kA, 1, s, s, 2, 20, 1, 0, bayi1->Sirano(), 0, 0, 0, 0);
         }},
        {"SepetSatirSil aciklamam",
         [](P &p, const QString &s) {
             // SIRANO 0 names no line, so no line is deleted and the answer is 0.
             EXPECT_EQ(p.SepetSatirSil(copyOf(*bayi1), 0, s), 0);
         }},
        {"SiparisKaydet _aciklama",
         [](P &p, const QString &s) {
             p.SiparisKaydet(copyOf(*bayi2), kB, 1, 1, s, bayi2->Sirano(), 1);
         }},
        {"BakiyeDuzenle barkod",
         [](P &p, const QString &s) {
             // Line and item 0 name nothing, so no balance line changes and the answer is 0.
             EXPECT_EQ(p.BakiyeDuzenle(copyOf(*bayi1), 0, 0, 0, 1, 1, s), 0);
         }},
        {"BakiyeDegistir barkod",
         [](P &p, const QString &s) {
             EXPECT_EQ(p.BakiyeDegistir(copyOf(*bayi1), 0, 0, 0, 1, 1, s), 0);
         }},
        {"BakiyeFiyatDegistir barkod",
         [](P &p, const QString &s) {
             EXPECT_EQ(p.BakiyeFiyatDegistir(copyOf(*satici3), 0, 0, 0, 1, 1, s, 1, 0), 0);
         }},
        {"CariAra aranan (dealer)",
         [](P &p, const QString &s) {
             // Whatever the search text, a dealer only finds its own account.
             const auto t = rowsOf(p.CariAra(copyOf(*bayi1), s));
             for (std::int32_t carino : intsIn(*t, "CARINO"))
                 EXPECT_EQ(carino, kA);
         }},
        {"CariAra aranan (salesperson)",
         [](P &p, const QString &s) {
             rowsOf(p.CariAra(copyOf(*satici3), s));
         }},
        {"RaporGetir saticiadi",
         [](P &p, const QString &s) {
             std::int64_t size = 0;
             // Report 6 over a single day and report 7 over the whole range; the size that comes
             // back is ignored.
             p.RaporGetir(6, 6, satici3->Sirano(), 0, s, kTo, kTo, size);
             p.RaporGetir(7, 7, satici3->Sirano(), kA, s, kFrom, kTo, size);
         }},
        {"MobilCariBilgisiGetir _idsi",
         [](P &p, const QString &s) {
             // A hostile id finds no customer details at all.
             EXPECT_EQ(p.MobilCariBilgisiGetir(0, s), nullptr);
         }},
        {"every text of the login record",
         [](P &p, const QString &s) {
             // Every text field of bayi1's record is replaced with the hostile text, while its
             // numbers stay as they are.
             const auto forged = [&] {
                 auto b = copyOf(*bayi1);
                 b->setBILGISAYARID(s);
                 b->setADI(s);
                 b->setSIFRE(s);
                 b->setcarikod(s);
                 b->setCariAdi(s);
                 b->setKullanicimail(s);
                 b->setSaticiAdi(s);
                 return b;
             };
             // An unknown computer is nobody: no customers, no changes.
             EXPECT_EQ(rowsOf(p.CariAra(forged(), QString()))->rowCount(), 0u);
             EXPECT_EQ(rowsOf(p.RaporAlinanSiparisler(forged(), kFrom, kTo))->rowCount(), 0u);
             EXPECT_EQ(p.SepetHepsiniSil(forged()), 0);
             EXPECT_EQ(p.SepetSayisi(forged()), 0);
             // Stock search still answers for a record from an unknown computer.
             EXPECT_NE(p.StokAraGetir(QStringLiteral("FREN"), forged()), nullptr);
             rowsOf(p.BalonGetir(forged()));
             EXPECT_NE(p.TusSonuclariVer(forged()), nullptr);
         }},
    };
    // A's basket before the test: the adds above may make it grow, but nothing may empty it.
    const qint64 basketOfA
        = scalar(QStringLiteral("SELECT COUNT(*) FROM SEPET WHERE CARINO = ?"), {kA}).toLongLong();
    for (const QString &s : kHostileTexts) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.method) + " with " + s.toStdString());
            try {
                // An error in one case becomes a failure without stopping the other cases or
                // texts.
                call([&](P &p) { c.call(p, s); });
            } catch (const qv::Error &e) {
                ADD_FAILURE() << e.what();
            }
        }
        // Mails keep every text exactly as sent.
        QStringList texts;
        // Seventeen distinct texts, the hostile text followed by an index, so a value stored in
        // the wrong column shows as a mismatch.
        for (int i = 0; i < 17; ++i)
            texts << s + QString::number(i);
        const auto stored = [&](std::int32_t sirano) {
            QStringList l;
            // The columns in the same order as MailGonserCariNormal's parameters, so stored(...)
            // can be compared with texts position by position.
            for (const char *col : {"BILGISAYARID",
                                    "BASLIK",
                                    "FIRMAADI",
                                    "ADRES1",
                                    "ADRES2",
                                    "ILCE",
                                    "SEHIR",
                                    "TELEFON",
                                    "FAX",
                                    "VD",
                                    "VN",
                                    "YETKILI",
                                    "KULLANICIADI",
                                    "SIFRE",
                                    "MAIL",
                                    "KARGOAMBAR",
                                    "KONU"})
                l << scalar(QStringLiteral("SELECT %1 FROM GELEN_MAIL WHERE SIRANO = ?")
                                .arg(QLatin1String(col)),
                            {sirano})
                         .toString();
            return l;
        };
        const std::int32_t normal = call([&](P &p) {
            return p.MailGonserCariNormal(texts[0],
                                          texts[1],
                                          texts[2],
                                          texts[3],
                                          texts[4],
                                          texts[5],
                                          texts[6],
                                          texts[7],
                                          texts[8],
                                          texts[9],
                                          texts[10],
                                          texts[11],
                                          texts[12],
                                          texts[13],
                                          texts[14],
                                          texts[15],
                                          texts[16]);
        });
        // A positive answer is the SIRANO of the stored mail, which stored reads back.
        ASSERT_GT(normal, 0);
        EXPECT_EQ(stored(normal), texts);
        const std::int32_t request = call([&](P &p) {
            return p.MailGonserCari(texts[0],
                                    texts[1],
                                    texts[2],
                                    texts[3],
                                    texts[4],
                                    texts[5],
                                    texts[6],
                                    texts[7],
                                    texts[8],
                                    texts[9],
                                    texts[10],
                                    texts[11],
                                    texts[12],
                                    texts[13],
                                    texts[14],
                                    texts[15]);
        });
        ASSERT_GT(request, 0);
        // MailGonserCari takes only 16 texts, so KONU, the 17th column, is left out of the
        // comparison.
        EXPECT_EQ(stored(request).mid(0, 16), texts.mid(0, 16));
    }
    // Equal counts show that no hostile text dropped, deleted or added rows, or changed a
    // password.
    EXPECT_EQ(untouchable(), before);
    // The forged records cleared nothing; the dealer's own adds are the only change.
    EXPECT_GE(
        scalar(QStringLiteral("SELECT COUNT(*) FROM SEPET WHERE CARINO = ?"), {kA}).toLongLong(),
        basketOfA);
    // The server must still be running after every hostile text.
    EXPECT_TRUE(server->running());
}

TEST_F(SecurityTest, StockSearchWithHundredsOfWordsIsAnswered)
{
    // Every word becomes a term of the statement; a long text must still be
    // one answer, not an error of the database.
    for (const int n : {10, 600, 5000}) {
        SCOPED_TRACE(n);
        QStringList words;
        // Words such as W17X are expected to match no item, so every search must come back as an
        // empty answer rather than an error.
        for (int i = 0; i < n; ++i)
            words << QStringLiteral("W%1X").arg(i);
        try {
            const auto t = call(
                [&](P &p) { return p.StokAraGetir(words.join(QLatin1Char(' ')), copyOf(*bayi1)); });
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->rowCount(), 0u);
        } catch (const qv::Error &e) {
            ADD_FAILURE() << e.what();
        }
    }
    // Repeated words and words that start another change nothing.
    const auto once
        = call([](P &p) { return p.StokAraGetir(QStringLiteral("FREN"), copyOf(*bayi1)); });
    QString repeated;
    // 800 repetitions make 1600 words, of which FRE only starts FREN. The result must be the same
    // items as FREN alone.
    for (int i = 0; i < 800; ++i)
        repeated += QStringLiteral("FRE FREN ");
    const auto many = call([&](P &p) { return p.StokAraGetir(repeated, copyOf(*bayi1)); });
    // The single search must find something, so that the comparison below is not between two empty
    // sets.
    ASSERT_GT(once->rowCount(), 0u);
    EXPECT_EQ(intsIn(*many, "STOK_STOKNO"), intsIn(*once, "STOK_STOKNO"));
}

// ---- one account never sees or changes another's ------------------------------

TEST_F(SecurityTest, AnAccountsRowsComeOnlyForThatAccount)
{
    // Gives each account an open basket line, so SepetVer2 has rows for the check that its result
    // is not empty.
    basketLineOf(*bayi1, kA);
    basketLineOf(*bayi2, kB);
    const auto ordersOf = [](std::int32_t carino) {
        return intsIn(*call([&](P &p) { return rowsOf(p.OncekiSiparisler(carino)); }), "IDNO");
    };
    const std::set<std::int32_t> ordersA = ordersOf(kA), ordersB = ordersOf(kB);
    ASSERT_FALSE(ordersA.empty());
    ASSERT_FALSE(ordersB.empty());
    // Returns the IDNO of the first statement row whose TURADI contains FATURA once upper-cased;
    // returns 0 if there is none.
    const auto invoiceOf = [](std::int32_t carino) {
        const auto t = call([&](P &p) { return rowsOf(p.CariEkstreVer(carino)); });
        const int tur = t->indexOf(u"TURADI");
        for (std::size_t r = 0; r < t->rowCount(); ++r)
            if (t->value(r, tur).toString().toUpper().contains(QStringLiteral("FATURA")))
                return t->value(r, t->indexOf(u"IDNO")).toInt();
        return 0;
    };
    const std::int32_t invoiceA = invoiceOf(kA), invoiceB = invoiceOf(kB);
    ASSERT_NE(invoiceA, 0);
    ASSERT_NE(invoiceB, 0);

    // Each read asks for account A; its rows must be A's and none of B's.
    struct Case
    {
        const char *method;
        std::function<std::shared_ptr<qv::TableData>(P &)> read;
        const char *column;                   // the account or document column
        std::function<bool(std::int32_t)> ok; // for every value of the column
        bool mayBeEmpty;
    };
    // For reads that list account numbers: every value must be A.
    const auto isA = [](std::int32_t v) {
        return v == kA;
    };
    // For reads that list order numbers: every value must be one of A's orders.
    const auto orderOfA = [&](std::int32_t v) {
        return ordersA.count(v) == 1;
    };
    // The cases with another account's order or invoice accept no value at all, so they pass only
    // with no rows; that is why they may be empty.
    const Case cases[] = {
        {"SepetVer2", [](P &p) { return p.SepetVer2(kA); }, "CARINO", isA, false},
        {"OncekiSiparisler",
         [](P &p) { return rowsOf(p.OncekiSiparisler(kA)); },
         "CARINO",
         isA,
         false},
        {"CariEkstreVer", [](P &p) { return rowsOf(p.CariEkstreVer(kA)); }, "CARINO", isA, false},
        {"SiparisAyrintisi2 own order",
         [&](P &p) { return rowsOf(p.SiparisAyrintisi2(kA, *ordersA.begin())); },
         "CARINO",
         isA,
         false},
        {"SiparisAyrintisi2 another's order",
         [&](P &p) { return rowsOf(p.SiparisAyrintisi2(kA, *ordersB.begin())); },
         "CARINO",
         [](std::int32_t) { return false; },
         true},
        {"BakiyelerVer2", [](P &p) { return rowsOf(p.BakiyelerVer2(kA)); }, "IDNO", orderOfA, true},
        {"TumSiparislerVer",
         [](P &p) { return rowsOf(p.TumSiparislerVer(kA, 0)); },
         "IDNO",
         orderOfA,
         false},
        {"FaturaGetir own invoice",
         [&](P &p) { return rowsOf(p.FaturaGetir(kA, invoiceA)); },
         "STOKHAR_CARINO",
         isA,
         false},
        {"FaturaGetir another's invoice",
         [&](P &p) { return rowsOf(p.FaturaGetir(kA, invoiceB)); },
         "STOKHAR_CARINO",
         [](std::int32_t) { return false; },
         true},
        {"CariAra",
         [](P &p) { return rowsOf(p.CariAra(copyOf(*bayi1), QString())); },
         "CARINO",
         isA,
         false},
        {"CariSepetVer",
         [](P &p) { return rowsOf(p.CariSepetVer(copyOf(*bayi1), 1)); },
         "CARINO",
         isA,
         true},
        {"RaporAlinanSiparisler",
         [](P &p) { return rowsOf(p.RaporAlinanSiparisler(copyOf(*bayi1), kFrom, kTo)); },
         "CARINO",
         isA,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        // Each read gets a proxy of its own; a null table fails the case before its columns are
        // read.
        const auto t = call(c.read);
        ASSERT_NE(t, nullptr);
        if (!c.mayBeEmpty) {
            EXPECT_GT(t->rowCount(), 0u);
        }
        for (std::int32_t v : intsIn(*t, c.column))
            EXPECT_TRUE(c.ok(v)) << c.column << " " << v;
    }

    // Stock movements of items A bought are A's invoice lines alone.
    const auto itemsOfA
        = intsIn(*call([](P &p) { return rowsOf(p.TumSiparislerVer(kA, 0)); }), "STOKNO");
    std::size_t movements = 0;
    // Only items from A's orders are looked up, and across all of them there must be at least one
    // movement.
    for (std::int32_t stokno : itemsOfA) {
        const auto t = call([&](P &p) { return p.StokHareketVer(kA, stokno); });
        movements += t->rowCount();
        // Every movement of these items that A may see carries A's customer code.
        for (const QString &code : textsIn(*t, "STOKCARIKOD"))
            EXPECT_EQ(code, bayi1->carikod()) << "item " << stokno;
    }
    EXPECT_GT(movements, 0u);
    // A's account together with one of B's orders gives no order footer.
    EXPECT_EQ(call([&](P &p) { return p.SiparisAytintisiDip(kA, *ordersB.begin()) != nullptr; }),
              false);
    std::int64_t size = 0;
    // A customer user's number does not open another account's report.
    EXPECT_EQ(call([&](P &p) {
                  // A dealer user's number together with account B gives no report stream, so
                  // has_value is false.
                  return qv::DownloadStream(
                             p.RaporGetir(7, 7, bayi1->Sirano(), kB, {}, kFrom, kTo, size), size)
                      .has_value();
              }),
              false);
    // The details for BAYI1's computer belong to account A.
    const auto details = call([](P &p) {
        const TMobilCariBilgisi *d = p.MobilCariBilgisiGetir(0, kBayi1);
        return d ? d->CARINO() : 0;
    });
    EXPECT_EQ(details, kA);
}

TEST_F(SecurityTest, ADealerCannotChangeAnotherAccount)
{
    // A known open line in B's basket, which the cases below try to change or delete.
    const std::int32_t lineB = basketLineOf(*bayi2, kB);
    const auto balancesB = call([](P &p) { return rowsOf(p.BakiyelerVer2(kB)); });
    // Count, total quantity and total marks of B's open basket, joined into one string, so any
    // change shows up as a different string.
    const auto basketB = [] {
        return scalar(QStringLiteral("SELECT COUNT(*) || '/' || TOTAL(MIKTAR) || '/' || TOTAL(SEC) "
                                     "FROM SEPET WHERE CARINO = ? AND SIPARISNO IS NULL"),
                      {kB})
            .toString();
    };
    // The same idea for B's order lines: their count and total quantity.
    const auto openB = [] {
        return scalar(
                   QStringLiteral("SELECT COUNT(*) || '/' || TOTAL(l.MIKTAR) FROM SIPARIS_SATIR l "
                                  "JOIN SIPARIS o ON o.IDNO = l.IDNO WHERE o.CARINO = ?"),
                   {kB})
            .toString();
    };
    const QString basketBefore = basketB(), openBefore = openB();
    const std::int32_t ordersBefore
        = scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS WHERE CARINO = ?"), {kB}).toInt();

    // BAYI1's own record, and the same record claiming account B.
    const auto own = [] {
        return copyOf(*bayi1);
    };
    // bayi1's record with B's account number and customer code, but still with bayi1's computer id
    // and user number.
    const auto claimingB = [] {
        auto b = copyOf(*bayi1);
        b->setCARINO(kB);
        b->setcarikod(bayi2->carikod());
        return b;
    };
    // An open order line of B (STOKHAR_NO) and its item.
    ASSERT_GT(balancesB->rowCount(), 0u);
    // The first open order line of B and its item; the balance cases aim at this line.
    const std::int32_t balanceLine = balancesB->value(0, balancesB->indexOf(u"STOKHAR_NO")).toInt();
    const std::int32_t balanceItem = balancesB->value(0, balancesB->indexOf(u"STOKNO")).toInt();
    struct Case
    {
        const char *name;
        std::function<std::int32_t(P &)> write;
    };
    const Case cases[] = {
        {"SepetEkle2 for B",
         [&](P &p) {
             return p.SepetEkle2(own(), kB, 1, {}, {}, 5, 20, 1, 0, bayi1->Sirano(), 0, 0, 0, 0);
         }},
        {"SepetEkle2 claiming B",
         [&](P &p) {
             return p.SepetEkle2(
                 claimingB(), kB, 1, {}, {}, 5, 20, 1, 0, bayi1->Sirano(), 0, 0, 0, 0);
         }},
        {"SepetGuncelle2 of B's line",
         [&](P &p) {
             return p.SepetGuncelle2(
                 claimingB(), kB, 1, {}, {}, 9, 20, 1, 0, bayi1->Sirano(), lineB, 0, 0, 0);
         }},
        {"SepetSatirSil of B's line",
         [&](P &p) {
             return p.SepetSatirSil(claimingB(), lineB, {});
         }},
        {"SepetHepsiniSil claiming B",
         [&](P &p) {
             return p.SepetHepsiniSil(claimingB());
         }},
        {"SiparisKaydet for B",
         [&](P &p) {
             return std::int32_t(p.SiparisKaydet(claimingB(), kB, 1, 1, {}, bayi1->Sirano(), 1));
         }},
        {"BakiyeDuzenle of B's line",
         [&](P &p) {
             return p.BakiyeDuzenle(claimingB(), balanceItem, 0, balanceLine, 0, 0, {});
         }},
        {"BakiyeDegistir of B's line",
         [&](P &p) {
             return p.BakiyeDegistir(claimingB(), balanceItem, 0, balanceLine, 1, 1, {});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An answer of 0 means the server changed nothing. The SQL snapshots below confirm it from
        // the database side.
        EXPECT_EQ(call(c.write), 0);
    }
    EXPECT_EQ(basketB(), basketBefore);
    EXPECT_EQ(openB(), openBefore);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS WHERE CARINO = ?"), {kB}).toInt(),
              ordersBefore);

    // The counters of a record claiming B are not B's.
    const auto counters = call([&](P &p) { return rowsOf(p.BalonGetir(claimingB())); });
    // One row of counters; columns 0 and 4 must be zero for a record that only claims B.
    ASSERT_EQ(counters->rowCount(), 1u);
    EXPECT_EQ(counters->value(0, 0).toInt(), 0);
    EXPECT_EQ(counters->value(0, 4).toDouble(), 0.0);
}

// ---- the log ------------------------------------------------------------------

TEST_F(SecurityTest, TheLogKeepsNoPasswordAndNoLoginRecord)
{
    // Distinctive strings, so finding them in the log can only come from this test.
    const QString typed = QStringLiteral("Parola-9c1e");
    const QString asked = QStringLiteral("İstenen-Şifre-7f3a");
    auto record = copyOf(*bayi1);
    record->setSIFRE(typed);
    // Only the log written after this point is searched, so the earlier tests cannot affect the
    // result.
    const qsizetype start = server->log().size();
    call([&](P &p) {
        for (const QString &m : {kBayi1, kBayi2, kSatici3})
            p.BuyukGetir(m);
        p.StokAraGetir(QStringLiteral("FREN"), copyOf(*record));
        rowsOf(p.CariAra(copyOf(*record), QString()));
        p.MobilCariBilgisiGetir(0, kBayi1);
        // asked is the 14th text, the position that the mail test above stores as SIFRE;
        // KULLANICIADI comes just before it.
        p.MailGonserCari(kBayi1,
                         {},
                         {},
                         {},
                         {},
                         {},
                         {},
                         {},
                         {},
                         {},
                         {},
                         {},
                         QStringLiteral("BAYI1"),
                         asked,
                         {},
                         {});
        return 0;
    });
    // A call the server refuses.
    try {
        // A null record is refused; the error is expected and ignored, and the call is used only
        // as the last entry to wait for.
        call([&](P &p) { return p.SepetHepsiniSil(nullptr); });
    } catch (const qv::Error &) {
    }
    // Waits until the refused call appears after start, so every earlier call of this test is
    // already in the log.
    const QString log = server->waitForLog(QStringLiteral("SepetHepsiniSil"), start);
    // The log must reach the mail call, otherwise the checks for absent secrets below would prove
    // nothing.
    ASSERT_TRUE(log.contains(QStringLiteral("MailGonserCari"))) << log.toStdString();
    // Besides both passwords, the log must not hold bayi1's stored password followed by a quote,
    // the record's field name or type name, or a "fields" key.
    for (const QString &secret : {typed,
                                  asked,
                                  bayi1->SIFRE() + QStringLiteral("\""),
                                  QStringLiteral("FSIFRE"),
                                  QStringLiteral("TSonucBilgisi"),
                                  QStringLiteral("\"fields\"")})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString() << "\n" << log.toStdString();
}

// ---- where it listens, and HTTPS ------------------------------------------------

TEST(SecurityListen, OnLoopbackUnlessToldOtherwise)
{
    qvtest::DevServer plain;
    EXPECT_TRUE(plain.log().contains(QStringLiteral("listening on 127.0.0.1:")))
        << plain.log().toStdString();
    EXPECT_TRUE(plain.log().contains(QStringLiteral("web site on 127.0.0.1:")))
        << plain.log().toStdString();
    EXPECT_TRUE(connectsTo("127.0.0.1", plain.port()));
    // Another loopback address reaches a socket bound to every address only.
    EXPECT_FALSE(connectsTo("127.0.0.2", plain.port()));
    EXPECT_FALSE(connectsTo("127.0.0.2", plain.webPort()));

    qvtest::DevServer everywhere({"--address", "0.0.0.0"});
    EXPECT_TRUE(connectsTo("127.0.0.2", everywhere.port()));
}

TEST(SecurityTls, TheDevServerServesHttpsWithItsCertificate)
{
    QTemporaryDir dir;
    // A certificate, its private key and the authority that signed them, all in a temporary
    // directory that is removed at the end.
    const qvtest::TestPki pki = qvtest::makeTestPki(dir.path().toStdString());
    qvtest::DevServer server({"--tls-cert",
                              QString::fromStdString(pki.certificateFile),
                              "--tls-key",
                              QString::fromStdString(pki.privateKeyFile)});
    EXPECT_TRUE(server.log().contains(QStringLiteral("(TLS)"))) << server.log().toStdString();

    // Signs in over a connection with the given Filters and returns the account of BAYI1, so a
    // successful TLS call yields kA.
    const auto login = [&](const QString &filters) {
        qv::SQLConnection c;
        c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        c.params()[QStringLiteral("Port")] = QString::number(server.port());
        c.params()[QStringLiteral("Filters")] = filters;
        c.open();
        P p(c.DBXConnection_());
        return p.BuyukGetir(kBayi1)->CARINO();
    };
    // Trusting the test authority gives a working sign-in over TLS.
    EXPECT_EQ(login(QStringLiteral("{\"TLS\":{\"TrustFile\":\"%1\"}}")
                        .arg(QString::fromStdString(pki.authorityFile))),
              kA);
    try {
        // Without a TLS filter the call must fail, and the error must say that the server accepts
        // only TLS.
        login(QStringLiteral("{}"));
        ADD_FAILURE() << "a plain call was answered";
    } catch (const qv::Error &e) {
        EXPECT_NE(std::string(e.what()).find("accepts only TLS"), std::string::npos) << e.what();
    }

    // Half the pair is a mistake, not a plain server.
    QProcess half;
    // A certificate without its key, both ports at 0 and a database of its own in the temporary
    // directory, so nothing else is touched.
    half.start(qvtest::DevServer::executable(),
               {"--port",
                "0",
                "--web-port",
                "0",
                "--db",
                dir.filePath(QStringLiteral("x.sqlite")),
                "--tls-cert",
                QString::fromStdString(pki.certificateFile)});
    ASSERT_TRUE(half.waitForFinished(30000));
    // The process must end within 30 seconds with exit code 2 instead of serving without TLS.
    EXPECT_EQ(half.exitCode(), 2);
}

} // namespace
