/*
 * Tests Async/Await, RunDetached and PageLoad: background work runs off the UI thread, its
 * completion runs on the UI thread afterwards, and an error thrown in the background reaches
 * MessageSeam as an error dialog after the completion. SetUp and TearDown reset every MessageSeam
 * setting, so recorded dialogs, auto answers, inspectors and answer functions never carry over
 * between tests. The Page helper builds a window with a busy indicator and a grid fed from a
 * Dataset through DatasetModel, and it counts PageLoad completions. A typical test blocks a loader
 * on a semaphore, starts the load, checks the locked page, releases the semaphore and spins the
 * event loop until the completion count changes.
 */
#include "beklesinu.h"

#include "dataset.h"
#include "errors.h"
#include "messageseam.h"
#include "uithread.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTableView>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace qv;

namespace {

// The error text the tests expect once when a loader returns false; a loader that throws shows its
// own text instead, as the throwing test checks.
const QString kFailure = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

// Generous, only so that a broken build fails instead of hanging.
constexpr int kSafetyMs = 30000;

class BeklesinuTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Looped tests call this between cases as well, because SetUp runs only once for the whole
    // test body.
    static void reset()
    {
        MessageSeam::clear();
        MessageSeam::setAutoAnswer(mrNone);
        MessageSeam::setInspector(nullptr);
        MessageSeam::setAnswerFunction(nullptr);
    }
};

// Runs the event loop until done() holds.
template<typename Pred>
void spinUntil(Pred done)
{
    // WaitForMoreEvents lets each pass block for up to 50 ms on an empty queue, so the loop does
    // not busy-spin. There is no deadline: a condition that never holds hangs the run, unlike the
    // bounded helper in the focus test.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// One page: its busy indicator and its grid, found by object name.
struct Page
{
    // The object names are the page name with a "gif" or "cxGrid" prefix, so gif() and grid() find
    // the widgets again by name; both widgets are children of window.
    explicit Page(const QString &name)
    {
        window.setObjectName(name);
        auto *gif = new QLabel(&window);
        gif->setObjectName(QStringLiteral("gif") + name);
        gif->hide();
        auto *grid = new QTableView(&window);
        grid->setObjectName(QStringLiteral("cxGrid") + name);
        // The model starts attached to the dataset; the tests expect PageLoad to detach it while
        // the loader fills the dataset and to attach it again afterwards.
        model.setDataset(&dataset);
        grid->setModel(&model);
        load = new PageLoad(gif, grid, &model, &dataset, &window);
        // The success flag is ignored; tests wait on this counter, which only the UI thread
        // touches.
        load->onCompleted = [this](bool) {
            ++completions;
        };
    }
    QWidget *gif()
    {
        return window.findChild<QWidget *>(QStringLiteral("gif") + window.objectName());
    }
    QWidget *grid()
    {
        return window.findChild<QWidget *>(QStringLiteral("cxGrid") + window.objectName());
    }

    QWidget window;
    Dataset dataset;
    DatasetModel model;
    PageLoad *load = nullptr;
    int completions = 0;
};

} // namespace

// backgroundThread is a plain variable; it is read only after the completion has run, and the test
// expects the completion to follow the background.
TEST_F(BeklesinuTest, CompletionRunsOnTheUiThreadAfterTheBackground)
{
    std::atomic<bool> backgroundDone{false};
    Qt::HANDLE backgroundThread = nullptr;
    bool completed = false;
    Async([&] {
        backgroundThread = QThread::currentThreadId();
        backgroundDone = true;
    })->Await([&] {
        EXPECT_TRUE(isUiThread());
        EXPECT_TRUE(backgroundDone);
        completed = true;
    });
    spinUntil([&] { return completed; });
    EXPECT_NE(backgroundThread, QThread::currentThreadId());
}

// The completion is queued while messageDialog's modal loop is running, so it can only run inside
// that nested loop; its click on OK is what ends the dialog and lets the test continue.
TEST_F(BeklesinuTest, CompletionRunsWhileAModalDialogIsOpen)
{
    QMessageBox *open = nullptr;
    bool ranInsideModal = false;
    MessageSeam::setInspector([&](QMessageBox *box) {
        open = box;
        // Safety only: a completion that never comes must not hang the run.
        QTimer::singleShot(kSafetyMs, box, [box] { box->findChild<QPushButton *>("OK")->click(); });
    });
    Async([] {})->Await([&] {
        // The box must still be the active modal widget, which shows that the completion ran
        // during the dialog and not after it closed.
        ranInsideModal = open && QApplication::activeModalWidget() == open;
        if (open)
            open->findChild<QPushButton *>("OK")->click();
    });
    MessageSeam::messageDialog(
        QStringLiteral("bekle"), DialogKind::Information, buttonSet({mbOK}), mbOK);
    EXPECT_TRUE(ranInsideModal);
}

TEST_F(BeklesinuTest, BackgroundErrorRunsTheCompletionFirstThenTheDefaultErrorDisplay)
{
    // The error dialog is answered automatically, so the default error display does not block the
    // event loop.
    MessageSeam::setAutoAnswer(mrOk);
    int shownAtCompletion = -1;
    bool completed = false;
    Async([] { throw Error("Sunucu hatası: stok yok"); })->Await([&] {
        // The count is taken inside the completion; zero shows that the error dialog comes after
        // it.
        shownAtCompletion = int(MessageSeam::shown().size());
        completed = true;
    });
    spinUntil([&] { return !MessageSeam::shown().isEmpty(); });
    EXPECT_TRUE(completed);
    EXPECT_EQ(shownAtCompletion, 0);
    ASSERT_EQ(MessageSeam::shown().size(), 1);
    const DialogRecord r = MessageSeam::shown().first();
    EXPECT_EQ(r.text, QStringLiteral("Sunucu hatası: stok yok"));
    EXPECT_EQ(r.kind, int(DialogKind::Error));
}

TEST_F(BeklesinuTest, DetachedThreadRunsWithoutAnyoneWaiting)
{
    std::atomic<bool> ran{false};
    QSemaphore done;
    // Nobody awaits a detached run, so the semaphore is the only signal that it finished;
    // tryAcquire bounds the wait.
    RunDetached([&] {
        ran = !isUiThread();
        done.release();
    });
    ASSERT_TRUE(done.tryAcquire(1, kSafetyMs));
    EXPECT_TRUE(ran);
}

TEST_F(BeklesinuTest, CompletionOfAWindowThatIsGoneIsDropped)
{
    // The background waits until its window is gone; its completion must not
    // run, while the completion of a living window still does.
    QSemaphore windowGone;
    std::atomic<int> completions{0};
    bool livingDone = false;
    // Heap-allocated so that it can be deleted while its background task still blocks on
    // windowGone.
    auto *window = new QWidget;
    QWidget living;
    Async([&] { windowGone.tryAcquire(1, kSafetyMs); })->Await(window, [&] { ++completions; });
    Async([] {})->Await(&living, [&] { livingDone = true; });
    // The deletion comes before the release, so the first background task cannot finish while its
    // window still exists.
    delete window;
    windowGone.release();
    // Both completions are queued once the pool is idle; dispatching the queue
    // runs whatever was not dropped.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kSafetyMs));
    QCoreApplication::sendPostedEvents();
    spinUntil([&] { return livingDone; });
    EXPECT_EQ(completions.load(), 0);
    // A dropped completion is silent: it shows no dialog.
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
}

TEST_F(BeklesinuTest, ErrorOfADetachedThreadIsShown)
{
    MessageSeam::setAutoAnswer(mrOk);
    RunDetached([] { throw Error("Uyarı alınamadı"); });
    spinUntil([&] { return !MessageSeam::shown().isEmpty(); });
    ASSERT_EQ(MessageSeam::shown().size(), 1);
    EXPECT_EQ(MessageSeam::shown().first().text, QStringLiteral("Uyarı alınamadı"));
    EXPECT_EQ(MessageSeam::shown().first().kind, int(DialogKind::Error));
}

TEST_F(BeklesinuTest, PageLoadLocksThePageWhileLoadingAndUnlocksAfter)
{
    struct Case
    {
        const char *name;
        bool succeeds;
        int failureMessages;
    };
    // A loader that returns true shows no dialog; one that returns false shows exactly one
    // kFailure dialog.
    const Case cases[] = {{"success", true, 0}, {"failure", false, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        MessageSeam::setAutoAnswer(mrOk);
        Page page(QStringLiteral("sepet"));
        // Shown because isVisible() on the gif holds only when its window is visible too.
        page.window.show();
        QSemaphore gate;
        // The loader blocks on gate so that the locked state can be checked while the load is in
        // flight. It captures gate and c by reference; both outlive the load because the iteration
        // waits for the completion.
        page.load->loader = [&gate, &c] {
            gate.tryAcquire(1, kSafetyMs);
            return c.succeeds;
        };

        page.load->start();
        EXPECT_TRUE(page.gif()->isVisible());
        EXPECT_FALSE(page.grid()->isEnabled());
        EXPECT_EQ(page.model.dataset(), nullptr); // detached while it fills
        EXPECT_TRUE(page.load->running());

        gate.release();
        spinUntil([&] { return page.completions == 1; });
        EXPECT_FALSE(page.gif()->isVisible());
        EXPECT_TRUE(page.grid()->isEnabled());
        EXPECT_EQ(page.model.dataset(), &page.dataset);
        EXPECT_FALSE(page.load->running());

        const auto records = MessageSeam::shown();
        ASSERT_EQ(records.size(), c.failureMessages);
        for (const DialogRecord &r : records) {
            EXPECT_EQ(r.text, kFailure);
            EXPECT_EQ(r.kind, int(DialogKind::Error));
            // The failure dialog offers only OK, and OK is the default button.
            EXPECT_EQ(r.buttons, buttonSet({mbOK}));
            EXPECT_EQ(r.defaultButton, int(mbOK));
        }
    }
}

// A load locks the grid and Qt moves the focus on to the next control; a
// keyboard user finds it back in the grid afterwards, unless they moved it.
TEST_F(BeklesinuTest, PageLoadGivesTheFocusBackToTheGridUnlessTheUserMovedOn)
{
    // Bounded, unlike spinUntil, and it returns done() once more at the end, so an ASSERT fails
    // after 30 s instead of hanging. It polls every 20 ms without WaitForMoreEvents.
    const auto within30s = [](const std::function<bool()> &done) {
        QDeadlineTimer deadline(30000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    struct Case
    {
        const char *name;
        bool userMovesOn;
    };
    const Case cases[] = {{"left alone", false}, {"moved on", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        Page page(QStringLiteral("sepet"));
        // Created after the grid, so it follows the grid in the default focus chain; the test
        // expects focus to land on it when the load disables the grid.
        auto *next = new QPushButton(QStringLiteral("Gönder"), &page.window);
        auto *elsewhere = new QPushButton(QStringLiteral("Excel Kaydet"), &page.window);
        page.window.show();
        page.window.activateWindow();
        // Focus only reaches widgets in the active window, so activation is awaited before the
        // grid is focused.
        ASSERT_TRUE(within30s([&] { return QApplication::activeWindow() == &page.window; }));
        page.grid()->setFocus();
        ASSERT_TRUE(within30s([&] { return page.grid()->hasFocus(); }));
        QSemaphore gate;
        page.load->loader = [&gate] {
            gate.tryAcquire(1, kSafetyMs);
            return true;
        };

        page.load->start();
        EXPECT_TRUE(next->hasFocus());
        if (c.userMovesOn)
            elsewhere->setFocus();
        gate.release();
        ASSERT_TRUE(within30s([&] { return page.completions == 1; }));
        EXPECT_EQ(page.grid()->hasFocus(), !c.userMovesOn);
        EXPECT_EQ(elsewhere->hasFocus(), c.userMovesOn);
    }
}

TEST_F(BeklesinuTest, PageLoadThatThrowsReenablesThePageBeforeTheErrorBox)
{
    Page page(QStringLiteral("yeniler"));
    page.window.show();
    bool enabledWhenShown = false;
    // The answer function runs while the error dialog is being shown, so it records whether the
    // grid was already re-enabled and the indicator hidden at that moment.
    MessageSeam::setAnswerFunction([&](const DialogRecord &) {
        enabledWhenShown = page.grid()->isEnabled() && !page.gif()->isVisible();
        return int(mrOk);
    });
    page.load->loader = []() -> bool {
        throw Error("Beklenmeyen hata");
    };
    page.load->start();
    spinUntil([&] { return !MessageSeam::shown().isEmpty(); });
    // The completion runs even though the loader threw.
    EXPECT_EQ(page.completions, 1);
    EXPECT_TRUE(enabledWhenShown);
    ASSERT_EQ(MessageSeam::shown().size(), 1); // no connection message on top
    EXPECT_EQ(MessageSeam::shown().first().text, QStringLiteral("Beklenmeyen hata"));
}

TEST_F(BeklesinuTest, ShowingsDuringALoadGiveOneReloadAfterIt)
{
    Page page(QStringLiteral("oncekiler"));
    QSemaphore gate;
    std::atomic<int> calls{0};
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    // inside counts the loaders running at the same moment; mostInside reaching 2 would mean that
    // a reload started before the previous load finished.
    page.load->loader = [&] {
        ++calls;
        const int now = ++inside;
        mostInside = std::max(mostInside.load(), now);
        gate.tryAcquire(1, kSafetyMs);
        --inside;
        return true;
    };

    page.load->start();
    // The second and third starts arrive while the first load runs; the test expects them to merge
    // into a single pending reload.
    page.load->start();
    page.load->start();
    EXPECT_TRUE(page.load->reloadPending());
    // Two permits: one for the first loader call and one for the single reload. The 2 expected
    // completions and calls confirm that the extra start was merged.
    gate.release(2);
    spinUntil([&] { return page.completions == 2; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(mostInside, 1);
    EXPECT_FALSE(page.load->running());
    EXPECT_FALSE(page.load->reloadPending());
    EXPECT_TRUE(page.grid()->isEnabled());
}

TEST_F(BeklesinuTest, TwoPagesLoadAtOnceAndEachUnlocksOnlyItself)
{
    Page a(QStringLiteral("sepet"));
    Page b(QStringLiteral("ekstre"));
    QSemaphore bothRunning;
    QSemaphore releaseB;
    std::atomic<bool> overlapped{true};
    // a releases one permit, then needs two; only b's two permits make that possible. b then
    // blocks on releaseB, so when a completes, b's loader is still running. If b's loader never
    // ran, a would wait the full kSafetyMs and overlapped would become false.
    a.load->loader = [&] {
        bothRunning.release();
        overlapped = overlapped && bothRunning.tryAcquire(2, kSafetyMs);
        return true;
    };
    b.load->loader = [&] {
        bothRunning.release(2);
        releaseB.tryAcquire(1, kSafetyMs);
        return true;
    };

    a.load->start();
    b.load->start();
    spinUntil([&] { return a.completions == 1; });
    EXPECT_TRUE(overlapped);
    EXPECT_TRUE(a.grid()->isEnabled());
    // a's completion leaves b's grid locked while b's loader still waits on releaseB.
    EXPECT_FALSE(b.grid()->isEnabled());
    EXPECT_TRUE(b.load->running());

    releaseB.release();
    spinUntil([&] { return b.completions == 1; });
    EXPECT_TRUE(b.grid()->isEnabled());
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
}
