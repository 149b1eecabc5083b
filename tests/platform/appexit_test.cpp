// A background task that reports a failure while the application is being
// destroyed (the user quit during a load) must not bring the process down.
// This executable has its own main: the application lives and dies inside
// the test.
#include "messageseam.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

using namespace qv;

TEST(ApplicationExit, MessagesFromAPoolTaskDuringShutdownAreDropped)
{
    MessageSeam::clear();
    std::atomic<int> answer{-1};
    {
        int argc = 1;
        char name[] = "platform_appexit_test";
        char *argv[] = {name, nullptr};
        QApplication app(argc, argv);
        // The application waits for the pool once it has forgotten itself;
        // the task speaks exactly then, like a basket load failing on quit.
        QThreadPool::globalInstance()->start([&answer] {
            // The bound only turns a hang into a failure below.
            const QDeadlineTimer deadline(60000);
            while (QCoreApplication::instance() && !deadline.hasExpired())
                QThread::msleep(1);
            MessageSeam::showMessage(QStringLiteral("Sunucuya bağlanılamadı"));
            answer = MessageSeam::messageDialog(QStringLiteral("Tekrar denensin mi?"),
                                                DialogKind::Question,
                                                buttonSet({mbYes, mbNo}),
                                                mbYes);
        });
    }
    // The application's destructor has waited for the task.
    EXPECT_EQ(answer.load(), int(mrCancel));
    const QList<DialogRecord> shown = MessageSeam::shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].plain);
    EXPECT_EQ(shown[1].text, QStringLiteral("Tekrar denensin mi?"));
    for (const DialogRecord &record : shown)
        EXPECT_FALSE(record.uiThread);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
