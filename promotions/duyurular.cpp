/*
 * Implements the announcements part of the main window: a start-up loader that counts the opening
 * screens and sets the tab caption, a step that shows the opening-screens dialog modally when that
 * count is not zero, and the tab whose grid lists every screen with its picture. The grid is
 * filled through a PageLoad whose loader fetches the screens on a cloned connection, decodes each
 * picture off the UI thread and fills all rows in one blocking UI call. An accepted dialog and a
 * double-click on a row with a target both end in targetChosen, which the window handles.
 */
#include "duyurular.h"

#include "acilisreklamu.h"
#include "animatedpicture.h"
#include "baglantiu.h"
#include "beklesinu.h"
#include "checkconnection.h"
#include "connection.h"
#include "errors.h"
#include "hexbytes.h"
#include "mobilstokunit.h"
#include "pagehelpers.h"
#include "pagehost.h"
#include "proxim.h"
#include "uithread.h"

#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <memory>
#include <vector>

namespace {

// Columns of the announcements grid.
constexpr int cxGridduyuruBandedDuyuruduyuru = 0;
constexpr int cxGridduyuruBandedDuyurubaslik = 1;
constexpr int cxGridduyuruBandedDuyuruarama = 2;
// PictureRole holds the decoded QImage the delegate paints; BytesRole keeps the raw bytes of the
// picture.
constexpr int PictureRole = Qt::UserRole;
constexpr int BytesRole = Qt::UserRole + 1;

const QString Duyurular = QStringLiteral("Duyurular");

// Draws the announcement picture proportionally into its cell, without a
// focus frame.
class AnnouncementPictureDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints the background and selection without the focus frame, then draws the picture scaled
    // to fit the cell with its aspect ratio kept and centred. Example: an 800×400 picture in a
    // 605×405 cell becomes 605×302, leaving about 51 pixels above and below.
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
        // Saving and restoring keeps the smoothing hint from carrying over to the cells painted
        // after this one.
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, picture);
        painter->restore();
    }
};

} // namespace

TDuyurular::TDuyurular(IPageHost &host, QWidget *window)
    : m_host(host)
    , m_window(window)
{}

TDuyurular::~TDuyurular() = default;

// The page must already have a layout, since the grid is added to it; both pointers are kept for
// the loads that follow.
void TDuyurular::Build(QWidget *page, qv::AnimatedPicture *busyIndicator)
{
    sTabSheetduyuru = page;
    m_busyIndicator = busyIndicator;

    cxGridduyuru = new QTableWidget(0, 3, page);
    cxGridduyuru->setObjectName(QStringLiteral("cxGridduyuru"));
    cxGridduyuru->setAccessibleName(QStringLiteral("Duyurular"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    cxGridduyuru->setFont(arial);
    cxGridduyuru->horizontalHeader()->hide();
    cxGridduyuru->verticalHeader()->hide();
    cxGridduyuru->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed 405-pixel rows and a 605-pixel picture column; the title and target columns stay
    // hidden and only carry data for the double-click.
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
    page->layout()->addWidget(cxGridduyuru);
    // A double-click on any cell acts on the current row.
    connect(cxGridduyuru, &QTableWidget::cellDoubleClicked, this, [this] {
        cxGridduyuruBandedDuyuruDblClick();
    });
}

// --- the start-up count and the opening screens ---

void TDuyurular::AcilisReklamAdetAl()
{
    // Reset first, so a failed connection check or call leaves 0, and ShowOpeningScreens then
    // shows no dialog.
    _acilisadet = 0;
    std::unique_ptr<qv::SQLConnection> clone = cloneHostConnection(m_host);
    if (!qv::CheckConnection(*clone, true))
        return;
    try {
        TServerMethods1Client proxy(clone->DBXConnection_());
        const std::int32_t count = proxy.AcilisReklamAdet();
        _acilisadet = count;
        // This loader runs on a background thread, so the caption is set on the UI thread.
        qv::runOnUiThreadBlocking([this, count] {
            m_host.setPageCaption(sTabSheetduyuru, TabCountCaption(count, Duyurular));
        });
    } catch (...) {
        _acilisadet = 0;
    }
}

void TDuyurular::ShowOpeningScreens()
{
    // No screens, or no answer from the server, means no dialog.
    if (_acilisadet == 0)
        return;
    std::unique_ptr<Tacilisreklam> window
        = Tacilisreklam::Ac(m_window, *m_host.loginRecord(), m_host.mainConnection());
    if (m_host.execModal(*window) != QDialog::Accepted)
        return;
    // The target is read before the window is destroyed, and the window is gone before
    // targetChosen's handlers run.
    const QString target = window->arama;
    window.reset();
    emit targetChosen(target);
}

// --- the tab ---

bool TDuyurular::announcementsLoading() const
{
    // False before the tab was first shown, since the load is created then.
    return m_announcementsLoad && m_announcementsLoad->running();
}

void TDuyurular::sTabSheetduyuruShow()
{
    // The load is created once, on the first show, parented to this object; every show starts it
    // again.
    if (!m_announcementsLoad) {
        m_announcementsLoad = new PageLoad(m_busyIndicator, cxGridduyuru, nullptr, nullptr, this);
        m_announcementsLoad->busyHook = [this](bool busy) {
            m_busyIndicator->setAnimate(busy);
        };
        // Grid updates stay off while the rows are replaced and come back in the beforeAttach
        // hook.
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

// The tab's loader: false when the connection check fails; throws qv::InvalidPicture after filling
// the grid when a picture could not be read.
bool TDuyurular::LoadAnnouncements()
{
    std::unique_ptr<qv::SQLConnection> clone = cloneHostConnection(m_host);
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
        // A null list gives zero rows, which still empties the grid.
        if (const TAcilisEkranlariki *list = proxy.AcilisEkranlarVer2()) { // owned by the proxy
            for (std::size_t i = 0; i < list->Ekranlar().size(); ++i) {
                const TAcilisEkran &screen = list->Ekranlar()[i];
                Row row;
                row.baslik = screen.Baslik();
                row.arama = screen.Arama();
                // An empty picture text leaves the row's picture empty without counting as broken.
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
    // The clone is released before the UI call, so the connection is not held while the grid
    // fills.
    clone.reset();

    // The rows are taken by reference, which the blocking call allows; the grid is emptied and
    // refilled in this one UI step.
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

// Takes the hidden target column of the current row; a missing item or blank target does nothing.
void TDuyurular::cxGridduyuruBandedDuyuruDblClick()
{
    const int row = cxGridduyuru->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem *item = cxGridduyuru->item(row, cxGridduyuruBandedDuyuruarama);
    const QString target = item ? item->text() : QString();
    if (target.trimmed().isEmpty())
        return;
    emit targetChosen(target);
}
