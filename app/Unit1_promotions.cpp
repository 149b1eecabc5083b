// The main window's part in the announcements and promotions: it composes
// tanitimlar and duyurular into the window, runs the start-up content step in
// its fixed order and follows the targets of the announcement screens.

#include "Unit1.h"

#include "beklesinu.h"
#include "duyurular.h"
#include "tanitimlar.h"
#include "uithread.h"
#include "uppercaseedit.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTabWidget>
#include <QThread>

void TForm1::BuildPromotions()
{
    tanitimlar->setBalloonPages({ssepet, syeniler, skampanyali, sTabSheetduyuru, sTabbakiyeler});
    duyurular->Build(sTabSheetduyuru, gifduyuru);
    cxGridduyuru = duyurular->cxGridduyuru;
    connect(duyurular.get(), &TDuyurular::targetChosen, this, &TForm1::FollowTarget);

    connect(sPageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // Before the login there is no server to ask.
        if (sbilgi && sPageControl1->widget(index) == sTabSheetduyuru)
            sTabSheetduyuruShow();
    });
}

// --- the start-up content step ---

void TForm1::StartStartupContent()
{
    m_startupRunning = true;
    m_startupBackground = true;
    TForm1 *form = this; // the destructor waits for the background part
    Async([form] {
        struct Ended
        {
            TForm1 *form;
            ~Ended() { form->m_startupBackground = false; }
        } ended{form};
        form->LoadStartupContent();
    })->Await(this, [this] {
        if (m_closing)
            return;
        struct Done
        {
            QPointer<TForm1> form;
            ~Done()
            {
                if (form)
                    form->m_startupRunning = false;
            }
        } done{this};
        ShowOpeningScreens();
    });
}

void TForm1::StopStartupContent()
{
    m_closing = true;
    // The background part hands control changes over to this thread, so
    // events keep running while it finishes; its loaders stop early.
    while (m_startupBackground) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

void TForm1::LoadStartupContent()
{
    qv::runOnUiThreadBlocking([this] { AnaBilgiAl(); });
    for (void (TForm1::*loader)() : {&TForm1::LoadTicker,
                                     &TForm1::BannerREsimAl,
                                     &TForm1::BannerREsimAlUst,
                                     &TForm1::BannerREsimAlAlt,
                                     &TForm1::AcilisReklamAdetAl,
                                     &TForm1::BalonYaz}) {
        if (m_closing)
            return;
        (this->*loader)();
    }
}

void TForm1::LoadTicker()
{
    tanitimlar->LoadTicker();
}

void TForm1::BannerREsimAl()
{
    tanitimlar->BannerREsimAl();
}

void TForm1::BannerREsimAlUst()
{
    tanitimlar->BannerREsimAlUst();
}

void TForm1::BannerREsimAlAlt()
{
    tanitimlar->BannerREsimAlAlt();
}

void TForm1::ShowBannerStream(int banner, QIODevice *stream, std::int64_t size)
{
    tanitimlar->ShowBannerStream(banner, stream, size);
}

void TForm1::RealTimeMarquee1DrawItem(TRealTimeMarquee *Sender, TMarqueeItem *Item, QImage &Bitmap)
{
    tanitimlar->RealTimeMarquee1DrawItem(Sender, Item, Bitmap);
}

void TForm1::AcilisReklamAdetAl()
{
    duyurular->AcilisReklamAdetAl();
}

void TForm1::BalonYaz()
{
    tanitimlar->BalonYaz();
}

void TForm1::BalonYazRows(qv::TableReader &rows)
{
    tanitimlar->BalonYazRows(rows);
}

void TForm1::ShowOpeningScreens()
{
    duyurular->ShowOpeningScreens();
}

void TForm1::FollowTarget(const QString &target)
{
    if (target == u"#KAMPANYA#") {
        sPageControl1->setCurrentWidget(skampanyali);
    } else if (target == u"#YENİ#") {
        sPageControl1->setCurrentWidget(syeniler);
    } else {
        araedit->setText(target);
        SpeedButton2Click();
    }
}

// --- the announcements tab ---

bool TForm1::announcementsLoading() const
{
    return duyurular->announcementsLoading();
}

void TForm1::sTabSheetduyuruShow()
{
    duyurular->sTabSheetduyuruShow();
}

bool TForm1::LoadAnnouncements()
{
    return duyurular->LoadAnnouncements();
}

void TForm1::cxGridduyuruBandedDuyuruDblClick()
{
    duyurular->cxGridduyuruBandedDuyuruDblClick();
}
