/*
 * Checks MessageSeam, the process-wide funnel for message dialogs. It records each request in
 * shown(), answers from a queue or an auto answer when one is set, and otherwise builds a real
 * QMessageBox, handing it to an inspector callback before it runs. The tests use that inspector to
 * read the live dialog from inside its own event loop and press a button by object name. This
 * compares the dialog kind, button set and default button with the Turkish captions, titles, focus
 * and tab order that come out. All this state is static, so the fixture clears it before and after
 * every test.
 */
#include "inworker.h"
#include "messageseam.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qv;

namespace {

class MessageSeamTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Clears the recorded dialogs, switches the auto answer off with mrNone, and drops the
    // inspector and answer function. The font size is not covered here; its own test puts it back.
    static void reset()
    {
        MessageSeam::clear();
        MessageSeam::setAutoAnswer(mrNone);
        MessageSeam::setInspector(nullptr);
        MessageSeam::setAnswerFunction(nullptr);
    }
};

// What the real dialog looked like once its event loop was running.
struct Seen
{
    QString title;
    QStringList captions; // in layout order
    QString focused;
    QString defaultName;
    QStringList tabChain; // from the focused button on, buttons only
};

// Orders the push buttons by their left edge, mapped into the window, which gives the
// left-to-right order a user sees whatever order buttons() lists them in.
QList<QPushButton *> buttonsInOrder(QMessageBox *box)
{
    QList<QPushButton *> list;
    for (QAbstractButton *b : box->buttons())
        if (auto *pb = qobject_cast<QPushButton *>(b))
            list.append(pb);
    std::sort(list.begin(), list.end(), [](QPushButton *a, QPushButton *b) {
        return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
    });
    return list;
}

// Looks at the shown dialog from inside its own loop, then presses `press`.
void inspectAndPress(Seen &seen, const QString &press)
{
    // The inspector receives the box before its loop starts, so the reading is deferred with a
    // zero-length timer parented to the box. The timer fires once the box is shown and laid out.
    // seen is captured by reference and must outlive the messageDialog call.
    MessageSeam::setInspector([&seen, press](QMessageBox *box) {
        QTimer::singleShot(0, box, [box, &seen, press] {
            seen.title = box->windowTitle();
            const auto buttons = buttonsInOrder(box);
            for (QPushButton *b : buttons) {
                seen.captions.append(b->text());
                if (b->isDefault())
                    seen.defaultName = b->objectName();
            }
            // Offscreen windows are never active; the box still knows its focus.
            QWidget *focus = box->focusWidget();
            seen.focused = focus ? focus->objectName() : QString();
            QWidget *w = focus;
            // Walks the focus chain from the focused widget and collects each push button once.
            // The chain is circular, so the walk stops when every button has been seen or after 20
            // steps.
            for (int i = 0; w && i < 20 && seen.tabChain.size() < buttons.size(); ++i) {
                if (qobject_cast<QPushButton *>(w) && !seen.tabChain.contains(w->objectName()))
                    seen.tabChain.append(w->objectName());
                w = w->nextInFocusChain();
            }
            // Buttons are found by object name, which stays the English button name while the
            // caption is Turkish.
            auto *target = box->findChild<QPushButton *>(press);
            ASSERT_NE(target, nullptr) << press.toStdString();
            // The click closes the dialog and ends its loop, which lets messageDialog return the
            // pressed button's result.
            target->click();
        });
    });
}

} // namespace

TEST_F(MessageSeamTest, QuestionYesNoDefaultYesShowsEvetFocusedBesideHayir)
{
    Seen seen;
    inspectAndPress(seen, QStringLiteral("No"));
    // Naming Yes as default both focuses Evet and makes it the default push button. The answer is
    // the pressed No, returned as mrNo.
    const int result = MessageSeam::messageDialog(
        QStringLiteral("Silinsin mi?"), DialogKind::Question, buttonSet({mbYes, mbNo}), mbYes);
    EXPECT_EQ(result, mrNo);
    EXPECT_EQ(seen.title, QStringLiteral("Soru"));
    EXPECT_EQ(seen.captions, (QStringList{QStringLiteral("Evet"), QStringLiteral("Hayır")}));
    EXPECT_EQ(seen.focused, QStringLiteral("Yes"));
    EXPECT_EQ(seen.defaultName, QStringLiteral("Yes"));
}

TEST_F(MessageSeamTest, DefaultButtonComesFirstInTabOrderWithoutMoving)
{
    Seen seen;
    inspectAndPress(seen, QStringLiteral("Retry"));
    // The default Retry stays in the middle of the layout yet starts the tab chain, which then
    // wraps to Abort and Ignore. The captions show that the layout order does not change.
    const int result = MessageSeam::messageDialog(
        QStringLiteral("x"), DialogKind::Warning, buttonSet({mbAbort, mbRetry, mbIgnore}), mbRetry);
    EXPECT_EQ(result, mrRetry);
    EXPECT_EQ(
        seen.captions,
        (QStringList{QStringLiteral("İptal"), QStringLiteral("Tekrar"), QStringLiteral("Atla")}));
    EXPECT_EQ(seen.focused, QStringLiteral("Retry"));
    EXPECT_EQ(
        seen.tabChain,
        (QStringList{QStringLiteral("Retry"), QStringLiteral("Abort"), QStringLiteral("Ignore")}));
}

TEST_F(MessageSeamTest, EveryButtonHasItsCaptionAndResult)
{
    struct Case
    {
        int button;
        const char *name;
        const char *caption;
        int result;
    };
    const Case cases[] = {
        {mbYes, "Yes", "Evet", mrYes},
        {mbNo, "No", "Hayır", mrNo},
        {mbOK, "OK", "Tamam", mrOk},
        {mbCancel, "Cancel", "Vazgeç", mrCancel},
        {mbAbort, "Abort", "İptal", mrAbort},
        {mbRetry, "Retry", "Tekrar", mrRetry},
        {mbIgnore, "Ignore", "Atla", mrIgnore},
        {mbAll, "All", "Tümü", mrAll},
        {mbNoToAll, "NoToAll", "Tümüne Hayır", mrNoToAll},
        {mbYesToAll, "YesToAll", "Tümüne Evet", mrYesToAll},
        {mbHelp, "Help", "Yardım", mrHelp},
    };
    // All eleven buttons go into one dialog, so the captions show the fixed order the seam lays
    // them out in, whichever button is then pressed.
    DialogButtons all = 0;
    QStringList expected;
    for (const Case &c : cases) {
        all |= buttonSet({c.button});
        expected.append(QString::fromUtf8(c.caption));
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        inspectAndPress(seen, QString::fromLatin1(c.name));
        EXPECT_EQ(MessageSeam::messageDialog(QStringLiteral("x"), DialogKind::Information, all, -1),
                  c.result);
        EXPECT_EQ(seen.captions, expected);
    }
}

TEST_F(MessageSeamTest, TitlePerKind)
{
    // Custom and unknown kinds take the application display name as their title, so that name is
    // set first.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvel Otomotiv B2B"));
    struct Case
    {
        DialogKind kind;
        const char *title;
    };
    // A value cast to DialogKind beyond the named kinds gets the same title as Custom.
    const Case cases[] = {
        {DialogKind::Warning, "Uyarı"},
        {DialogKind::Error, "Hata"},
        {DialogKind::Information, "Bilgi"},
        {DialogKind::Question, "Soru"},
        {DialogKind::Custom, "Quorvel Otomotiv B2B"},
        {static_cast<DialogKind>(7), "Quorvel Otomotiv B2B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        Seen seen;
        inspectAndPress(seen, QStringLiteral("OK"));
        MessageSeam::messageDialog(QStringLiteral("x"), c.kind, buttonSet({mbOK}), mbOK);
        EXPECT_EQ(seen.title, QString::fromUtf8(c.title));
        // The record keeps the same title the dialog showed.
        EXPECT_EQ(MessageSeam::shown().last().title, QString::fromUtf8(c.title));
    }
}

TEST_F(MessageSeamTest, DefaultThatIsNoButtonMovesNothing)
{
    // Not in the set, "All", and beyond "Help".
    for (int def : {int(mbCancel), int(mbAll), 11, 42}) {
        // mbCancel is not in the set and mbAll is, yet neither becomes the default, and neither do
        // 11 or 42. The captions also show that the layout does not move.
        SCOPED_TRACE(def);
        Seen seen;
        QStringList captions;
        bool anyDefault = true;
        // Read synchronously in the inspector: defaultButton() is already settled when the box is
        // handed over, while the click is still deferred to the loop.
        MessageSeam::setInspector([&](QMessageBox *box) {
            anyDefault = box->defaultButton() != nullptr;
            for (QPushButton *b : buttonsInOrder(box))
                captions.append(b->text());
            QTimer::singleShot(0, box, [box] { box->findChild<QPushButton *>("No")->click(); });
        });
        EXPECT_EQ(
            MessageSeam::messageDialog(
                QStringLiteral("x"), DialogKind::Question, buttonSet({mbYes, mbNo, mbAll}), def),
            mrNo);
        EXPECT_FALSE(anyDefault);
        EXPECT_EQ(
            captions,
            (QStringList{QStringLiteral("Evet"), QStringLiteral("Hayır"), QStringLiteral("Tümü")}));
    }
}

TEST_F(MessageSeamTest, PlainMessageHasOneOkAndTheApplicationTitle)
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvel Otomotiv B2B"));
    Seen seen;
    inspectAndPress(seen, QStringLiteral("OK"));
    MessageSeam::showMessage(QStringLiteral("Connection refused"));
    EXPECT_EQ(seen.title, QStringLiteral("Quorvel Otomotiv B2B"));
    // A plain message uses the caption OK, unlike the Tamam of a dialog built with mbOK.
    EXPECT_EQ(seen.captions, QStringList{QStringLiteral("OK")});
    ASSERT_EQ(MessageSeam::shown().size(), 1);
    const DialogRecord r = MessageSeam::shown().first();
    EXPECT_TRUE(r.plain);
    EXPECT_EQ(r.text, QStringLiteral("Connection refused"));
}

TEST_F(MessageSeamTest, QueuedAnswersComeBeforeTheAutoAnswerAndAreRecorded)
{
    // Any real dialog fails the test, which proves that queued and automatic answers bypass the
    // QMessageBox.
    MessageSeam::setInspector([](QMessageBox *) { FAIL() << "no real dialog expected"; });
    // Queued answers are used first in, first out, and the auto answer serves only once the queue
    // is empty.
    MessageSeam::pushAnswer(mrNo);
    MessageSeam::pushAnswer(mrCancel);
    MessageSeam::setAutoAnswer(mrYes);
    const auto ask = [](const char *text) {
        return MessageSeam::messageDialog(QString::fromUtf8(text),
                                          DialogKind::Question,
                                          buttonSet({mbYes, mbNo, mbCancel}),
                                          mbNo);
    };
    EXPECT_EQ(ask("a"), mrNo);
    EXPECT_EQ(ask("b"), mrCancel);
    EXPECT_EQ(ask("c"), mrYes);
    const auto records = MessageSeam::shown();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[1].text, QStringLiteral("b"));
    // The kind is recorded as a plain number; a Question records as 3.
    EXPECT_EQ(records[1].kind, 3);
    EXPECT_EQ(records[1].buttons, buttonSet({mbYes, mbNo, mbCancel}));
    EXPECT_EQ(records[1].defaultButton, mbNo);
    EXPECT_EQ(records[1].title, QStringLiteral("Soru"));
    EXPECT_FALSE(records[1].plain);

    // clear() empties the record list.
    MessageSeam::clear();
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
}

TEST_F(MessageSeamTest, CallsFromAWorkerAreHandedToTheUiThread)
{
    Seen seen;
    QThread *dialogThread = nullptr;
    MessageSeam::setInspector([&](QMessageBox *box) {
        dialogThread = QThread::currentThread();
        QTimer::singleShot(0, box, [box] { box->findChild<QPushButton *>("OK")->click(); });
    });
    // inWorker runs the lambda and returns its result. Both calls must still reach the inspector
    // on the application's thread and be recorded as UI-thread calls.
    const auto answer = qvtest::inWorker([] {
        MessageSeam::showMessage(QStringLiteral("plain"));
        return MessageSeam::messageDialog(
            QStringLiteral("dialog"), DialogKind::Error, buttonSet({mbOK}), mbOK);
    });
    EXPECT_EQ(answer, mrOk);
    EXPECT_EQ(dialogThread, qApp->thread());
    const auto records = MessageSeam::shown();
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records[0].uiThread);
    EXPECT_TRUE(records[1].uiThread);
}

TEST_F(MessageSeamTest, DefaultErrorDisplayShowsTheMessageAsAnError)
{
    MessageSeam::setAutoAnswer(mrOk);
    // showDefaultError shows the exception's what() text as one dialog with only OK, recorded as
    // kind 1. The auto answer set above keeps it from waiting for a click.
    showDefaultError(std::runtime_error("Sunucu hatası"));
    ASSERT_EQ(MessageSeam::shown().size(), 1);
    const DialogRecord r = MessageSeam::shown().first();
    EXPECT_EQ(r.text, QStringLiteral("Sunucu hatası"));
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.buttons, buttonSet({mbOK}));
}

TEST_F(MessageSeamTest, DialogFontSizeIsProcessWide)
{
    struct Case
    {
        bool pixels;
        int size;
    };
    // Pixel and point sizes are set in turn, and each setting carries over to the next box the
    // seam builds, including one from showMessage.
    for (const Case c : {Case{true, 15}, Case{false, 15}, Case{true, 20}}) {
        SCOPED_TRACE(c.size);
        if (c.pixels)
            MessageSeam::setFontPixelSize(c.size);
        else
            MessageSeam::setFontPointSize(c.size);
        int seen = 0;
        MessageSeam::setInspector([&](QMessageBox *box) {
            // Reads whichever unit the case just set.
            seen = c.pixels ? box->font().pixelSize() : box->font().pointSize();
            QTimer::singleShot(0, box, [box] { box->findChild<QPushButton *>("OK")->click(); });
        });
        MessageSeam::showMessage(QStringLiteral("x"));
        EXPECT_EQ(seen, c.size);
    }
    // The size is process-wide and reset() does not touch it, so it is put back here before later
    // tests.
    MessageSeam::setFontPixelSize(0);
}
