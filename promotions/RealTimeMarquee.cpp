/*
 * A scrolling marquee widget whose items are rendered once to bitmaps and moved across the widget
 * by a background timer thread. TMarqueeTimer calls OnTimer, which advances TMarqueeScroller under
 * the widget's recursive FLock and posts AfterStep to the GUI thread, where the pending shift is
 * applied by scrolling pixels and wrap events are fired. The scroller tracks a chain of visible
 * items, from NewestIndex (entering) back to OldestIndex (leaving), as pixel offsets travelled.
 * ItemSize renders and caches a bitmap on first use, and paintEvent, ItemRect and LinkAt all walk
 * the chain through ForEachVisible. Item and collection edits take FLock and end in ItemsChanged,
 * which rebuilds the chain and starts or stops the timer.
 */
#include "RealTimeMarquee.h"

#include "happensbefore.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QFileInfo>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace {

// Bounds in milliseconds for SetInterval.
constexpr unsigned kMinInterval = 1;
constexpr unsigned kMaxInterval = 1000000;
// Item pictures stay within what a painter addresses and memory allows.
constexpr int kMaxBitmapSide = 32767;
// 2^24 pixels, so a picture of at most 16,777,216 pixels.
constexpr qint64 kMaxBitmapPixels = qint64(1) << 24;

// Clamps both sides, then shortens the height to stay within the pixel budget. For example, 20000
// by 2000 is 40 million pixels, so the height becomes 16777216 / 20000 = 838. A zero width skips
// the division.
QSize boundedBitmapSize(int w, int h)
{
    w = std::clamp(w, 0, kMaxBitmapSide);
    h = std::clamp(h, 0, kMaxBitmapSide);
    if (w > 0 && qint64(w) * h > kMaxBitmapPixels)
        h = int(kMaxBitmapPixels / w);
    return {w, h};
}

// Rounds to the nearest pixel. For example, 15% of 200 is (3000 + 50) / 100 = 30, and 50% of 7 is
// (350 + 50) / 100 = 4.
int percentOf(int extent, int percent)
{
    return int((qint64(extent) * percent + 50) / 100);
}

} // namespace

// A one-shot timer on its own thread: Schedule arms it, Cancel disarms it,
// and the callback runs on the thread when the time has come.
class TMarqueeTimer
{
public:
    // The thread is started by the first Schedule, not here.
    explicit TMarqueeTimer(std::function<void()> callback)
        : FCallback(std::move(callback))
    {}

    ~TMarqueeTimer() { Shutdown(); }

    // Stops the thread and waits for a running callback; later calls to
    // Schedule do nothing. Not to be called from the callback.
    void Shutdown()
    {
        {
            std::lock_guard<std::mutex> guard(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        if (FThread.joinable())
            FThread.join();
    }

    // Re-arming bumps the generation, which ends a wait already in progress so that it restarts
    // with the new deadline.
    void Schedule(unsigned ms)
    {
        {
            std::lock_guard<std::mutex> guard(FMutex);
            if (FStop)
                return;
            FDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            FScheduled = true;
            ++FGeneration;
            if (!FThread.joinable())
                FThread = std::thread([this] { Run(); });
        }
        FWake.notify_all();
    }

    // The thread keeps running. A callback already past its wait still runs, which is why OnTimer
    // checks FTimerID first.
    void Cancel()
    {
        {
            std::lock_guard<std::mutex> guard(FMutex);
            FScheduled = false;
            ++FGeneration;
        }
        FWake.notify_all();
    }

private:
    // A wait_until that returns true means the timer was stopped, re-armed or cancelled, so the
    // loop re-evaluates. A timeout with the generation unchanged fires once. The callback runs
    // unlocked, so it can call Schedule without deadlock.
    void Run()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        while (!FStop) {
            if (!FScheduled) {
                FWake.wait(lock, [this] { return FStop || FScheduled; });
                continue;
            }
            const quint64 generation = FGeneration;
            if (FWake.wait_until(lock, FDeadline, [this, generation] {
                    return FStop || FGeneration != generation;
                }))
                continue;
            // Cleared before the callback, so a Schedule made from inside the callback arms the
            // next firing.
            FScheduled = false;
            lock.unlock();
            FCallback();
            lock.lock();
        }
    }

    std::function<void()> FCallback;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::thread FThread;
    std::chrono::steady_clock::time_point FDeadline;
    quint64 FGeneration = 0;
    bool FScheduled = false;
    bool FStop = false;
};

// --- TMarqueeItem ---

TMarqueeItem::TMarqueeItem(TMarqueeCollection *collection)
    : FCollection(collection)
{}

TMarqueeItem::~TMarqueeItem() = default;

void TMarqueeItem::SetText(const QString &text)
{
    // Item setters lock the owning widget's FLock, because the timer thread reads items while
    // stepping.
    std::lock_guard<std::recursive_mutex> guard(FCollection->FOwner->FLock);
    if (text == FText)
        return;
    FText = text;
    // A text change discards the cached bitmap; an equal text does nothing at all.
    Changed(true);
}

void TMarqueeItem::SetStyle(TMarqueeStyle style)
{
    std::lock_guard<std::recursive_mutex> guard(FCollection->FOwner->FLock);
    if (style == FStyle)
        return;
    FStyle = style;
    Changed(true);
}

void TMarqueeItem::SetAlignment(TMarqueeAlignment alignment)
{
    std::lock_guard<std::recursive_mutex> guard(FCollection->FOwner->FLock);
    if (alignment == FAlignment)
        return;
    FAlignment = alignment;
    // Only the wrapping of vertical text depends on it.
    Changed(FCollection->FOwner->FScroller.Vertical);
}

// Only text and style are copied; the alignment stays as it was.
void TMarqueeItem::Assign(const TMarqueeItem &source)
{
    std::lock_guard<std::recursive_mutex> guard(FCollection->FOwner->FLock);
    if (source.FText == FText && source.FStyle == FStyle)
        return;
    FText = source.FText;
    FStyle = source.FStyle;
    Changed(true);
}

QString TMarqueeItem::DisplayName() const
{
    return FText.isEmpty() ? QStringLiteral("TMarqueeItem") : FText;
}

int TMarqueeItem::Index() const
{
    // A linear search, giving -1 once the item has left the collection.
    return FCollection->IndexOf(this);
}

bool TMarqueeItem::Showing() const
{
    std::lock_guard<std::recursive_mutex> guard(FCollection->FOwner->FLock);
    return FCollection->FOwner->FScroller.IsShowing(Index());
}

// Bumping FRevision makes a preparation already in progress in ItemSize drop its result instead of
// caching stale pixels.
void TMarqueeItem::Discard()
{
    FPrepared = false;
    FBitmap = QImage();
    FWidth = 0;
    FHeight = 0;
    FLinks.Clear();
    ++FRevision;
}

void TMarqueeItem::Changed(bool discard)
{
    if (discard)
        Discard();
    // Passes the item itself, so the owner can skip the rebuild when the item is not on screen.
    FCollection->Changed(this);
}

// --- TMarqueeCollection ---

TMarqueeCollection::TMarqueeCollection(TRealTimeMarquee *owner)
    : FOwner(owner)
{}

TMarqueeCollection::~TMarqueeCollection() = default;

int TMarqueeCollection::IndexOf(const TMarqueeItem *item) const
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i].get() == item)
            return int(i);
    }
    return -1;
}

TMarqueeItem *TMarqueeCollection::Add()
{
    return Insert(Count());
}

// The index is clamped. For example, -5 inserts first, and Count() + 3 appends.
TMarqueeItem *TMarqueeCollection::Insert(int index)
{
    std::lock_guard<std::recursive_mutex> guard(FOwner->FLock);
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, std::unique_ptr<TMarqueeItem>(new TMarqueeItem(this)));
    TMarqueeItem *item = FItems[size_t(index)].get();
    Changed(nullptr);
    return item;
}

void TMarqueeCollection::Delete(int index)
{
    std::lock_guard<std::recursive_mutex> guard(FOwner->FLock);
    // An index out of range is ignored.
    if (index < 0 || index >= Count())
        return;
    FItems.erase(FItems.begin() + index);
    Changed(nullptr);
}

void TMarqueeCollection::Clear()
{
    std::lock_guard<std::recursive_mutex> guard(FOwner->FLock);
    if (FItems.empty())
        return;
    FItems.clear();
    Changed(nullptr);
}

void TMarqueeCollection::BeginUpdate()
{
    // FLock stays held until the matching EndUpdate, and it is recursive, so updates nest. Changes
    // in between are folded into one notification.
    FOwner->FLock.lock();
    ++FUpdateCount;
}

void TMarqueeCollection::EndUpdate()
{
    // The lock is released on every call, so each EndUpdate must pair with a BeginUpdate.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedInUpdate) {
        FChangedInUpdate = false;
        Changed(nullptr);
    }
    FOwner->FLock.unlock();
}

void TMarqueeCollection::LoadFromStrings(const QStringList &strings, TMarqueeStyle style)
{
    BeginUpdate();
    // Items are built directly, bypassing the item setters and their per-item notifications. The
    // single notification comes from EndUpdate.
    FItems.clear();
    for (const QString &line : strings) {
        auto item = std::unique_ptr<TMarqueeItem>(new TMarqueeItem(this));
        item->FText = line;
        item->FStyle = style;
        FItems.push_back(std::move(item));
    }
    FChangedInUpdate = true;
    EndUpdate();
}

void TMarqueeCollection::SaveToStrings(QStringList &strings) const
{
    std::lock_guard<std::recursive_mutex> guard(FOwner->FLock);
    strings.clear();
    for (const auto &item : FItems)
        strings.append(item->FText);
}

void TMarqueeCollection::Changed(TMarqueeItem *item)
{
    // Inside an update, changes are only recorded; EndUpdate sends one whole-list notification for
    // them.
    if (FUpdateCount > 0) {
        FChangedInUpdate = true;
        return;
    }
    FOwner->ItemsChanged(item);
}

// --- TCompatibleCanvas ---

TCompatibleCanvas::TCompatibleCanvas()
    : FImage(1, 1, QImage::Format_RGB32)
{
    // The painter stays active on a 1x1 image for the canvas's lifetime. Render uses it only for
    // font metrics and text measurement.
    FPainter.begin(&FImage);
}

TCompatibleCanvas::~TCompatibleCanvas()
{
    FPainter.end();
}

// --- TMarqueeScroller ---

void TMarqueeScroller::UpdateGaps()
{
    // Gaps are percentages of the main-axis extent. For example, an Extent of 200 with Spacing 10
    // gives a 20 px gap.
    GapBetweenItems = percentOf(Extent, Spacing);
    GapBetweenLoops = percentOf(Extent, LoopSpacing);
}

void TMarqueeScroller::Reset()
{
    VisibleCount = 0;
    LoopsStarted = 0;
    LoopsEnded = 0;
    Started = false;
}

// Offsets count pixels travelled since an item's leading edge reached the entry edge. An item has
// fully left at Extent + size, and the next item starts entering once the newest has travelled
// size + gap. For example, with E=100, Step=2, items 30 px wide and a 10 px gap, a second item
// enters after 20 steps (offset 40), and the first leaves once its offset reaches 130.
TMarqueeScroller::TStepResult TMarqueeScroller::DoStep()
{
    TStepResult result;
    const int count = FSource.ItemCount();
    if (count == 0)
        return result;
    if (OldestIndex >= count || NewestIndex >= count)
        Started = false; // items went away without a rebuild
    const int E = Extent;
    if (!Started) {
        OldestIndex = NewestIndex = 0;
        OldestOffset = NewestOffset = 0;
        ++LoopsStarted;
        VisibleCount = 1;
        Started = true;
    }
    OldestOffset += Step;
    NewestOffset += Step;
    result.Shift = Step;

    // Leaving item.
    if (VisibleCount > 0) {
        const int S = MainSize(FSource.ItemSize(OldestIndex));
        // On leaving, size and gap are subtracted together, which turns the offset into that of
        // the next item in the chain.
        if (OldestOffset >= E + S) {
            OldestOffset -= S;
            --VisibleCount;
            ++OldestIndex;
            int gap = GapBetweenItems;
            if (OldestIndex >= count) {
                OldestIndex = 0;
                result.Wrapped = true;
                ++LoopsEnded;
                // NumLoops 0 means endless. Reaching the count deactivates the scroller after the
                // last item of the final loop has left.
                if (NumLoops > 0 && LoopsEnded >= NumLoops) {
                    Active = false;
                    LoopsStarted = LoopsEnded = 0;
                    // Reactivating starts from an empty control again.
                    Started = false;
                }
                gap = GapBetweenLoops;
            }
            OldestOffset -= gap;
        }
    }

    // Entering item.
    if (Active) {
        const bool last = NewestIndex == count - 1;
        // The item after the last one in a loop is separated by the loop gap, not the item gap.
        const int G = last ? GapBetweenLoops : GapBetweenItems;
        const int S = MainSize(FSource.ItemSize(NewestIndex));
        // During the final allowed loop, nothing follows the last item onto the screen.
        const bool finalLoop = NumLoops > 0 && LoopsStarted >= NumLoops && last;
        if (NewestOffset >= G + S && !finalLoop) {
            NewestOffset -= S + G;
            if (++NewestIndex >= count) {
                NewestIndex = 0;
                ++LoopsStarted;
            }
            ++VisibleCount;
        }
    }
    return result;
}

// The visible items are NewestIndex and the VisibleCount - 1 before it, cyclically. For example,
// with count 5, Newest 1 and Visible 3, items 1, 0 and 4 show: for 4, back = (1 - 4 + 5) % 5 = 2 <
// 3; for 3, back = 3, so it is not showing.
bool TMarqueeScroller::IsShowing(int index) const
{
    const int count = FSource.ItemCount();
    if (index < 0 || index >= count || VisibleCount <= 0)
        return false;
    if (VisibleCount >= count)
        return true;
    const int back = (NewestIndex - index + count) % count;
    return back < VisibleCount;
}

// Recomputes the chain after sizes or gaps change. It keeps the newest item's offset and walks
// backwards while earlier items still lie inside the extent. It returns how many loops it finds
// ended, so the caller can fire that many wrap events.
int TMarqueeScroller::Rebuild()
{
    UpdateGaps();
    const int count = FSource.ItemCount();
    if (count == 0) {
        // New items count their loops afresh.
        Reset();
        return 0;
    }
    if (VisibleCount <= 0)
        return 0;
    const int E = Extent;
    NewestIndex = std::min(NewestIndex, count - 1);
    // The walk may only use items with known sizes, so it starts at the nearest prepared item at
    // or before NewestIndex.
    while (NewestIndex > 0 && !FSource.ItemPrepared(NewestIndex))
        --NewestIndex;
    const int newest = MainSize(FSource.ItemSize(NewestIndex));
    int t = NewestOffset;
    if (t >= E + newest) {
        // Everything in the chain has left; start again at the entry edge.
        VisibleCount = 0;
        Started = false;
        return 0;
    }
    int idx = NewestIndex;
    // Loops count from 1. Stepping back from index 0 to the last item enters the previous loop,
    // and nothing lies before loop 1.
    unsigned loop = std::max(LoopsStarted, 1u);
    int visible = 1;
    OldestIndex = idx;
    OldestOffset = t;
    unsigned oldestLoop = loop;
    // Items of size 0 with no gaps never leave; the walk stops anyway.
    const qint64 guard = qint64(count) + std::max(E, 0) + 2;
    while (visible < guard) {
        int prev;
        int gap;
        unsigned prevLoop = loop;
        if (idx == 0) {
            if (loop <= 1)
                break;
            prev = count - 1;
            gap = GapBetweenLoops;
            --prevLoop;
        } else {
            prev = idx - 1;
            gap = GapBetweenItems;
        }
        if (!FSource.ItemPrepared(prev))
            break;
        const int size = MainSize(FSource.ItemSize(prev));
        const qint64 tp = qint64(t) + gap + size;
        // That earlier item has already travelled past the far edge, so it and everything older
        // have left.
        if (tp >= qint64(E) + size)
            break;
        ++visible;
        idx = prev;
        loop = prevLoop;
        t = int(tp);
        OldestIndex = idx;
        OldestOffset = t;
        oldestLoop = loop;
    }
    VisibleCount = visible;
    // Loops whose last item the walk found gone have ended.
    int ended = 0;
    // For example, if the oldest visible item belongs to loop 3 while LoopsEnded is 1, then loop 2
    // has ended: one wrap is returned and LoopsEnded becomes 2.
    if (oldestLoop >= 1 && LoopsEnded < oldestLoop - 1) {
        ended = int(oldestLoop - 1 - LoopsEnded);
        LoopsEnded = oldestLoop - 1;
    }
    return ended;
}

QRect TMarqueeScroller::ItemRectAt(int index, const QSize &size, int travelled) const
{
    // The cross-axis position comes from the item's alignment, and the main-axis position from the
    // distance travelled. Items enter at the bottom when vertical, at the left edge for
    // right-to-left, and otherwise at the right edge.
    const int across = Vertical ? size.width() : size.height();
    int cross = 0;
    switch (FSource.ItemAlignment(index)) {
    case maCenter:
        cross = (Across - across) / 2;
        break;
    case maLeftOrTop:
        cross = 0;
        break;
    case maRightOrBottom:
        cross = Across - across;
        break;
    }
    if (Vertical)
        return QRect(cross, Extent - travelled, size.width(), size.height());
    if (RightToLeft)
        return QRect(travelled - size.width(), cross, size.width(), size.height());
    return QRect(Extent - travelled, cross, size.width(), size.height());
}

// Walks from newest to oldest and calls fn with each item's rectangle; returning false stops the
// walk. lag moves every item back by steps not yet scrolled on screen, so the rectangles match the
// pixels shown. The walk also ends once an item lies wholly beyond the area's trailing side, since
// older items are further out.
void TMarqueeScroller::ForEachVisible(const QRect &area,
                                      int lag,
                                      const std::function<bool(int, const QRect &)> &fn)
{
    const int count = FSource.ItemCount();
    if (VisibleCount <= 0 || count == 0 || NewestIndex >= count)
        return;
    int idx = NewestIndex;
    qint64 t = qint64(NewestOffset) - lag;
    for (int k = 0; k < VisibleCount; ++k) {
        // ItemSize may render the item and run user handlers, which is why the item count is
        // checked again below.
        const QSize size = FSource.ItemSize(idx);
        if (!fn(idx, ItemRectAt(idx, size, int(t))))
            return;
        if (k + 1 >= VisibleCount)
            return;
        int prev;
        int gap;
        if (idx == 0) {
            prev = count - 1;
            gap = GapBetweenLoops;
        } else {
            prev = idx - 1;
            gap = GapBetweenItems;
        }
        // A handler run by the preparation may have removed items.
        if (FSource.ItemCount() != count)
            return;
        const QSize prevSize = FSource.ItemSize(prev);
        const qint64 tp = t + gap + MainSize(prevSize);
        // Stops before the offset could overflow the int passed to ItemRectAt.
        if (tp > qint64(1) << 30)
            return;
        const QRect r = ItemRectAt(prev, prevSize, int(tp));
        if (Vertical ? r.bottom() < area.top()
                     : (RightToLeft ? r.left() > area.right() : r.right() < area.left()))
            return;
        idx = prev;
        t = tp;
    }
}

// --- TRealTimeMarquee ---

TRealTimeMarquee::TRealTimeMarquee(QWidget *parent)
    : QWidget(parent)
    , FItems(new TMarqueeCollection(this))
    , FScroller(*this)
{
    // Painting covers the whole area; nothing is erased first, which also
    // lets QWidget::scroll move the pixels already shown.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    // A default size; TakeSettings below reads it into the scroller.
    resize(200, 20);
    TakeSettings();
}

TRealTimeMarquee::~TRealTimeMarquee()
{
    {
        std::lock_guard<std::recursive_mutex> guard(FLock);
        // A callback that fires during destruction then finds the timer disarmed and returns
        // without stepping.
        FTimerID = false;
    }
    // Joins the timer thread while every member it uses is still alive.
    if (FTimer)
        FTimer->Shutdown();
}

// Copies GUI-thread properties into members that the timer thread and rendering read under FLock.
void TRealTimeMarquee::TakeSettings()
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    // A font of its own: QFont data shared with the widget would be touched
    // by both threads.
    QFont font;
    font.fromString(this->font().toString());
    FFont = font;
    FBackColor = palette().color(QPalette::Window);
    FTextColor = palette().color(QPalette::WindowText);
    FScroller.RightToLeft = layoutDirection() == Qt::RightToLeft;
    // Extent is the main (scrolling) axis and Across the cross axis, swapped by orientation.
    FScroller.Extent = FScroller.Vertical ? height() : width();
    FScroller.Across = FScroller.Vertical ? width() : height();
}

bool TRealTimeMarquee::Active() const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return FScroller.Active;
}

void TRealTimeMarquee::SetActive(bool active)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    FScroller.Active = active;
    UpdateTimer();
}

unsigned TRealTimeMarquee::Interval() const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return FInterval;
}

void TRealTimeMarquee::SetInterval(unsigned interval)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    // Clamped to the bounds, so 0 becomes 1 and 5000000 becomes 1000000. It takes effect at the
    // next Schedule.
    FInterval = std::clamp(interval, kMinInterval, kMaxInterval);
}

quint8 TRealTimeMarquee::Step() const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return quint8(FScroller.Step);
}

void TRealTimeMarquee::SetStep(quint8 step)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    // A step of 0 would never move, so it becomes 1.
    FScroller.Step = std::max<int>(step, 1);
}

quint8 TRealTimeMarquee::Spacing() const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return quint8(FScroller.Spacing);
}

void TRealTimeMarquee::SetSpacing(quint8 spacing)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    if (spacing == FScroller.Spacing)
        return;
    // Gap sizes change the distances in the chain, so it is rebuilt.
    FScroller.Spacing = spacing;
    RebuildAndInvalidate();
}

quint8 TRealTimeMarquee::LoopSpacing() const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return quint8(FScroller.LoopSpacing);
}

void TRealTimeMarquee::SetLoopSpacing(quint8 spacing)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    if (spacing == FScroller.LoopSpacing)
        return;
    FScroller.LoopSpacing = spacing;
    RebuildAndInvalidate();
}

unsigned TRealTimeMarquee::NumLoops() const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return FScroller.NumLoops;
}

void TRealTimeMarquee::SetNumLoops(unsigned loops)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    // 0 means loop forever; the scroller compares only positive values.
    FScroller.NumLoops = loops;
}

TMarqueeOrientation TRealTimeMarquee::Orientation() const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return FScroller.Vertical ? moVertical : moHorizontal;
}

void TRealTimeMarquee::SetOrientation(TMarqueeOrientation orientation)
{
    {
        std::lock_guard<std::recursive_mutex> guard(FLock);
        const bool vertical = orientation == moVertical;
        if (vertical == FScroller.Vertical)
            return;
        FScroller.Vertical = vertical;
        // Extent and Across swap with the orientation, and every cached bitmap is dropped before
        // the chain restarts empty.
        TakeSettings();
        DiscardAll();
        FScroller.Reset();
        FScroller.UpdateGaps();
        FPendingShift = 0;
    }
    Invalidate();
}

QColor TRealTimeMarquee::Color() const
{
    return palette().color(QPalette::Window);
}

void TRealTimeMarquee::SetColor(const QColor &color)
{
    // The change arrives back as a PaletteChange event, which re-takes the settings and re-renders
    // the items.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

int TRealTimeMarquee::VisibleCount() const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return FScroller.VisibleCount;
}

QString TRealTimeMarquee::ActiveLink() const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return FActiveLink;
}

void TRealTimeMarquee::Lock()
{
    // Exposes the recursive FLock so that callers can group several calls atomically against the
    // timer thread.
    FLock.lock();
}

void TRealTimeMarquee::Unlock()
{
    FLock.unlock();
}

void TRealTimeMarquee::Reset()
{
    {
        std::lock_guard<std::recursive_mutex> guard(FLock);
        FScroller.Reset();
        FPendingShift = 0;
    }
    Invalidate();
}

void TRealTimeMarquee::Invalidate()
{
    update();
    // Queued, so the cursor is recomputed on the GUI thread after the current call, once the link
    // under the mouse may have moved.
    if (FMouseIsInside && isEnabled())
        QMetaObject::invokeMethod(
            this, [this] { UpdateCursor(); }, Qt::QueuedConnection);
}

bool TRealTimeMarquee::TimerRunning() const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return FTimerID;
}

void TRealTimeMarquee::UpdateTimer()
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    // The timer runs only while the marquee is active, shown and has items. FTimerID records
    // whether it is armed.
    const bool run = FScroller.Active && FHasWindow && FItems->Count() > 0;
    if (run && !FTimerID) {
        FTimerID = true;
        if (!FTimer)
            FTimer = std::make_unique<TMarqueeTimer>([this] { OnTimer(); });
        FTimer->Schedule(FInterval);
    } else if (!run && FTimerID) {
        FTimerID = false;
        FTimer->Cancel();
    }
}

// Runs on the timer thread.
void TRealTimeMarquee::OnTimer()
{
    bool again = false;
    unsigned interval = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(FLock);
        // The flag is cleared while stepping and set again only if the marquee should keep
        // running. A Cancel that raced with this firing leaves the flag false, and the step is
        // skipped.
        if (!FTimerID)
            return;
        FTimerID = false;
        if (FItems->Count() == 0)
            return;
        const TMarqueeScroller::TStepResult r = FScroller.DoStep();
        FPendingShift += r.Shift;
        FPendingWraps += r.Wrapped ? 1 : 0;
        again = FScroller.Active && FHasWindow;
        FTimerID = again;
        interval = FInterval;
    }
    PostAfterStep();
    // Re-armed outside FLock, with the interval read under it.
    if (again)
        FTimer->Schedule(interval);
}

void TRealTimeMarquee::DoStep()
{
    // Lets a manual step use the current size even while the widget is hidden.
    CheckSize();
    {
        std::lock_guard<std::recursive_mutex> guard(FLock);
        const TMarqueeScroller::TStepResult r = FScroller.DoStep();
        FPendingShift += r.Shift;
        FPendingWraps += r.Wrapped ? 1 : 0;
        // Stops the timer when this step reached the loop count.
        if (!FScroller.Active)
            UpdateTimer();
    }
    PostAfterStep();
}

void TRealTimeMarquee::PostAfterStep()
{
    // One hand-over at a time; it picks up every step made until it runs.
    if (FAfterStepPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(this, qv::handedOver([this] { AfterStep(); }), Qt::QueuedConnection);
}

void TRealTimeMarquee::AfterStep()
{
    // Cleared before the pending values are read, so steps made after this point post a new
    // hand-over.
    FAfterStepPosted = false;
    int shift = 0;
    int wraps = 0;
    int extent = 0;
    bool vertical = false;
    bool rtl = false;
    {
        std::lock_guard<std::recursive_mutex> guard(FLock);
        shift = FPendingShift;
        wraps = FPendingWraps;
        FPendingWraps = 0;
        extent = FScroller.Extent;
        vertical = FScroller.Vertical;
        rtl = FScroller.RightToLeft;
        // Cleared together with the scroll, so painting knows how far the
        // pixels on screen lag behind the state.
        FPendingShift = 0;
        if (shift > 0) {
            // Moves the existing pixels by the accumulated shift: left for left-to-right, right
            // for right-to-left, up when vertical. A shift of at least the extent, or a hidden
            // widget, falls back to a full repaint.
            if (isVisible() && shift < extent)
                scroll(vertical ? 0 : (rtl ? shift : -shift), vertical ? -shift : 0);
            else
                update();
        }
    }
    QPointer<TRealTimeMarquee> alive(this);
    // Wrap handlers run outside FLock. QPointer stops the loop if a handler deletes the widget.
    for (int i = 0; i < wraps && alive; ++i)
        Wrap();
    if (alive && FMouseIsInside && isEnabled())
        UpdateCursor();
}

void TRealTimeMarquee::DiscardAll()
{
    // Takes no lock itself; every caller already holds FLock.
    for (const auto &item : FItems->FItems)
        item->Discard();
}

void TRealTimeMarquee::RebuildAndInvalidate()
{
    int ended = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(FLock);
        ended = FScroller.Rebuild();
        // Loops that the rebuild found ended are delivered as wraps through AfterStep, like wraps
        // from stepping.
        FPendingWraps += ended;
    }
    if (ended > 0)
        PostAfterStep();
    Invalidate();
}

void TRealTimeMarquee::ItemsChanged(TMarqueeItem *item)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    // A single item's change matters only if it is on screen. A whole-list change may also empty
    // or fill the list, so the timer is re-checked.
    if (item) {
        if (FScroller.IsShowing(item->Index()))
            RebuildAndInvalidate();
        return;
    }
    RebuildAndInvalidate();
    UpdateTimer();
}

int TRealTimeMarquee::ItemCount() const
{
    return FItems->Count();
}

bool TRealTimeMarquee::ItemPrepared(int index) const
{
    // Indices out of range count as unprepared.
    return index >= 0 && index < FItems->Count() && FItems->Items(index)->FPrepared;
}

TMarqueeAlignment TRealTimeMarquee::ItemAlignment(int index) const
{
    // Indices out of range get centered alignment.
    return index >= 0 && index < FItems->Count() ? FItems->Items(index)->FAlignment : maCenter;
}

// Renders the item on first use and caches its bitmap, size and links. The fields are copied first
// and FPreparing guards against re-entry, because Render can run user handlers. Those handlers may
// delete or change the item; then the result is dropped and an empty size returned.
QSize TRealTimeMarquee::ItemSize(int index)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    if (index < 0 || index >= FItems->Count())
        return {};
    TMarqueeItem *item = FItems->Items(index);
    if (item->FPrepared)
        return {item->FWidth, item->FHeight};
    if (item->FPreparing)
        return {}; // asked again from inside its own preparation
    const quint64 revision = item->FRevision;
    const QString text = item->FText;
    const TMarqueeStyle style = item->FStyle;
    const TMarqueeAlignment alignment = item->FAlignment;
    item->FPreparing = true;
    QImage bitmap;
    TSimpleLinks links;
    Render(item, text, style, alignment, bitmap, links);
    // Handlers and the DUR wait may have changed or removed the item.
    if (FItems->IndexOf(item) < 0)
        return {};
    item->FPreparing = false;
    if (item->FRevision != revision)
        return {};
    item->FBitmap = bitmap;
    item->FWidth = bitmap.width();
    item->FHeight = bitmap.height();
    item->FLinks = links;
    item->FPrepared = true;
    return {item->FWidth, item->FHeight};
}

void TRealTimeMarquee::Render(TMarqueeItem *item,
                              const QString &text,
                              TMarqueeStyle style,
                              TMarqueeAlignment alignment,
                              QImage &bitmap,
                              TSimpleLinks &links)
{
    // The owner-drawn picture comes from OnDrawItem and is then cropped to the bitmap bounds.
    if (style == msOwnerDraw) {
        DrawItem(item, bitmap);
        const QSize s = boundedBitmapSize(bitmap.width(), bitmap.height());
        if (s != bitmap.size())
            bitmap = bitmap.copy(0, 0, s.width(), s.height());
        return;
    }
    TCompatibleCanvas measure;
    QPainter &mc = measure.Canvas();
    mc.setFont(FFont);
    mc.setPen(FTextColor);
    const QFontMetrics fm = mc.fontMetrics();
    // The average character width pads each bitmap, half on each side.
    const int avg = fm.averageCharWidth();
    const bool vertical = FScroller.Vertical;
    const Qt::LayoutDirection direction = FScroller.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;

    if (style == msHTML) {
        TSimpleHTML doc(text);
        doc.OnGetImage = [this](const QString &name, QImage &picture) {
            Image(name, picture);
        };
        const QSize extent = doc.Extend(mc);
        const QSize s = boundedBitmapSize(extent.width() + avg, extent.height());
        bitmap = QImage(s, QImage::Format_RGB32);
        // A null image, from a zero size or a failed allocation, leaves the item prepared at 0x0.
        if (bitmap.isNull())
            return;
        bitmap.fill(FBackColor);
        QPainter p(&bitmap);
        p.setFont(FFont);
        p.setPen(FTextColor);
        p.setBrush(FBackColor);
        p.setLayoutDirection(direction);
        const QRect r = bitmap.rect().adjusted(avg / 2, 0, -(avg / 2), 0);
        doc.Draw(p, r);
        doc.CollectLinks(p, r, links);
        return;
    }

    int flags = Qt::TextExpandTabs;
    QRect measured;
    // Vertical text wraps within the cross extent minus the padding and follows the item's
    // alignment. Horizontal text stays on one line.
    if (vertical) {
        flags |= Qt::TextWordWrap;
        if (alignment == maLeftOrTop)
            flags |= Qt::AlignLeft;
        else if (alignment == maRightOrBottom)
            flags |= Qt::AlignRight;
        else
            flags |= Qt::AlignHCenter;
        const int wrap = std::max(1, FScroller.Across - avg);
        measured = mc.boundingRect(QRect(0, 0, wrap, 0), flags, text);
    } else {
        flags |= Qt::TextSingleLine | Qt::AlignHCenter | Qt::AlignVCenter;
        measured = mc.boundingRect(QRect(0, 0, 0, 0), flags, text);
    }
    const QSize s = boundedBitmapSize(measured.width() + avg, measured.height());
    bitmap = QImage(s, QImage::Format_RGB32);
    if (bitmap.isNull())
        return;
    bitmap.fill(FBackColor);
    QPainter p(&bitmap);
    p.setFont(FFont);
    p.setPen(FTextColor);
    p.setLayoutDirection(direction);
    p.drawText(bitmap.rect().adjusted(avg / 2, 0, -(avg / 2), 0), flags, text);
}

void TRealTimeMarquee::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TRealTimeMarquee::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TRealTimeMarquee::Wrap()
{
    if (OnWrap)
        OnWrap(this);
}

void TRealTimeMarquee::Link(const QString &link)
{
    // A handler replaces the default, which opens the link through the desktop services.
    if (OnLink) {
        OnLink(this, link);
        return;
    }
    if (!link.isEmpty())
        QDesktopServices::openUrl(QUrl::fromUserInput(link));
}

void TRealTimeMarquee::Image(const QString &name, QImage &picture)
{
    // Without a handler, the name is taken as a file path, and a file that fails to load yields a
    // null picture.
    if (OnImage) {
        OnImage(this, name, picture);
        return;
    }
    if (!name.isEmpty() && QFileInfo(name).isFile()) {
        if (!picture.load(name))
            picture = QImage();
    }
}

void TRealTimeMarquee::DrawItem(TMarqueeItem *item, QImage &bitmap)
{
    if (OnDrawItem)
        OnDrawItem(this, item, bitmap);
}

void TRealTimeMarquee::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // The painter is created before FLock is taken. The whole paint runs under the lock, so the
    // timer thread cannot step mid-paint.
    std::lock_guard<std::recursive_mutex> guard(FLock);
    const QRect area = event->rect();
    p.fillRect(area, FBackColor);
    FScroller.ForEachVisible(area, FPendingShift, [&](int index, const QRect &r) {
        if (index < FItems->Count() && r.intersects(area)) {
            const TMarqueeItem *item = FItems->Items(index);
            // Only prepared bitmaps are drawn, although the walk's ItemSize calls may prepare
            // items along the way.
            if (item->FPrepared)
                p.drawImage(r.topLeft(), item->FBitmap);
        }
        return true;
    });
}

// A hidden widget gets its resize event only when shown; callers that
// drive a hidden control still see its new size.
void TRealTimeMarquee::CheckSize()
{
    // Compares the size the scroller last took with the widget's real size.
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> guard(FLock);
        const QSize current = FScroller.Vertical ? QSize(FScroller.Across, FScroller.Extent)
                                                 : QSize(FScroller.Extent, FScroller.Across);
        changed = current != size();
    }
    if (changed)
        resizeEvent(nullptr);
}

void TRealTimeMarquee::resizeEvent(QResizeEvent *event)
{
    // Called with null by CheckSize, in which case the base handler is skipped.
    if (event)
        QWidget::resizeEvent(event);
    {
        std::lock_guard<std::recursive_mutex> guard(FLock);
        TakeSettings();
        // Vertical text wraps within the width.
        if (FScroller.Vertical)
            DiscardAll();
    }
    RebuildAndInvalidate();
}

void TRealTimeMarquee::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::LayoutDirectionChange: {
        // Fonts, colors and direction all shape the rendered bitmaps, so every item is
        // re-rendered.
        std::lock_guard<std::recursive_mutex> guard(FLock);
        TakeSettings();
        DiscardAll();
        RebuildAndInvalidate();
        break;
    }
    default:
        break;
    }
}

void TRealTimeMarquee::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    std::lock_guard<std::recursive_mutex> guard(FLock);
    // FHasWindow is one of the timer's run conditions, so showing and hiding start and stop
    // scrolling.
    FHasWindow = true;
    UpdateTimer();
}

void TRealTimeMarquee::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    std::lock_guard<std::recursive_mutex> guard(FLock);
    FHasWindow = false;
    UpdateTimer();
}

QRect TRealTimeMarquee::ItemRect(int index)
{
    CheckSize();
    std::lock_guard<std::recursive_mutex> guard(FLock);
    QRect found;
    // Returns an empty rectangle when the item is not in the visible chain.
    FScroller.ForEachVisible(rect(), FPendingShift, [&](int i, const QRect &r) {
        if (i != index)
            return true;
        found = r;
        return false;
    });
    return found;
}

QString TRealTimeMarquee::LinkAt(const QPoint &pos)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    QString link;
    // Only prepared HTML items carry links. The position is made local to the item's bitmap before
    // the lookup.
    FScroller.ForEachVisible(rect(), FPendingShift, [&](int index, const QRect &r) {
        if (index >= FItems->Count() || !r.contains(pos))
            return true;
        const TMarqueeItem *item = FItems->Items(index);
        if (item->FStyle != msHTML || !item->FPrepared)
            return true;
        const QPoint local = pos - r.topLeft();
        const int i = item->FLinks.IndexOfLinkAt(local.x(), local.y());
        if (i < 0)
            return true;
        link = item->FLinks.Links(i);
        return false;
    });
    return link;
}

void TRealTimeMarquee::UpdateCursor()
{
    if (!isEnabled())
        return;
    // The result is stored in FActiveLink, which the click handler then reads.
    const QString link = FMouseIsInside ? LinkAt(FMousePos) : QString();
    {
        std::lock_guard<std::recursive_mutex> guard(FLock);
        FActiveLink = link;
    }
    if (link.isEmpty())
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
}

void TRealTimeMarquee::mouseMoveEvent(QMouseEvent *event)
{
    FMousePos = event->position().toPoint();
    FMouseIsInside = true;
    UpdateCursor();
    QWidget::mouseMoveEvent(event);
}

void TRealTimeMarquee::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Acts only on a left-button release inside the widget. The link is recomputed at the release
    // point, since the items may have scrolled since the last move.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    FMousePos = event->position().toPoint();
    UpdateCursor();
    const QString link = ActiveLink();
    if (!link.isEmpty())
        Link(link);
}

void TRealTimeMarquee::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    FMouseIsInside = true;
    FMousePos = event->position().toPoint();
    MouseEnter();
}

void TRealTimeMarquee::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    FMouseIsInside = false;
    {
        std::lock_guard<std::recursive_mutex> guard(FLock);
        // Clearing the link ensures a later click cannot act on a stale link.
        FActiveLink.clear();
    }
    unsetCursor();
    MouseLeave();
}
