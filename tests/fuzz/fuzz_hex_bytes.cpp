// The opening screens' pictures as hexadecimal text: any text through
// HexToBytes; what it accepts has one byte per pair and reads as its digits.

#include "fuzzcommon.h"

#include "errors.h"
#include "hexbytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input = qvfuzz::bytes(data, size);
    const QString text = QString::fromUtf8(input.data(), qsizetype(input.size()));
    QByteArray bytes;
    try {
        bytes = HexToBytes(text);
    } catch (const qv::Error &) {
        return 0;
    }
    if (bytes.size() != (text.size() + 1) / 2)
        qvfuzz::fail("not one byte per pair", input);
    QByteArray hex = bytes.toHex();
    if (text.size() % 2)
        hex.remove(hex.size() - 2, 1); // the last single digit is a byte of its own
    if (hex != text.toLatin1().toLower())
        qvfuzz::fail("the bytes do not read as the digits", input);
    return 0;
}
