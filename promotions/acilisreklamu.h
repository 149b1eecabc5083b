#pragma once

// The opening screens window: the announcement screens one at a time, after
// start-up, with arrows to move between them. A click on a screen with a
// target closes the window with "OK" so that the main window follows it.

#include "hexbytes.h"

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class TSonucBilgisi;

namespace qv {
class AnimatedPicture;
class SQLConnection;
} // namespace qv

// A read-only picture with a zoom slider under it; a click on the picture
// is reported, the slider scales it (100 = natural size).
class TPictureViewer : public QWidget
{
    Q_OBJECT
public:
    explicit TPictureViewer(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    int zoom() const;
    void setZoom(int percent);
    QSlider *zoomSlider() const { return m_slider; }
    QLabel *pictureLabel() const { return m_label; }
    QScrollArea *pictureArea() const { return m_area; }

signals:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyZoom();
    void fitZoom();

    QImage m_picture;
    // A new picture is shown whole, no larger than it is; once the user
    // moves the slider, the chosen zoom stays.
    bool m_fit = true;
    QScrollArea *m_area;
    QLabel *m_label;
    QSlider *m_slider;
};

class Tacilisreklam : public QDialog
{
    Q_OBJECT
public:
    // Ac: the window on its own clone of the connection, showing screen 1.
    // Both borrowed only during the call.
    Tacilisreklam(QWidget *owner, const TSonucBilgisi &bilgi, const qv::SQLConnection &connection);
    ~Tacilisreklam() override;
    static std::unique_ptr<Tacilisreklam> Ac(QWidget *owner,
                                             const TSonucBilgisi &bilgi,
                                             const qv::SQLConnection &connection);

    // Fetches screen i (from 1) in the background and shows it.
    void REsimGoster(int i);
    bool fetching() const { return m_fetching; }

    void Button1Click();
    void Button2Click();
    void Button1xxxClick();
    void cxImage1Click();
    // Left and right move; every other key closes with "Cancel".
    void FormKeyDown(QKeyEvent &key);

    std::int32_t adet = 0;
    // Shared with a running fetch, which may outlive the window.
    std::shared_ptr<qv::SQLConnection> con;
    std::int32_t sirasi = 1;
    QString arama;

    QLabel *Label1;
    TPictureViewer *cxImage1;
    QWidget *Panel1xx;
    QPushButton *Button1;
    QPushButton *Button2;
    qv::AnimatedPicture *gifstokara;
    QLabel *Label2;
    QPushButton *Button1xxx;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ShowPosition();

    bool m_fetching = false;
};
