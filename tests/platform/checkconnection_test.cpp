/*
 * Tests CheckConnection against a port that ReservedPort reserves with nothing listening, so each
 * attempt fails and records a plain message in MessageSeam. The fixture points the connection's
 * HostName, Port and DatasnapContext params at that port and resets MessageSeam around each test.
 * A failed check is expected to show eleven identical OK-only plain messages on the UI thread,
 * even when the check itself runs on a worker. The reporting form adds a final error dialog and
 * the silent form does not. A server that starts listening during the third message lets the next
 * attempt connect.
 */
#include "checkconnection.h"

#include "connection.h"
#include "devserverfixture.h"
#include "inworker.h"
#include "messageseam.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Text of the final dialog that only the reporting form shows after the last failed attempt.
const QString kFinal = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

class CheckConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        reset();
        connection.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        connection.params()[QStringLiteral("Port")] = QString::number(port);
        connection.params()[QStringLiteral("DatasnapContext")] = QStringLiteral("datasnap/");
    }
    void TearDown() override { reset(); }
    static void reset()
    {
        MessageSeam::clear();
        MessageSeam::setAutoAnswer(mrNone);
        MessageSeam::setInspector(nullptr);
        MessageSeam::setAnswerFunction(nullptr);
    }

    // Runs the check on a worker thread while this (UI) thread serves its messages.
    bool checkInBackground(bool reportFailure)
    {
        return qvtest::inWorker(
            [this, reportFailure] { return CheckConnection(connection, reportFailure); });
    }

    // Keeps only the plain transport messages, which leaves out the final error dialog.
    static QList<DialogRecord> plainMessages()
    {
        QList<DialogRecord> list;
        for (const DialogRecord &r : MessageSeam::shown())
            if (r.plain)
                list.append(r);
        return list;
    }

    qvtest::ReservedPort reserved;
    // Declared after reserved, and members are initialised in declaration order, so reserved
    // already exists when its port is read.
    std::uint16_t port = reserved.port();
    SQLConnection connection;
};

void expectElevenTransportMessages(const QList<DialogRecord> &plain)
{
    ASSERT_EQ(plain.size(), 11);
    EXPECT_FALSE(plain.first().text.isEmpty());
    for (const DialogRecord &r : plain) {
        EXPECT_EQ(r.text, plain.first().text);
        // Recorded on the UI thread even when the check runs in a worker, so the worker's messages
        // are handed over to the UI thread.
        EXPECT_TRUE(r.uiThread);
        EXPECT_EQ(r.buttons, buttonSet({mbOK}));
    }
}

} // namespace

TEST_F(CheckConnectionTest, SilentFormFromABackgroundTaskGivesUpQuietly)
{
    MessageSeam::setAutoAnswer(mrOk);
    EXPECT_FALSE(checkInBackground(false));
    EXPECT_FALSE(connection.connected());
    expectElevenTransportMessages(plainMessages());
    EXPECT_EQ(MessageSeam::shown().size(), 11); // no final dialog
}

TEST_F(CheckConnectionTest, ReportingFormOnTheUiThreadEndsWithTheErrorDialog)
{
    QString title;
    QStringList captions;
    MessageSeam::setAnswerFunction(
        [](const DialogRecord &r) { return r.plain ? int(mrOk) : int(mrNone); });
    MessageSeam::setInspector([&](QMessageBox *box) {
        title = box->windowTitle();
        for (QAbstractButton *b : box->buttons())
            captions.append(b->text());
        // A zero-delay timer clicks OK only once the box's own event loop runs, after the
        // inspector has returned.
        QTimer::singleShot(0, box, [box] { box->findChild<QPushButton *>("OK")->click(); });
    });

    EXPECT_FALSE(CheckConnection(connection, true));

    expectElevenTransportMessages(plainMessages());
    const auto all = MessageSeam::shown();
    ASSERT_EQ(all.size(), 12);
    const DialogRecord final = all.last();
    EXPECT_FALSE(final.plain);
    EXPECT_EQ(final.text, kFinal);
    EXPECT_EQ(final.kind, int(DialogKind::Error));
    EXPECT_EQ(final.buttons, buttonSet({mbOK}));
    EXPECT_EQ(title, QStringLiteral("Hata"));
    EXPECT_EQ(captions, QStringList{QStringLiteral("Tamam")});
}

TEST_F(CheckConnectionTest, ServerReachableAtTheFourthAttempt)
{
    QTcpServer server;
    MessageSeam::setAnswerFunction([&](const DialogRecord &r) {
        // The current message is already recorded when the answer is asked for, so a count of 3
        // means the third failure. Listening starts there, and the fourth attempt connects.
        if (r.plain && plainMessages().size() == 3)
            reserved.listenWith(server);
        return int(mrOk);
    });
    EXPECT_TRUE(checkInBackground(true));
    EXPECT_TRUE(server.isListening());
    EXPECT_TRUE(connection.connected());
    EXPECT_EQ(plainMessages().size(), 3);
    // A successful check shows no final dialog: the three plain messages are all there is.
    EXPECT_EQ(MessageSeam::shown().size(), 3);
}
