#pragma once

// What the distributor puts around the main window's pages, loaded once at
// start-up: the header banner, the banner strip under the toolbar, the ticker
// panel with the ticker text and the lower scrolling banner, and the balloon
// counters in front of five tab captions. The controls are built here and
// placed by the window, which runs the loaders in its start-up order; they
// run on its background thread and change controls only by blocking
// hand-overs.

#include <QImage>

#include <cstdint>

class IPageHost;
class QIODevice;
class QLabel;
class QWidget;
class TMarqueeItem;
class TRealTimeMarquee;

namespace qv {
class AnimatedPicture;
class TableReader;
} // namespace qv

class TTanitimlar
{
public:
    explicit TTanitimlar(IPageHost &host);
    ~TTanitimlar();
    TTanitimlar(const TTanitimlar &) = delete;
    TTanitimlar &operator=(const TTanitimlar &) = delete;

    // The controls, each built where the window's layout takes it; owned by
    // their parents.
    qv::AnimatedPicture *BuildHeaderBanner(QWidget *parent);
    qv::AnimatedPicture *BuildBannerStrip(QWidget *parent);
    // Panel5: the lower banner above the ticker text.
    QWidget *BuildTickerPanel(QWidget *parent);

    // The tabs whose captions the balloon counters write; borrowed.
    struct BalloonPages
    {
        QWidget *sepet = nullptr;
        QWidget *yeniler = nullptr;
        QWidget *kampanyali = nullptr;
        QWidget *duyurular = nullptr;
        QWidget *bakiyeler = nullptr;
    };
    void setBalloonPages(const BalloonPages &pages) { m_balloonPages = pages; }

    // --- start-up loaders, on the start-up step's background thread ---
    void LoadTicker();
    void BannerREsimAl();
    void BannerREsimAlUst();
    void BannerREsimAlAlt();
    void BalonYaz();

    // Reads a banner stream of its announced size and shows it (1 header,
    // 2 upper strip, 3 lower scrolling banner); from any thread.
    void ShowBannerStream(int banner, QIODevice *stream, std::int64_t size);
    void RealTimeMarquee1DrawItem(TRealTimeMarquee *Sender, TMarqueeItem *Item, QImage &Bitmap);
    // The balloon captions of every row of the reader; from any thread.
    void BalonYazRows(qv::TableReader &rows);

    qv::AnimatedPicture *RxGIFAnimator1 = nullptr;
    qv::AnimatedPicture *RxGIFAnimator2 = nullptr;
    QWidget *Panel5 = nullptr;
    TRealTimeMarquee *RealTimeMarquee1 = nullptr;
    TRealTimeMarquee *kayanyazi = nullptr;
    QLabel *Image3 = nullptr;

private:
    IPageHost &m_host;
    BalloonPages m_balloonPages;
    QImage m_lowerBanner; // under RealTimeMarquee1's lock: its timer thread reads it
};
