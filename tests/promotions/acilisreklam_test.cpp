/*
 * GoogleTest and QTest checks for the opening-screens dialog Tacilisreklam, the picture viewer it
 * uses and the HexToBytes helper. The OpeningScreens fixture starts one development server for the
 * whole suite and points each test's connection at it. Each test opens the dialog through open(),
 * which shows it and waits for the first fetch to end. Tests then drive it with arrow keys,
 * buttons and clicks and read its labels, arama, picture and dialog result. TearDown re-enables
 * screens 1 to 5, so a test that disables screens does not affect the next one.
 */
#include "acilisreklamu.h"

#include "mainwindowfixture.h"

#include "animatedpicture.h"
#include "errors.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using qvtest::waitUntil;

// The unreachable-server test counts shown messages equal to this text, so it must match the
// dialog's message character for character.
const QString ConnectionFailed = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

// An odd-length input ends in a lone digit that becomes its own byte: "ABC" gives 0xAB then 0x0C.
// Upper and lower case are both accepted, and empty input gives an empty array.
TEST(HexToBytes, PairsAndALastSingleDigit)
{
    struct Case
    {
        const char *text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"4a4B", QByteArray::fromHex("4a4b")},
        {"ABC", QByteArray("\xAB\x0C", 2)},
        {"", QByteArray()},
        {"00ff7F", QByteArray("\x00\xFF\x7F", 3)},
        {"f", QByteArray("\x0F", 1)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HexToBytes(QString::fromLatin1(c.text)), c.bytes) << c.text;

    // A bad character anywhere throws qv::Error instead of returning the bytes decoded so far, as
    // "ABCG" shows. A "0x" prefix, a space, a sign and a non-ASCII letter are all rejected.
    for (const char *bad : {"4G", "0x12", "12 3", "-1", "ABCG", "é1"})
        EXPECT_THROW(HexToBytes(QString::fromUtf8(bad)), qv::Error) << bad;
}

class OpeningScreens : public ::testing::Test
{
protected:
    // The server is shared by every test in the suite, so a test that changes the ACILIS_EKRAN
    // table must put it back.
    static void SetUpTestSuite()
    {
        server = new qvtest::DevServer({QStringLiteral("--seed-stock"), QStringLiteral("50")});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    // Clearing recorded messages first means each test counts only the messages it caused. A test
    // can still re-point the connection after SetUp, as the unreachable-server test does.
    void SetUp() override
    {
        qv::MessageSeam::clear();
        qvtest::pointAt(connection, server->port());
    }
    void TearDown() override
    {
        // Every screen opens again, with its own picture.
        qvtest::sql(*server,
                    QStringLiteral("UPDATE ACILIS_EKRAN SET ACILIS = 1 WHERE SIRANO <= 5"));
        qv::MessageSeam::clear();
    }

    // Waiting in settle before returning means every test starts on screen 1, with its data
    // loaded.
    std::unique_ptr<Tacilisreklam> open()
    {
        auto w = Tacilisreklam::Ac(nullptr, bilgi, connection);
        w->show();
        settle(*w);
        return w;
    }
    static void settle(Tacilisreklam &w)
    {
        // Records a test failure when waitUntil reports false, meaning the dialog was still
        // fetching.
        EXPECT_TRUE(waitUntil([&] { return !w.fetching(); }));
    }
    // Tests that must see a fetch while it runs call QTest::keyClick directly instead, because
    // this helper waits for the fetch to end.
    static void key(Tacilisreklam &w, Qt::Key k)
    {
        QTest::keyClick(&w, k);
        settle(w);
    }

    static qvtest::DevServer *server;
    qv::SQLConnection connection;
    TSonucBilgisi bilgi;
};

qvtest::DevServer *OpeningScreens::server = nullptr;

// Label2 shows "position / count". Button2 steps forward and Button1 steps back. Button1 stays
// enabled on screen 1 even though there is nothing before it.
TEST_F(OpeningScreens, ArrowsMoveBetweenScreensAndStopAtTheEnds)
{
    auto w = open();
    EXPECT_EQ(w->Label2->text(), QStringLiteral("1 / 5"));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Yaz Kampanyası"));
    EXPECT_EQ(w->arama, QStringLiteral("#KAMPANYA#"));
    EXPECT_FALSE(w->cxImage1->picture().isNull());
    EXPECT_TRUE(w->Button1->isEnabled());
    EXPECT_FALSE(w->gifstokara->isVisible());

    // Previous on the first screen: nothing is fetched.
    key(*w, Qt::Key_Left);
    // Checked right after the key, so a fetch would still be under way if Left had started one.
    EXPECT_FALSE(w->fetching());
    EXPECT_EQ(w->sirasi, 1);
    EXPECT_EQ(w->Label2->text(), QStringLiteral("1 / 5"));

    key(*w, Qt::Key_Right);
    EXPECT_EQ(w->Label2->text(), QStringLiteral("2 / 5"));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Yeni Ürünler"));
    EXPECT_EQ(w->arama, QStringLiteral("#YENİ#"));

    for (int i = 0; i < 3; ++i) {
        w->Button2->click();
        settle(*w);
    }
    EXPECT_EQ(w->Label2->text(), QStringLiteral("5 / 5"));
    // Screen 5 has no arama value, which makes a picture click there reject rather than accept.
    EXPECT_TRUE(w->arama.isEmpty());
    key(*w, Qt::Key_Right);
    EXPECT_EQ(w->sirasi, 5);
    EXPECT_EQ(w->Label2->text(), QStringLiteral("5 / 5"));

    w->Button1->click();
    settle(*w);
    EXPECT_EQ(w->Label2->text(), QStringLiteral("4 / 5"));
    EXPECT_EQ(w->arama, QStringLiteral("TRIGER SETI"));
    EXPECT_TRUE(w->isVisible());

    // The zoom slider scales the shown picture.
    const QSize natural = w->cxImage1->picture().size();
    // The slider is a percentage of the natural size, so 50 turns a 1000×800 picture into a
    // 500×400 pixmap.
    w->cxImage1->zoomSlider()->setValue(50);
    EXPECT_EQ(w->cxImage1->pictureLabel()->pixmap().size(), natural / 2);
}

// A picture larger than the view is scaled down to fit without scroll bars. A picture that already
// fits stays at 100 and is never enlarged.
TEST(PictureViewer, ALargePictureIsShownWholeUntilTheUserZooms)
{
    TPictureViewer viewer;
    viewer.resize(600, 400);
    viewer.show();
    const auto scrolls = [&viewer] {
        return viewer.pictureArea()->horizontalScrollBar()->isVisible()
               || viewer.pictureArea()->verticalScrollBar()->isVisible();
    };
    struct Case
    {
        QSize picture;
        int zoom; // as the slider shows it; 0: fitted
    };
    for (const Case &c : {Case{{1200, 900}, 0}, Case{{300, 200}, 100}, Case{{600, 2000}, 0}}) {
        SCOPED_TRACE(c.picture.width());
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        viewer.setPicture(picture);
        QApplication::processEvents();
        const QSize room = viewer.pictureArea()->maximumViewportSize();
        const QSize shown = viewer.pictureLabel()->pixmap().size();
        EXPECT_LE(shown.width(), room.width());
        EXPECT_LE(shown.height(), room.height());
        EXPECT_FALSE(scrolls());
        if (c.zoom) {
            EXPECT_EQ(viewer.zoom(), c.zoom);
        } else {
            // Made smaller, by no more than it takes.
            EXPECT_LT(viewer.zoom(), 100);
            // The fitted zoom must be the largest that fits. For example, a zoom of 44 on 1200×900
            // is right only if 540 (1200×0.45) or 405 (900×0.45) exceeds the room.
            const double next = (viewer.zoom() + 1) / 100.0;
            EXPECT_TRUE(c.picture.width() * next > room.width()
                        || c.picture.height() * next > room.height());
        }
    }
    // The user's zoom stays, with scroll bars to reach the rest.
    viewer.zoomSlider()->setValue(300);
    QApplication::processEvents();
    viewer.resize(620, 420);
    QApplication::processEvents();
    EXPECT_EQ(viewer.zoom(), 300);
    EXPECT_TRUE(scrolls());
}

TEST_F(OpeningScreens, WithOneScreenTheArrowsDoNothing)
{
    // Leaves only screen 1 enabled. TearDown turns the others back on.
    qvtest::sql(*server, QStringLiteral("UPDATE ACILIS_EKRAN SET ACILIS = 0 WHERE SIRANO > 1"));
    auto w = open();
    EXPECT_EQ(w->Label2->text(), QStringLiteral("1 / 1"));
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left}) {
        key(*w, k);
        EXPECT_FALSE(w->fetching());
        EXPECT_EQ(w->Label2->text(), QStringLiteral("1 / 1"));
        EXPECT_TRUE(w->isVisible());
    }
}

// Only a picture click on a screen with a non-empty arama accepts. Every key closes the dialog
// with Rejected, including a plain letter, Enter and Escape.
TEST_F(OpeningScreens, ClosingWithAndWithoutAChoice)
{
    struct Case
    {
        const char *what;
        int screen;
        std::function<void(Tacilisreklam &)> act;
        int result;
    };
    const Case cases[] = {
        {"picture with a target",
         3,
         [](Tacilisreklam &w) { w.cxImage1Click(); },
         QDialog::Accepted},
        {"click on the picture",
         2,
         [](Tacilisreklam &w) {
             QLabel *picture = w.cxImage1->pictureLabel();
             QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
         },
         QDialog::Accepted},
        {"picture without target",
         5,
         [](Tacilisreklam &w) { w.cxImage1Click(); },
         QDialog::Rejected},
        {"Kapat", 3, [](Tacilisreklam &w) { w.Button1xxx->click(); }, QDialog::Rejected},
        {"a letter",
         3,
         [](Tacilisreklam &w) { QTest::keyClick(&w, Qt::Key_A); },
         QDialog::Rejected},
        {"Enter",
         3,
         [](Tacilisreklam &w) { QTest::keyClick(&w, Qt::Key_Return); },
         QDialog::Rejected},
        {"Escape",
         3,
         [](Tacilisreklam &w) { QTest::keyClick(&w, Qt::Key_Escape); },
         QDialog::Rejected},
    };
    for (const Case &c : cases) {
        // A fresh dialog per case, so one case's closing cannot affect the next.
        auto w = open();
        while (w->sirasi < c.screen)
            key(*w, Qt::Key_Right);
        // Clears the result so a leftover value cannot pass; the expected result must come from
        // the action itself.
        w->setResult(-1);
        c.act(*w);
        EXPECT_EQ(w->result(), c.result) << c.what;
        EXPECT_FALSE(w->isVisible()) << c.what;
    }
}

// The dialog gives its fetch a shared clone of the connection, held in con, so destroying the
// dialog must not cut a running fetch short.
TEST_F(OpeningScreens, ClosingDuringAFetchLeavesTheFetchToFinishAlone)
{
    auto w = open();
    QTest::keyClick(w.get(), Qt::Key_Right);
    // No settle here, so the fetch started by Right is still running.
    ASSERT_TRUE(w->fetching());
    QTest::keyClick(w.get(), Qt::Key_A); // closes even while fetching
    EXPECT_EQ(w->result(), QDialog::Rejected);
    std::weak_ptr<qv::SQLConnection> clone = w->con;
    w.reset();
    // The fetch still holds the clone; it lets go when it has ended.
    EXPECT_TRUE(waitUntil([&] { return clone.expired(); }));
}

TEST_F(OpeningScreens, ABrokenScreenKeepsThePreviousOne)
{
    // Saved so the real picture can be written back at the end of the test.
    const QVariant picture
        = qvtest::sql(*server, QStringLiteral("SELECT RESIM FROM ACILIS_EKRAN WHERE SIRANO = 2"));
    qvtest::sql(*server,
                QStringLiteral("UPDATE ACILIS_EKRAN SET RESIM = ? WHERE SIRANO = 2"),
                {QByteArray("not a jpeg")});
    auto w = open();
    const QImage first = w->cxImage1->picture();
    key(*w, Qt::Key_Right);
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Yaz Kampanyası"));
    EXPECT_EQ(w->arama, QStringLiteral("#KAMPANYA#"));
    // A picture that fails to decode leaves screen 1's title, arama and picture on view, shows no
    // message and keeps both arrows enabled.
    EXPECT_EQ(w->cxImage1->picture(), first);
    EXPECT_TRUE(w->Button1->isEnabled());
    EXPECT_TRUE(w->Button2->isEnabled());
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());
    // The next screen is whole again.
    key(*w, Qt::Key_Right);
    // The next Right lands on screen 3, so the failed screen still counted as a step.
    EXPECT_EQ(w->Label2->text(), QStringLiteral("3 / 5"));
    EXPECT_EQ(w->arama, QStringLiteral("BALATA"));
    qvtest::sql(
        *server, QStringLiteral("UPDATE ACILIS_EKRAN SET RESIM = ? WHERE SIRANO = 2"), {picture});
}

TEST_F(OpeningScreens, UnreachableServerLeavesAnEmptyWindowWithUsableArrows)
{
    // Answers message boxes automatically so the connection error does not block the test. It is
    // reset at the end.
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    qvtest::pointAt(connection, qvtest::closedPort());
    auto w = open();
    // The error is shown exactly once, not once per retry or per field.
    EXPECT_EQ(qvtest::count(qv::MessageSeam::shown(), ConnectionFailed), 1);
    EXPECT_TRUE(w->Label2->text().isEmpty());
    EXPECT_TRUE(w->Label1->text().isEmpty());
    EXPECT_TRUE(w->cxImage1->picture().isNull());
    EXPECT_TRUE(w->Button1->isEnabled());
    EXPECT_TRUE(w->Button2->isEnabled());
    qv::MessageSeam::setAutoAnswer(qv::mrNone);
}

} // namespace
