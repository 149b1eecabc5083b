/*
 * Loads and shows the promotional banners, the ticker text and the tab captions. The Build methods
 * create the header GIF banner, the strip GIF banner, and a ticker panel that holds an owner-drawn
 * lower-banner marquee above the text marquee. The start-up loaders then run on background
 * threads, each cloning the host connection, calling the server and passing its results to the UI
 * thread in blocking calls. The three banner loaders share loadBanner and ShowBannerStream, which
 * choose the target by number: 1 the header, 2 the strip, 3 the lower bitmap banner. The lower
 * banner's picture is kept under the ticker's lock for its draw callback, which the destructor
 * detaches.
 */
#include "tanitimlar.h"

#include "RealTimeMarquee.h"
#include "animatedpicture.h"
#include "baglantiu.h"
#include "checkconnection.h"
#include "connection.h"
#include "dataset.h"
#include "pagehelpers.h"
#include "pagehost.h"
#include "proxim.h"
#include "uithread.h"

#include <QFont>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QPixmap>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// The shortest general form of a number with the locale's decimal separator
// and no grouping: 12, 2,5.
QString shortestNumber(double value)
{
    // With a comma-decimal default locale, 2.5 gives "2,5" and 1234.5 gives "1234,5".
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

// The common start of the banner loaders; errors after the connection
// check are swallowed.
void loadBanner(IPageHost &host,
                TTanitimlar &tanitimlar,
                int banner,
                QIODevice *(TServerMethods1Client::*call)(std::int64_t &))
{
    // A failed connection check returns quietly; any exception from the call or from
    // ShowBannerStream is swallowed, leaving the banner as it was.
    std::unique_ptr<qv::SQLConnection> clone = cloneHostConnection(host);
    if (!qv::CheckConnection(*clone, true))
        return;
    try {
        TServerMethods1Client proxy(clone->DBXConnection_());
        std::int64_t size = 0;
        QIODevice *stream = (proxy.*call)(size); // owned by the proxy
        tanitimlar.ShowBannerStream(banner, stream, size);
    } catch (...) {
    }
}

} // namespace

TTanitimlar::TTanitimlar(IPageHost &host)
    : m_host(host)
{}

// Clearing the callback under the ticker's lock waits out a draw already running on its timer
// thread.
TTanitimlar::~TTanitimlar()
{
    // The lower banner's ticker may outlive this object for a moment; from
    // now on its timer thread must not ask for the picture kept here.
    if (RealTimeMarquee1) {
        RealTimeMarquee1->Lock();
        RealTimeMarquee1->OnDrawItem = nullptr;
        RealTimeMarquee1->Unlock();
    }
}

qv::AnimatedPicture *TTanitimlar::BuildHeaderBanner(QWidget *parent)
{
    RxGIFAnimator1 = new qv::AnimatedPicture(parent);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    RxGIFAnimator1->setFixedSize(409, 100);
    RxGIFAnimator1->setStretch(true);
    RxGIFAnimator1->setProportional(false);
    RxGIFAnimator1->setSpinnerWhenEmpty(false);
    return RxGIFAnimator1;
}

qv::AnimatedPicture *TTanitimlar::BuildBannerStrip(QWidget *parent)
{
    RxGIFAnimator2 = new qv::AnimatedPicture(parent);
    RxGIFAnimator2->setObjectName(QStringLiteral("RxGIFAnimator2"));
    RxGIFAnimator2->setStretch(true);
    RxGIFAnimator2->setProportional(false);
    RxGIFAnimator2->setSpinnerWhenEmpty(false);
    RxGIFAnimator2->setFixedHeight(0); // takes its picture's height when one arrives
    return RxGIFAnimator2;
}

QWidget *TTanitimlar::BuildTickerPanel(QWidget *parent)
{
    Panel5 = new QWidget(parent);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFixedHeight(40);
    Panel5->setAutoFillBackground(true);
    QPalette pal = Panel5->palette();
    pal.setColor(QPalette::Window, Qt::white);
    Panel5->setPalette(pal);
    // The lower banner, when there is one, scrolls above the ticker text.
    auto *column = new QVBoxLayout(Panel5);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Hidden until a lower banner arrives, so the panel's 40 pixels hold only the text ticker.
    RealTimeMarquee1 = new TRealTimeMarquee(Panel5);
    RealTimeMarquee1->setObjectName(QStringLiteral("RealTimeMarquee1"));
    RealTimeMarquee1->setVisible(false);
    column->addWidget(RealTimeMarquee1);

    kayanyazi = new TRealTimeMarquee(Panel5);
    kayanyazi->setObjectName(QStringLiteral("kayanyazi"));
    kayanyazi->setFixedHeight(40);
    QFont tickerFont(QStringLiteral("Arial"));
    tickerFont.setPixelSize(24);
    kayanyazi->setFont(tickerFont);
    kayanyazi->SetSpacing(5);
    column->addWidget(kayanyazi);

    // Image3 is hidden and not in the layout; the ticker draws from the copy in m_lowerBanner
    // instead.
    Image3 = new QLabel(Panel5);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setVisible(false);

    // The callback captures this; the destructor clears it.
    RealTimeMarquee1->OnDrawItem = [this](TRealTimeMarquee *sender, TMarqueeItem *item, QImage &b) {
        RealTimeMarquee1DrawItem(sender, item, b);
    };
    return Panel5;
}

// Stops and empties the ticker, adds one HTML item when the text is not blank, and starts it
// again; blank text leaves it running with no items.
void TTanitimlar::LoadTicker()
{
    std::unique_ptr<qv::SQLConnection> clone = cloneHostConnection(m_host);
    if (!qv::CheckConnection(*clone, true))
        return;
    QString text;
    {
        TServerMethods1Client proxy(clone->DBXConnection_());
        // An error of the call ends the start-up step: not caught here.
        text = proxy.KayanYaziGetir();
    }
    // The clone is released before the UI call, so the connection is not held while the ticker is
    // refilled.
    clone.reset();
    qv::runOnUiThreadBlocking([this, text] {
        kayanyazi->SetActive(false);
        kayanyazi->Items()->Clear();
        if (!text.trimmed().isEmpty()) {
            TMarqueeItem *item = kayanyazi->Items()->Add();
            item->SetText(text);
            item->SetStyle(msHTML);
        }
        kayanyazi->SetActive(true);
    });
}

void TTanitimlar::BannerREsimAl()
{
    loadBanner(m_host, *this, 1, &TServerMethods1Client::BannerResimVer);
}

void TTanitimlar::BannerREsimAlUst()
{
    loadBanner(m_host, *this, 2, &TServerMethods1Client::BannerResimVer2);
}

void TTanitimlar::BannerREsimAlAlt()
{
    loadBanner(m_host, *this, 3, &TServerMethods1Client::BannerResimVer3);
}

// A size of 0 means the server has no banner: the strip is cleared and collapsed to height 0, the
// ticker panel goes back to 40 pixels, and the header keeps its picture.
void TTanitimlar::ShowBannerStream(int banner, QIODevice *stream, std::int64_t size)
{
    if (size == 0) {
        if (banner == 2) {
            qv::runOnUiThreadBlocking([this] {
                RxGIFAnimator2->clearPicture();
                RxGIFAnimator2->setFixedHeight(0);
            });
        } else if (banner == 3) {
            qv::runOnUiThreadBlocking([this] { Panel5->setFixedHeight(40); });
        }
        return;
    }
    // A failed download changes nothing.
    const std::optional<QByteArray> bytes = qv::DownloadStream(stream, size);
    if (!bytes)
        return;

    if (banner == 3) {
        // Anything shorter cannot even hold a bitmap's file header.
        if (bytes->size() < 11)
            return;
        QImage picture;
        if (!picture.loadFromData(*bytes, "BMP"))
            return;
        // The picture and the single owner-draw item change under the lock, so the timer thread
        // never draws a half-replaced picture; the marquee takes the picture's height and the
        // panel adds 40 for the text.
        qv::runOnUiThreadBlocking([this, picture] {
            Image3->setPixmap(QPixmap::fromImage(picture));
            RealTimeMarquee1->Lock();
            m_lowerBanner = picture;
            RealTimeMarquee1->Items()->Clear();
            RealTimeMarquee1->Items()->Add()->SetStyle(msOwnerDraw);
            RealTimeMarquee1->Unlock();
            RealTimeMarquee1->setVisible(true);
            RealTimeMarquee1->SetActive(true);
            RealTimeMarquee1->setFixedHeight(picture.height());
            Panel5->setFixedHeight(picture.height() + 40);
        });
        return;
    }

    // The GIF is checked off the UI thread; bytes that do not read as a GIF leave the banner as it
    // was.
    if (QImage::fromData(*bytes, "GIF").isNull())
        return;
    // Banner 1 goes to the header, which keeps its fixed 409×100 and stretches the picture; any
    // other number here is 2, the strip, which takes the picture's height.
    qv::runOnUiThreadBlocking([this, banner, data = *bytes] {
        qv::AnimatedPicture *target = banner == 1 ? RxGIFAnimator1 : RxGIFAnimator2;
        if (!target->loadFromData(data))
            return;
        target->setAnimate(true);
        if (banner == 2)
            target->setFixedHeight(target->pictureSize().height());
    });
}

void TTanitimlar::RealTimeMarquee1DrawItem(TRealTimeMarquee *Sender,
                                           TMarqueeItem *Item,
                                           QImage &Bitmap)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Item);
    // Runs under the ticker's lock, maybe on its timer thread: only the copy
    // kept for it is read, never Image3 itself.
    Bitmap = m_lowerBanner;
}

// The login record is copied on the UI thread and handed to the call by move; a failed connection
// check returns quietly.
void TTanitimlar::BalonYaz()
{
    auto copy = std::make_unique<TSonucBilgisi>();
    qv::runOnUiThreadBlocking([&] { copy->Kopyala(*m_host.loginRecord()); });
    std::unique_ptr<qv::SQLConnection> clone = cloneHostConnection(m_host);
    if (!qv::CheckConnection(*clone, true))
        return;
    TServerMethods1Client proxy(clone->DBXConnection_());
    // An error of the call ends the start-up step: not caught here.
    if (qv::TableReader *rows = proxy.BalonGetir(std::move(copy))) // owned by the proxy
        BalonYazRows(*rows);
}

// Each row is handled in its own blocking UI call, which allows taking rows by reference. Columns
// 0 to 3 are the counts for the Sepet, Yeni Stoklar, Kampanyalı and Duyurular tabs; column 4 is
// the balance, shown as e.g. "1250,75=Bakiyeler" in a comma-decimal locale.
void TTanitimlar::BalonYazRows(qv::TableReader &rows)
{
    while (rows.next()) {
        qv::runOnUiThreadBlocking([this, &rows] {
            const struct
            {
                QWidget *page;
                const char16_t *name;
            } captions[] = {
                {m_balloonPages.sepet, u"Sepet"},
                {m_balloonPages.yeniler, u"Yeni Stoklar"},
                {m_balloonPages.kampanyali, u"Kampanyalı"},
                {m_balloonPages.duyurular, u"Duyurular"},
            };
            // A row with fewer columns changes only the captions it has.
            const int columns = rows.columnCount();
            for (int col = 0; col < 4 && col < columns; ++col)
                m_host.setPageCaption(captions[col].page,
                                      TabCountCaption(rows.value(col).toInt(),
                                                      QString::fromUtf16(captions[col].name)));
            if (columns > 4)
                m_host.setPageCaption(m_balloonPages.bakiyeler,
                                      shortestNumber(rows.value(4).toDouble())
                                          + QStringLiteral("=Bakiyeler"));
        });
    }
}
