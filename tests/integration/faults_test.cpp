// Faults of the transport between the real client window and the real
// development server, made by a proxy in between. For each: what the user
// sees, that the window works again right after, and that the server's
// basket and orders are exactly as before the call or as after it.

#include "signedinfixture.h"

#include "ONAYSIPU.h"
#include "dataset.h"
#include "dbgrid.h"
#include "faultproxy.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;
using qvtest::Fault;

// Drives the real client window through a fault proxy placed between it and the development
// server, and checks each transport fault from both the user's side and the server's side. Each
// FaultCase names a fault, the server method it hits and a user action. SetUp signs in, points the
// window at the proxy and seeds a basket of three lines, two of them marked, over a direct
// connection. The test then runs the action, matches the message boxes against anchored patterns,
// compares the account's basket and orders (read straight from the server's SQLite file) with the
// state before, and reloads the basket. A second suite rewrites the columns of the previous-orders
// reply and checks the layout the page keeps.
const QString kMachine = QStringLiteral("DEMO-BAYI-0001");
// Shown as the last box once the client gives up. It is escaped when used as a pattern and
// compared verbatim in the column tests.
const QString kNoConnection = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");
// Default per-call timeout; the text of kNoReply expects this same 1000 ms.
constexpr auto kCallTimeout = 1000ms;
// The stock number that AddLine puts in the basket; the After check looks for it on the new line.
constexpr int kStokno = 7;

// --- the server's side, read straight from its database --------------------

struct Line
{
    int sirano = 0;
    int stokno = 0;
    double miktar = 0;
    int sec = 0;
    int siparisno = 0; // 0 while in the basket
    bool operator==(const Line &) const = default;
};

struct Order
{
    int idno = 0;
    std::vector<int> sepetSirano; // the basket lines it took
    bool operator==(const Order &) const = default;
};

// Compared as a whole for the Before outcome, so both vectors must come out in a fixed order,
// which the ORDER BY clauses in readState give.
struct ServerState
{
    std::vector<Line> lines; // the account's, sent or not, by SIRANO
    std::vector<Order> orders;
    bool operator==(const ServerState &) const = default;

    // The lines still in the basket, kept in SIRANO order.
    std::vector<Line> open() const
    {
        std::vector<Line> v;
        for (const Line &l : lines)
            if (!l.siparisno)
                v.push_back(l);
        return v;
    }
};

// Prints a line as sirano/stokno/miktar/sec/siparisno, so failed comparisons of ServerState are
// readable.
std::ostream &operator<<(std::ostream &os, const Line &l)
{
    return os << l.sirano << '/' << l.stokno << '/' << l.miktar << '/' << l.sec << '/'
              << l.siparisno;
}

std::ostream &operator<<(std::ostream &os, const ServerState &s)
{
    os << "lines:";
    for (const Line &l : s.lines)
        os << ' ' << l;
    os << " orders:";
    for (const Order &o : s.orders) {
        os << ' ' << o.idno << '[';
        for (int n : o.sepetSirano)
            os << n << ',';
        os << ']';
    }
    return os;
}

// Reads the account's state over a separate, named SQLite connection to the server's database
// file.
ServerState readState(const qvtest::DevServer &server, int carino)
{
    ServerState s;
    const QString name = QStringLiteral("faults-state");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(server.databasePath());
        db.open();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT SIRANO, STOKNO, MIKTAR, SEC, IFNULL(SIPARISNO, 0) "
                                 "FROM SEPET WHERE CARINO = ? ORDER BY SIRANO"));
        q.addBindValue(carino);
        q.exec();
        while (q.next())
            s.lines.push_back({q.value(0).toInt(),
                               q.value(1).toInt(),
                               q.value(2).toDouble(),
                               q.value(3).toInt(),
                               q.value(4).toInt()});
        // The LEFT JOIN yields one row with a NULL SEPETSIRANO for an order without lines, so such
        // orders are kept with an empty list.
        q.prepare(QStringLiteral("SELECT o.IDNO, l.SEPETSIRANO FROM SIPARIS o LEFT JOIN "
                                 "SIPARIS_SATIR l ON l.IDNO = o.IDNO WHERE o.CARINO = ? "
                                 "ORDER BY o.IDNO, l.SEPETSIRANO"));
        q.addBindValue(carino);
        q.exec();
        while (q.next()) {
            const int idno = q.value(0).toInt();
            // Rows arrive sorted by IDNO, so a new order starts whenever the number changes; rows
            // (5,1), (5,2), (6,NULL) give orders 5[1,2] and 6[].
            if (s.orders.empty() || s.orders.back().idno != idno)
                s.orders.push_back({idno, {}});
            if (!q.value(1).isNull())
                s.orders.back().sepetSirano.push_back(q.value(1).toInt());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return s;
}

// Nothing half-written: every order has lines, and every line an order took
// carries that order's number, and the other way round.
void expectConsistent(const ServerState &s)
{
    for (const Order &o : s.orders) {
        if (o.sepetSirano.empty())
            continue; // seeded history has orders without basket lines
        for (int sirano : o.sepetSirano) {
            // Stays -1 when no line of this account has that SIRANO, which fails the check below.
            int carried = -1;
            for (const Line &l : s.lines)
                if (l.sirano == sirano)
                    carried = l.siparisno;
            EXPECT_EQ(carried, o.idno) << "order " << o.idno << " line " << sirano << "; " << s;
        }
    }
    for (const Line &l : s.lines) {
        if (!l.siparisno)
            continue;
        // The line must appear under the very order that its SIPARISNO names.
        bool listed = false;
        for (const Order &o : s.orders)
            for (int sirano : o.sepetSirano)
                listed = listed || (o.idno == l.siparisno && sirano == l.sirano);
        EXPECT_TRUE(listed) << "line " << l.sirano << " taken by " << l.siparisno << "; " << s;
    }
}

// --- the cases ---------------------------------------------------------------

enum class Action {
    AddLine,    // "Sipariş ekle" in the add-to-basket dialog: SepetEkle2
    SendOrder,  // "Gönder" and "Evet": SiparisKaydet
    MarkAll,    // "Hepsini Seç": SepetSecimGuncelle per line
    ShowBasket, // the basket tab is shown: SepetVer2 in the background
};

// Before means the server must look untouched after the fault; After means the call took effect on
// the server even though the client saw a fault.
enum class Outcome { Before, After };

struct FaultCase
{
    const char *name;
    Fault fault;
    // The server method the fault is set on; it is empty for Refuse, whose faulted count the test
    // does not check.
    const char *method;
    Action action;
    // What the user sees, in order; %1 is the proxy's address. Each is a
    // pattern for the whole text.
    std::vector<QString> shown;
    Outcome outcome;
    // Only the Delay cases set delay; callTimeout replaces the window's per-call timeout in SetUp.
    std::chrono::milliseconds delay = 0ms;
    std::chrono::milliseconds callTimeout = kCallTimeout;
};

std::ostream &operator<<(std::ostream &os, const FaultCase &c)
{
    return os << c.name;
}

// These are patterns rather than texts: brackets, dots and parentheses are escaped, and before
// matching %1 becomes the proxy's escaped address and %2 the method name.
const QString kNoReply = QStringLiteral("No reply from the server within 1000 ms \\[%1\\]");
const QString kClosed
    = QStringLiteral("The server closed the connection while reading the reply \\(.+\\) \\[%1\\]");
const QString kNotJson = QStringLiteral("The reply to TServerMethods1\\.%2 is not valid JSON: .+");
const QString kTooLarge
    = QStringLiteral("The server's reply is larger than 268435456 bytes \\[%1\\]");

// Eleven refused boxes and then the give-up message, twelve in all, since the count must match
// exactly. The give-up text is escaped because its dots would otherwise match any character.
std::vector<QString> refusedThenGivenUp()
{
    std::vector<QString> v(11, QStringLiteral("Connection refused \\[%1\\]"));
    v.push_back(QRegularExpression::escape(kNoConnection));
    return v;
}

// Each case's name becomes its test name, so names must stay unique and valid identifiers. In
// DelayedBeyondTheCall, a 2500 ms delay against the 1000 ms timeout makes the client report no
// reply while the server still performs the call, hence After.
const std::vector<FaultCase> kCases = {
    {"Refused", Fault::Refuse, "", Action::AddLine, refusedThenGivenUp(), Outcome::Before},
    {"AcceptedThenHung", Fault::Hang, "SepetEkle2", Action::AddLine, {kNoReply}, Outcome::Before},
    {"DelayedBeyondTheCall",
     Fault::Delay,
     "SepetEkle2",
     Action::AddLine,
     {kNoReply},
     Outcome::After,
     2500ms},
    // A call's time that the delay and a busy machine together cannot use up.
    {"DelayedWithinTheCall",
     Fault::Delay,
     "SepetEkle2",
     Action::AddLine,
     {},
     Outcome::After,
     300ms,
     60000ms},
    {"RequestCutOff", Fault::CutRequest, "SepetEkle2", Action::AddLine, {kClosed}, Outcome::Before},
    {"ClosedMidReply",
     Fault::CloseMidReply,
     "SepetEkle2",
     Action::AddLine,
     {kClosed},
     Outcome::After},
    {"ReplyTruncated",
     Fault::TruncateReply,
     "SepetEkle2",
     Action::AddLine,
     {kNotJson},
     Outcome::After},
    {"ReplyAnnouncedOverLimit",
     Fault::OversizeReply,
     "SepetEkle2",
     Action::AddLine,
     {kTooLarge},
     Outcome::After},
    {"ReplyStreamedOverLimit",
     Fault::OversizeStream,
     "SepetEkle2",
     Action::AddLine,
     {kTooLarge},
     Outcome::After},
    {"ReplyNotJson", Fault::InvalidJson, "SepetEkle2", Action::AddLine, {kNotJson}, Outcome::After},
    {"SendHung", Fault::Hang, "SiparisKaydet", Action::SendOrder, {kNoReply}, Outcome::Before},
    {"SendRequestCutOff",
     Fault::CutRequest,
     "SiparisKaydet",
     Action::SendOrder,
     {kClosed},
     Outcome::Before},
    {"SendClosedMidReply",
     Fault::CloseMidReply,
     "SiparisKaydet",
     Action::SendOrder,
     {kClosed},
     Outcome::After},
    {"SendDelayedBeyondTheCall",
     Fault::Delay,
     "SiparisKaydet",
     Action::SendOrder,
     {kNoReply},
     Outcome::After,
     2500ms},
    // The marks swallow their errors: nothing is shown, the window shows
    // the marks the server did not get.
    {"MarksHung", Fault::Hang, "SepetSecimGuncelle", Action::MarkAll, {}, Outcome::Before},
    {"BasketReplyNotJson",
     Fault::InvalidJson,
     "SepetVer2",
     Action::ShowBasket,
     {kNotJson},
     Outcome::Before},
};

// Signs in on a server shared by the suite; the proxy forwards to that server's port.
class Faults : public qvtest::SignedInOnServer<100, ::testing::TestWithParam<FaultCase>>
{
protected:
    static void SetUpTestSuite()
    {
        // The base must start the server first, because the proxy is built on its port; teardown
        // runs in the opposite order.
        SignedInOnServer::SetUpTestSuite();
        proxy = new qvtest::FaultProxy(server->port());
    }
    static void TearDownTestSuite()
    {
        delete proxy;
        proxy = nullptr;
        SignedInOnServer::TearDownTestSuite();
    }

    void SetUp() override
    {
        // Clears any fault left by a failed case, so the sign-in and seeding below go through
        // unfaulted.
        proxy->setFault(Fault::None);
        signIn(kMachine);
        // From here on, every call the window makes goes through the proxy.
        qvtest::pointAt(*form().bagc, proxy->port());
        form().bagc->callTimeout = GetParam().callTimeout;
        carino = form().sbilgi->CARINO();
        // Only unsent lines are removed. Sent lines and orders pile up across cases, which is why
        // the checks compare with the state read just before the action.
        qvtest::sql(*server,
                    QStringLiteral("DELETE FROM SEPET WHERE CARINO = ? AND SIPARISNO IS NULL"),
                    {carino});
        // Three lines in the basket, the first two marked, straight on the server.
        qv::SQLConnection c;
        // Seeding goes directly to the server and bypasses the proxy.
        qvtest::pointAt(c, server->port());
        c.open();
        TServerMethods1Client p(c.DBXConnection_());
        for (int i = 0; i < 3; ++i) {
            auto copy = std::make_unique<TSonucBilgisi>();
            copy->Kopyala(*form().sbilgi);
            // Each SepetEkle2 call must return 1 for the seeding to count.
            ASSERT_EQ(p.SepetEkle2(std::move(copy),
                                   carino,
                                   20 + i,
                                   {},
                                   {},
                                   1 + i,
                                   20,
                                   0,
                                   0,
                                   form().sbilgi->Sirano(),
                                   0,
                                   0,
                                   0,
                                   0),
                      1);
        }
        const ServerState s = readState(*server, carino);
        ASSERT_EQ(s.open().size(), 3u);
        // Marks the first two open lines by SIRANO and leaves the third unmarked; SendOrder
        // expects exactly these two to leave the basket.
        p.SepetSecimGuncelle(s.open()[0].sirano, 1);
        p.SepetSecimGuncelle(s.open()[1].sirano, 1);
        // Loads the window's basket so that it matches the server before the action.
        form().LoadBasket();
        ASSERT_EQ(form().sepet->recordCount(), 3u);
        // Messages from sign-in and loading are dropped, so only the action's boxes are counted;
        // mrOk answers any box without blocking.
        qv::MessageSeam::clear();
        qv::MessageSeam::setAutoAnswer(qv::mrOk);
    }
    void TearDown() override
    {
        proxy->setFault(Fault::None);
        SignedInOnServer::TearDown();
        qv::MessageSeam::setAutoAnswer(qv::mrNone);
    }

    // What the application's default error display does with an error that
    // leaves a user action.
    void userAction(const std::function<void()> &action)
    {
        // An exception escaping the action is shown the way the application shows it, so it ends
        // up among the recorded dialogs instead of failing the test.
        try {
            action();
        } catch (const std::exception &e) {
            qv::showDefaultError(e);
        }
    }

    void run(Action a)
    {
        switch (a) {
        case Action::AddLine: {
            // A one-row source dataset holding kStokno, empty texts, KDV 20 and K 0; the After
            // check expects a new line with kStokno and miktar 2.0.
            qv::Dataset source;
            source.addFieldDef({QStringLiteral("STOK_STOKNO"), qv::FieldType::Integer, 0});
            source.addFieldDef({QStringLiteral("BARKOD"), qv::FieldType::String, 30});
            source.addFieldDef({QStringLiteral("ADI"), qv::FieldType::String, 50});
            source.addFieldDef({QStringLiteral("KDV"), qv::FieldType::Integer, 0});
            source.addFieldDef({QStringLiteral("K"), qv::FieldType::Integer, 0});
            source.append({kStokno, QString(), QString(), 20, 0});
            userAction([&] { form().AddToBasket(source, 2, 0, 0, 0, 0, 0); });
            break;
        }
        case Action::SendOrder:
            // Replaces the confirmation dialog's exec. It picks cargo entry 0, sets the combo to
            // index 1 when its index is still 0 or less, then clicks Button1.
            form().execDialog = [](QDialog &d) {
                auto &o = dynamic_cast<TONAYSIP &>(d);
                o.selectKargo(0);
                if (o.kargocombo->currentIndex() <= 0)
                    o.kargocombo->setCurrentIndex(1);
                o.Button1->click();
            };
            userAction([&] { form().Button1Click(); });
            break;
        case Action::MarkAll:
            userAction([&] { form().Button4Click(); });
            break;
        case Action::ShowBasket:
            // Switching away first makes selecting the basket tab a real change, so its background
            // load starts.
            form().sPageControl1->setCurrentWidget(form().sstoklistesi);
            form().sPageControl1->setCurrentWidget(form().ssepet);
            // The window must report idle here; the error box is awaited separately below.
            ASSERT_TRUE(w->idle());
            // The error box follows the completion.
            qvtest::waitUntil([] { return !qv::MessageSeam::shown().isEmpty(); });
            // After the failed load, the grid must stay enabled and attached.
            EXPECT_TRUE(form().cxGrid2->isEnabled());
            EXPECT_TRUE(form().cxGrid2->attached());
            break;
        }
    }

    // Shared by all cases and created in SetUpTestSuite after the server.
    static qvtest::FaultProxy *proxy;
    // The signed-in account, read from the window in SetUp and used to scope every state read.
    int carino = 0;
};

qvtest::FaultProxy *Faults::proxy = nullptr;

TEST_P(Faults, UserSeesTheFaultServerStateIsWholeAndTheWindowWorksOn)
{
    const FaultCase &c = GetParam();
    // Read after SetUp's seeding, so it holds the three open lines.
    const ServerState before = readState(*server, carino);
    proxy->setDelay(c.delay);
    proxy->setFault(c.fault, c.method);
    run(c.action);
    // Read before the fault is cleared, so it reflects only the action's calls; Refuse cases skip
    // the check below.
    const int faulted = proxy->faulted();
    proxy->setFault(Fault::None);
    if (c.fault != Fault::Refuse) {
        EXPECT_GT(faulted, 0) << "the fault never hit " << c.method;
    }

    // What the user saw.
    const QString address
        = QRegularExpression::escape(QStringLiteral("127.0.0.1:%1").arg(proxy->port()));
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    QStringList texts;
    for (const qv::DialogRecord &r : shown)
        texts << r.text;
    // The count must match exactly, so extra or missing boxes fail before any text is matched; the
    // message shows all texts joined by |.
    ASSERT_EQ(texts.size(), qsizetype(c.shown.size())) << texts.join(u'|').toStdString();
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
        QString pattern = c.shown[i];
        pattern.replace(QStringLiteral("%1"), address);
        pattern.replace(QStringLiteral("%2"), QString::fromLatin1(c.method));
        // Anchored, so each pattern must cover the whole text.
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
        EXPECT_TRUE(re.match(texts[qsizetype(i)]).hasMatch())
            << texts[qsizetype(i)].toStdString() << " !~ " << re.pattern().toStdString();
    }
    // Every box must have been raised on the UI thread, including boxes from background loads.
    for (const qv::DialogRecord &r : shown)
        EXPECT_TRUE(r.uiThread);

    // The server: all of the call or none of it.
    const ServerState after = readState(*server, carino);
    expectConsistent(after);
    if (c.outcome == Outcome::Before) {
        // Here the window shows every line as marked while the server kept its earlier marks, yet
        // the server state must still equal the one before.
        if (c.action == Action::MarkAll) {
            // The window shows every line marked; the server kept its marks.
            for (std::size_t r = 0; r < form().sepet->recordCount(); ++r)
                EXPECT_EQ(form().sepet->value(r, form().sepet->fieldIndex(u"SEC")).toInt(), 1);
        }
        EXPECT_EQ(after, before);
    } else if (c.action == Action::AddLine) {
        // Exactly one line is added. Because lines are read in SIRANO order it comes last, and all
        // earlier lines must be unchanged.
        ASSERT_EQ(after.lines.size(), before.lines.size() + 1) << after;
        EXPECT_EQ(std::vector<Line>(after.lines.begin(), after.lines.end() - 1), before.lines);
        EXPECT_EQ(after.lines.back().stokno, kStokno);
        EXPECT_EQ(after.lines.back().miktar, 2.0);
        EXPECT_EQ(after.orders, before.orders);
    } else if (c.action == Action::SendOrder) {
        ASSERT_EQ(after.orders.size(), before.orders.size() + 1) << after;
        const Order &made = after.orders.back();
        // The lines marked before the send, in SIRANO order, must be exactly the lines the new
        // order took. With SetUp's seed that is two lines, which leaves one line open and
        // unmarked.
        std::vector<int> marked;
        for (const Line &l : before.open())
            if (l.sec == 1)
                marked.push_back(l.sirano);
        EXPECT_EQ(made.sepetSirano, marked);
        ASSERT_EQ(after.open().size(), before.open().size() - marked.size());
        for (const Line &l : after.open())
            EXPECT_EQ(l.sec, 0);
    }

    // The window works on: the next reload shows the server's basket and
    // nothing else.
    qv::MessageSeam::clear();
    // A reload with no fault must show no box and exactly the server's open lines, and the tab
    // caption reads count=Sepet, for example 1=Sepet after a send.
    form().LoadBasket();
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty())
        << qv::MessageSeam::shown().value(0).text.toStdString();
    EXPECT_EQ(form().sepet->recordCount(), after.open().size());
    EXPECT_EQ(w->caption(form().ssepet), QStringLiteral("%1=Sepet").arg(after.open().size()));
}

// Names each generated test after its case.
INSTANTIATE_TEST_SUITE_P(Transport,
                         Faults,
                         ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase> &i) {
                             return std::string(i.param.name);
                         });

// --- a table whose columns change between two loads --------------------------

// A table reply rebuilt in the wire's order (descriptors first, then one
// array per column) after the columns were changed.
using Columns = std::vector<std::pair<QJsonArray, QJsonArray>>; // descriptor, values

// Parses result[0] of the reply and pairs each descriptor in the table array with the value array
// stored under the descriptor's first element. It then lets change edit the pairs and writes the
// reply back. The text is assembled by hand because QJsonObject keeps its keys sorted, which would
// lose the order: table first, then the columns in descriptor order.
std::string rebuildTable(const std::string &body, const std::function<void(Columns &)> &change)
{
    const QJsonObject table = QJsonDocument::fromJson(QByteArray::fromStdString(body))
                                  .object()[QStringLiteral("result")]
                                  .toArray()[0]
                                  .toObject();
    Columns cols;
    for (const QJsonValue d : table[QStringLiteral("table")].toArray())
        cols.emplace_back(d.toArray(), table[d.toArray()[0].toString()].toArray());
    change(cols);
    QJsonArray descriptors;
    for (const auto &c : cols)
        descriptors.append(c.first);
    QByteArray out
        = "{\"result\":[{\"table\":" + QJsonDocument(descriptors).toJson(QJsonDocument::Compact);
    for (const auto &c : cols)
        out += ",\"" + c.first[0].toString().toUtf8()
               + "\":" + QJsonDocument(c.second).toJson(QJsonDocument::Compact);
    out += "}]}";
    return out.toStdString();
}

struct ColumnChange
{
    const char *name;
    std::function<void(Columns &)> change;
    // Whether the rewritten load ends in the kNoConnection box.
    bool loadFails;
    // The layout the page keeps, given the first load's.
    std::function<QStringList(QStringList)> layoutAfter;
};

std::ostream &operator<<(std::ostream &os, const ColumnChange &c)
{
    return os << c.name;
}

// Each case starts its own server, proxy and window, so cases share no state.
class ColumnsChange : public ::testing::TestWithParam<ColumnChange>
{
};

// Names in field order; they are compared as comma-joined strings so that a failure prints both
// layouts.
QStringList fieldNames(const qv::Dataset &d)
{
    QStringList names;
    for (int i = 0; i < d.fieldCount(); ++i)
        names << d.data().fieldDef(i).name;
    return names;
}

TEST_P(ColumnsChange, PreviousOrdersKeepTheirFirstLayout)
{
    const ColumnChange &c = GetParam();
    qvtest::DevServer server({QStringLiteral("--seed-stock"), QStringLiteral("100")});
    qvtest::FaultProxy proxy(server.port());
    qvtest::MainWindowOnServer w(server, kMachine);
    TForm1 &form = *w.form;
    qvtest::pointAt(*form.bagc, proxy.port());
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    // Switches away and back so the previous-orders page loads again each time, then waits for
    // that load to finish.
    const auto show = [&] {
        form.sPageControl1->setCurrentWidget(form.sstoklistesi);
        form.sPageControl1->setCurrentWidget(form.sonceki);
        ASSERT_TRUE(qvtest::waitUntil([&] { return !form.previousOrdersLoading(); }));
        // A failed load's message comes in the same hand-over as its end;
        // anything that hand-over posted is delivered here.
        QCoreApplication::processEvents();
    };

    // The first load goes through the proxy unfaulted and sets the layout and row count that the
    // later loads are compared with.
    show();
    ASSERT_TRUE(qv::MessageSeam::shown().isEmpty());
    // A reference, so later checks see the same dataset after each reload.
    const qv::Dataset &onceki = *form.ONCEKILER;
    const QStringList first = fieldNames(onceki);
    const std::size_t rows = onceki.recordCount();
    ASSERT_GT(rows, 0u) << "the demo dealer has seeded orders";
    ASSERT_GT(first.size(), 3);

    proxy.setRewrite([&](const std::string &body) { return rebuildTable(body, c.change); });
    proxy.setFault(Fault::Rewrite, "OncekiSiparisler");
    show();
    // The rewrite must hit exactly one OncekiSiparisler reply.
    EXPECT_EQ(proxy.faulted(), 1);
    EXPECT_EQ(fieldNames(onceki).join(u',').toStdString(),
              c.layoutAfter(first).join(u',').toStdString());
    // Whether or not the load fails, the row count stays as the first load left it.
    EXPECT_EQ(onceki.recordCount(), rows);
    EXPECT_TRUE(form.cxGrid3->isEnabled());
    if (c.loadFails) {
        ASSERT_EQ(qv::MessageSeam::shown().size(), 1);
        EXPECT_EQ(qv::MessageSeam::shown()[0].text, kNoConnection);
    } else {
        EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
    }

    // Back to the server's own columns: the page loads as before.
    qv::MessageSeam::clear();
    proxy.setFault(Fault::None);
    show();
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
    EXPECT_EQ(onceki.recordCount(), rows);
    // Only the first layout's columns are compared, because an extra column from a rewrite may
    // remain afterwards.
    EXPECT_EQ(fieldNames(onceki).mid(0, first.size()).join(u',').toStdString(),
              first.join(u',').toStdString());
}

// RenamedInPlace gives the second column the name SIPARISNO and must fail with the layout
// unchanged. ExtraTrailingColumn appends EKSTRA with an x for each row of the first column and
// keeps it. LastColumnMissing drops the last column, loads without a box and keeps the full first
// layout.
INSTANTIATE_TEST_SUITE_P(
    Table,
    ColumnsChange,
    ::testing::Values(
        ColumnChange{"RenamedInPlace",
                     [](Columns &cols) { cols[1].first[0] = QStringLiteral("SIPARISNO"); },
                     true,
                     [](QStringList l) {
                         return l;
                     }},
        ColumnChange{"ExtraTrailingColumn",
                     [](Columns &cols) {
                         QJsonArray values;
                         for (qsizetype i = 0; i < cols[0].second.size(); ++i)
                             values.append(QStringLiteral("x"));
                         // The descriptor's first element, EKSTRA, is the key that rebuildTable
                         // writes the values under.
                         cols.emplace_back(QJsonArray{QStringLiteral("EKSTRA"), 1, 10}, values);
                     },
                     false,
                     [](QStringList l) {
                         return l << QStringLiteral("EKSTRA");
                     }},
        ColumnChange{"LastColumnMissing",
                     [](Columns &cols) { cols.pop_back(); },
                     false,
                     [](QStringList l) {
                         return l;
                     }}),
    [](const ::testing::TestParamInfo<ColumnChange> &i) { return std::string(i.param.name); });

} // namespace
