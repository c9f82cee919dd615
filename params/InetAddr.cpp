/*
 * Parses IPv4 address text into a 32-bit host-order value and formats such a value back as four
 * decimal octets. ParseInetAddr reads each dot-separated part in its own base and keeps up to
 * three leading parts, each at most 0xFF. The last part then fills whatever low bytes those parts
 * leave. AddressToText does not depend on the parser.
 */
#include "params/InetAddr.h"

namespace {

bool IsDecimalDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Returns the digit's value in base 16, or -1. Callers reject any value at or above their own
// base, so in octal a '8' or an 'a' ends the part.
int HexDigitValue(char16_t c)
{
    if (IsDecimalDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

} // namespace

std::optional<std::uint32_t> ParseInetAddr(const QString& text)
{
    const int length = static_cast<int>(text.size());
    // A zero character ends the text, as it would end a C string.
    auto at = [&](int i) -> char16_t { return i < length ? text.at(i).unicode() : u'\0'; };

    constexpr std::uint64_t kMaxPart = 0xFFFFFFFFu;
    std::uint32_t parts[3] = {0, 0, 0};
    int partCount = 0;
    // The running value is 64-bit and is checked after every digit. It never exceeds 0xFFFFFFFF
    // before a multiply, and 0xFFFFFFFF * 16 + 15 still fits, so it cannot wrap before the check.
    std::uint64_t value = 0;
    int i = 0;
    char16_t c = at(i);
    for (;;) {
        if (!IsDecimalDigit(c))
            return std::nullopt;
        int base = 10;
        if (c == u'0') {
            // "0x" counts as a prefix only when a hex digit follows it.
            if ((at(i + 1) == u'x' || at(i + 1) == u'X') && HexDigitValue(at(i + 2)) >= 0) {
                base = 16;
                i += 2;
            } else {
                // A lone 0, or a 0 before an 'x' with no hex digit after it, is read in octal. The
                // 0 itself is the first digit, so "0x" stops at 'x' and fails below.
                base = 8;
            }
        }
        value = 0;
        for (;; ++i) {
            const int digit = HexDigitValue(at(i));
            if (digit < 0 || digit >= base)
                break;
            value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
            if (value > kMaxPart)
                return std::nullopt;
        }
        c = at(i);
        if (c != u'.')
            break;
        // partCount == 3 here means a fourth dot, that is a fifth part. Any part before a dot must
        // fit one byte.
        if (partCount == 3 || value > 0xFF)
            return std::nullopt;
        parts[partCount++] = static_cast<std::uint32_t>(value);
        c = at(++i);
    }
    // Reading stops at white space, and anything after it is ignored.
    if (c != u'\0' && !IsWhiteSpace(c))
        return std::nullopt;

    // The last part fills all the bytes that the parts before it leave.
    const int leadingBits = 8 * partCount;
    // Example: "10.12.34182" has two leading parts, so 16 bits are taken and the last part may be
    // at most 0xFFFF. 34182 is 0x8586, and the result is 0x0A0C8586.
    if (leadingBits > 0 && value > (kMaxPart >> leadingBits))
        return std::nullopt;
    std::uint32_t address = static_cast<std::uint32_t>(value);
    for (int p = 0; p < partCount; ++p)
        address |= parts[p] << (24 - 8 * p);
    return address;
}

QString AddressToText(std::uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFFu)
        .arg((address >> 8) & 0xFFu)
        .arg(address & 0xFFu);
}
