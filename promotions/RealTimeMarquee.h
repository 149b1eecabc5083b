#pragma once

// A ticker control that scrolls a list of items (plain text, simple HTML or
// an owner-drawn picture) through its client area. Each item is rendered once
// into an off-screen picture and afterwards only copied. The steps run on a
// timer thread of the control under its lock; the window is painted on the UI
// thread only, moved by QWidget::scroll so that a step repaints just the
// strip it uncovers.
//
// OnDrawItem and OnImage run wherever an item is prepared: during painting on
// the UI thread or during a step on the timer thread. Handlers must only copy
// prepared pictures and must not touch widgets.

#include "SimpleHTML.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TMarqueeCollection;
class TMarqueeTimer;
class TRealTimeMarquee;

enum TMarqueeStyle { msText = 0, msHTML = 1, msOwnerDraw = 2 };
enum TMarqueeAlignment { maCenter = 0, maLeftOrTop = 1, maRightOrBottom = 2 };
enum TMarqueeOrientation { moHorizontal = 0, moVertical = 1 };

class TMarqueeItem
{
public:
    ~TMarqueeItem();
    TMarqueeItem(const TMarqueeItem &) = delete;
    TMarqueeItem &operator=(const TMarqueeItem &) = delete;

    QString Text() const { return FText; }
    void SetText(const QString &text);
    TMarqueeStyle Style() const { return FStyle; }
    void SetStyle(TMarqueeStyle style);
    // Position across the scrolling direction.
    TMarqueeAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TMarqueeAlignment alignment);
    // Copies Text and Style.
    void Assign(const TMarqueeItem &source);

    QString DisplayName() const;
    int Index() const;
    TMarqueeCollection *Collection() const { return FCollection; }
    // Whether the item is among those currently in view.
    bool Showing() const;

    // The rendering cache; read it under the control's lock while it runs.
    bool Prepared() const { return FPrepared; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    const QImage &Bitmap() const { return FBitmap; }
    const TSimpleLinks &Links() const { return FLinks; }

private:
    friend class TMarqueeCollection;
    friend class TRealTimeMarquee;
    explicit TMarqueeItem(TMarqueeCollection *collection);
    void Changed(bool discard);
    void Discard();

    TMarqueeCollection *FCollection; // owns the item
    QString FText;
    TMarqueeStyle FStyle = msText;
    TMarqueeAlignment FAlignment = maCenter;
    bool FPrepared = false;
    bool FPreparing = false;
    quint64 FRevision = 0;
    QImage FBitmap;
    int FWidth = 0;
    int FHeight = 0;
    TSimpleLinks FLinks;
};

class TMarqueeCollection
{
public:
    ~TMarqueeCollection();
    TMarqueeCollection(const TMarqueeCollection &) = delete;
    TMarqueeCollection &operator=(const TMarqueeCollection &) = delete;

    int Count() const { return int(FItems.size()); }
    TMarqueeItem *Items(int index) const { return FItems.at(size_t(index)).get(); }
    int IndexOf(const TMarqueeItem *item) const;
    TMarqueeItem *Add();
    TMarqueeItem *Insert(int index);
    void Delete(int index);
    void Clear();
    // Also hold the control's lock; changes made in between notify once.
    void BeginUpdate();
    void EndUpdate();
    // Replaces all items by one item per line, all of the given style.
    void LoadFromStrings(const QStringList &strings, TMarqueeStyle style);
    void SaveToStrings(QStringList &strings) const;

    TRealTimeMarquee *Owner() const { return FOwner; }

private:
    friend class TMarqueeItem;
    friend class TRealTimeMarquee;
    explicit TMarqueeCollection(TRealTimeMarquee *owner);
    // item null: a change of the whole collection.
    void Changed(TMarqueeItem *item);

    TRealTimeMarquee *FOwner; // owns the collection
    std::vector<std::unique_ptr<TMarqueeItem>> FItems;
    int FUpdateCount = 0;
    bool FChangedInUpdate = false;
};

// A painter on a small screen-compatible picture, for measuring before any
// item picture exists.
class TCompatibleCanvas
{
public:
    TCompatibleCanvas();
    ~TCompatibleCanvas();
    QPainter &Canvas() { return FPainter; }

private:
    QImage FImage;
    QPainter FPainter;
};

// The scrolling chain and its arithmetic, apart from any timer or window, so
// that the steps can be driven one by one.
class TMarqueeScroller
{
public:
    class TSource
    {
    public:
        virtual ~TSource() = default;
        virtual int ItemCount() const = 0;
        // Prepares the item when needed; an index out of range gives 0 by 0.
        virtual QSize ItemSize(int index) = 0;
        virtual bool ItemPrepared(int index) const = 0;
        virtual TMarqueeAlignment ItemAlignment(int index) const = 0;
    };

    explicit TMarqueeScroller(TSource &source)
        : FSource(source)
    {}

    // Settings.
    int Extent = 0; // client width, or height when vertical
    int Across = 0; // the other client dimension
    int Step = 1;
    int Spacing = 100;
    int LoopSpacing = 100;
    unsigned NumLoops = 0;
    bool Vertical = false;
    bool RightToLeft = false;
    bool Active = false;

    // State.
    int OldestIndex = 0;
    int OldestOffset = 0;
    int NewestIndex = 0;
    int NewestOffset = 0;
    int VisibleCount = 0;
    unsigned LoopsStarted = 0;
    unsigned LoopsEnded = 0;
    int GapBetweenItems = 0;
    int GapBetweenLoops = 0;
    // The chain runs; VisibleCount may then be 0 while a gap wider than the
    // client area passes.
    bool Started = false;

    struct TStepResult
    {
        int Shift = 0; // pixels moved; 0 when nothing happened
        bool Wrapped = false;
    };
    TStepResult DoStep();

    void UpdateGaps();
    // Restarts from an empty control.
    void Reset();
    // Sets the chain again from the newest item after a change of sizes,
    // gaps or items; returns the loops found ended on the way.
    int Rebuild();
    bool IsShowing(int index) const;

    // The visible items from the newest backwards with their rectangles, as
    // they were lag pixels ago; stops early past the exit edge of area or
    // when fn returns false.
    void ForEachVisible(const QRect &area,
                        int lag,
                        const std::function<bool(int index, const QRect &rect)> &fn);

private:
    int MainSize(const QSize &s) const { return Vertical ? s.height() : s.width(); }
    QRect ItemRectAt(int index, const QSize &size, int travelled) const;

    TSource &FSource;
};

class TRealTimeMarquee : public QWidget, private TMarqueeScroller::TSource
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TRealTimeMarquee *Sender)>;
    using TLinkEvent = std::function<void(TRealTimeMarquee *Sender, const QString &Link)>;
    using TImageEvent
        = std::function<void(TRealTimeMarquee *Sender, const QString &Name, QImage &Picture)>;
    using TDrawItemEvent
        = std::function<void(TRealTimeMarquee *Sender, TMarqueeItem *Item, QImage &Bitmap)>;

    explicit TRealTimeMarquee(QWidget *parent = nullptr);
    ~TRealTimeMarquee() override;

    bool Active() const;
    void SetActive(bool active);
    TMarqueeCollection *Items() const { return FItems.get(); }
    // Milliseconds between two steps, 1 to 1000000.
    unsigned Interval() const;
    void SetInterval(unsigned interval);
    // Pixels per step; 0 is stored as 1.
    quint8 Step() const;
    void SetStep(quint8 step);
    // Gaps in percent of the client extent.
    quint8 Spacing() const;
    void SetSpacing(quint8 spacing);
    quint8 LoopSpacing() const;
    void SetLoopSpacing(quint8 spacing);
    // Loops after which the control deactivates itself; 0 is endless.
    unsigned NumLoops() const;
    void SetNumLoops(unsigned loops);
    TMarqueeOrientation Orientation() const;
    void SetOrientation(TMarqueeOrientation orientation);
    // Background of the control and of every item picture.
    QColor Color() const;
    void SetColor(const QColor &color);

    int VisibleCount() const;
    QString ActiveLink() const;

    // Set on the UI thread while inactive, or under Lock().
    TNotifyEvent OnWrap;
    TLinkEvent OnLink;
    TImageEvent OnImage;
    TDrawItemEvent OnDrawItem;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    void Lock();
    void Unlock();
    // Restarts scrolling from an empty control.
    void Reset();
    void Invalidate();

    // One step as the timer runs it, for callers on the UI thread that drive
    // the control without its timer; the repaint and OnWrap follow from the
    // event loop.
    void DoStep();
    // A step is scheduled.
    bool TimerRunning() const;
    // Read under Lock() while the timer runs.
    const TMarqueeScroller &Scroller() const { return FScroller; }
    // Where the item is painted now; null when it is not in view.
    QRect ItemRect(int index);
    // The link of an HTML item under a client position; empty when none.
    QString LinkAt(const QPoint &pos);

protected:
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void Wrap();
    virtual void Link(const QString &link);
    virtual void Image(const QString &name, QImage &picture);
    virtual void DrawItem(TMarqueeItem *item, QImage &bitmap);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    friend class TMarqueeCollection;
    friend class TMarqueeItem;

    // TMarqueeScroller::TSource
    int ItemCount() const override;
    QSize ItemSize(int index) override;
    bool ItemPrepared(int index) const override;
    TMarqueeAlignment ItemAlignment(int index) const override;

    void ItemsChanged(TMarqueeItem *item);
    void Render(TMarqueeItem *item,
                const QString &text,
                TMarqueeStyle style,
                TMarqueeAlignment alignment,
                QImage &bitmap,
                TSimpleLinks &links);
    void DiscardAll();
    void RebuildAndInvalidate();
    void TakeSettings();
    void CheckSize();
    void UpdateTimer();
    void OnTimer();
    void PostAfterStep();
    void AfterStep();
    void UpdateCursor();

    mutable std::recursive_mutex FLock;
    std::unique_ptr<TMarqueeCollection> FItems;
    TMarqueeScroller FScroller;
    std::unique_ptr<TMarqueeTimer> FTimer;
    unsigned FInterval = 10;
    bool FTimerID = false;
    bool FHasWindow = false;
    // What the timer thread renders with: private copies of the widget's
    // font and colours, taken on the UI thread.
    QFont FFont;
    QColor FBackColor;
    QColor FTextColor;
    int FPendingShift = 0;
    int FPendingWraps = 0;
    std::atomic<bool> FAfterStepPosted{false};
    QString FActiveLink;
    bool FMouseIsInside = false;
    QPoint FMousePos;
};
