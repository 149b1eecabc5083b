/*
 * Tests a marquee in two layers: a TMarqueeScroller driven step by step over a FixedItems source
 * of known sizes, then the TRealTimeMarquee widget that wraps it. In the scroller tests, setUp
 * fixes the extent and the gap percentages and derives the gaps. The tests then call DoStep and
 * read the chain's counters, or collect item rectangles through visible. In the widget tests,
 * steps post their results to the UI thread, so processPosted or waitFor must run before painting,
 * wrap handlers or link state can be checked. Owner-drawn pictures from addPictures and synthetic
 * mouse events from sendMouse give exact pixels and positions to compare.
 */
#include "RealTimeMarquee.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Items of fixed sizes, prepared when their size is first asked for.
class FixedItems : public TMarqueeScroller::TSource
{
public:
    explicit FixedItems(std::vector<QSize> s)
        : sizes(std::move(s))
        , prepared(sizes.size(), false)
    {}
    // Sizes and prepared flags share an index; prepared starts all false and only ItemSize sets a
    // flag.
    std::vector<QSize> sizes;
    std::vector<bool> prepared;

    int ItemCount() const override { return int(sizes.size()); }
    // Asking for a size counts as preparing the item, so a test can see which items the scroller
    // has measured. An out-of-range index gives an empty QSize and marks nothing.
    QSize ItemSize(int index) override
    {
        if (index < 0 || index >= ItemCount())
            return {};
        prepared[size_t(index)] = true;
        return sizes[size_t(index)];
    }
    bool ItemPrepared(int index) const override
    {
        return index >= 0 && index < ItemCount() && prepared[size_t(index)];
    }
    TMarqueeAlignment ItemAlignment(int) const override { return maCenter; }
};

// Spacing and LoopSpacing are percentages of Extent. For example, 5 and 100 on an extent of 1000
// give gaps of 50 and 1000. UpdateGaps must run after the fields are set, or the gaps keep their
// old values. Across is 40, so a centred item 20 high sits at y 10.
void setUp(TMarqueeScroller &s, int extent, int spacing, int loopSpacing, unsigned loops = 0)
{
    s.Extent = extent;
    s.Across = 40;
    s.Spacing = spacing;
    s.LoopSpacing = loopSpacing;
    s.NumLoops = loops;
    s.Active = true;
    s.UpdateGaps();
}

// Collects each index and rectangle that ForEachVisible reports for the area, in the order
// reported; the tests expect the newest item first.
std::vector<std::pair<int, QRect>> visible(TMarqueeScroller &s, const QRect &area)
{
    std::vector<std::pair<int, QRect>> out;
    s.ForEachVisible(area, 0, [&](int index, const QRect &r) {
        out.emplace_back(index, r);
        return true;
    });
    return out;
}

QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Owner-drawn items of 100 by 20 in a colour each.
void addPictures(TRealTimeMarquee &m, const std::vector<QColor> &colours)
{
    // The handler copies the colour list, so it stays valid after the caller's vector is gone;
    // each item's picture comes from its own Index.
    m.OnDrawItem = [colours](TRealTimeMarquee *, TMarqueeItem *item, QImage &bitmap) {
        bitmap = solid(100, 20, colours.at(size_t(item->Index())));
    };
    for (size_t i = 0; i < colours.size(); ++i)
        m.Items()->Add()->SetStyle(msOwnerDraw);
}

// Steps hand their results to the UI thread as posted events, so these must be delivered before
// rectangles, pictures or wrap handlers are checked.
void processPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Keeps the event loop turning while polling, because the state being waited for may arrive
// through posted events.
template<typename Pred>
bool waitFor(Pred pred)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > 60000) // only a bound against a hang
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// For a move no button causes the event; only a press still holds the left button, and a release
// reports none held.
void sendMouse(QWidget &w, QEvent::Type type, QPoint pos)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons
        = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, QPointF(pos), w.mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

} // namespace

// With an extent of 1000 and spacing 5, each 100-wide item follows the previous one after 150
// steps (100 width + 50 gap). So items 0, 1 and 2 enter at steps 1, 150 and 300.
TEST(MarqueeSteps, ItemsFollowAtTheirGapAndLoopsWaitAControlWidth)
{
    FixedItems items({{100, 20}, {100, 20}, {100, 20}});
    TMarqueeScroller s(items);
    setUp(s, 1000, 5, 100);
    EXPECT_EQ(s.GapBetweenItems, 50);
    EXPECT_EQ(s.GapBetweenLoops, 1000);

    std::vector<std::pair<int, int>> entered; // step, index
    int newest = -1;
    for (int step = 1; step <= 1500; ++step) {
        s.DoStep();
        if (s.NewestIndex != newest) {
            newest = s.NewestIndex;
            entered.emplace_back(step, newest);
        }
        // At step 160, item 0 has moved 160 pixels to x 840, and item 1 trails it by 150 pixels at
        // x 990.
        if (step == 160) {
            const auto v = visible(s, QRect(0, 0, 1000, 40));
            ASSERT_EQ(v.size(), 2u);
            EXPECT_EQ(v[0], std::make_pair(1, QRect(990, 10, 100, 20)));
            EXPECT_EQ(v[1], std::make_pair(0, QRect(840, 10, 100, 20)));
        }
        // Item 2 entered at step 300. After 1099 pixels, only its rightmost column is still
        // inside, at x -99.
        if (step == 1399) {
            // The last item's left edge is 100 pixels before the left edge.
            const auto v = visible(s, QRect(0, 0, 1000, 40));
            ASSERT_FALSE(v.empty());
            EXPECT_EQ(v[0], std::make_pair(2, QRect(-99, 10, 100, 20)));
        }
    }
    // Item 0 comes back at step 1400: item 2's trailing edge entered at 400, plus the 1000-pixel
    // loop gap.
    const std::vector<std::pair<int, int>> expected{{1, 0}, {150, 1}, {300, 2}, {1400, 0}};
    EXPECT_EQ(entered, expected);
    EXPECT_EQ(s.LoopsStarted, 2u);
    EXPECT_EQ(s.LoopsEnded, 1u); // the last item left as the first re-entered
}

// With one loop and two items, item 1 enters at step 150 and must travel 1100 pixels (extent +
// width) to leave, so the scroller stops at step 1250.
TEST(MarqueeSteps, NumLoopsEndsAfterTheLastItemHasLeft)
{
    FixedItems items({{100, 20}, {100, 20}});
    TMarqueeScroller s(items);
    setUp(s, 1000, 5, 100, 1);
    int wraps = 0;
    int stoppedAt = 0;
    for (int step = 1; step <= 5000 && s.Active; ++step) {
        const auto r = s.DoStep();
        wraps += r.Wrapped;
        if (step == 1249) {
            // The last item still shows its last pixel column.
            const auto v = visible(s, QRect(0, 0, 1000, 40));
            ASSERT_EQ(v.size(), 1u);
            EXPECT_EQ(v[0], std::make_pair(1, QRect(-99, 10, 100, 20)));
        }
        EXPECT_FALSE(step > 150 && s.NewestIndex != 1) << step;
        if (!s.Active)
            stoppedAt = step;
    }
    // Once the scroller stops, the visible count and both loop counters are back at zero.
    EXPECT_EQ(stoppedAt, 1250);
    EXPECT_EQ(wraps, 1);
    EXPECT_EQ(s.VisibleCount, 0);
    EXPECT_EQ(s.LoopsStarted, 0u);
    EXPECT_EQ(s.LoopsEnded, 0u);

    // Activated again it starts from the entry edge.
    s.Active = true;
    s.DoStep();
    EXPECT_EQ(s.NewestIndex, 0);
    EXPECT_EQ(s.NewestOffset, 1);
    EXPECT_EQ(s.VisibleCount, 1);
}

// Gaps of 1500 and 2000 pixels exceed the 1000-pixel control, so for a while nothing is shown.
TEST(MarqueeSteps, GapsWiderThanTheControlStillShowEveryItem)
{
    // With a gap over 100 % the screen is empty for a while; the chain must
    // go on with the next item rather than start again from the first.
    FixedItems items({{100, 20}, {100, 20}, {100, 20}});
    TMarqueeScroller s(items);
    setUp(s, 1000, 150, 200);
    std::vector<int> order;
    int newest = 0;
    bool sawEmpty = false;
    for (int step = 1; step <= 8000; ++step) {
        s.DoStep();
        sawEmpty = sawEmpty || s.VisibleCount == 0;
        if (s.NewestIndex != newest) {
            newest = s.NewestIndex;
            order.push_back(newest);
            if (newest == 1 && order.size() == 1) {
                // Item 1 enters after item 0's 100-pixel width plus the 1500-pixel gap.
                EXPECT_EQ(step, 1600); // 100 wide + 1500 gap
            }
        }
    }
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 4), (std::vector<int>{1, 2, 0, 1}));
    EXPECT_TRUE(sawEmpty);
}

// A zero-size item still takes its 50-pixel gap, so the next item enters at step 50 rather than at
// once.
TEST(MarqueeSteps, EmptyItemsTakeOnlyTheirGaps)
{
    FixedItems items({{0, 0}, {100, 20}});
    TMarqueeScroller s(items);
    setUp(s, 1000, 5, 100);
    int step = 0;
    while (s.NewestIndex == 0 && step < 5000) {
        s.DoStep();
        ++step;
    }
    EXPECT_EQ(step, 50);
}

// After 500 steps, all three items are in view. Shrinking the extent to 300 makes the gap 5 % of
// 300, which is 15. The newest item and its offset must survive the rebuild, and the visible count
// is recounted against the new width.
TEST(MarqueeSteps, RebuildKeepsTheNewestAndCountsWhatStillShows)
{
    FixedItems items({{100, 20}, {100, 20}, {100, 20}});
    TMarqueeScroller s(items);
    setUp(s, 1000, 5, 100);
    for (int i = 0; i < 500; ++i)
        s.DoStep();
    ASSERT_EQ(s.VisibleCount, 3);
    const int newest = s.NewestIndex;
    const int offset = s.NewestOffset;

    s.Extent = 300;
    s.Rebuild();
    EXPECT_EQ(s.GapBetweenItems, 15);
    EXPECT_EQ(s.NewestIndex, newest);
    EXPECT_EQ(s.NewestOffset, offset);
    int inView = 0;
    for (const auto &[index, r] : visible(s, QRect(0, 0, 300, 40)))
        inView += r.intersects(QRect(0, 0, 300, 40));
    EXPECT_EQ(s.VisibleCount, inView);
    // The oldest visible item is the newest counted back VisibleCount - 1 places, with 3 added
    // before the modulo so the result is never negative.
    EXPECT_EQ(s.OldestIndex, (newest - s.VisibleCount + 1 + 3) % 3);

    // The chain goes on: the oldest leaves and new items keep entering.
    for (int i = 0; i < 2000; ++i)
        s.DoStep();
    EXPECT_GE(s.VisibleCount, 1);
    EXPECT_LE(s.VisibleCount, 3);

    // The newest item already gone: start again from an empty control.
    s.Extent = 10;
    s.NewestOffset = 200;
    s.Rebuild();
    EXPECT_EQ(s.VisibleCount, 0);
    EXPECT_FALSE(s.Started);
}

// With no items, a step moves nothing and no loop begins.
TEST(MarqueeSteps, NoItemsNoStep)
{
    FixedItems items({});
    TMarqueeScroller s(items);
    setUp(s, 1000, 5, 100);
    const auto r = s.DoStep();
    EXPECT_EQ(r.Shift, 0);
    EXPECT_EQ(s.VisibleCount, 0);
    EXPECT_EQ(s.LoopsStarted, 0u);
}

TEST(RealTimeMarquee, DefaultsAndClamping)
{
    TRealTimeMarquee m;
    EXPECT_FALSE(m.Active());
    EXPECT_EQ(m.Items()->Count(), 0);
    EXPECT_EQ(m.Interval(), 10u);
    EXPECT_EQ(m.Step(), 1);
    EXPECT_EQ(m.Spacing(), 100);
    EXPECT_EQ(m.LoopSpacing(), 100);
    EXPECT_EQ(m.NumLoops(), 0u);
    EXPECT_EQ(m.Orientation(), moHorizontal);
    EXPECT_EQ(m.size(), QSize(200, 20));
    EXPECT_EQ(m.VisibleCount(), 0);
    // Step has a floor of 1. Interval is held between 1 and 1000000, so 0 becomes 1 and 5000000
    // becomes 1000000.
    m.SetStep(0);
    EXPECT_EQ(m.Step(), 1);
    m.SetStep(7);
    EXPECT_EQ(m.Step(), 7);
    m.SetInterval(0);
    EXPECT_EQ(m.Interval(), 1u);
    m.SetInterval(5000000);
    EXPECT_EQ(m.Interval(), 1000000u);
}

TEST(RealTimeMarquee, CollectionOperations)
{
    TRealTimeMarquee m;
    // The style given to LoadFromStrings applies to every loaded item.
    m.Items()->LoadFromStrings({QStringLiteral("a"), QString(), QStringLiteral("<b>c</b>")},
                               msHTML);
    ASSERT_EQ(m.Items()->Count(), 3);
    EXPECT_EQ(m.Items()->Items(2)->Style(), msHTML);
    EXPECT_EQ(m.Items()->Items(0)->DisplayName(), QStringLiteral("a"));
    // An item with empty text shows the class name as its display name.
    EXPECT_EQ(m.Items()->Items(1)->DisplayName(), QStringLiteral("TMarqueeItem"));
    // After the insert, index 3 holds the former item 2, "<b>c</b>" in HTML style. The new first
    // item copies its text and style, and deleting index 1 then removes "a".
    m.Items()->Insert(0)->Assign(*m.Items()->Items(3));
    m.Items()->Delete(1);
    QStringList lines;
    m.Items()->SaveToStrings(lines);
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("<b>c</b>"), QString(), QStringLiteral("<b>c</b>")}));
    EXPECT_EQ(m.Items()->Items(0)->Style(), msHTML);
    EXPECT_EQ(m.Items()->Items(2)->Index(), 2);
    m.Items()->Clear();
    EXPECT_EQ(m.Items()->Count(), 0);
}

// The timer runs only while the control is active, shown and holds at least one item. Adding an
// item with no text is enough, and hiding stops it.
TEST(RealTimeMarquee, EmptyCollectionKeepsTheTimerStopped)
{
    TRealTimeMarquee m;
    m.resize(300, 40);
    m.show();
    m.SetActive(true);
    EXPECT_FALSE(m.TimerRunning());
    m.Items()->Add()->SetText(QStringLiteral("x"));
    EXPECT_TRUE(m.TimerRunning());
    m.Items()->Clear();
    EXPECT_FALSE(m.TimerRunning());
    m.Items()->Add();
    EXPECT_TRUE(m.TimerRunning());
    m.SetActive(false);
    EXPECT_FALSE(m.TimerRunning());
    m.SetActive(true);
    m.hide();
    EXPECT_FALSE(m.TimerRunning());
}

// These are the positions of the first scroller test after 160 steps, now checked in painted
// pixels on a white background.
TEST(RealTimeMarquee, PaintsItemsAtTheirPlaces)
{
    TRealTimeMarquee m;
    m.resize(1000, 40);
    m.SetColor(Qt::white);
    m.SetSpacing(5);
    addPictures(m, {Qt::red, Qt::green});
    m.SetActive(true);
    for (int i = 0; i < 160; ++i)
        m.DoStep();
    processPosted();
    EXPECT_EQ(m.VisibleCount(), 2);
    EXPECT_EQ(m.ItemRect(0), QRect(840, 10, 100, 20));
    EXPECT_EQ(m.ItemRect(1), QRect(990, 10, 100, 20));
    const QImage shot = m.grab().toImage();
    EXPECT_EQ(shot.pixel(840, 10), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(939, 29), qRgb(255, 0, 0));
    // The pixel left of the red item, the one above it, the 50-pixel gap at x 960 and the green
    // item at x 995 confirm each edge to the pixel.
    EXPECT_EQ(shot.pixel(839, 20), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(840, 9), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(960, 20), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(995, 20), qRgb(0, 255, 0));
}

// After 10 steps, a horizontal left-to-right item enters from the right at x 990. A right-to-left
// one enters from the left with its right edge at 10 (x -90). A vertical one rises from the bottom
// to y 290, with the alignment placing it across the width of 200.
TEST(RealTimeMarquee, OrientationDirectionAndAlignment)
{
    struct Case
    {
        TMarqueeOrientation orientation;
        bool rtl;
        TMarqueeAlignment alignment;
        QSize control;
        QRect expected; // after 10 steps of an item of 100 by 20
    };
    const Case cases[] = {
        {moHorizontal, false, maCenter, {1000, 40}, {990, 10, 100, 20}},
        {moHorizontal, false, maLeftOrTop, {1000, 40}, {990, 0, 100, 20}},
        {moHorizontal, false, maRightOrBottom, {1000, 40}, {990, 20, 100, 20}},
        {moHorizontal, true, maCenter, {1000, 40}, {-90, 10, 100, 20}},
        {moVertical, false, maCenter, {200, 300}, {50, 290, 100, 20}},
        {moVertical, false, maRightOrBottom, {200, 300}, {100, 290, 100, 20}},
        {moVertical, true, maLeftOrTop, {200, 300}, {0, 290, 100, 20}},
    };
    for (const Case &c : cases) {
        TRealTimeMarquee m;
        m.resize(c.control);
        m.SetOrientation(c.orientation);
        m.setLayoutDirection(c.rtl ? Qt::RightToLeft : Qt::LeftToRight);
        addPictures(m, {Qt::red});
        m.Items()->Items(0)->SetAlignment(c.alignment);
        m.SetActive(true);
        for (int i = 0; i < 10; ++i)
            m.DoStep();
        processPosted();
        EXPECT_EQ(m.ItemRect(0), c.expected) << int(c.orientation) << c.rtl << int(c.alignment);
    }
}

TEST(RealTimeMarquee, ResetOrientationAndClearingStartFromEmpty)
{
    TRealTimeMarquee m;
    m.resize(1000, 40);
    addPictures(m, {Qt::red, Qt::blue});
    m.SetActive(true);
    // Runs 20 steps and then applies the change; the change must leave nothing visible. The next
    // step must then start a fresh chain: item 0 at offset 1 and the first loop begun.
    const auto restarts = [&m](const std::function<void()> &change) {
        for (int i = 0; i < 20; ++i)
            m.DoStep();
        change();
        const bool emptied = m.VisibleCount() == 0;
        m.DoStep();
        return emptied && m.Scroller().NewestIndex == 0 && m.Scroller().NewestOffset == 1
               && m.Scroller().LoopsStarted == 1;
    };
    EXPECT_TRUE(restarts([&] { m.Reset(); }));
    EXPECT_TRUE(restarts([&] { m.SetOrientation(moVertical); }));
    EXPECT_TRUE(restarts([&] { m.SetOrientation(moHorizontal); }));
    EXPECT_TRUE(restarts([&] {
        m.Items()->Clear();
        addPictures(m, {Qt::red});
    }));

    // Deactivating keeps the positions.
    for (int i = 0; i < 20; ++i)
        m.DoStep();
    m.SetActive(false);
    m.SetActive(true);
    EXPECT_EQ(m.Scroller().NewestOffset, 21);
    EXPECT_EQ(m.VisibleCount(), 1);
}

TEST(RealTimeMarquee, NumLoopsWrapsOnceThenDeactivates)
{
    TRealTimeMarquee m;
    m.resize(1000, 40);
    m.SetSpacing(5);
    m.SetNumLoops(1);
    addPictures(m, {Qt::red, Qt::blue});
    int wraps = 0;
    m.OnWrap = [&](TRealTimeMarquee *sender) {
        EXPECT_EQ(sender, &m);
        ++wraps;
    };
    m.SetActive(true);
    int steps = 0;
    while (m.Active() && steps < 5000) {
        m.DoStep();
        ++steps;
    }
    // The wrap handler is not called from DoStep itself; it runs only once posted events are
    // delivered.
    EXPECT_EQ(wraps, 0); // posted to the UI thread's event loop
    processPosted();
    // The same arithmetic as the scroller test: item 1 leaves at step 1250 with a 5 % gap on 1000
    // pixels.
    EXPECT_EQ(steps, 1250);
    EXPECT_EQ(wraps, 1);
    EXPECT_FALSE(m.Active());
    EXPECT_EQ(m.VisibleCount(), 0);
}

TEST(RealTimeMarquee, ChangedItemIsRenderedAnewWithItsNewSize)
{
    TRealTimeMarquee m;
    // A fixed font at a fixed pixel size keeps the rendered widths comparable within the test.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(24);
    m.setFont(font);
    m.resize(1000, 40);
    TMarqueeItem *item = m.Items()->Add();
    item->SetText(QStringLiteral("ab"));
    m.SetActive(true);
    m.DoStep();
    ASSERT_TRUE(item->Prepared());
    const int shortWidth = item->Width();
    EXPECT_EQ(item->Bitmap().size(), QSize(item->Width(), item->Height()));

    // Changing the text re-renders the item at the next step, and the bitmap must match the new
    // size.
    item->SetText(QStringLiteral("ab ab ab ab ab"));
    m.DoStep();
    ASSERT_TRUE(item->Prepared());
    EXPECT_GT(item->Width(), shortWidth);
    EXPECT_EQ(item->Bitmap().size(), QSize(item->Width(), item->Height()));

    // As HTML the markup is not shown as text: narrower than the plain text.
    const int plain = item->Width();
    item->SetText(QStringLiteral("<b>ab</b>"));
    // The comma operator steps first, then reads the width of the markup rendered as plain text.
    const int markupAsText = (m.DoStep(), item->Width());
    item->SetStyle(msHTML);
    m.DoStep();
    ASSERT_TRUE(item->Prepared());
    EXPECT_LT(item->Width(), markupAsText);
    EXPECT_LT(item->Width(), plain);

    // In owner-draw style, the handler's picture alone decides the item's size.
    m.OnDrawItem = [](TRealTimeMarquee *, TMarqueeItem *, QImage &bitmap) {
        bitmap = solid(37, 11, Qt::red);
    };
    item->SetStyle(msOwnerDraw);
    m.DoStep();
    EXPECT_EQ(QSize(item->Width(), item->Height()), QSize(37, 11));

    // An item not in view is discarded and waits until it is needed.
    TMarqueeItem *later = m.Items()->Add();
    later->SetStyle(msOwnerDraw);
    EXPECT_FALSE(later->Showing());
    EXPECT_FALSE(later->Prepared());
    EXPECT_TRUE(item->Showing());
}

// A 7 by 5 picture saved to a temporary file is loaded from its path when no image handler is set.
// The item takes the picture's height, and its width is more than the picture's.
TEST(RealTimeMarquee, HtmlPicturesComeFromFilesWithoutAHandler)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(solid(7, 5, Qt::blue).save(png));
    TRealTimeMarquee m;
    m.resize(1000, 40);
    TMarqueeItem *item = m.Items()->Add();
    item->SetStyle(msHTML);
    item->SetText(QStringLiteral("<IMG SRC=\"%1\" />").arg(png));
    m.SetActive(true);
    m.DoStep();
    EXPECT_EQ(item->Height(), 5);
    EXPECT_GT(item->Width(), 7);

    QStringList asked;
    // Once a handler is set, the same source named twice is asked for only once, and the item
    // takes the handler picture's height of 30.
    m.OnImage = [&](TRealTimeMarquee *, const QString &name, QImage &picture) {
        asked << name;
        picture = solid(3, 30, Qt::red);
    };
    item->SetText(QStringLiteral("<IMG SRC=a /><IMG SRC=a />"));
    m.DoStep();
    EXPECT_EQ(asked, QStringList{QStringLiteral("a")});
    EXPECT_EQ(item->Height(), 30);
}

TEST(RealTimeMarquee, LinksUnderTheMouse)
{
    TRealTimeMarquee m;
    m.resize(1000, 40);
    // A step of 100 brings the item well inside after 5 steps and moves it far enough in one more
    // step to leave a resting mouse.
    m.SetStep(100);
    TMarqueeItem *item = m.Items()->Add();
    item->SetStyle(msHTML);
    item->SetText(
        QStringLiteral("<A HREF=\"http://example.invalid/x\"><IMG WIDTH=40 HEIGHT=20 /></A>"
                       "<IMG WIDTH=40 HEIGHT=20 />"));
    QStringList clicked;
    m.OnLink = [&](TRealTimeMarquee *, const QString &link) {
        clicked << link;
    };
    int entered = 0;
    int left = 0;
    m.OnMouseEnter = [&](TRealTimeMarquee *) {
        ++entered;
    };
    m.OnMouseLeave = [&](TRealTimeMarquee *) {
        ++left;
    };
    m.SetActive(true);
    for (int i = 0; i < 5; ++i)
        m.DoStep();
    processPosted();
    const QRect r = m.ItemRect(0);
    ASSERT_FALSE(r.isNull());
    ASSERT_EQ(item->Links().Count(), 1);
    // Link rectangles are relative to the item, so they are moved by the item's top-left corner
    // into control coordinates.
    const QRect link = item->Links().Rects(0).translated(r.topLeft());

    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), m.mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(&m, &enter);
    EXPECT_EQ(entered, 1);
    sendMouse(m, QEvent::MouseMove, link.center());
    EXPECT_EQ(m.ActiveLink(), QStringLiteral("http://example.invalid/x"));
    EXPECT_EQ(m.cursor().shape(), Qt::PointingHandCursor);
    sendMouse(m, QEvent::MouseButtonPress, link.center());
    sendMouse(m, QEvent::MouseButtonRelease, link.center());
    EXPECT_EQ(clicked, QStringList{QStringLiteral("http://example.invalid/x")});

    // The picture beside the link is no link.
    sendMouse(m, QEvent::MouseMove, link.center() + QPoint(45, 0));
    EXPECT_TRUE(m.ActiveLink().isEmpty());
    EXPECT_NE(m.cursor().shape(), Qt::PointingHandCursor);
    sendMouse(m, QEvent::MouseButtonPress, link.center() + QPoint(45, 0));
    sendMouse(m, QEvent::MouseButtonRelease, link.center() + QPoint(45, 0));
    EXPECT_EQ(clicked.size(), 1);

    // A step moves the link away from under a resting mouse.
    sendMouse(m, QEvent::MouseMove, link.center());
    EXPECT_FALSE(m.ActiveLink().isEmpty());
    m.DoStep();
    processPosted();
    EXPECT_TRUE(m.ActiveLink().isEmpty());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&m, &leave);
    EXPECT_EQ(left, 1);
}

// Repeats for each style with a real 1 ms timer thread stepping the scroller.
TEST(RealTimeMarquee, RealTimerStepsAndStopsWithTheControl)
{
    for (TMarqueeStyle style : {msText, msHTML, msOwnerDraw}) {
        auto m = std::make_unique<TRealTimeMarquee>();
        m->resize(400, 30);
        m->SetInterval(1);
        m->SetStep(3);
        m->SetSpacing(5);
        m->OnDrawItem = [](TRealTimeMarquee *, TMarqueeItem *, QImage &bitmap) {
            bitmap = solid(30, 10, Qt::red);
        };
        m->Items()->LoadFromStrings({QStringLiteral("<b>one</b>"), QStringLiteral("two")}, style);
        m->show();
        m->SetActive(true);
        ASSERT_TRUE(m->TimerRunning());
        EXPECT_TRUE(waitFor([&] {
            // The timer thread steps the scroller at the same time, so its fields are read only
            // while the control is locked.
            m->Lock();
            const bool moved = m->Scroller().LoopsStarted > 0 && m->Scroller().NewestOffset > 30;
            m->Unlock();
            return moved;
        })) << int(style);
        // Changes on the UI thread while the timer thread steps.
        m->Items()->Items(0)->SetText(QStringLiteral("changed"));
        m->resize(300, 30);
        m->Items()->Add()->SetText(QStringLiteral("three"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(m->Active());
        // Destroying the control while its timer runs must not leave the thread stepping freed
        // state.
        m.reset(); // destroyed while the timer runs
        QCoreApplication::processEvents();
    }
}

// Compares what the window system shows after many scrolled updates with a fresh full render, for
// both directions and both orientations.
TEST(RealTimeMarquee, ScrolledScreenMatchesAFullRepaint)
{
    // The window system's copy, moved by each step and patched with the
    // uncovered strip, must show what painting everything anew shows.
    for (bool rtl : {false, true}) {
        for (TMarqueeOrientation orientation : {moHorizontal, moVertical}) {
            TRealTimeMarquee m;
            m.SetOrientation(orientation);
            m.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            m.resize(300, 60);
            m.SetColor(Qt::white);
            m.SetSpacing(10);
            m.SetStep(3);
            m.OnDrawItem = [](TRealTimeMarquee *, TMarqueeItem *item, QImage &bitmap) {
                // A gradient shows any shift by a pixel.
                bitmap = QImage(40, 20, QImage::Format_RGB32);
                for (int y = 0; y < 20; ++y)
                    for (int x = 0; x < 40; ++x)
                        bitmap.setPixel(x, y, qRgb(x * 6, y * 12, item->Index() * 100));
            };
            m.Items()->Add()->SetStyle(msOwnerDraw);
            m.Items()->Add()->SetStyle(msOwnerDraw);
            // The longest interval keeps the timer from adding steps of its own, so only the
            // test's DoStep calls move the items.
            m.SetInterval(1000000); // the test steps by itself
            m.show();
            m.SetActive(true);
            for (int i = 0; i < 35; ++i) {
                m.DoStep();
                // The scroll of the first step is handed over; the second
                // step comes before the strip is painted, as a timer step may.
                QCoreApplication::sendPostedEvents(&m, QEvent::MetaCall);
                m.DoStep();
                // Running the whole event loop only every third round lets scrolls and strips pile
                // up between paints.
                if (i % 3 == 0)
                    QCoreApplication::processEvents();
            }
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            const QImage screen
                = m.screen()->grabWindow(m.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage full = m.grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(screen.size(), full.size());
            EXPECT_TRUE(screen == full) << rtl << int(orientation);
            EXPECT_GE(m.VisibleCount(), 1);
        }
    }
}
