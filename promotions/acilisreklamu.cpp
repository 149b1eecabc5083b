/*
 * Implements the opening-screens dialog and the zoomable picture viewer it shows screens in. The
 * dialog builds a caption, a TPictureViewer and a bottom row of previous and next arrows, a
 * loading animation, a position label and a close button, then fetches screen 1 at once. Each
 * fetch runs as a background task on the shared connection clone: it asks the server for the count
 * and the screen, decodes the hexadecimal JPEG, and hands the results to the UI thread through
 * blocking calls guarded by a QPointer. m_fetching and the disabled arrows keep a second fetch
 * from starting until the completion callback runs.
 */
#include "acilisreklamu.h"

#include "animatedpicture.h"
#include "baglantiu.h"
#include "beklesinu.h"
#include "checkconnection.h"
#include "connection.h"
#include "errors.h"
#include "mobilstokunit.h"
#include "proxim.h"
#include "uithread.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The button never takes focus, so key presses stay with the dialog, whose keyPressEvent turns
// them into moves or closing.
QPushButton *iconButton(const char *name, QStyle::StandardPixmap icon, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// --- the picture viewer ---

TPictureViewer::TPictureViewer(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_area = new QScrollArea(this);
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setFocusPolicy(Qt::NoFocus);
    m_label = new QLabel(m_area);
    m_label->setObjectName(QStringLiteral("picture"));
    m_label->setAccessibleName(QStringLiteral("Açılış ekranı"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setCursor(Qt::PointingHandCursor);
    // The filter sits on both the label and the viewport, so a click on the picture or on the
    // empty area around it emits clicked.
    m_label->installEventFilter(this);
    m_area->setWidget(m_label);
    m_area->viewport()->setCursor(Qt::PointingHandCursor);
    m_area->viewport()->installEventFilter(this);
    column->addWidget(m_area, 1);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("zoom"));
    // Zoom is in percent, 10 to 400; fitZoom never goes below the minimum.
    m_slider->setRange(10, 400);
    m_slider->setValue(100);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setFixedWidth(160);
    column->addWidget(m_slider, 0, Qt::AlignRight);
    // Any value change reaching this handler ends fit mode; fitZoom changes the value under a
    // QSignalBlocker, so its own change does not clear m_fit.
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        m_fit = false;
        applyZoom();
    });
    setFocusPolicy(Qt::NoFocus);
}

void TPictureViewer::setPicture(const QImage &picture)
{
    m_picture = picture;
    m_fit = true;
    fitZoom();
}

void TPictureViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_fit)
        fitZoom();
}

// Steps down one percent at a time from 100 until the scaled picture fits the viewport's largest
// size, stopping at the slider minimum, so a picture is never enlarged past its natural size.
// Example: a 1200×800 picture in a 600×400 room fits at 50%, which becomes the zoom. With a null
// picture or an empty room the zoom stays 100.
void TPictureViewer::fitZoom()
{
    int percent = 100;
    const QSize room = m_area->maximumViewportSize();
    if (!m_picture.isNull() && room.width() > 0 && room.height() > 0) {
        const auto fits = [&](int p) {
            const QSize shown = (QSizeF(m_picture.size()) * (p / 100.0)).toSize();
            return shown.width() <= room.width() && shown.height() <= room.height();
        };
        while (percent > m_slider->minimum() && !fits(percent))
            --percent;
    }
    // The blocker keeps the valueChanged handler from running, so m_fit stays true and applyZoom
    // has to be called directly.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(percent);
    applyZoom();
}

int TPictureViewer::zoom() const
{
    return m_slider->value();
}

// Clears fit mode first; when the value differs from the current one, the valueChanged handler
// applies it, while an equal value changes nothing on screen.
void TPictureViewer::setZoom(int percent)
{
    m_fit = false;
    m_slider->setValue(percent);
}

void TPictureViewer::applyZoom()
{
    if (m_picture.isNull()) {
        m_label->clear();
        m_label->resize(0, 0);
        return;
    }
    // The size is rounded to whole pixels and kept at least 1×1, so 10% of a 3×3 picture still
    // scales to one visible pixel instead of an empty size.
    const QSize size = (QSizeF(m_picture.size()) * (zoom() / 100.0)).toSize().expandedTo({1, 1});
    m_label->setPixmap(QPixmap::fromImage(
        m_picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    // The label takes the scaled size, so the scroll area can scroll once the zoomed picture is
    // larger than the viewport.
    m_label->resize(size);
}

bool TPictureViewer::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release counts and is consumed; every other event goes on to the base
    // filter.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        emit clicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- the window ---

Tacilisreklam::Tacilisreklam(QWidget *owner,
                             const TSonucBilgisi &bilgi,
                             const qv::SQLConnection &connection)
    : QDialog(owner)
    , con(connection.clone())
{
    Q_UNUSED(bilgi); // the screens are the same for every user
    setObjectName(QStringLiteral("acilisreklam"));
    setWindowTitle(QString());
    // The window has no title; a screen reader still needs to say what it is.
    setAccessibleName(QStringLiteral("Açılış Ekranları"));
    resize(606, 480);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(3, 0, 3, 0);
    column->setSpacing(0);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setContentsMargins(0, 10, 0, 10);
    column->addWidget(Label1);

    // The viewer takes all spare height of the column, at least 600×400.
    cxImage1 = new TPictureViewer(this);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->setMinimumSize(600, 400);
    column->addWidget(cxImage1, 1);
    connect(cxImage1, &TPictureViewer::clicked, this, &Tacilisreklam::cxImage1Click);

    Panel1xx = new QWidget(this);
    Panel1xx->setObjectName(QStringLiteral("Panel1xx"));
    Panel1xx->setFixedHeight(41);
    auto *row = new QHBoxLayout(Panel1xx);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(2);
    Button1 = iconButton("Button1", QStyle::SP_ArrowLeft, Panel1xx);
    Button1->setFixedWidth(49);
    Button2 = iconButton("Button2", QStyle::SP_ArrowRight, Panel1xx);
    Button2->setFixedWidth(49);
    Button1->setToolTip(QStringLiteral("Önceki"));
    Button1->setAccessibleName(QStringLiteral("Önceki"));
    Button2->setToolTip(QStringLiteral("Sonraki"));
    Button2->setAccessibleName(QStringLiteral("Sonraki"));
    gifstokara = new qv::AnimatedPicture(Panel1xx);
    gifstokara->setObjectName(QStringLiteral("gifstokara"));
    gifstokara->setAccessibleName(QStringLiteral("Yükleniyor"));
    gifstokara->setFixedWidth(35);
    gifstokara->setVisible(false);
    Label2 = new QLabel(Panel1xx);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Button1xxx = iconButton("Button1xxx", QStyle::SP_DialogCloseButton, Panel1xx);
    Button1xxx->setText(QStringLiteral("Kapat"));
    Button1xxx->setFixedWidth(131);
    row->addWidget(Button1);
    row->addWidget(Button2);
    row->addWidget(gifstokara);
    row->addWidget(Label2, 1);
    row->addWidget(Button1xxx);
    column->addWidget(Panel1xx);

    connect(Button1, &QPushButton::clicked, this, &Tacilisreklam::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tacilisreklam::Button2Click);
    connect(Button1xxx, &QPushButton::clicked, this, &Tacilisreklam::Button1xxxClick);
    setFocusPolicy(Qt::StrongFocus);

    // Screen 1 is fetched from the constructor, before the window is shown; sirasi counts from 1.
    sirasi = 1;
    REsimGoster(1);
}

Tacilisreklam::~Tacilisreklam() = default;

std::unique_ptr<Tacilisreklam> Tacilisreklam::Ac(QWidget *owner,
                                                 const TSonucBilgisi &bilgi,
                                                 const qv::SQLConnection &connection)
{
    return std::make_unique<Tacilisreklam>(owner, bilgi, connection);
}

// Centres the dialog on the parent's centre in global coordinates, then takes focus so key presses
// reach FormKeyDown.
void Tacilisreklam::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWidget *p = parentWidget()) {
        const QPoint centre = p->mapToGlobal(p->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
    setFocus();
}

void Tacilisreklam::REsimGoster(int i)
{
    m_fetching = true;
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    gifstokara->show();
    gifstokara->setAnimate(true);

    // The QPointer lets the UI lambdas skip their work once the dialog is gone; the shared_ptr
    // copy keeps the connection clone alive for the task even after the window is destroyed.
    QPointer<Tacilisreklam> self(this);
    std::shared_ptr<qv::SQLConnection> connection = con;
    Async([self, connection, i] {
        // A broken screen or a failed call leaves the previous screen shown.
        try {
            if (!qv::CheckConnection(*connection, true))
                return;
            TServerMethods1Client proxy(connection->DBXConnection_());
            const std::int32_t count = proxy.AcilisReklamAdet();
            // The count is stored before the screen is fetched, so the ShowPosition call in the
            // later UI step shows the count the server just reported.
            qv::runOnUiThreadBlocking([self, count] {
                if (self)
                    self->adet = count;
            });
            // The server counts screens from 0 and this method from 1, so screen 1 is index 0.
            const TAcilisEkran *screen = proxy.AcilisREklamVer(i - 1);
            // Throwing jumps to the catch-all, leaving the previous title, picture and target
            // shown.
            if (!screen)
                throw qv::Error("no screen");
            QImage picture;
            if (!picture.loadFromData(HexToBytes(screen->Resim()), "JPEG"))
                throw qv::InvalidPicture("not a JPEG picture");
            const QString title = screen->Baslik();
            const QString target = screen->Arama();
            qv::runOnUiThreadBlocking([self, title, target, picture] {
                if (!self)
                    return;
                self->Label1->setText(title);
                self->cxImage1->setPicture(picture);
                self->ShowPosition();
                // The target is replaced together with the picture, so a click follows the screen
                // on display.
                self->arama = target;
            });
        } catch (...) {
        }
        // Reached after a success or a caught failure; a failed connection check returns from the
        // task before this line.
        connection->close();
    })->Await(this, [this] {
        // Runs when the task has ended, whatever its outcome, and only then allows the next move.
        Button1->setEnabled(true);
        Button2->setEnabled(true);
        gifstokara->setAnimate(false);
        gifstokara->hide();
        m_fetching = false;
    });
}

// Shows the position as "sirasi / adet", e.g. "3 / 7".
void Tacilisreklam::ShowPosition()
{
    Label2->setText(QString::number(sirasi) + QStringLiteral(" / ") + QString::number(adet));
}

// Ignored while a fetch runs or on the first screen; the label shows the new position at once, and
// the fetch shows it again with the fresh count.
void Tacilisreklam::Button1Click()
{
    if (m_fetching || sirasi <= 1)
        return;
    --sirasi;
    REsimGoster(sirasi);
    ShowPosition();
}

void Tacilisreklam::Button2Click()
{
    // Past the count as the server reported it there is nothing to fetch,
    // also when the list shrank while the window was open.
    if (m_fetching || sirasi >= adet)
        return;
    ++sirasi;
    REsimGoster(sirasi);
    ShowPosition();
}

// Closes with "Cancel", so ShowOpeningScreens follows no target.
void Tacilisreklam::Button1xxxClick()
{
    reject();
}

// Only a screen with a non-blank target closes with "OK"; ShowOpeningScreens then reads arama from
// the window.
void Tacilisreklam::cxImage1Click()
{
    if (arama.trimmed().isEmpty())
        reject();
    else
        accept();
}

// Every key other than the arrows closes with "Cancel", even a modifier key pressed alone.
void Tacilisreklam::FormKeyDown(QKeyEvent &key)
{
    key.accept();
    if (key.key() == Qt::Key_Left)
        Button1Click();
    else if (key.key() == Qt::Key_Right)
        Button2Click();
    else
        reject();
}

// All key presses go to FormKeyDown, so QDialog's own handling of Escape and Enter never runs.
void Tacilisreklam::keyPressEvent(QKeyEvent *event)
{
    FormKeyDown(*event);
}
