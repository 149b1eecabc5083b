/*
 * Sets up the application's look in one call and draws SVG resources as pixmaps. applyStyle
 * installs the Fusion style, then a light palette built from fixed colours, then a style sheet
 * that gives tabs, grid headers, inputs, buttons and menus their own borders and colours.
 * svgPixmap renders an SVG at a logical size, scaled by the application's device pixel ratio so it
 * stays sharp on dense screens.
 */
#include "theme.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>
#include <QSvgRenderer>

namespace qv {

namespace {

// Starts from a default palette and sets each role for all colour groups at once; only the three
// text roles get a separate disabled colour below.
QPalette lightPalette()
{
    const QColor window(0xF4, 0xF5, 0xF7);
    const QColor base(0xFF, 0xFF, 0xFF);
    const QColor text(0x1E, 0x23, 0x28);
    const QColor mid(0xC9, 0xCD, 0xD2);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(239, 239, 239));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0xFB, 0xFB, 0xFC));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xE4, 0xE6, 0xE9));
    p.setColor(QPalette::Mid, mid);
    p.setColor(QPalette::Dark, QColor(0x9A, 0xA0, 0xA6));
    p.setColor(QPalette::Shadow, QColor(0x5F, 0x65, 0x6B));
    // Grid selection: light blue with black text, as the lists want it.
    p.setColor(QPalette::Highlight, QColor(210, 240, 249));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE8));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x90, 0x96));
    // Links take the same accent colour as the rest of the theme, so they change with
    // accentColour().
    p.setColor(QPalette::Link, accentColour());
    // The disabled colours must come after the all-group calls above, since a later all-group
    // setColor would overwrite them.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8A, 0x90, 0x96));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8A, 0x90, 0x96));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8A, 0x90, 0x96));
    return p;
}

// Returned as a static literal and read with fromLatin1, so the sheet must hold only Latin-1
// characters. The table selection colours repeat the palette's Highlight and HighlightedText, so
// grids look the same whichever of the two decides.
const char *styleSheet()
{
    return R"(
QTabWidget::pane { border: 0; border-top: 3px solid #E20A17; background: #FFFFFF; }
QTabBar::tab {
    min-width: 112px; height: 45px; padding: 0 4px; margin-right: 1px;
    color: #FFFFFF; background: #3A3F44; font: 13px "Tahoma";
    border-top-left-radius: 4px; border-top-right-radius: 4px;
}
QTabBar::tab:hover { background: #50565C; }
QTabBar::tab:selected { background: #E20A17; }
/* On the header itself, not only its sections: the grid measures and writes
   its captions in the header's font, and draws the sort arrow and the filter
   button in its text colour. */
QHeaderView { background: #1E2328; color: #FFFFFF; font: bold 13px "Arial"; }
QHeaderView::section {
    background: #1E2328; color: #FFFFFF;
    border: 0; border-right: 1px solid #3A3F44; padding: 2px 4px;
}
QTableView { gridline-color: #DADDE1; selection-background-color: rgb(210, 240, 249);
             selection-color: #000000; }
QLineEdit { border: 1px solid #C9CDD2; border-radius: 3px; padding: 0 6px; background: #FFFFFF; }
QLineEdit:focus { border: 1px solid #E20A17; }
QLineEdit:disabled { background: #EEF0F2; }
QPushButton, QToolButton { border: 1px solid #C9CDD2; border-radius: 3px; background: #FFFFFF; }
QPushButton { padding: 3px 10px; }
QToolButton { padding: 1px; }
QToolButton[popupMode="1"] { padding-right: 14px; }
QToolButton::menu-button { border: 0; border-left: 1px solid #E4E6E9; width: 14px; }
QPushButton:hover, QToolButton:hover { border-color: #E20A17; background: #FFF5F5; }
QPushButton:pressed, QToolButton:pressed { background: #FBE3E4; }
QPushButton:default { border: 2px solid #E20A17; }
QMenu { background: #FFFFFF; border: 1px solid #C9CDD2; padding: 4px 0; }
QMenu::item { padding: 6px 28px 6px 20px; }
QMenu::item:selected { background: #E20A17; color: #FFFFFF; }
QMenu::separator { height: 1px; background: #E4E6E9; margin: 4px 8px; }
)";
}

} // namespace

void applyStyle(QApplication &app)
{
    // Switching the style resets the application palette, so the palette has to be set after the
    // style, not before.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(lightPalette());
    app.setStyleSheet(QString::fromLatin1(styleSheet()));
}

QPixmap svgPixmap(const QString &path, QSize size)
{
    QSvgRenderer renderer(path);
    // A missing or unparsable file gives a null pixmap, which callers can test with isNull().
    if (!renderer.isValid())
        return {};
    // Before a QApplication exists qApp is null and the ratio falls back to 1. At ratio 2, a 16x16
    // request makes a 32x32 pixmap that still reports a logical size of 16x16.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap's contents are undefined, so it is cleared to transparent before anything is
    // drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The target rectangle is in logical units; the painter applies the pixmap's ratio itself.
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    return pm;
}

} // namespace qv
