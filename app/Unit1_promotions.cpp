// The main window's announcements and promotions: the start-up content step
// (ticker text, banners, opening-screen count, balloon counters, then the
// opening screens) and the announcements tab.

#include "Unit1.h"

#include "RealTimeMarquee.h"
#include "acilisreklamu.h"
#include "animatedpicture.h"
#include "baglantiu.h"
#include "beklesinu.h"
#include "checkconnection.h"
#include "connection.h"
#include "dataset.h"
#include "errors.h"
#include "mobilstokunit.h"
#include "proxim.h"
#include "uithread.h"
#include "uppercaseedit.h"

#include <QCoreApplication>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>

#include <optional>
#include <vector>

namespace {

// Columns of the announcements grid.
constexpr int cxGridduyuruBandedDuyuruduyuru = 0;
constexpr int cxGridduyuruBandedDuyurubaslik = 1;
constexpr int cxGridduyuruBandedDuyuruarama = 2;
constexpr int PictureRole = Qt::UserRole;
constexpr int BytesRole = Qt::UserRole + 1;

const QString Duyurular = QStringLiteral("Duyurular");

// Clones the main connection where it lives, on the UI thread.
std::unique_ptr<qv::SQLConnection> cloneMain(const TForm1 &form)
{
    std::unique_ptr<qv::SQLConnection> clone;
    qv::runOnUiThreadBlocking([&] { clone = form.bagc->clone(); });
    return clone;
}

// The shortest general form of a number with the locale's decimal separator
// and no grouping: 12, 2,5.
QString shortestNumber(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

// Draws the announcement picture proportionally into its cell, without a
// focus frame.
class AnnouncementPictureDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        o.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, o, index);
        const QImage picture = index.data(PictureRole).value<QImage>();
        if (picture.isNull())
            return;
        const QSize size = picture.size().scaled(option.rect.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), size);
        target.moveCenter(option.rect.center());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, picture);
        painter->restore();
    }
};

} // namespace

void TForm1::BuildPromotions()
{
    RealTimeMarquee1->OnDrawItem = [this](TRealTimeMarquee *sender, TMarqueeItem *item, QImage &b) {
        RealTimeMarquee1DrawItem(sender, item, b);
    };

    cxGridduyuru = new QTableWidget(0, 3, sTabSheetduyuru);
    cxGridduyuru->setObjectName(QStringLiteral("cxGridduyuru"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    cxGridduyuru->setFont(arial);
    cxGridduyuru->horizontalHeader()->hide();
    cxGridduyuru->verticalHeader()->hide();
    cxGridduyuru->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    cxGridduyuru->verticalHeader()->setDefaultSectionSize(405);
    cxGridduyuru->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    cxGridduyuru->setColumnWidth(cxGridduyuruBandedDuyuruduyuru, 605);
    cxGridduyuru->setColumnHidden(cxGridduyuruBandedDuyurubaslik, true);
    cxGridduyuru->setColumnHidden(cxGridduyuruBandedDuyuruarama, true);
    cxGridduyuru->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    cxGridduyuru->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    cxGridduyuru->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridduyuru->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridduyuru->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridduyuru->setDragDropMode(QAbstractItemView::NoDragDrop);
    cxGridduyuru->setSortingEnabled(false);
    cxGridduyuru->setItemDelegate(new AnnouncementPictureDelegate(cxGridduyuru));
    sTabSheetduyuru->layout()->addWidget(cxGridduyuru);
    connect(cxGridduyuru, &QTableWidget::cellDoubleClicked, this, [this] {
        cxGridduyuruBandedDuyuruDblClick();
    });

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
    std::unique_ptr<qv::SQLConnection> clone = cloneMain(*this);
    if (!qv::CheckConnection(*clone, true))
        return;
    QString text;
    {
        TServerMethods1Client proxy(clone->DBXConnection_());
        // An error of the call ends the start-up step: not caught here.
        text = proxy.KayanYaziGetir();
    }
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

namespace {

// The common start of the banner loaders; errors after the connection
// check are swallowed.
void loadBanner(TForm1 &form, int banner, QIODevice *(TServerMethods1Client::*call)(std::int64_t &))
{
    std::unique_ptr<qv::SQLConnection> clone = cloneMain(form);
    if (!qv::CheckConnection(*clone, true))
        return;
    try {
        TServerMethods1Client proxy(clone->DBXConnection_());
        std::int64_t size = 0;
        QIODevice *stream = (proxy.*call)(size); // owned by the proxy
        form.ShowBannerStream(banner, stream, size);
    } catch (...) {
    }
}

} // namespace

void TForm1::BannerREsimAl()
{
    loadBanner(*this, 1, &TServerMethods1Client::BannerResimVer);
}

void TForm1::BannerREsimAlUst()
{
    loadBanner(*this, 2, &TServerMethods1Client::BannerResimVer2);
}

void TForm1::BannerREsimAlAlt()
{
    loadBanner(*this, 3, &TServerMethods1Client::BannerResimVer3);
}

void TForm1::ShowBannerStream(int banner, QIODevice *stream, std::int64_t size)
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

    if (QImage::fromData(*bytes, "GIF").isNull())
        return;
    qv::runOnUiThreadBlocking([this, banner, data = *bytes] {
        qv::AnimatedPicture *target = banner == 1 ? RxGIFAnimator1 : RxGIFAnimator2;
        if (!target->loadFromData(data))
            return;
        target->setAnimate(true);
        if (banner == 2)
            target->setFixedHeight(target->pictureSize().height());
    });
}

void TForm1::RealTimeMarquee1DrawItem(TRealTimeMarquee *Sender, TMarqueeItem *Item, QImage &Bitmap)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Item);
    // Runs under the ticker's lock, maybe on its timer thread: only the copy
    // kept for it is read, never Image3 itself.
    Bitmap = m_lowerBanner;
}

void TForm1::AcilisReklamAdetAl()
{
    _acilisadet = 0;
    std::unique_ptr<qv::SQLConnection> clone = cloneMain(*this);
    if (!qv::CheckConnection(*clone, true))
        return;
    try {
        TServerMethods1Client proxy(clone->DBXConnection_());
        const std::int32_t count = proxy.AcilisReklamAdet();
        _acilisadet = count;
        qv::runOnUiThreadBlocking([this, count] {
            sPageControl1->setTabText(sPageControl1->indexOf(sTabSheetduyuru),
                                      TabCountCaption(count, Duyurular));
        });
    } catch (...) {
        _acilisadet = 0;
    }
}

void TForm1::BalonYaz()
{
    auto copy = std::make_unique<TSonucBilgisi>();
    qv::runOnUiThreadBlocking([&] { copy->Kopyala(*sbilgi); });
    std::unique_ptr<qv::SQLConnection> clone = cloneMain(*this);
    if (!qv::CheckConnection(*clone, true))
        return;
    TServerMethods1Client proxy(clone->DBXConnection_());
    // An error of the call ends the start-up step: not caught here.
    if (qv::TableReader *rows = proxy.BalonGetir(std::move(copy))) // owned by the proxy
        BalonYazRows(*rows);
}

void TForm1::BalonYazRows(qv::TableReader &rows)
{
    while (rows.next()) {
        qv::runOnUiThreadBlocking([this, &rows] {
            const struct
            {
                QWidget *page;
                const char16_t *name;
            } captions[] = {
                {ssepet, u"Sepet"},
                {syeniler, u"Yeni Stoklar"},
                {skampanyali, u"Kampanyalı"},
                {sTabSheetduyuru, u"Duyurular"},
            };
            // A row with fewer columns changes only the captions it has.
            const int columns = rows.columnCount();
            for (int col = 0; col < 4 && col < columns; ++col)
                sPageControl1->setTabText(sPageControl1->indexOf(captions[col].page),
                                          TabCountCaption(rows.value(col).toInt(),
                                                          QString::fromUtf16(captions[col].name)));
            if (columns > 4)
                sPageControl1->setTabText(sPageControl1->indexOf(sTabbakiyeler),
                                          shortestNumber(rows.value(4).toDouble())
                                              + QStringLiteral("=Bakiyeler"));
        });
    }
}

void TForm1::ShowOpeningScreens()
{
    if (_acilisadet == 0)
        return;
    std::unique_ptr<Tacilisreklam> window = Tacilisreklam::Ac(this, *sbilgi, *bagc);
    if (execModal(*window) != QDialog::Accepted)
        return;
    const QString target = window->arama;
    window.reset();
    FollowTarget(target);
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
    return m_announcementsLoad && m_announcementsLoad->running();
}

void TForm1::sTabSheetduyuruShow()
{
    if (!m_announcementsLoad) {
        m_announcementsLoad = new PageLoad(gifduyuru, cxGridduyuru, nullptr, nullptr, this);
        m_announcementsLoad->busyHook = [this](bool busy) {
            gifduyuru->setAnimate(busy);
        };
        m_announcementsLoad->onStart = [this] {
            cxGridduyuru->setUpdatesEnabled(false);
        };
        m_announcementsLoad->loader = [this] {
            return LoadAnnouncements();
        };
        m_announcementsLoad->beforeAttach = [this](bool) {
            cxGridduyuru->setUpdatesEnabled(true);
        };
    }
    m_announcementsLoad->start();
}

bool TForm1::LoadAnnouncements()
{
    std::unique_ptr<qv::SQLConnection> clone = cloneMain(*this);
    if (!qv::CheckConnection(*clone, false))
        return false;

    struct Row
    {
        QByteArray bytes;
        QImage picture;
        QString baslik;
        QString arama;
    };
    std::vector<Row> rows;
    bool broken = false;
    QString unreadable;
    {
        TServerMethods1Client proxy(clone->DBXConnection_());
        if (const TAcilisEkranlariki *list = proxy.AcilisEkranlarVer2()) { // owned by the proxy
            for (std::size_t i = 0; i < list->Ekranlar().size(); ++i) {
                const TAcilisEkran &screen = list->Ekranlar()[i];
                Row row;
                row.baslik = screen.Baslik();
                row.arama = screen.Arama();
                if (!screen.Resim().isEmpty()) {
                    row.bytes = HexToBytes(screen.Resim());
                    // Decoded here so that painting only copies.
                    if (!row.picture.loadFromData(row.bytes) && !broken) {
                        broken = true;
                        unreadable = row.baslik;
                    }
                }
                rows.push_back(std::move(row));
            }
        }
    }
    clone.reset();

    qv::runOnUiThreadBlocking([this, &rows] {
        cxGridduyuru->setRowCount(0);
        for (const Row &row : rows) {
            const int r = cxGridduyuru->rowCount();
            cxGridduyuru->insertRow(r);
            auto *picture = new QTableWidgetItem;
            picture->setData(PictureRole, row.picture);
            picture->setData(BytesRole, row.bytes);
            cxGridduyuru->setItem(r, cxGridduyuruBandedDuyuruduyuru, picture);
            cxGridduyuru->setItem(
                r, cxGridduyuruBandedDuyuruarama, new QTableWidgetItem(row.arama));
            cxGridduyuru->setItem(
                r, cxGridduyuruBandedDuyurubaslik, new QTableWidgetItem(row.baslik));
        }
    });
    // The rows stay, the broken picture as an empty cell; the user still
    // learns that a picture could not be read.
    if (broken)
        throw qv::InvalidPicture(QStringLiteral("Duyuru resmi okunamadı: ") + unreadable);
    return true;
}

void TForm1::cxGridduyuruBandedDuyuruDblClick()
{
    const int row = cxGridduyuru->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem *item = cxGridduyuru->item(row, cxGridduyuruBandedDuyuruarama);
    const QString target = item ? item->text() : QString();
    if (target.trimmed().isEmpty())
        return;
    FollowTarget(target);
}
