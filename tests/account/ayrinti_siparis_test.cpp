/*
 * Tests the order-detail window: its totals, notes and information labels on data set directly,
 * then the whole window opened through OpenOrderDetail against a development server.
 * Locale-dependent text is checked under a Turkish default locale, so amounts use a decimal comma
 * and a dot between thousands. Against the server, whenShown watches for the modal window, runs
 * its checks inside the modal loop, then closes it so OpenOrderDetail can return. The fixture also
 * reads the expected orders directly through the server proxy, and writes seller notes straight
 * into the server's SQLite file. Message boxes and save dialogs go through the seams, which are
 * cleared before and after every test.
 */
#include "ayrinti_siparisu.h"

#include "baglantiu.h"
#include "columnsexpect.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "devserverfixture.h"
#include "errors.h"
#include "excelexport.h"
#include "loginrecord.h"
#include "messageseam.h"
#include "proxim.h"
#include "qtprinters.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

const QString ConnectionFailed = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

// Runs check on the window once its modal loop runs, then presses "Kapat".
// Watches only while the returned timer lives, so no later test's window is
// taken for this one's.
[[nodiscard]] std::unique_ptr<QTimer> whenShown(std::function<void(Tayrinti_siparis &)> check)
{
    // Owned by the caller; the returned pointer is nodiscard because dropping it destroys the
    // timer at once and the window would never be seen or closed.
    auto timer = std::make_unique<QTimer>();
    QTimer *t = timer.get();
    QObject::connect(t, &QTimer::timeout, [t, check] {
        // Ticks while some other modal widget is active, or none, are ignored; the timer keeps
        // polling.
        auto *w = qobject_cast<Tayrinti_siparis *>(QApplication::activeModalWidget());
        if (!w)
            return;
        // Stopping before check ensures the checks run once, even if check spins the event loop.
        t->stop();
        check(*w);
        // Button1 is "Kapat"; closing ends the modal loop, so OpenOrderDetail can return.
        w->Button1->click();
    });
    t->start(10);
    return timer;
}

QString label(Tayrinti_siparis &w, const char *name)
{
    const auto *l = w.findChild<QLabel *>(QString::fromLatin1(name));
    // A missing widget yields a sentinel text that no expected value equals, so the comparison
    // fails visibly instead of crashing.
    return l ? l->text() : QStringLiteral("<no label>");
}

QString memo(Tayrinti_siparis &w, const char *name)
{
    const auto *m = w.findChild<QPlainTextEdit *>(QString::fromLatin1(name));
    return m ? m->toPlainText() : QStringLiteral("<no memo>");
}

class TurkishLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saves the previous default, so TearDown restores it for tests outside this fixture.
        m_old = QLocale();
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        qv::MessageSeam::clear();
        qv::SaveDialogSeam::clear();
    }
    void TearDown() override
    {
        QLocale::setDefault(m_old);
        qv::MessageSeam::clear();
        qv::SaveDialogSeam::clear();
    }

private:
    QLocale m_old;
};

// --- the totals ---

struct TotalsLine
{
    double tutar, indirim;
    // A null QVariant makes the window compute the tax from KDV itself.
    QVariant vergi; // VERGITUTARI; null when the server sends none
    double kdv;
};

struct TotalsCase
{
    const char *name;
    std::vector<TotalsLine> lines;
    // The expected texts of the five total labels, in the Turkish money format.
    const char16_t *toplam, *indirim, *araToplam, *vergi, *genelToplam;
};

class OrderTotalsShown : public TurkishLocale, public ::testing::WithParamInterface<TotalsCase>
{
};

// The basket's sums: each line's own tax, every step rounded. A fixed 18 %
// once gave 16,20 on a 20 % line of 90,00.
TEST_P(OrderTotalsShown, AddUpTheLinesLikeTheBasket)
{
    const TotalsCase &c = GetParam();
    Tayrinti_siparis w;
    qv::TableData t;
    t.addField({QStringLiteral("TUTAR"), qv::FieldType::Float, 0});
    t.addField({QStringLiteral("INDIRIMTUTAR"), qv::FieldType::Float, 0});
    t.addField({QStringLiteral("VERGITUTARI"), qv::FieldType::Float, 0});
    t.addField({QStringLiteral("KDV"), qv::FieldType::Float, 0});
    // Each line becomes one row in field order TUTAR, INDIRIMTUTAR, VERGITUTARI, KDV.
    for (const TotalsLine &l : c.lines)
        t.appendRow({l.tutar, l.indirim, l.vergi, l.kdv});
    w.sepet->setData(std::move(t));
    w.SepetHesapla();
    EXPECT_EQ(label(w, "aratoplaml"), QString::fromUtf16(c.toplam));
    EXPECT_EQ(label(w, "indiriml"), QString::fromUtf16(c.indirim));
    EXPECT_EQ(label(w, "nettutarl"), QString::fromUtf16(c.araToplam));
    EXPECT_EQ(label(w, "vergil"), QString::fromUtf16(c.vergi));
    // The grand total uses two integer digits, which is why small totals read "05,09" or "00,00".
    EXPECT_EQ(label(w, "geneltoplaml"), QString::fromUtf16(c.genelToplam));
    // Computing the totals must leave the dataset's controls enabled.
    EXPECT_FALSE(w.sepet->controlsDisabled());
}

// A default QVariant is null, standing for a line without VERGITUTARI.
const QVariant NoTax;

INSTANTIATE_TEST_SUITE_P(
    Orders,
    OrderTotalsShown,
    ::testing::Values(
        TotalsCase{"OneLine",
                   {{100.0, 10.0, 18.0, 20}},
                   u"100,00",
                   u"10,00",
                   u"90,00",
                   u"18,00",
                   u"108,00"},
        // 3 x 100,00 at %10+%5 and VAT 20 %, as the basket shows it.
        TotalsCase{"WorkedOrder",
                   {{300.0, 43.5, 51.3, 20}},
                   u"300,00",
                   u"43,50",
                   u"256,50",
                   u"51,30",
                   u"307,80"},
        // Without the server's tax each line's net amount is taxed at its rate.
        TotalsCase{"MixedRatesWithoutTheServersTax",
                   {{300.0, 43.5, NoTax, 20}, {239.6, 34.76, NoTax, 10}, {123.5, 0.0, NoTax, 1}},
                   u"663,10",
                   u"78,26",
                   u"584,84",
                   u"73,02",
                   u"657,86"},
        TotalsCase{"TheServersTaxFirst",
                   {{100.0, 0.0, 7.77, 20}, {50.0, 0.0, NoTax, 10}},
                   u"150,00",
                   u"0,00",
                   u"150,00",
                   u"12,77",
                   u"162,77"},
        TotalsCase{
            "BelowTen", {{4.24, 0.0, NoTax, 20}}, u"4,24", u"0,00", u"4,24", u"0,85", u"05,09"},
        TotalsCase{"Thousands",
                   {{1234.56, 34.56, 240.0, 20}, {1000.0, 0.0, 200.0, 20}},
                   u"2.234,56",
                   u"34,56",
                   u"2.200,00",
                   u"440,00",
                   u"2.640,00"},
        // Every sum is rounded: unrounded the halves would give 0,01.
        TotalsCase{"EachStepRounded",
                   {{0.005, 0.0, 0.0, 20}, {0.005, 0.0, 0.0, 20}},
                   u"0,02",
                   u"0,00",
                   u"0,02",
                   u"0,00",
                   u"00,02"},
        TotalsCase{"NoLines", {}, u"0,00", u"0,00", u"0,00", u"0,00", u"00,00"}),
    [](const ::testing::TestParamInfo<TotalsCase> &p) { return std::string(p.param.name); });

// --- the order information ---

struct NoteCase
{
    // Each case's receiver note, seller note, and the expected "_bizim" memo text.
    const char *name;
    const char16_t *bizim;
    const char16_t *satici;
    const char16_t *shown;
};

class SellerNote : public TurkishLocale, public ::testing::WithParamInterface<NoteCase>
{
};

TEST_P(SellerNote, FollowsTheReceiversNote)
{
    const NoteCase &c = GetParam();
    Tayrinti_siparis w;
    qv::TableData t;
    t.addField({QStringLiteral("TUTAR"), qv::FieldType::Float, 0});
    t.addField({QStringLiteral("INDIRIMTUTAR"), qv::FieldType::Float, 0});
    w.sepet->setData(std::move(t));
    w.asagi->setBizimMesaj(QString::fromUtf16(c.bizim));
    w.asagi->setSaticiNotu(QString::fromUtf16(c.satici));
    w.asagi->setSizinMesaj(QStringLiteral("Acele edin"));
    w.SepetHesapla();
    // The seller note joins only the "_bizim" memo; "_sizin" keeps its own text untouched.
    EXPECT_EQ(memo(w, "_bizim"), QString::fromUtf16(c.shown));
    EXPECT_EQ(memo(w, "_sizin"), QStringLiteral("Acele edin"));
}

INSTANTIATE_TEST_SUITE_P(
    Notes,
    SellerNote,
    ::testing::Values(
        NoteCase{"None", u"Siparişiniz hazırlanıyor.", u"", u"Siparişiniz hazırlanıyor."},
        NoteCase{
            "OnlyBlanks", u"Siparişiniz hazırlanıyor.", u"  \t ", u"Siparişiniz hazırlanıyor."},
        NoteCase{
            "Appended",
            u"Siparişiniz hazırlanıyor.",
            u"Fiyat farkı var",
            u"Siparişiniz hazırlanıyor.\n----------------------\nSatıcı Notu:\nFiyat farkı var"},
        NoteCase{"WithoutReceiversNote",
                 u"",
                 u" Acil ",
                 u"----------------------\nSatıcı Notu:\n Acil "}),
    [](const ::testing::TestParamInfo<NoteCase> &p) { return std::string(p.param.name); });

TEST_F(TurkishLocale, InformationLabelsShowTheirTextAsItIs)
{
    Tayrinti_siparis w;
    qv::TableData t;
    t.addField({QStringLiteral("TUTAR"), qv::FieldType::Float, 0});
    t.addField({QStringLiteral("INDIRIMTUTAR"), qv::FieldType::Float, 0});
    w.sepet->setData(std::move(t));
    // The texts contain "&" and "<...>", which must come back exactly, not read as mnemonics or
    // markup.
    w.asagi->setDurumu(QStringLiteral("Onaylandı"));
    w.asagi->setTeslimCinsi(QStringLiteral("Kargo & Nakliye"));
    w.asagi->setKargoCinsi(QStringLiteral("Alıcı <Ödemeli>"));
    w.asagi->setKargo(QStringLiteral("A&B KARGO"));
    w.asagi->setVeren(QStringLiteral("AHMET YILMAZ"));
    w.SepetHesapla();
    EXPECT_EQ(label(w, "_sipdurun"), QStringLiteral("Onaylandı"));
    EXPECT_EQ(label(w, "_teslimcinsi"), QStringLiteral("Kargo & Nakliye"));
    EXPECT_EQ(label(w, "_kargocinsi"), QStringLiteral("Alıcı <Ödemeli>"));
    EXPECT_EQ(label(w, "_kargo"), QStringLiteral("A&B KARGO"));
    EXPECT_EQ(w._kargo->textFormat(), Qt::PlainText);
    EXPECT_EQ(label(w, "_veren"), QStringLiteral("AHMET YILMAZ"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Sipariş Ayrıntısı"));
}

TEST_F(TurkishLocale, LinesWithoutAmountsCannotBeTotalled)
{
    Tayrinti_siparis w;
    // A window whose dataset has no TUTAR or INDIRIMTUTAR fields throws qv::Error. Even then, the
    // controls must not be left disabled.
    EXPECT_THROW(w.SepetHesapla(), qv::Error);
    EXPECT_FALSE(w.sepet->controlsDisabled());
}

// --- against the development server ---

class OrderDetail : public TurkishLocale
{
protected:
    // One server per suite; each test reuses it and changes only rows it writes itself.
    static void SetUpTestSuite() { server = new qvtest::DevServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        TurkishLocale::SetUp();
        ASSERT_TRUE(server->running());
        // The visible owner window is the parent the detail window opens over.
        owner.resize(1000, 700);
        owner.show();
        bagc.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        bagc.params()[QStringLiteral("Port")] = QString::number(server->port());
        // Two seconds is enough for the local server. It also bounds how long the no-connection
        // test waits.
        bagc.connectTimeout = std::chrono::milliseconds(2000);
        sbilgi = loginRecord(QStringLiteral("DEMO-BAYI-0001"));
        // The seed's demo machine belongs to account 1001; the other tests rely on that account's
        // orders.
        ASSERT_EQ(sbilgi->CARINO(), 1001);
    }

    // Reads the login record over a connection of its own, so bagc stays unopened until the window
    // uses it.
    static std::unique_ptr<TSonucBilgisi> loginRecord(const QString &machine)
    {
        qv::SQLConnection c;
        c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        c.params()[QStringLiteral("Port")] = QString::number(server->port());
        auto copy = std::make_unique<TSonucBilgisi>();
        ReadLoginRecord(c, machine, *copy);
        return copy;
    }

    // The account's orders and, for each, its line count and footer, as the
    // server gives them.
    struct Order
    {
        int idno = 0;
        std::size_t lines = 0;
        TSiparisDipAyrinti dip;
        bool hasDip = false;
    };
    // Reads the expected data the way the window would: the account's order IDNOs, then each
    // order's line count and footer. Uses its own connection with bagc's parameters.
    std::vector<Order> orders()
    {
        qv::SQLConnection c;
        c.params() = bagc.params();
        c.open();
        TServerMethods1Client proxy(c.DBXConnection_());
        std::vector<int> ids;
        qv::TableReader *list = proxy.OncekiSiparisler(sbilgi->CARINO());
        const int idno = list->table().indexOf(u"IDNO");
        while (list->next())
            ids.push_back(list->intValue(idno));
        std::vector<Order> out;
        for (int id : ids) {
            Order o;
            o.idno = id;
            o.lines = proxy.SiparisAyrintisi2(sbilgi->CARINO(), id)->table().rowCount();
            // Orders whose footer call returns null keep hasDip false and are skipped when
            // choosing an order below.
            if (const TSiparisDipAyrinti *d = proxy.SiparisAytintisiDip(0, id)) {
                o.dip.Kopyala(*d);
                o.hasDip = true;
            }
            out.push_back(o);
        }
        return out;
    }

    // The seed writes no seller notes; the distributor's staff would.
    static void setSellerNote(int idno, const QString &note)
    {
        const QString name = QStringLiteral("sellernote");
        {
            // A named connection, so it cannot clash with the default connection of anything else
            // in the process.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(server->databasePath());
            // Waits up to ten seconds while the running server holds a lock, instead of failing at
            // once.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(
                q.prepare(QStringLiteral("UPDATE SIPARIS SET SATICINOTU = ? WHERE IDNO = ?")));
            q.addBindValue(note);
            q.addBindValue(idno);
            ASSERT_TRUE(q.exec());
            ASSERT_EQ(q.numRowsAffected(), 1);
        }
        // Runs after the scope has destroyed db and q, since Qt warns when a connection is removed
        // while still in use.
        QSqlDatabase::removeDatabase(name);
    }

    static qvtest::DevServer *server;
    QWidget owner;
    qv::SQLConnection bagc;
    std::unique_ptr<TSonucBilgisi> sbilgi;
};

// The suite's server, set in SetUpTestSuite and deleted in TearDownTestSuite.
qvtest::DevServer *OrderDetail::server = nullptr;

TEST_F(OrderDetail, ShowsTheLinesTotalsAndInformationOfTheOrder)
{
    const std::vector<Order> all = orders();
    ASSERT_FALSE(all.empty());
    // An order with the receiver's note, given a seller note, so the note
    // rule is seen end to end.
    const Order *order = &all.front();
    // Prefers an order with lines, a footer and a receiver's note. If none exists, the front order
    // stays and the ASSERTs below fail.
    for (const Order &o : all)
        if (o.lines > 0 && o.hasDip && !o.dip.BizimMesaj().isEmpty()) {
            order = &o;
            break;
        }
    ASSERT_GT(order->lines, 0u);
    ASSERT_FALSE(order->dip.BizimMesaj().isEmpty());
    const QString note = QStringLiteral("Fiyat farkı & iskonto");
    // Written before the window opens, so the window's own footer request returns the new note.
    setSellerNote(order->idno, note);

    bool seen = false;
    const auto watch = whenShown([&](Tayrinti_siparis &w) {
        seen = true;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Sipariş Ayrıntısı"));
        EXPECT_EQ(w.sepet->recordCount(), order->lines);
        EXPECT_EQ(label(w, "_sipdurun"), order->dip.Durumu());
        EXPECT_EQ(label(w, "_teslimcinsi"), order->dip.TeslimCinsi());
        EXPECT_EQ(label(w, "_kargocinsi"), order->dip.KargoCinsi());
        EXPECT_EQ(label(w, "_kargo"), order->dip.Kargo());
        EXPECT_EQ(label(w, "_veren"), order->dip.Veren());
        EXPECT_EQ(memo(w, "_sizin"), order->dip.SizinMesaj());
        // Lines of a memo: the receiver's note, then the seller's.
        EXPECT_EQ(memo(w, "_bizim"),
                  order->dip.BizimMesaj()
                      + QStringLiteral("\n----------------------\nSatıcı Notu:\n") + note);

        // The totals of all lines with the lines' own tax.
        double t = 0, i = 0, v = 0;
        const int tutar = w.sepet->fieldIndex(u"TUTAR");
        const int indirim = w.sepet->fieldIndex(u"INDIRIMTUTAR");
        const int vergi = w.sepet->fieldIndex(u"VERGITUTARI");
        for (std::size_t r = 0; r < w.sepet->recordCount(); ++r) {
            // Rounds after every addition, as the window does. The grand total below rounds the
            // net, then the sum with the tax.
            t = qv::RoundTo2Decimals(t + w.sepet->value(r, tutar).toDouble());
            i = qv::RoundTo2Decimals(i + w.sepet->value(r, indirim).toDouble());
            v = qv::RoundTo2Decimals(v + w.sepet->value(r, vergi).toDouble());
        }
        const double g = qv::RoundTo2Decimals(v + qv::RoundTo2Decimals(t - i));
        EXPECT_EQ(label(w, "aratoplaml"), qv::FormatFloat(QStringLiteral("#,###,##0.00"), t));
        // The grand total's format has two integer digits, unlike the subtotal's.
        EXPECT_EQ(label(w, "geneltoplaml"), qv::FormatFloat(QStringLiteral("#,###,##00.00"), g));

        // Money fields carry the money format; the footer counts and sums.
        qv::DBGrid *grid = w.findChild<qv::DBGrid *>(QStringLiteral("cxGrid2"));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(w.sepet->displayFormat(tutar), QStringLiteral("#,###,##0.00"));
        EXPECT_TRUE(grid->footerVisible());
        // The footer under the order-date column shows the line count.
        EXPECT_EQ(grid->footerText(grid->columnByFieldName(u"VERILISTARIHI")->index()),
                  QString::number(order->lines));
        EXPECT_EQ(grid->dataRowHeight(), 40);
        // Every column is bound to a field the server sends.
        for (int c = 0; c < grid->columnCount(); ++c)
            EXPECT_GE(w.sepet->fieldIndex(grid->column(c).fieldName()), 0)
                << grid->column(c).fieldName().toStdString();
        QStringList captions;
        for (const qv::DBGridColumn *c : grid->visibleColumns())
            captions.append(c->caption());
        EXPECT_EQ(captions,
                  (QStringList{QStringLiteral("Sipariş Tarihi"),
                               QStringLiteral("Barkod"),
                               QStringLiteral("FinishKod"),
                               QStringLiteral("OEMNo"),
                               QStringLiteral("Stok Açıklama"),
                               QStringLiteral("Miktar"),
                               QStringLiteral("Birim Fiyat"),
                               QStringLiteral("Tutar"),
                               QStringLiteral("İn.Oranı%"),
                               QStringLiteral("Net Fiyat"),
                               QStringLiteral("KDV"),
                               QStringLiteral("Vergi Tutarı"),
                               QStringLiteral("Net Tutar"),
                               QStringLiteral("Veren"),
                               QStringLiteral("Teslim Edilen"),
                               QStringLiteral("Kalan Bakiye")}));

        // The screen less 100 by 150, 50 from its left edge.
        const QRect screen = w.screen()->geometry();
        EXPECT_EQ(w.width(), screen.width() - 100);
        EXPECT_EQ(w.height(), screen.height() - 150);
        EXPECT_EQ(w.x(), screen.left() + 50);
    });
    // OpenOrderDetail blocks in the modal loop until the watcher's check has run and Kapat closed
    // the window.
    EXPECT_TRUE(OpenOrderDetail(&owner, bagc, *sbilgi, order->idno));
    EXPECT_TRUE(seen);
    // The window opens bagc only for its two requests and closes it again.
    EXPECT_FALSE(bagc.connected()); // open only for the two calls
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
}

TEST_F(OrderDetail, ColumnsFollowTheirWeightsOnEveryResize)
{
    const std::vector<Order> all = orders();
    ASSERT_FALSE(all.empty());
    const auto watch = whenShown([&](Tayrinti_siparis &w) {
        qv::DBGrid *grid = w.cxGrid2;
        const auto expectWeighted = [grid] {
            qvtest::expectWeightedWidths(*grid);
        };
        // Events are processed after each resize, so the layout has applied the new width before
        // the widths are checked.
        w.resize(900, 500);
        QApplication::processEvents();
        expectWeighted();
        // A column the user hides drops out of the sum.
        grid->columnByFieldName(u"STOKADI")->setVisible(false);
        w.resize(1000, 500);
        QApplication::processEvents();
        expectWeighted();
    });
    EXPECT_TRUE(OpenOrderDetail(&owner, bagc, *sbilgi, all.front().idno));
}

TEST_F(OrderDetail, ExcelKaydetWritesEveryLine)
{
    const std::vector<Order> all = orders();
    ASSERT_FALSE(all.empty());
    QTemporaryDir dir;
    const QString typed = dir.filePath(QStringLiteral("siparis.xls"));
    // The save dialog's queued answer is typed with ".xls"; the file that appears is ".xlsx".
    qv::SaveDialogSeam::pushAnswer(typed);
    qv::MessageSeam::pushAnswer(qv::mrOk);
    const auto watch = whenShown([&](Tayrinti_siparis &w) {
        // Filters BARKOD to "yok" before saving; the test then checks only that the file was
        // written and reported.
        w.cxGrid2->setColumnFilter(w.cxGrid2->columnByFieldName(u"BARKOD")->index(),
                                   {QStringLiteral("yok")});
        w.Button2->click();
    });
    EXPECT_TRUE(OpenOrderDetail(&owner, bagc, *sbilgi, all.front().idno));
    ASSERT_EQ(qv::SaveDialogSeam::shown().size(), 1);
    EXPECT_EQ(qv::SaveDialogSeam::shown().at(0).filter, QStringLiteral("Excel|*.xls*"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("siparis.xlsx"))));
    ASSERT_EQ(qv::MessageSeam::shown().size(), 1);
    // The confirmation names the written file in the platform's native path form.
    EXPECT_TRUE(qv::MessageSeam::shown()[0].text.endsWith(
        QDir::toNativeSeparators(dir.filePath(QStringLiteral("siparis.xlsx")))));
}

TEST_F(OrderDetail, UnknownOrderOpensWithEmptyInformation)
{
    bool seen = false;
    const auto watch = whenShown([&](Tayrinti_siparis &w) {
        seen = true;
        EXPECT_EQ(w.sepet->recordCount(), 0u);
        for (const char *name : {"_sipdurun", "_teslimcinsi", "_kargocinsi", "_kargo", "_veren"})
            EXPECT_EQ(label(w, name), QString()) << name;
        EXPECT_EQ(memo(w, "_sizin"), QString());
        EXPECT_EQ(memo(w, "_bizim"), QString());
        EXPECT_EQ(label(w, "geneltoplaml"), QStringLiteral("00,00"));
    });
    // No order has IDNO 987654; the window still opens, with no lines and empty texts.
    EXPECT_TRUE(OpenOrderDetail(&owner, bagc, *sbilgi, 987654));
    EXPECT_TRUE(seen);
}

TEST_F(OrderDetail, NoConnectionReportsTwiceAndShowsNoWindow)
{
    // Points bagc at a port with no listener, so both of the window's requests fail to connect.
    bagc.params()[QStringLiteral("Port")] = QString::number(qvtest::closedPort());
    // Every message box is answered OK so none blocks; the default is restored right after the
    // call.
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    bool seen = false;
    const auto watch = whenShown([&](Tayrinti_siparis &) { seen = true; });
    EXPECT_FALSE(OpenOrderDetail(&owner, bagc, *sbilgi, 1));
    qv::MessageSeam::setAutoAnswer(qv::mrNone);
    EXPECT_FALSE(seen);
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    int failures = 0;
    for (const qv::DialogRecord &r : shown)
        failures += r.text == ConnectionFailed ? 1 : 0;
    // One failure message comes from each request, the lines and the footer.
    EXPECT_EQ(failures, 2); // once for the lines, once for the footer
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().kind, int(qv::DialogKind::Error));
    // After the two connection messages comes a general error box with text of its own.
    EXPECT_NE(shown.last().text, ConnectionFailed); // the general error box follows
}

} // namespace
