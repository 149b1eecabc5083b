/*
 * Turns hexadecimal text into bytes, two digits per byte, stopping with an error at the first pair
 * holding a non-hexadecimal character.
 */
#include "hexbytes.h"

#include "errors.h"

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QByteArray HexToBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 2 + 1);
    // With an odd length the last pair is a single digit: "ABC" gives the bytes 0xAB and 0x0C.
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const QString pair = text.mid(i, 2);
        int value = 0;
        for (QChar c : pair) {
            const int d = hexDigit(c);
            if (d < 0)
                throw qv::Error(QStringLiteral("'%1' geçerli bir onaltılık sayı değil").arg(pair));
            value = value * 16 + d;
        }
        bytes.append(char(value));
    }
    return bytes;
}
