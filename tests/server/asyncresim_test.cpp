/*
 * Tests TAsyncResim, which turns a fetched answer into a shown picture. A table of content types
 * checks that the announced type alone picks the decoder. One test checks that a failed decode
 * keeps the earlier picture. A fixture backed by a development server checks real downloads made
 * through setUrl and reported by the downloadFinished signal. The download tests share one server,
 * started once per suite with a 60-item stock seed, and they wait on a QSignalSpy with a 30-second
 * ceiling.
 */
#include "asyncresimu.h"

#include "devserverfixture.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Turns each row's name into the gtest case name, so every name in the table must be unique and a
// valid identifier, like "Jpeg" or "JpgUpperCase".
struct CaseName
{
    template<typename T>
    std::string operator()(const ::testing::TestParamInfo<T> &param) const
    {
        return param.param.name;
    }
};

// Produces the bytes of a small 8×6 image filled with one colour, written by Qt's writer for the
// named format; only JPEG, PNG and BMP are asked for below.
QByteArray encoded(const char *format)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// One row: contentType is what the server would announce, bytesFormat is what the bytes really
// are, and decoded is whether DecodeResponse should succeed and leave a picture shown.
struct TypeCase
{
    const char *name;
    const char *contentType;
    const char *bytesFormat;
    bool decoded;
};

class ContentType : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(ContentType, ChoosesTheDecoder)
{
    const TypeCase c = GetParam();
    TAsyncResim control;
    QByteArray bytes = encoded(c.bytesFormat);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    // The stream is left at its end, so a passing decode shows that DecodeResponse rewinds before
    // reading.
    stream.seek(bytes.size()); // the decoder starts from the beginning itself
    EXPECT_EQ(control.DecodeResponse(QString::fromLatin1(c.contentType), stream), c.decoded);
    EXPECT_EQ(control.hasPicture(), c.decoded);
}

// The rows cover a type in any letter case ("image/JPG"), a parameter after the type (refused),
// formats other than JPEG, PNG and BMP, an HTML error page, an empty type, and a JPEG type over
// PNG bytes.
INSTANTIATE_TEST_SUITE_P(
    Table,
    ContentType,
    ::testing::Values(TypeCase{"Jpeg", "image/jpeg", "JPEG", true},
                      TypeCase{"JpgUpperCase", "image/JPG", "JPEG", true},
                      TypeCase{"Png", "image/png", "PNG", true},
                      TypeCase{"Bmp", "image/bmp", "BMP", true},
                      TypeCase{"PngWithParameter", "image/png;charset=utf-8", "PNG", false},
                      TypeCase{"Gif", "image/gif", "PNG", false},
                      TypeCase{"Webp", "image/webp", "PNG", false},
                      TypeCase{"ErrorPage", "text/html", "PNG", false},
                      TypeCase{"Empty", "", "PNG", false},
                      // The type decides; bytes of another format do not decode.
                      TypeCase{"JpegTypePngBytes", "image/jpeg", "PNG", false}),
    CaseName());

// A good PNG is decoded first so there is a picture; then the first half of the same bytes fails
// to decode, and the control must still report the earlier picture.
TEST(AsyncResimBroken, BrokenBytesKeepThePictureShown)
{
    TAsyncResim control;
    QByteArray good = encoded("PNG");
    QBuffer goodStream(&good);
    goodStream.open(QIODevice::ReadOnly);
    ASSERT_TRUE(control.DecodeResponse(QStringLiteral("image/png"), goodStream));
    QByteArray broken = good.left(good.size() / 2);
    QBuffer brokenStream(&broken);
    brokenStream.open(QIODevice::ReadOnly);
    EXPECT_FALSE(control.DecodeResponse(QStringLiteral("image/png"), brokenStream));
    EXPECT_TRUE(control.hasPicture());
}

class AsyncResimDownload : public ::testing::Test
{
protected:
    // The server process is started once for the whole suite, while each test builds its own
    // control.
    static void SetUpTestSuite()
    {
        server = new qvtest::DevServer({QStringLiteral("--seed-stock"), QStringLiteral("60")});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static QString url(int stokno)
    {
        return QStringLiteral("http://127.0.0.1:%1/resimgoster.ashx?id=%2")
            .arg(server->webPort())
            .arg(stokno);
    }
    // A safety net against a hung download, not a measured time.
    static bool waitFinished(QSignalSpy &spy, int count = 1)
    {
        // Waits in 100 ms steps until count signals have arrived or 30 s have passed, then says
        // whether enough arrived.
        QDeadlineTimer deadline(30000);
        while (spy.count() < count && !deadline.hasExpired())
            spy.wait(100);
        return spy.count() >= count;
    }

    static qvtest::DevServer *server;
};

qvtest::DevServer *AsyncResimDownload::server = nullptr;

TEST_F(AsyncResimDownload, APictureArrivesAndIsShown)
{
    ASSERT_NE(server->webPort(), 0);
    TAsyncResim control;
    QSignalSpy finished(&control, &TAsyncResim::downloadFinished);
    // The first item with a picture; the seed gives most items one.
    bool shown = false;
    // Tries stock numbers 1 to 20 and stops at the first whose signal carries true; the spy is
    // cleared each round, so at(0) is always that round's download.
    for (int stokno = 1; stokno <= 20 && !shown; ++stokno) {
        finished.clear();
        control.setUrl(url(stokno));
        ASSERT_TRUE(waitFinished(finished));
        shown = finished.at(0).at(0).toBool();
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(control.hasPicture());
}

TEST_F(AsyncResimDownload, TheSameAddressTwiceStartsOneDownloadAndEmptyNone)
{
    TAsyncResim control;
    QSignalSpy finished(&control, &TAsyncResim::downloadFinished);
    control.setUrl(url(3));
    control.setUrl(url(3));
    // A second setUrl with the same address must not start another download.
    EXPECT_EQ(control.runningDownloads(), 1);
    ASSERT_TRUE(waitFinished(finished));
    const bool hadPicture = control.hasPicture();
    // An empty address starts nothing and leaves the picture already shown as it was.
    control.setUrl(QString());
    EXPECT_EQ(control.runningDownloads(), 0);
    EXPECT_EQ(control.hasPicture(), hadPicture);
}

TEST_F(AsyncResimDownload, NotFoundShowsNothing)
{
    TAsyncResim control;
    QSignalSpy finished(&control, &TAsyncResim::downloadFinished);
    // A stock number far beyond the 60 seeded items: the signal's first argument must be false and
    // no picture shown.
    control.setUrl(url(999999));
    ASSERT_TRUE(waitFinished(finished));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(control.hasPicture());
}

TEST_F(AsyncResimDownload, AnAnswerAfterTheControlIsGoneIsDropped)
{
    // The QPointer turns null when the control is deleted, which the last check relies on; the
    // download started by setUrl may still be under way at that point.
    QPointer<TAsyncResim> control = new TAsyncResim;
    control->setUrl(url(4));
    delete control;
    // Whatever arrives now has nobody to reach; the event loop must stay calm.
    QDeadlineTimer deadline(1500);
    // Keeps the event loop running for 1.5 s so that any late answer is delivered after the
    // delete.
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(control.isNull());
}

} // namespace
