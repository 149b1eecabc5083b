#pragma once

// The distributor's announcement screens in the main window: their count at
// start-up, the opening screens that follow the start-up loaders, and the
// "Duyurular" tab that lists every screen. Following a screen's target
// belongs to the window: it listens to targetChosen.

#include <QObject>
#include <QString>

class IPageHost;
class PageLoad;
class QTableWidget;
class QWidget;

namespace qv {
class AnimatedPicture;
}

class TDuyurular : public QObject
{
    Q_OBJECT
public:
    // window: the owner the opening screens are centred on; borrowed.
    TDuyurular(IPageHost &host, QWidget *window);
    ~TDuyurular() override;

    // Builds the grid into the tab page; the indicator runs while it loads.
    // Both borrowed from the window.
    void Build(QWidget *page, qv::AnimatedPicture *busyIndicator);

    // Start-up loader, on the start-up step's background thread: the number
    // of screens and the tab's caption.
    void AcilisReklamAdetAl();
    // On the UI thread once the start-up loaders have ended.
    void ShowOpeningScreens();

    // --- the tab ---
    void sTabSheetduyuruShow();
    bool LoadAnnouncements();
    void cxGridduyuruBandedDuyuruDblClick();
    bool announcementsLoading() const;

    // The number of screens; 0 until the server has answered.
    int _acilisadet = 0;
    QWidget *sTabSheetduyuru = nullptr; // borrowed: the window's tab
    // Columns picture, title (hidden), target (hidden).
    QTableWidget *cxGridduyuru = nullptr;

signals:
    // "#KAMPANYA#", "#YENİ#" or a stock search text.
    void targetChosen(const QString &target);

private:
    IPageHost &m_host;
    QWidget *m_window;
    qv::AnimatedPicture *m_busyIndicator = nullptr;
    PageLoad *m_announcementsLoad = nullptr; // owned by this object (QObject parent)
};
