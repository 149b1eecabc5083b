/*
 * Checks the UI-thread hand-over helpers. runOnUiThreadBlocking runs work on the UI thread and
 * returns only when it has finished: at once when called there, and rethrowing the work's
 * qv::Error to a caller on another thread. postToUiThread only queues work, which later runs from
 * the event loop in posting order. inWorker runs a lambda on another thread and hands back its
 * return value.
 */
#include "errors.h"
#include "inworker.h"
#include "uithread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>

using namespace qv;

using qvtest::inWorker;

TEST(UiThread, BlockingHandOverRunsOnTheUiThreadAndWaits)
{
    EXPECT_TRUE(isUiThread());
    const auto result = inWorker([] {
        bool ranOnUi = false;
        bool workerSawUi = isUiThread();
        runOnUiThreadBlocking([&] { ranOnUi = isUiThread(); });
        return std::pair{workerSawUi, ranOnUi}; // read after the wait
    });
    EXPECT_FALSE(result.first);
    EXPECT_TRUE(result.second);
}

TEST(UiThread, BlockingHandOverOnTheUiThreadRunsAtOnce)
{
    bool ran = false;
    runOnUiThreadBlocking([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(UiThread, ErrorsOfTheHandedOverWorkReachTheCaller)
{
    const QString text = inWorker([] {
        try {
            runOnUiThreadBlocking([] { throw Error("Kayıt bulunamadı"); });
        } catch (const Error &e) {
            return e.message();
        }
        return QString();
    });
    EXPECT_EQ(text, QStringLiteral("Kayıt bulunamadı"));
}

TEST(UiThread, PostedWorkRunsLaterFromTheEventLoopInOrder)
{
    QStringList order;
    postToUiThread([&] { order.append(QStringLiteral("a")); });
    postToUiThread([&] { order.append(QStringLiteral("b")); });
    EXPECT_TRUE(order.isEmpty());
    inWorker([&] {
        postToUiThread([&] { order.append(QStringLiteral("c")); });
        return 0;
    });
    // Loops until all three have arrived, because "c" is posted from another thread and may be
    // missing on the first pass.
    while (order.size() < 3)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(order, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}
