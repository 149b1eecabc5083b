/*
 * Tests the customer selection window and what it hands back. Pure cases check the search text
 * rule and the upper-case edit. A fixture server with extra customers is then used to check
 * searching, the details panel, the refusal of non-positive numbers, and report files written to a
 * redirected documents folder. Counters are checked on a database of their own. The last tests
 * open the window from the main window and through the login form, where the modal window is
 * driven by a timer. Exits go to a terminate handler and document opening to a seam, so neither
 * leaves the test.
 */
#include "seccariu.h"

#include "Unit1.h"
#include "baglantiu.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "devserverfixture.h"
#include "documents.h"
#include "exitseam.h"
#include "girisformu.h"
#include "machinefacts.h"
#include "mainwindowfixture.h"
#include "messageseam.h"
#include "proxim.h"
#include "tarihsecu.h"
#include "uppercaseedit.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using qvtest::DevServer;

// The record of a demo salesperson as the server keeps it.
std::unique_ptr<TSonucBilgisi> salesperson(const DevServer &server, const char *machine)
{
    // Logs in with the given machine identity and returns the record the server sends back.
    return qvtest::loginRecord(server.port(), QString::fromLatin1(machine));
}

// --- the search text ---

struct SearchTextCase
{
    const char *name;
    const char *typed;
    const char *sent;
};

class SearchText : public ::testing::TestWithParam<SearchTextCase>
{
};

// Outer blanks go and every dotless ı becomes i; inner blanks, other Turkish letters and the
// dotted capital İ are left alone.
TEST_P(SearchText, DotlessIBecomesIAndBlanksAreTrimmed)
{
    EXPECT_EQ(CustomerSearchText(QString::fromUtf8(GetParam().typed)),
              QString::fromUtf8(GetParam().sent));
}

// For example "ıslık ışık" becomes "islik işik": only the ı letters change, the ş stays.
INSTANTIATE_TEST_SUITE_P(
    Texts,
    SearchText,
    ::testing::Values(SearchTextCase{"Empty", "", ""},
                      SearchTextCase{"OnlyBlanks", "   ", ""},
                      SearchTextCase{"Trimmed", "  OTO  ", "OTO"},
                      SearchTextCase{"InnerBlanksKept", " OTO  SAN ", "OTO  SAN"},
                      SearchTextCase{"EveryDotlessI", "ıslık ışık", "islik işik"},
                      SearchTextCase{"DottedCapitalStays", "İZMİR", "İZMİR"}),
    [](const ::testing::TestParamInfo<SearchTextCase> &p) { return std::string(p.param.name); });

TEST(SearchField, TypedTextIsUpperCase)
{
    Tseccari window;
    // Key by key as a keyboard sends them; Turkish letters included.
    for (const QChar ch : QStringLiteral("kadıköy")) {
        // Key code 0 with only the event text, so the edit has to take the letter from the text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(window.NEdit1, &press);
    }
    EXPECT_EQ(window.NEdit1->text(), QStringLiteral("KADIKÖY"));
}

// --- the window against the development server ---

class CustomerSelection : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One server for the suite, with four customers of salesperson 3 added before any test
        // runs.
        server = new DevServer();
        // Customers whose numbers make one report file name, and rows a
        // choice must refuse.
        const char *const inserts[] = {
            "INSERT INTO CARI (CARINO, CARIKOD, CARIADI, SATICINO) VALUES (1233, 'R-1233', "
            "'RAPOR BİR', 3)",
            "INSERT INTO CARI (CARINO, CARIKOD, CARIADI, SATICINO) VALUES (1234, 'R-1234', "
            "'RAPOR İKİ', 3)",
            "INSERT INTO CARI (CARINO, CARIKOD, CARIADI, SATICINO) VALUES (0, 'SIFIR-0', "
            "'SIFIRNUMARA', 3)",
            "INSERT INTO CARI (CARINO, CARIKOD, CARIADI, SATICINO) VALUES (-5, 'EKSI-5', "
            "'EKSINUMARA', 3)",
        };
        // Runs each insert on the suite's server before the first test.
        for (const char *s : inserts)
            qvtest::sql(*server, QString::fromUtf8(s));
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        qv::MessageSeam::clear();
        // Records the exit code instead of ending the test process; TearDown removes the handler.
        qv::setTerminateHandler([this](int code) { exitCode = code; });
        qvtest::pointAt(bag, server->port());
        record = salesperson(*server, "DEMO-SATICI-0003");
        window = std::make_unique<Tseccari>();
        // The window keeps a raw pointer to the fixture's connection, which lives as long as the
        // test.
        window->bag = &bag;
        window->bilgim = record.get();
    }
    void TearDown() override
    {
        window.reset();
        qv::setTerminateHandler(nullptr);
        qv::MessageSeam::clear();
    }

    // Puts the text in the search field and sends Return, which runs the search through the key
    // handler.
    void search(const QString &text)
    {
        window->NEdit1->setText(text);
        window->NEdit1KeyDown(Qt::Key_Return);
    }

    // Scans the listed customers for the number and returns its row, or -1 when it is not listed.
    int rowOf(std::int32_t carino) const
    {
        const int col = window->CARILER->fieldIndex(u"CARINO");
        for (std::size_t r = 0; r < window->CARILER->recordCount(); ++r)
            if (window->CARILER->value(r, col).toInt() == carino)
                return int(r);
        return -1;
    }

    static DevServer *server;
    qv::SQLConnection bag;
    std::unique_ptr<TSonucBilgisi> record;
    std::unique_ptr<Tseccari> window;
    std::optional<int> exitCode;
};

DevServer *CustomerSelection::server = nullptr;

TEST_F(CustomerSelection, EmptySearchListsEveryCustomerAndNoResultHidesTheDetails)
{
    // Blanks alone trim to empty text, which lists every customer; the count is checked against
    // the CARI table.
    search(QStringLiteral("   "));
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
    const int all = qvtest::sql(*server, QStringLiteral("SELECT COUNT(*) FROM CARI")).toInt();
    EXPECT_EQ(int(window->CARILER->recordCount()), all);
    // The first row gets focus and the details panel is visible.
    EXPECT_EQ(window->cxGrid1->focusedRow(), 0);
    EXPECT_FALSE(window->GroupBox1->isHidden());
    // The CARIKOD column's footer counts the listed rows.
    EXPECT_EQ(window->cxGrid1->footerText(window->cxGrid1->columnByFieldName(u"CARIKOD")->index()),
              QString::number(all));

    // Lower case with a dotless i as pasted: found all the same.
    search(QStringLiteral("  rapor bır "));
    // After trimming and the ı to i change, only the inserted customer R-1233 matches.
    ASSERT_EQ(window->CARILER->recordCount(), 1u);
    EXPECT_EQ(window->carikodl->text(), QStringLiteral("R-1233"));

    search(QStringLiteral("YOKBÖYLEBİRCARİ"));
    EXPECT_EQ(window->CARILER->recordCount(), 0u);
    // With no rows there is no customer to show, so the details panel is hidden.
    EXPECT_TRUE(window->GroupBox1->isHidden());
}

TEST_F(CustomerSelection, DetailsPanelShowsTheFocusedCustomer)
{
    // Turkish locale for the balance label's number format; the last line resets it.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    search(QString());
    // 1001 is a customer already on the demo database.
    const int row = rowOf(1001);
    ASSERT_GE(row, 0);
    window->cxGrid1->setFocusedRow(row);
    const auto field = [this, row](const char16_t *name) {
        return window->CARILER->value(std::size_t(row), window->CARILER->fieldIndex(name))
            .toString();
    };
    EXPECT_EQ(window->cariadil->text(), field(u"CARIADI"));
    // Two address lines, then district and city joined by a slash.
    EXPECT_EQ(window->adresl->text(),
              field(u"ADRES1") + u'\n' + field(u"ADRES2") + u'\n' + field(u"ILCE") + u'/'
                  + field(u"IL"));
    EXPECT_EQ(window->vergil->text(), field(u"VERGIDAIRESI") + u'/' + field(u"VERGINO"));
    EXPECT_EQ(window->telefonl->text(), field(u"TEL1") + u'\n' + field(u"TEL2"));
    const double balance
        = window->CARILER->value(std::size_t(row), window->CARILER->fieldIndex(u"TLBAKIYE"))
              .toDouble();
    // Formatted balance, a space, then the DURUM field.
    EXPECT_EQ(window->bakiyel->text(),
              qv::FormatFloat(QStringLiteral("#,###,##0.00"), balance) + u' ' + field(u"DURUM"));
    QLocale::setDefault(QLocale::c());
}

struct ChoiceCase
{
    const char *name;
    std::int32_t carino;
    bool chosen;
};

class Choosing : public CustomerSelection, public ::testing::WithParamInterface<ChoiceCase>
{
};

// Button1 only accepts a customer whose number is above zero, then copies its number, code and
// name into the record. Otherwise the dialog is not accepted and the record keeps number 0 and
// empty texts.
TEST_P(Choosing, OnlyAPositiveCustomerNumberIsChosen)
{
    const ChoiceCase c = GetParam();
    search(QString());
    const int row = rowOf(c.carino);
    ASSERT_GE(row, 0);
    window->cxGrid1->setFocusedRow(row);
    QTest::mouseClick(window->Button1, Qt::LeftButton);

    if (c.chosen) {
        EXPECT_EQ(window->result(), int(QDialog::Accepted));
        EXPECT_EQ(record->CARINO(), c.carino);
        EXPECT_EQ(record->carikod(), window->carikodl->text());
        EXPECT_EQ(record->CariAdi(), window->cariadil->text());
    } else {
        EXPECT_NE(window->result(), int(QDialog::Accepted));
        EXPECT_EQ(record->CARINO(), 0);
        EXPECT_TRUE(record->carikod().isEmpty());
        EXPECT_TRUE(record->CariAdi().isEmpty());
    }
}

// The zero and negative rows come from the suite's inserts; 1002 is a demo customer.
INSTANTIATE_TEST_SUITE_P(Rows,
                         Choosing,
                         ::testing::Values(ChoiceCase{"Zero", 0, false},
                                           ChoiceCase{"Negative", -5, false},
                                           ChoiceCase{"Customer", 1002, true}),
                         [](const ::testing::TestParamInfo<ChoiceCase> &p) {
                             return std::string(p.param.name);
                         });

// Button2 ends the program with code 0, which the handler catches.
TEST_F(CustomerSelection, VazgecEndsTheProgramAtOnce)
{
    QTest::mouseClick(window->Button2, Qt::LeftButton);
    EXPECT_EQ(exitCode, 0);
}

TEST_F(CustomerSelection, StateButtonsListTheCustomersOfTheirState)
{
    // Code 2 lists the customers with orders just received (state 1).
    QTest::mouseClick(window->alinditus, Qt::LeftButton);
    // Expected count is the number of distinct customers with an order in state 1, and each listed
    // row must have a positive ALINDI.
    const int expected = qvtest::sql(*server,
                                     QStringLiteral("SELECT COUNT(DISTINCT CARINO) FROM SIPARIS "
                                                    "WHERE DURUMNO = 1"))
                             .toInt();
    EXPECT_EQ(int(window->CARILER->recordCount()), expected);
    const int alindi = window->CARILER->fieldIndex(u"ALINDI");
    for (std::size_t r = 0; r < window->CARILER->recordCount(); ++r)
        EXPECT_GT(window->CARILER->value(r, alindi).toInt(), 0);
}

// --- report files ---

class ReportFiles : public CustomerSelection
{
protected:
    // Points HOME and XDG_CONFIG_HOME into a temporary directory and then creates the documents
    // folder, so report files land there. The document opener only records paths, so no viewer
    // starts.
    void SetUp() override
    {
        CustomerSelection::SetUp();
        ASSERT_TRUE(home.isValid());
        // The old values are kept so TearDown can put them back before the base fixture's
        // teardown.
        m_home = qgetenv("HOME");
        m_config = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
        QDir().mkpath(DocumentsFolder());
        qv::SetDocumentOpener([this](const QString &path) {
            opened.append(path);
            return true;
        });
    }
    void TearDown() override
    {
        qv::SetDocumentOpener(nullptr);
        qputenv("HOME", m_home);
        qputenv("XDG_CONFIG_HOME", m_config);
        CustomerSelection::TearDown();
    }

    // A stale file at the target path lets the test tell whether the fetch removed it first.
    static void writeStale(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stale");
    }
    // Returns an empty array when the file cannot be opened, for example when it was deleted.
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir home;
    QByteArray m_home;
    QByteArray m_config;
    QStringList opened;
};

struct ReportCase
{
    const char *name;
    int raporno;
    std::int32_t carino;
    const char *file;
    bool delivered; // false: the server gives nothing for that customer
};

class ReportFileNames : public ReportFiles, public ::testing::WithParamInterface<ReportCase>
{
};

TEST_P(ReportFileNames, OldFileIsDeletedFirstAndTheNewOneOpened)
{
    const ReportCase c = GetParam();
    const QString path = DocumentsFolder() + u'/' + QString::fromLatin1(c.file);
    // The name comes from the sum of report number and customer number: 7+1233 and 6+1234 both
    // give 1240, 6+0 gives 6, and 6+99999 gives 100005.
    EXPECT_EQ(ReportFilePath(c.raporno + c.carino), path);
    writeStale(path);

    // The report covers the 90 days up to 30 June 2025.
    const double day = qv::toDayNumber(QDateTime(QDate(2025, 6, 30), QTime(0, 0)));
    window->FetchReport(c.raporno, c.carino, QStringLiteral("."), day - 90, day);

    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
    // With a report, the file must be a new PDF that is opened once. Without one, the stale file
    // must be gone and nothing opened, so deletion happens before the fetch.
    if (c.delivered) {
        EXPECT_TRUE(contents(path).startsWith("%PDF"));
        EXPECT_EQ(opened, QStringList{path});
    } else {
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(opened.isEmpty());
    }
}

// Two customers share the name rapor1240.pdf; the unknown customer gets no report.
INSTANTIATE_TEST_SUITE_P(
    Reports,
    ReportFileNames,
    ::testing::Values(ReportCase{"SalesTableOf1233", 7, 1233, "rapor1240.pdf", true},
                      ReportCase{"SummaryOf1234", 6, 1234, "rapor1240.pdf", true},
                      ReportCase{"ReceivablesOfAll", 6, 0, "rapor6.pdf", true},
                      ReportCase{"UnknownCustomer", 6, 99999, "rapor100005.pdf", false}),
    [](const ::testing::TestParamInfo<ReportCase> &p) { return std::string(p.param.name); });

// The three menu items for customer 1234 give file names 6+1234=1240, 7+1234=1241 and report 6
// alone. Only the middle item's date dialog shows a second date.
TEST_F(ReportFiles, MenuItemsAskForTheirDatesAndFetchTheirReport)
{
    search(QStringLiteral("RAPOR İKİ"));
    ASSERT_EQ(window->CARILER->recordCount(), 1u);
    std::vector<bool> secondDateShown;
    // Stands in for the modal run: it records whether the second date is visible, sets both dates,
    // clicks Seç and returns the dialog's result.
    window->execDialog = [&secondDateShown](QDialog &d) {
        auto &dates = dynamic_cast<Ttarihsec &>(d);
        EXPECT_EQ(dates.windowTitle(), QStringLiteral("Tarih Seç"));
        secondDateShown.push_back(!dates.DateTimePicker2->isHidden());
        dates.DateTimePicker1->setDate(QDate(2025, 1, 1));
        dates.DateTimePicker2->setDate(QDate(2025, 6, 30));
        dates.Button1->click();
        return dates.result();
    };
    window->C1->trigger();
    window->CariAlSatTablosuSatcl1->trigger();
    window->CariTopluAlacakVadeleri1->trigger();

    EXPECT_EQ(secondDateShown, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(opened, (QStringList{ReportFilePath(1240), ReportFilePath(1241), ReportFilePath(6)}));

    // A dialog left without "Seç" fetches nothing.
    opened.clear();
    // Returning Rejected acts like closing the date dialog without choosing.
    window->execDialog = [](QDialog &) {
        return int(QDialog::Rejected);
    };
    window->C1->trigger();
    EXPECT_TRUE(opened.isEmpty());
}

// --- counters, on a database of their own ---

TEST(Counters, NoBasketShowsNoNumberAndEveryStateShowsItsCountZeroIncluded)
{
    // A server of its own, so the deletions and updates below do not reach the shared suite
    // server.
    DevServer server;
    // Removes every basket line without an order number, leaving no basket to count.
    qvtest::sql(server, QStringLiteral("DELETE FROM SEPET WHERE SIPARISNO IS NULL"));
    // No order shipped: that counter must show 0, not stay empty.
    qvtest::sql(server, QStringLiteral("UPDATE SIPARIS SET DURUMNO = 1 WHERE DURUMNO = 6"));
    qv::SQLConnection bag;
    qvtest::pointAt(bag, server.port());
    auto record = salesperson(server, "DEMO-SATICI-0003");
    Tseccari window;
    window.bag = &bag;
    window.bilgim = record.get();
    // SepetSayisiYaz fills the basket button; TusSonuclari fills the six state buttons.
    window.SepetSayisiYaz();
    window.TusSonuclari();

    // No basket leaves the button empty, while a state with no orders shows 0.
    EXPECT_EQ(window.sepettus->text(), QString());
    // Each state button with the DURUMNO value it counts.
    const std::pair<QPushButton *, int> states[] = {{window.alinditus, 1},
                                                    {window.onaylanditus, 2},
                                                    {window.goruldutus, 3},
                                                    {window.parcalihazirlandi, 4},
                                                    {window.hazirlanditus, 5},
                                                    {window.sevktus, 6}};
    for (const auto &[button, state] : states) {
        SCOPED_TRACE(button->objectName().toStdString());
        const int n = qvtest::sql(server,
                                  QStringLiteral("SELECT COUNT(*) FROM SIPARIS WHERE DURUMNO = ?"),
                                  {state})
                          .toInt();
        EXPECT_EQ(button->text(), QString::number(n));
    }
    EXPECT_EQ(window.sevktus->text(), QStringLiteral("0"));
    // The counters leave the connection closed.
    EXPECT_FALSE(bag.connected());

    // One customer with a basket: the number appears.
    qvtest::sql(server,
                QStringLiteral("INSERT INTO SEPET (CARINO, STOKNO, MIKTAR, BIRIMFIYAT, TARIH) "
                               "VALUES (1001, 1, 1, 10, 45800)"));
    window.SepetSayisiYaz();
    EXPECT_EQ(window.sepettus->text(), QStringLiteral("1"));
}

// The hints keep their explicit line breaks; a short hint has none.
TEST(Counters, HintsBreakTheirLines)
{
    Tseccari window;
    EXPECT_EQ(window.sepettus->toolTip(),
              QStringLiteral("Sipariş sepetinde \nstok olan carileri listeler."));
    EXPECT_EQ(window.alinditus->toolTip(), QStringLiteral("Yeni Alınan \nSiparişleri Listeler"));
    EXPECT_EQ(window.sevktus->toolTip(), QStringLiteral("Sevk Edilen Siparişler"));
}

// --- the openers ---

TEST(OtherCustomer, StockTabIsActiveEmptyAndCountsZeroAfterTheChoice)
{
    // The main window starts with a stale two-row stock result and another tab current. Choosing a
    // customer must empty that result, set the caption to 0 and make the stock tab current.
    DevServer server;
    qvtest::MainWindowOnServer main(server, QStringLiteral("DEMO-SATICI-0003"));
    TForm1 &form = *main.form;
    // A previous customer's search result, shown on another tab.
    qv::TableData rows;
    rows.addField({QStringLiteral("STOKNO"), qv::FieldType::Integer, 0});
    rows.appendRow({1});
    rows.appendRow({2});
    form.stok->setData(std::move(rows));
    form.sPageControl1->setTabText(form.sPageControl1->indexOf(form.sstoklistesi),
                                   QStringLiteral("2=Stok Listesi"));
    form.sPageControl1->setCurrentWidget(form.sonceki);
    main.idle();

    bool shown = false;
    form.execDialog = [&shown](QDialog &d) {
        auto *w = qobject_cast<Tseccari *>(&d);
        ASSERT_NE(w, nullptr);
        shown = true;
        // Searches for "R-", then lists every customer, focuses 1001 and chooses it.
        w->NEdit1->setText(QStringLiteral("R-"));
        w->SearchCustomers();
        w->sBitBtn2Click(); // every customer
        const int col = w->CARILER->fieldIndex(u"CARINO");
        for (std::size_t r = 0; r < w->CARILER->recordCount(); ++r)
            if (w->CARILER->value(r, col).toInt() == 1001)
                w->cxGrid1->setFocusedRow(int(r));
        w->Button1Click();
    };
    QTest::mouseClick(form.musteritus, Qt::LeftButton);
    main.idle();

    EXPECT_TRUE(shown);
    EXPECT_EQ(form.sbilgi->CARINO(), 1001);
    EXPECT_EQ(form.cariadilbl->text(), form.sbilgi->CariAdi());
    EXPECT_EQ(form.sPageControl1->currentWidget(), form.sstoklistesi);
    EXPECT_EQ(main.caption(form.sstoklistesi), QStringLiteral("0=Stok Listesi"));
    EXPECT_TRUE(form.stok->isEmpty());
    const int basket = qvtest::sql(server,
                                   QStringLiteral("SELECT COUNT(*) FROM SEPET WHERE CARINO = 1001 "
                                                  "AND SIPARISNO IS NULL"))
                           .toInt();
    // The basket is reloaded for the new customer's lines that have no order number.
    EXPECT_EQ(int(form.sepet->recordCount()), basket);
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
}

// The login of a salesperson opens the selection; only a choice lets it in.
class SalespersonLogin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own configuration directory through XDG_CONFIG_HOME.
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qv::MessageSeam::clear();
        qv::setTerminateHandler([this](int code) { exitCode = code; });
        bag.params()[QStringLiteral("Port")] = QString::number(server.port());
        // The login form writes into the fixture's connection and record and sends this computer's
        // machine identity.
        form = std::make_unique<Tgirisform>(nullptr);
        form->bagim = &bag;
        form->Bilgim = &record;
        form->idsi = MachineId();
        form->show();
        QTest::keyClicks(form->adi, QStringLiteral("SATICI1"));
        QTest::keyClicks(form->sifre, QStringLiteral("1234"));
    }
    void TearDown() override
    {
        form->hide();
        form.reset();
        qv::setTerminateHandler(nullptr);
        qv::MessageSeam::clear();
    }

    // Acts on the selection window once it is up, then logs in.
    void loginWith(std::function<void(Tseccari &)> act)
    {
        // The login click blocks in a modal loop, so a timer checks every 20 ms for the selection
        // window. Once found, it stops, schedules its own deletion and runs the action.
        auto *timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            if (auto *w = qobject_cast<Tseccari *>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                act(*w);
            }
        });
        timer->start();
        // Logs in, then waits until the login form has a result or the terminate handler has
        // fired.
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        ASSERT_TRUE(
            qvtest::waitUntil([this] { return form->result() != 0 || exitCode.has_value(); }));
    }

    // The login sends this computer's identity, so it must be SATICI1's.
    DevServer server{QStringList{QStringLiteral("--register-machine"),
                                 MachineId() + QStringLiteral("=SATICI1")}};
    // The temporary directory is valid only if it was created, which SetUp asserts.
    QTemporaryDir config;
    qv::SQLConnection bag;
    TSonucBilgisi record;
    std::unique_ptr<Tgirisform> form;
    std::optional<int> exitCode;
};

TEST_F(SalespersonLogin, ClosingTheSelectionEndsTheProcess)
{
    QString sepet;
    loginWith([&sepet](Tseccari &w) {
        sepet = w.alinditus->text();
        w.close();
    });
    EXPECT_FALSE(sepet.isEmpty()); // the counters were there before showing
    EXPECT_EQ(exitCode, 0);
    // Closing the selection ends the process with code 0, and the login is neither accepted nor
    // given a customer.
    EXPECT_NE(form->result(), int(QDialog::Accepted));
    EXPECT_EQ(record.CARINO(), 0);
}

TEST_F(SalespersonLogin, ChoosingACustomerLetsTheSalespersonIn)
{
    std::size_t listed = 0;
    loginWith([&listed](Tseccari &w) {
        // Lists every customer the salesperson may choose from before choosing.
        w.sBitBtn2Click();
        listed = w.CARILER->recordCount();
        w.Button1Click(); // the first of the salesperson's own customers
        if (w.isVisible())
            w.reject(); // not chosen: fail below instead of waiting forever
    });
    EXPECT_GT(listed, 0u);
    // Any message the window showed is reported as a failure with its text.
    for (const qv::DialogRecord &r : qv::MessageSeam::shown())
        ADD_FAILURE() << r.text.toStdString();
    EXPECT_FALSE(exitCode.has_value());
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    EXPECT_GT(record.CARINO(), 0);
    EXPECT_FALSE(record.CariAdi().isEmpty());
    // A type 1 salesperson only gets his own customers.
    EXPECT_EQ(qvtest::sql(server,
                          QStringLiteral("SELECT SATICINO FROM CARI WHERE CARINO = ?"),
                          {record.CARINO()})
                  .toInt(),
              record.SaticiNo());
}

} // namespace
