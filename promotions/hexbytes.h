#pragma once

// Pictures of the opening screens travel as hexadecimal text.

#include <QByteArray>
#include <QString>

// The bytes of a text of hexadecimal digit pairs, first pair first; a last
// single digit is one byte of its own. Throws qv::Error at the first pair
// that is not hexadecimal.
QByteArray HexToBytes(const QString &text);
