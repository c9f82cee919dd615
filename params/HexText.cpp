/*
 * Converts between bytes and hex text, two uppercase digits and a space per byte, and reads such
 * text back into bytes.
 */
#include "params/HexText.h"

#include "params/Latin1Text.h"

namespace {

char HexDigit(unsigned value)
{
    return static_cast<char>(value < 10 ? '0' + value : 'A' + (value - 10));
}

bool IsDecimalDigit(unsigned code)
{
    return code >= '0' && code <= '9';
}

} // namespace

// Each byte yields three characters: 0xAB gives 171/16 = 10 → 'A' and 171%16 = 11 → 'B', then "AB
// ". The text always ends with a space unless it is empty.
QString BytesToHexText(const std::uint8_t* bytes, std::size_t count)
{
    QByteArray text;
    text.reserve(static_cast<qsizetype>(3 * count));
    for (std::size_t i = 0; i < count; ++i) {
        text.append(HexDigit(bytes[i] / 16u));
        text.append(HexDigit(bytes[i] % 16u));
        text.append(' ');
    }
    return QString::fromLatin1(text);
}

QString BytesToHexText(const QByteArray& bytes)
{
    return BytesToHexText(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                          static_cast<std::size_t>(bytes.size()));
}

// Reads pairs of digits and skips separators. For "1A 2b", the pair '1','A' gives 0x1A. The space
// is skipped, then '2','b' (98 − 87 = 11) gives 0x2B. A last character with no partner is dropped
// because the loop needs two characters left.
QByteArray HexTextToBytes(const char* text, std::size_t length)
{
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(length / 2));
    std::size_t i = 0;
    while (i + 1 < length) {
        const unsigned c1 = static_cast<unsigned char>(text[i++]);
        unsigned high;
        if (IsDecimalDigit(c1))
            high = c1 - '0';
        else if (c1 >= 'A')
            high = (c1 - 55) % 16;
        else
            continue; // a separator where a byte would begin

        const unsigned c2 = static_cast<unsigned char>(text[i++]);
        unsigned low;
        if (IsDecimalDigit(c2))
            low = c2 - '0';
        else if (c2 >= 'a')
            low = c2 - 87;
        else if (c2 >= 'A')
            low = c2 - 55;
        else
            continue; // a separator in second place drops the pair

        bytes.append(static_cast<char>((16 * high + low) % 256));
    }
    return bytes;
}

QByteArray HexTextToBytes(const QByteArray& text)
{
    return HexTextToBytes(text.constData(), static_cast<std::size_t>(text.size()));
}

QByteArray HexTextToBytes(const QString& text)
{
    return HexTextToBytes(TextToLatin1(text));
}
