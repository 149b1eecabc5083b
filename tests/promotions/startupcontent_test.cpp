// The main window's start-up content (ticker, banners, counts, balloon
// captions, opening screens) and the announcements tab, against the real
// development server.

#include "signedinfixture.h"

#include "RealTimeMarquee.h"
#include "acilisreklamu.h"
#include "animatedpicture.h"
#include "dataset.h"
#include "uppercaseedit.h"

#include <QBuffer>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using qvtest::sql;
using qvtest::waitUntil;

// Zero-fills bytes up to size, so a stored banner has an exact length, such as a small picture
// padded to 2048 bytes.
QByteArray padded(QByteArray bytes, qsizetype size)
{
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// Fixture for the main form's start-up content on a signed-in server session. The seed values the
// tests change (ticker text, three banners, seven opening screens) are read once per suite and
// written back after every test.
class StartupContent : public qvtest::SignedInOnServer<50>
{
protected:
    // The base suite setup runs first because it provides server, which the reads that follow
    // need.
    static void SetUpTestSuite()
    {
        SignedInOnServer::SetUpTestSuite();
        ticker = sql(*server, QStringLiteral("SELECT DEGER FROM AYAR WHERE ANAHTAR = 'KAYANYAZI'"))
                     .toString();
        for (int i = 1; i <= 3; ++i)
            banners[i - 1] = bannerBytes(i);
        for (int i = 1; i <= 7; ++i)
            screens[i - 1] = sql(*server,
                                 QStringLiteral("SELECT RESIM FROM ACILIS_EKRAN WHERE SIRANO = ?"),
                                 {i})
                                 .toByteArray();
    }
    // Waits for any running start-up step and announcement load to finish before the base
    // teardown, so no background work reaches the server while the seed is restored.
    void TearDown() override
    {
        waitUntil(
            [this] { return !form().startupContentRunning() && !form().announcementsLoading(); });
        SignedInOnServer::TearDown();
        // What a test changed goes back to the seed.
        sql(*server,
            QStringLiteral("UPDATE AYAR SET DEGER = ? WHERE ANAHTAR = 'KAYANYAZI'"),
            {ticker});
        // setBanner deletes and then reinserts, so a banner a test removed comes back, and one
        // absent from the seed stays absent.
        for (int i = 1; i <= 3; ++i)
            setBanner(i, banners[i - 1]);
        for (int i = 1; i <= 7; ++i)
            sql(*server,
                QStringLiteral("UPDATE ACILIS_EKRAN SET RESIM = ? WHERE SIRANO = ?"),
                {screens[i - 1], i});
    }

    static QByteArray bannerBytes(int n)
    {
        return sql(*server, QStringLiteral("SELECT RESIM FROM BANNER WHERE SIRANO = ?"), {n})
            .toByteArray();
    }
    // A null QByteArray means no row, while an empty but non-null one still inserts a row; banner
    // 3 is stored with type BMP and the others with GIF.
    static void setBanner(int n, const QByteArray &bytes)
    {
        sql(*server, QStringLiteral("DELETE FROM BANNER WHERE SIRANO = ?"), {n});
        if (!bytes.isNull())
            sql(*server,
                QStringLiteral("INSERT INTO BANNER (SIRANO, TUR, RESIM) VALUES (?, ?, ?)"),
                {n, n == 3 ? QStringLiteral("BMP") : QStringLiteral("GIF"), bytes});
    }

    QString caption(QWidget *page) const { return w->caption(page); }

    // Runs the start-up content step; the opening screens window, when it
    // comes, goes to the handler.
    void runStartup(std::function<void(Tacilisreklam &)> screens = {})
    {
        // Replaces the form's dialog call so the test drives the opening-screens window: it counts
        // each showing, waits for the first fetch, then hands the window to screens or rejects it.
        form().execDialog = [this, screens](QDialog &d) {
            // A dynamic_cast on a reference throws if any other dialog arrives, so an unexpected
            // window fails the test.
            auto &window = dynamic_cast<Tacilisreklam &>(d);
            ++windowsShown;
            d.show();
            EXPECT_TRUE(waitUntil([&] { return !window.fetching(); }));
            if (screens)
                screens(window);
            else
                d.reject();
        };
        form().StartStartupContent();
        // An ASSERT in a helper returns only from runStartup; the calling test goes on, so later
        // checks may fail as well.
        ASSERT_TRUE(waitUntil([this] { return !form().startupContentRunning(); }));
    }

    // Seed values saved in SetUpTestSuite for TearDown to restore.
    static QString ticker;
    static QByteArray banners[3];
    static QByteArray screens[7];
    // Counts opening-screen windows shown by runStartup's handler; each test gets a fresh fixture,
    // so it starts at zero.
    int windowsShown = 0;
};

QString StartupContent::ticker;
QByteArray StartupContent::banners[3];
QByteArray StartupContent::screens[7];

TEST_F(StartupContent, FillsBannersTickerCaptionsAndOffersTheOpeningScreens)
{
    QString position;
    runStartup([&](Tacilisreklam &window) {
        position = window.Label2->text();
        window.reject();
    });
    // The seed holds five opening screens, so one window opens at position 1 / 5 and the form
    // records 5 in _acilisadet.
    EXPECT_EQ(windowsShown, 1);
    EXPECT_EQ(position, QStringLiteral("1 / 5"));
    EXPECT_EQ(form()._acilisadet, 5);
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
    EXPECT_EQ(form().kullanicilbl->text(), form().sbilgi->ADI());

    // The header banner animates; the strip takes its picture's height.
    EXPECT_TRUE(form().RxGIFAnimator1->hasMovie());
    EXPECT_TRUE(form().RxGIFAnimator1->animate());
    // banners[1] holds banner 2, the strip under the header.
    const QImage strip = QImage::fromData(banners[1]);
    ASSERT_FALSE(strip.isNull());
    EXPECT_EQ(form().RxGIFAnimator2->height(), strip.height());

    // The lower banner scrolls above the ticker text, its picture drawn by
    // the window.
    const QImage lower = QImage::fromData(banners[2], "BMP");
    ASSERT_FALSE(lower.isNull());
    EXPECT_TRUE(form().RealTimeMarquee1->isVisibleTo(&form()));
    EXPECT_TRUE(form().RealTimeMarquee1->Active());
    EXPECT_EQ(form().RealTimeMarquee1->height(), lower.height());
    // The panel is the lower banner's height plus 40 pixels for the ticker.
    EXPECT_EQ(form().Panel5->height(), lower.height() + 40);
    ASSERT_EQ(form().RealTimeMarquee1->Items()->Count(), 1);
    // Calls the marquee's draw handler directly to check that it hands back the lower banner's
    // picture at full size.
    QImage drawn;
    form().RealTimeMarquee1DrawItem(
        form().RealTimeMarquee1, form().RealTimeMarquee1->Items()->Items(0), drawn);
    EXPECT_EQ(drawn.size(), lower.size());

    // The ticker holds the server's markup as one HTML item and runs.
    EXPECT_TRUE(form().kayanyazi->Active());
    ASSERT_EQ(form().kayanyazi->Items()->Count(), 1);
    // The ticker keeps the server's markup unchanged as one item in msHTML style.
    EXPECT_EQ(form().kayanyazi->Items()->Items(0)->Text(), ticker);
    EXPECT_EQ(form().kayanyazi->Items()->Items(0)->Style(), msHTML);

    // The balloon counts come last and win over the opening-screen count.
    const int carino = form().sbilgi->CARINO();
    // Expected captions are built with TabCountCaption from live counts, so the test follows
    // whatever the seed holds.
    const auto number = [](const char *statement, const QVariantList &values = {}) {
        return sql(*server, QString::fromLatin1(statement), values).toInt();
    };
    EXPECT_EQ(caption(form().ssepet),
              TabCountCaption(number("SELECT COUNT(*) FROM SEPET WHERE CARINO = ? AND "
                                     "SIPARISNO IS NULL",
                                     {carino}),
                              QStringLiteral("Sepet")));
    EXPECT_EQ(caption(form().syeniler),
              TabCountCaption(number("SELECT COUNT(*) FROM STOK WHERE YENI = 1"),
                              QStringLiteral("Yeni Stoklar")));
    // The announcements caption shows the row's 7, not the 5 opening screens, because the balloon
    // counts are written last.
    EXPECT_EQ(caption(form().sTabSheetduyuru), QStringLiteral("7=Duyurular"));
    // The balance figure depends on seed data, so only the suffix is checked.
    EXPECT_TRUE(caption(form().sTabbakiyeler).endsWith(QStringLiteral("=Bakiyeler")));
}

// With every banner removed and blank ticker text, the banner widgets hold no picture and the
// lower marquee hides, while the ticker still runs with no items.
TEST_F(StartupContent, WithoutBannersOrTickerTextOnlyTheEmptyTickerRuns)
{
    for (int i = 1; i <= 3; ++i)
        setBanner(i, QByteArray());
    // Text of three blanks counts as no ticker text.
    sql(*server, QStringLiteral("UPDATE AYAR SET DEGER = '   ' WHERE ANAHTAR = 'KAYANYAZI'"));
    runStartup();
    EXPECT_FALSE(form().RxGIFAnimator1->hasPicture());
    EXPECT_FALSE(form().RxGIFAnimator2->hasPicture());
    EXPECT_EQ(form().RxGIFAnimator2->height(), 0);
    EXPECT_FALSE(form().RealTimeMarquee1->isVisibleTo(&form()));
    EXPECT_EQ(form().Panel5->height(), 40);
    EXPECT_TRUE(form().kayanyazi->Active());
    EXPECT_EQ(form().kayanyazi->Items()->Count(), 0);
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
}

TEST_F(StartupContent, BannerLengthsDecideWhatShows)
{
    // A strip of exactly two 1024-byte pieces: the last read returns nothing.
    // A 1 x 1 GIF.
    const QByteArray gif
        = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
    ASSERT_EQ(QImage::fromData(gif).height(), 1);
    const int gifHeight = 1;
    // The zero padding after the picture bytes still lets it load, as the height check below
    // shows.
    setBanner(2, padded(gif, 2048));
    // A lower banner too short to be a picture.
    setBanner(3, QByteArray("BM12345678", 10));
    runStartup();
    EXPECT_TRUE(form().RxGIFAnimator2->hasPicture());
    EXPECT_EQ(form().RxGIFAnimator2->height(), gifHeight);
    EXPECT_FALSE(form().RealTimeMarquee1->isVisibleTo(&form()));
    EXPECT_EQ(form().Panel5->height(), 40);

    // Streams whose length differs from the announced size are refused.
    struct Case
    {
        std::int64_t announced;
        bool shown;
    };
    // ShowBannerStream compares the announced size with what the stream yields: 2047 and 2049
    // differ from the 2048 bytes present and 0 is refused, so only 2048 shows.
    for (const Case c : {Case{2047, false}, Case{2049, false}, Case{0, false}, Case{2048, true}}) {
        // Cleared each round so a picture from the previous case cannot pass for this one.
        form().RxGIFAnimator1->clearPicture();
        QByteArray bytes = padded(gif, 2048);
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        form().ShowBannerStream(1, &stream, c.announced);
        EXPECT_EQ(form().RxGIFAnimator1->hasPicture(), c.shown) << c.announced;
    }
    // Bytes that are no GIF and no bitmap change nothing.
    form().RxGIFAnimator1->clearPicture();
    QByteArray junk(3000, 'x');
    QBuffer stream(&junk);
    stream.open(QIODevice::ReadOnly);
    form().ShowBannerStream(1, &stream, junk.size());
    EXPECT_FALSE(form().RxGIFAnimator1->hasPicture());
    // Rewound so the second call reads the same bytes for banner 3.
    stream.seek(0);
    form().ShowBannerStream(3, &stream, junk.size());
    EXPECT_FALSE(form().RealTimeMarquee1->isVisibleTo(&form()));
}

TEST_F(StartupContent, BalloonCaptionsFromARow)
{
    const QLocale before;
    // Set before any caption is built and restored at the end of the test.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const auto table = [](std::vector<std::vector<QVariant>> rows) {
        auto t = std::make_shared<qv::TableData>();
        for (const char *name : {"SEPET", "YENI", "KAMPANYA", "DUYURU"})
            t->addField({QString::fromLatin1(name), qv::FieldType::Integer, 0});
        t->addField({QStringLiteral("BAKIYE"), qv::FieldType::Float, 0});
        for (const auto &r : rows)
            t->appendRow(r);
        return t;
    };
    struct Case
    {
        std::vector<std::vector<QVariant>> rows;
        QStringList captions; // basket, new, campaign, announcements, balances
    };
    const Case cases[] = {
        {{{1, 2, 3, 7, 2.5}},
         {"1=Sepet", "2=Yeni Stoklar", "3=Kampanyalı", "7=Duyurular", "2,5=Bakiyeler"}},
        {{{0, 0, 0, 0, 12.0}},
         {"0=Sepet", "0=Yeni Stoklar", "0=Kampanyalı", "0=Duyurular", "12=Bakiyeler"}},
        {{{0, 0, 0, 0, 12345.75}},
         {"0=Sepet", "0=Yeni Stoklar", "0=Kampanyalı", "0=Duyurular", "12345,75=Bakiyeler"}},
        // No row: the captions stay as they were.
        {{}, {"0=Sepet", "0=Yeni Stoklar", "0=Kampanyalı", "0=Duyurular", "12345,75=Bakiyeler"}},
    };
    // The cases run in order on the same form; the empty table relies on the captions left by the
    // third case.
    for (const Case &c : cases) {
        qv::TableReader reader(table(c.rows));
        form().BalonYazRows(reader);
        const QStringList captions{caption(form().ssepet),
                                   caption(form().syeniler),
                                   caption(form().skampanyali),
                                   caption(form().sTabSheetduyuru),
                                   caption(form().sTabbakiyeler)};
        EXPECT_EQ(captions, c.captions);
    }
    QLocale::setDefault(before);
}

// Renaming AYAR makes the ticker query fail. One error message is shown and answered OK
// automatically, and the step ends before banners and captions, yet the opening screens still open
// because _acilisadet was set beforehand.
TEST_F(StartupContent, ATickerErrorEndsTheStepButTheOpeningScreensStillCome)
{
    sql(*server, QStringLiteral("ALTER TABLE AYAR RENAME TO AYAR_GECICI"));
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    // Left from before: the opening screens depend on it alone.
    form()._acilisadet = 5;
    runStartup();
    // Renamed back straight after the step, so TearDown's update of AYAR finds the table.
    sql(*server, QStringLiteral("ALTER TABLE AYAR_GECICI RENAME TO AYAR"));
    qv::MessageSeam::setAutoAnswer(qv::mrNone);

    EXPECT_EQ(windowsShown, 1);
    EXPECT_FALSE(form().RxGIFAnimator1->hasPicture());
    EXPECT_EQ(caption(form().sTabSheetduyuru), QStringLiteral("Duyurular"));
    EXPECT_EQ(caption(form().ssepet), QStringLiteral("Sepet"));
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front().kind, int(qv::DialogKind::Error));
}

// Steps the opening-screens window to each screen with Button2Click, clicks the picture, and
// checks that the form moves to that screen's target page; screen 3 also starts a stock search for
// its text.
TEST_F(StartupContent, AnOpeningScreenLeadsToItsTarget)
{
    struct Case
    {
        int screen;
        QWidget *TForm1::*page;
        QString search; // empty: no search started
    };
    const Case cases[] = {
        {1, &TForm1::skampanyali, QString()},
        {2, &TForm1::syeniler, QString()},
        {3, &TForm1::sstoklistesi, QStringLiteral("BALATA")},
    };
    for (const Case &c : cases) {
        // Starting on the stock list page each time shows that screens 1 and 2 really move away
        // from it.
        form().sPageControl1->setCurrentWidget(form().sstoklistesi);
        form().araedit->clear();
        // Saved so the cases without a search can show that no new search ran.
        const QString searchedBefore = form().lastStockSearchText();
        form()._acilisadet = 5;
        form().execDialog = [&](QDialog &d) {
            auto &window = dynamic_cast<Tacilisreklam &>(d);
            d.show();
            ASSERT_TRUE(waitUntil([&] { return !window.fetching(); }));
            // sirasi is the window's current screen number, starting at 1; each step waits for its
            // fetch to end.
            while (window.sirasi < c.screen) {
                window.Button2Click();
                ASSERT_TRUE(waitUntil([&] { return !window.fetching(); }));
            }
            window.cxImage1Click();
        };
        form().ShowOpeningScreens();
        // Lets the work queued by the click run before the page is checked.
        w->idle();
        EXPECT_EQ(form().sPageControl1->currentWidget(), form().*c.page) << c.screen;
        if (c.search.isEmpty()) {
            EXPECT_EQ(form().lastStockSearchText(), searchedBefore) << c.screen;
        } else {
            EXPECT_EQ(form().lastStockSearchText(), c.search);
            EXPECT_EQ(form().araedit->text(), c.search);
        }
    }

    // Without screens no window comes.
    int opened = 0;
    form().execDialog = [&](QDialog &d) {
        ++opened;
        d.reject();
    };
    // A zero count makes ShowOpeningScreens open nothing.
    form()._acilisadet = 0;
    form().ShowOpeningScreens();
    EXPECT_EQ(opened, 0);
}

// Selecting the announcements tab loads every opening screen into the grid, one row each, with the
// picture under UserRole and columns 1 and 2 hidden. A double-click on a row follows the same
// targets as the opening screens.
TEST_F(StartupContent, AnnouncementsTabListsEveryScreenAndFollowsItsTarget)
{
    // A screen without a picture still has its row and its target.
    sql(*server, QStringLiteral("UPDATE ACILIS_EKRAN SET RESIM = x'' WHERE SIRANO = 3"));
    form().sPageControl1->setCurrentWidget(form().sTabSheetduyuru);
    ASSERT_TRUE(waitUntil([this] { return !form().announcementsLoading(); }));
    QTableWidget &grid = *form().cxGridduyuru;
    EXPECT_TRUE(grid.isEnabled());
    ASSERT_EQ(grid.rowCount(), 7);
    EXPECT_EQ(grid.rowHeight(0), 405);
    EXPECT_EQ(grid.columnWidth(0), 605);
    // Column 1 holds the screen's text even though hidden, as row 6 shows.
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_TRUE(grid.isColumnHidden(2));
    EXPECT_FALSE(grid.item(0, 0)->data(Qt::UserRole).value<QImage>().isNull());
    // Row 2 is screen 3, whose picture was emptied above, so it has no image but still has its
    // row.
    EXPECT_TRUE(grid.item(2, 0)->data(Qt::UserRole).value<QImage>().isNull());
    EXPECT_EQ(grid.item(6, 1)->text(), QStringLiteral("Yeni Şube"));
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());

    struct Case
    {
        int row;
        QWidget *TForm1::*page;
        QString search;
    };
    const Case cases[] = {
        {4, &TForm1::sTabSheetduyuru, QString()}, // no target: nothing happens
        {1, &TForm1::syeniler, QString()},
        {0, &TForm1::skampanyali, QString()},
        {2, &TForm1::sstoklistesi, QStringLiteral("BALATA")},
    };
    for (const Case &c : cases) {
        // Idles first so the page change from the previous double-click has happened before the
        // tab is selected again.
        w->idle();
        form().sPageControl1->setCurrentWidget(form().sTabSheetduyuru);
        ASSERT_TRUE(waitUntil([this] { return !form().announcementsLoading(); }));
        grid.setCurrentCell(c.row, 0);
        // The handler acts on the grid's current row, which setCurrentCell has just chosen.
        form().cxGridduyuruBandedDuyuruDblClick();
        w->idle();
        EXPECT_EQ(form().sPageControl1->currentWidget(), form().*c.page) << c.row;
        if (!c.search.isEmpty()) {
            EXPECT_EQ(form().lastStockSearchText(), c.search);
        }
    }
}

// A two-byte picture that cannot be read does not stop the load: all seven rows appear and the
// grid stays enabled, then one error message follows whose text includes the screen's Bayram
// Tatili.
TEST_F(StartupContent, AnUnreadableAnnouncementPictureIsReportedAfterTheRows)
{
    sql(*server, QStringLiteral("UPDATE ACILIS_EKRAN SET RESIM = x'0102' WHERE SIRANO = 6"));
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    form().sPageControl1->setCurrentWidget(form().sTabSheetduyuru);
    ASSERT_TRUE(waitUntil([this] { return !form().announcementsLoading(); }));
    // The error comes after the rows have loaded, so it is awaited on its own.
    ASSERT_TRUE(waitUntil([] { return !qv::MessageSeam::shown().isEmpty(); }));
    qv::MessageSeam::setAutoAnswer(qv::mrNone);
    EXPECT_EQ(form().cxGridduyuru->rowCount(), 7);
    EXPECT_TRUE(form().cxGridduyuru->isEnabled());
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front().kind, int(qv::DialogKind::Error));
    EXPECT_TRUE(shown.front().text.contains(QStringLiteral("Bayram Tatili")))
        << shown.front().text.toStdString();
}

} // namespace
