#pragma once

#include <QByteArray>
#include <QString>

namespace qv::detail {

// The whole file, refused above MaxSheetFileSize; qv::Error when it cannot be read.
QByteArray readFileBytes(const QString &path);

} // namespace qv::detail
