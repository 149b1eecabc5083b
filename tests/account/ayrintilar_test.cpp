/*
 * Tests the two document-detail windows and the card-payment receipt file against a development
 * server started once for the suite. The account statement of account 1001 is read once through a
 * separate connection, and the helpers pick invoice and collection rows from it. SaveReceipt and
 * ReceiptFilePath are checked on their own with in-memory streams and a temporary home folder. The
 * window tests prepare an invoice or collection window on the fixture's connection `bagc`. They
 * check its fields against the statement and the server, and record dialogs and document openings
 * through MessageSeam and SetDocumentOpener, which TearDown resets.
 */
#include "ayrinti_faturau.h"
#include "ayrinti_tahsilatu.h"
#include "baglantiu.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "devserverfixture.h"
#include "documents.h"
#include "machinefacts.h"
#include "messageseam.h"
#include "proxim.h"
#include "testmachine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Uses each parameter struct's `name` field as the gtest case suffix, so every case name in a list
// must be unique and made only of letters, digits and underscores.
struct CaseName
{
    template<typename T>
    std::string operator()(const ::testing::TestParamInfo<T> &param) const
    {
        return param.param.name;
    }
};

// Switches the default locale to Turkish for its lifetime; the destructor sets the C locale rather
// than whatever default was there before.
class TurkishLocale
{
public:
    TurkishLocale() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    ~TurkishLocale() { QLocale::setDefault(QLocale::c()); }
};

// A home of its own, so that the documents folder is a fresh one.
class TemporaryHome
{
public:
    // Members are built in declaration order, so `m_dir` exists before `m_machine` uses its path,
    // and the old HOME and XDG_CONFIG_HOME are saved before the body overwrites them.
    explicit TemporaryHome(bool withDocuments = true)
        : m_home(qgetenv("HOME"))
        , m_config(qgetenv("XDG_CONFIG_HOME"))
#ifdef Q_OS_WIN
        , m_machine(m_dir.path(), withDocuments)
#endif
    {
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/.config")).toLocal8Bit());
        if (withDocuments)
            QDir(m_dir.path()).mkpath(QStringLiteral("Documents"));
    }
    // The body runs before the members are destroyed, so the environment points back to the real
    // home before the temporary folder is removed.
    ~TemporaryHome()
    {
        qputenv("HOME", m_home);
        qputenv("XDG_CONFIG_HOME", m_config);
    }
    QString documents() const
    {
        return m_dir.path() + QStringLiteral("/Documents");
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_home, m_config;
#ifdef Q_OS_WIN
    qvtest::MachineWithFoldersIn m_machine;
#endif
};

// An unopenable or missing file reads as an empty array, so tests compare only against non-empty
// expected content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE inside a void helper returns from this helper only, so the calling test keeps
// running after a failed open.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// --- the receipt file ---

struct SaveCase
{
    const char *name;
    int length;       // what the stream holds
    qint64 announced; // what the server said
    // When false, SaveReceipt must return false and no file may exist at the path afterwards.
    bool written;
};

class ReceiptSave : public ::testing::TestWithParam<SaveCase>
{
};

TEST_P(ReceiptSave, WritesOnlyAtTheExactAnnouncedSize)
{
    const SaveCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sanalposodeme7.pdf"));
    // Fills the stream with a repeating A to Z run (byte 0 is 'A', byte 27 is 'B'), so a shifted
    // or cut copy fails the content comparison.
    QByteArray bytes(c.length, '\0');
    for (int i = 0; i < c.length; ++i)
        bytes[i] = char('A' + i % 26);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    EXPECT_EQ(SaveReceipt(&stream, c.announced, path), c.written);
    EXPECT_EQ(QFile::exists(path), c.written);
    if (c.written) {
        EXPECT_EQ(readAll(path), bytes);
    }
}

// Every size mismatch in either direction is refused: 3000 bytes announced as 3001 or 2999, an
// announced zero, and even an empty stream announced as zero.
INSTANTIATE_TEST_SUITE_P(Sizes,
                         ReceiptSave,
                         ::testing::Values(SaveCase{"Exact", 3000, 3000, true},
                                           SaveCase{"ExactBlocks", 2048, 2048, true},
                                           SaveCase{"Short", 3000, 3001, false},
                                           SaveCase{"Long", 3000, 2999, false},
                                           SaveCase{"AnnouncedZero", 3000, 0, false},
                                           SaveCase{"Nothing", 0, 0, false}),
                         CaseName());

TEST(ReceiptPath, IsInTheDocumentsFolder)
{
    TemporaryHome home;
    // The path is checked both against DocumentsFolder() and against the temporary home; cleanPath
    // absorbs separator and doubled-slash differences between the two spellings.
    EXPECT_EQ(ReceiptFilePath(1234), DocumentsFolder() + QStringLiteral("/sanalposodeme1234.pdf"));
    EXPECT_EQ(QDir::cleanPath(ReceiptFilePath(1234)),
              QDir::cleanPath(home.documents() + QStringLiteral("/sanalposodeme1234.pdf")));
}

// --- the two windows against the server ---

class Details : public ::testing::Test
{
protected:
    // One server serves the whole suite; the statement is copied into a Dataset through `direct`,
    // so `bagc` stays untouched and rowOf and collection can read rows without further calls.
    static void SetUpTestSuite()
    {
        server = new qvtest::DevServer();
        statement = new qv::Dataset;
        direct([](TServerMethods1Client &p) {
            qv::CopyReaderToDataset(*p.CariEkstreVer(1001), *statement);
        });
    }
    static void TearDownTestSuite()
    {
        // The statement goes first, because it was filled from this server and nothing reads it
        // once the server is gone.
        delete statement;
        delete server;
        server = nullptr;
    }

    // `bagc` only gets its host and port here and is never opened; the window tests then expect it
    // not to be connected once a window is prepared.
    void SetUp() override
    {
        qv::MessageSeam::clear();
        bagc.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        bagc.params()[QStringLiteral("Port")] = QString::number(server->port());
        bilgi.setCARINO(1001);
    }
    void TearDown() override
    {
        // A later test must not call an opener lambda that captured the previous test's locals.
        qv::SetDocumentOpener(nullptr);
        qv::MessageSeam::clear();
    }

    template<typename F>
    static void direct(F &&f)
    {
        // Each call opens a connection of its own, which closes when `c` goes out of scope,
        // leaving `bagc` as the test left it.
        qv::SQLConnection c;
        c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        c.params()[QStringLiteral("Port")] = QString::number(server->port());
        c.open();
        TServerMethods1Client proxy(c.DBXConnection_());
        f(proxy);
    }

    // The first statement row of this kind, as its row number.
    static std::optional<std::size_t> rowOf(const QString &turadi)
    {
        // Returns the first matching row in statement order, or nullopt when the account has no
        // row of that kind.
        const int col = statement->fieldIndex(u"TURADI");
        for (std::size_t r = 0; r < statement->recordCount(); ++r)
            if (statement->value(r, col).toString() == turadi)
                return r;
        return std::nullopt;
    }
    static QVariant at(std::size_t row, const char16_t *field)
    {
        return statement->value(row, statement->fieldIndex(field));
    }

    // A collection of the account with a receipt, or without one.
    static std::pair<int, int> collection(bool withReceipt)
    {
        const int col = statement->fieldIndex(u"TURADI");
        for (std::size_t r = 0; r < statement->recordCount(); ++r) {
            if (statement->value(r, col).toString() != QStringLiteral("Tahsilat"))
                continue;
            const int idno = at(r, u"IDNO").toInt();
            int receipt = 0;
            direct([&](TServerMethods1Client &p) { receipt = p.SanalposSiranoVer(idno); });
            if ((receipt > 0) == withReceipt)
                return {idno, receipt};
        }
        return {0, 0};
    }

    static qvtest::DevServer *server;
    static qv::Dataset *statement;
    qv::SQLConnection bagc;
    TSonucBilgisi bilgi;
};

qvtest::DevServer *Details::server = nullptr;
qv::Dataset *Details::statement = nullptr;

TEST_F(Details, InvoiceWindowShowsLinesHeaderAndTotals)
{
    TurkishLocale turkish;
    const auto row = rowOf(QStringLiteral("Satış Faturası"));
    ASSERT_TRUE(row);
    auto w = PrepareInvoiceDetail(nullptr, bagc, bilgi, at(*row, u"IDNO").toInt());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Evrak Ayrıntısı"));
    ASSERT_GT(w->fatura->recordCount(), 0u);
    // Preparing the window must leave the fixture's connection closed again.
    EXPECT_FALSE(bagc.connected());

    // The statement row and the invoice tell the same document and amount.
    EXPECT_EQ(w->evraknol->text(), at(*row, u"EVRAK").toString());
    EXPECT_EQ(w->evrakcinsil->text(), QStringLiteral("Satış Faturası"));
    // The invoice's grand total must read the same as the statement's BORC amount in the same
    // money format.
    EXPECT_EQ(w->geneltoplaml->text(),
              qv::FormatFloat(QStringLiteral("#,###,##0.00"), at(*row, u"BORC").toDouble()));
    EXPECT_FALSE(w->temsilcil->text().isEmpty());

    QStringList captions;
    for (const qv::DBGridColumn *c : w->cxGrid1->visibleColumns())
        captions << c->caption();
    EXPECT_EQ(captions,
              QStringList({"Oem No",
                           "Açıklama",
                           "Finish Kod",
                           "Marka",
                           "Model",
                           "Ana Grup",
                           "Birim",
                           "Miktar",
                           "Birim Fiyat",
                           "Tutar",
                           "%İnd1 ",
                           "%İnd2",
                           "Kdv",
                           "İndirim Tutarı",
                           "Masraf Toplamı",
                           "Net Birim Fiyat",
                           "Net Tutar"}));
    // `offered` is whether a column can be chosen at all; the first two are available although not
    // among the visible captions above.
    const auto offered = [&w](const char16_t *field) {
        return w->cxGrid1->columnByFieldName(field)->offered();
    };
    EXPECT_TRUE(offered(u"IRSALIYETIP2"));
    EXPECT_TRUE(offered(u"STOKHAR_VADE"));
    EXPECT_FALSE(offered(u"STOKHAR_INDIRIM3"));
    EXPECT_FALSE(offered(u"SATICIADI"));

    const qv::Dataset &f = *w->fatura;
    EXPECT_EQ(f.displayFormat(f.fieldIndex(u"STOKHAR_NETTLTUTAR")), QStringLiteral("#,###,##0.00"));
    // The footer under STOKHAR_MIKTAR must be the plain sum of every line's quantity in the money
    // format.
    double miktar = 0;
    for (std::size_t r = 0; r < f.recordCount(); ++r)
        miktar += f.value(r, f.fieldIndex(u"STOKHAR_MIKTAR")).toDouble();
    EXPECT_EQ(w->cxGrid1->footerText(w->cxGrid1->columnByFieldName(u"STOKHAR_MIKTAR")->index()),
              qv::FormatFloat(QStringLiteral("#,###,##0.00"), miktar));

    // Expects a 40-pixel margin on both sides (width minus 80) and a height 150 pixels below the
    // screen's.
    const QRect screen = w->screen()->geometry();
    EXPECT_EQ(w->geometry().left(), screen.left() + 40);
    EXPECT_EQ(w->width(), screen.width() - 80);
    EXPECT_EQ(w->height(), screen.height() - 150);
}

TEST_F(Details, InvoiceWithoutConnectionOpensNothing)
{
    // A port with nothing listening makes every connection attempt fail.
    bagc.params()[QStringLiteral("Port")] = QString::number(qvtest::closedPort());
    // Auto-answering OK lets each error box return at once instead of waiting; it is switched back
    // off right after the call.
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    EXPECT_EQ(PrepareInvoiceDetail(nullptr, bagc, bilgi, 1), nullptr);
    qv::MessageSeam::setAutoAnswer(qv::mrNone);
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_FALSE(shown.isEmpty());
    // The check's message for each step, then the general error box.
    EXPECT_EQ(shown.last().kind, int(qv::DialogKind::Error));
    // The connection message must appear exactly twice among the recorded dialogs, with the
    // general error box last.
    int failed = 0;
    for (const qv::DialogRecord &r : shown)
        failed += r.text == QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");
    EXPECT_EQ(failed, 2);
}

struct CollectionCase
{
    const char *name;
    bool withReceipt;
};

class CollectionWindow : public Details, public ::testing::WithParamInterface<CollectionCase>
{
};

TEST_P(CollectionWindow, OffersThePdfOnlyWithAReceiptNumber)
{
    const auto [idno, receipt] = collection(GetParam().withReceipt);
    ASSERT_NE(idno, 0);
    // The window is prepared on `bagc` with the chosen collection's IDNO; `sirano` must carry the
    // receipt number the server gave for that IDNO.
    auto w = PrepareCollectionDetail(nullptr, bagc, idno);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Evrak Ayrıntı"));
    EXPECT_GT(w->TAH->recordCount(), 0u);
    EXPECT_EQ(w->sirano, receipt);
    // The PDF button is hidden exactly when the collection has no receipt.
    EXPECT_EQ(w->belgeyaz->isHidden(), !GetParam().withReceipt);
    EXPECT_EQ(w->bagim, &bagc);
    EXPECT_EQ(w->size(), QSize(1064, 529));
    EXPECT_EQ(w->TAH->displayFormat(w->TAH->fieldIndex(u"Tutar")), QStringLiteral("#,###,##0.00"));
    EXPECT_FALSE(w->cxGrid1->columnByFieldName(u"Kur")->offered());
    EXPECT_TRUE(w->cxGrid1->columnByFieldName(u"EvrakNo")->offered());
    EXPECT_FALSE(bagc.connected());
}

INSTANTIATE_TEST_SUITE_P(Receipts,
                         CollectionWindow,
                         ::testing::Values(CollectionCase{"CardPayment", true},
                                           CollectionCase{"OtherPayment", false}),
                         CaseName());

TEST_F(Details, ReceiptIsDownloadedReplacedAndOpened)
{
    TemporaryHome home;
    const auto [idno, receipt] = collection(true);
    ASSERT_GT(receipt, 0);
    QByteArray pdf;
    // Fetches the receipt directly as the reference copy; a failed download yields an empty array,
    // which then fails the startsWith check.
    direct([&, r = receipt](TServerMethods1Client &p) {
        std::int64_t boy = 0;
        QIODevice *s = p.SAnalPosPdfVer(r, boy);
        pdf = qv::DownloadStream(s, boy).value_or(QByteArray());
    });
    ASSERT_TRUE(pdf.startsWith("%PDF"));

    auto w = PrepareCollectionDetail(nullptr, bagc, idno);
    ASSERT_NE(w, nullptr);
    QStringList opened;
    qv::SetDocumentOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    const QString path = home.documents() + QStringLiteral("/sanalposodeme")
                         + QString::number(receipt) + QStringLiteral(".pdf");

    // An older file of the same receipt is replaced, on every fetch.
    for (int fetch = 0; fetch < 2; ++fetch) {
        // Writing the old content again before each click means the second fetch must also
        // overwrite an existing file, and each click must call the opener once more.
        writeFile(path, QByteArrayLiteral("an older copy"));
        w->belgeyazClick();
        EXPECT_EQ(readAll(path), pdf) << fetch;
        ASSERT_EQ(opened.size(), fetch + 1);
        EXPECT_EQ(QDir::cleanPath(opened.last()), QDir::cleanPath(path));
    }
    EXPECT_FALSE(bagc.connected());
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
}

TEST_F(Details, ReceiptGoesIntoADocumentsFolderItCreates)
{
    // Built without a Documents folder, so the click itself must create it.
    TemporaryHome home(false);
    ASSERT_FALSE(QDir(home.documents()).exists());
    // A message would be a failure; answered, so that it shows as one.
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    const auto [idno, receipt] = collection(true);
    ASSERT_GT(receipt, 0);
    auto w = PrepareCollectionDetail(nullptr, bagc, idno);
    ASSERT_NE(w, nullptr);
    QStringList opened;
    qv::SetDocumentOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    w->belgeyazClick();
    const QString path = home.documents() + QStringLiteral("/sanalposodeme")
                         + QString::number(receipt) + QStringLiteral(".pdf");
    // Switched off before the checks so that no later dialog in this test is answered
    // automatically.
    qv::MessageSeam::setAutoAnswer(qv::mrNone);
    EXPECT_TRUE(readAll(path).startsWith("%PDF"));
    EXPECT_EQ(opened.size(), 1);
    // Every recorded dialog is reported as a failure with its text.
    for (const qv::DialogRecord &told : qv::MessageSeam::shown())
        ADD_FAILURE() << told.text.toStdString();
}

TEST_F(Details, UnknownReceiptLeavesNoFileAndOpensNothing)
{
    TemporaryHome home;
    // The window is built directly with the number set by hand instead of through
    // PrepareCollectionDetail, since no collection carries this receipt number.
    Tayrinti_tahsilat w;
    w.bagim = &bagc;
    w.sirano = 999999;
    const QString path = home.documents() + QStringLiteral("/sanalposodeme999999.pdf");
    writeFile(path, QByteArrayLiteral("an older copy"));
    bool opened = false;
    qv::SetDocumentOpener([&opened](const QString &) {
        opened = true;
        return true;
    });
    w.belgeyazClick();
    // The older copy placed beforehand must be gone, not left in place, when the server has no
    // such receipt.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
}

} // namespace
