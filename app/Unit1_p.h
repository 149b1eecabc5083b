#pragma once

// What the main window's source files share and nobody else uses.

#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace unit1 {

QPixmap svgPixmap(const QString &path, QSize size);
QFont tahoma(int pixels, bool bold);

} // namespace unit1
