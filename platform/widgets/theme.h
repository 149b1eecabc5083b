#pragma once

// The look of the program: Fusion with our own light palette and one accent
// colour, in place of the designer's skin.

#include <QColor>
#include <QPixmap>
#include <QSize>

class QApplication;
class QString;

namespace qv {

// The brand red (the login window's label colour).
inline QColor accentColour()
{
    return QColor(0xE2, 0x0A, 0x17);
}

void applyStyle(QApplication &app);

// An SVG resource drawn at a logical size for the screen's pixel ratio; null
// when the file is missing or broken.
QPixmap svgPixmap(const QString &path, QSize size);

} // namespace qv
