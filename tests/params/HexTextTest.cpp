/*
 * Tests the conversion between raw bytes and the spaced hex text used for pattern fields.
 * BytesToHexText writes two upper-case digits and a blank per byte. HexTextToBytes reads pairs of
 * adjacent digit characters from byte or window text, skips the characters that separate them and
 * drops a digit left without a partner. The last two tests use seeded random input: written text
 * must read back unchanged, and no input may yield more than one byte per two characters.
 */
#include "params/HexText.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Builds a byte array from ints so that values above 127 can be written as plain numbers.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

QByteArray RandomBytes(std::mt19937& random, int count)
{
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(static_cast<char>(byte(random)));
    return out;
}

} // namespace

TEST(HexText, WritingGivesTwoUpperCaseDigitsAndABlankPerByte)
{
    EXPECT_EQ(BytesToHexText(Bytes({0x01, 0xAB, 0xFF})), QStringLiteral("01 AB FF "));
    EXPECT_EQ(BytesToHexText(QByteArray()), QString());
    // 24 bytes, the most a pattern holds, take 72 characters.
    EXPECT_EQ(BytesToHexText(QByteArray(24, 0x5A)).size(), 72);
    EXPECT_EQ(BytesToHexText(Bytes({0x00, 0x09, 0x0A, 0xF0})), QStringLiteral("00 09 0A F0 "));
}

TEST(HexText, ReadingCases)
{
    struct HexCase {
        QByteArray text;
        QByteArray bytes;
    };
    // Blanks, commas, dashes, dots, line ends, colons, @ and NUL only separate, and a digit with
    // no partner next to it is dropped, so 123 gives 0x12 and 1 23 gives 0x23. Letters past F and
    // bytes above 0x7F still read as digits, as the expected values spell out: for zz, (122 - 55)
    // % 16 = 3 and 122 - 87 = 35, giving 3 * 16 + 35 = 83.
    const HexCase cases[] = {
        {"01 AB FF ", Bytes({0x01, 0xAB, 0xFF})},
        {"01abff", Bytes({0x01, 0xAB, 0xFF})},
        {"01ABFF", Bytes({0x01, 0xAB, 0xFF})},
        {"01 ab ff", Bytes({0x01, 0xAB, 0xFF})},
        {"01,AB,FF", Bytes({0x01, 0xAB, 0xFF})},
        {"01-ab.FF\r\n", Bytes({0x01, 0xAB, 0xFF})},
        {"aB", Bytes({0xAB})},
        {" 0102", Bytes({0x01, 0x02})},
        {"::@0102", Bytes({0x01, 0x02})},
        {"123", Bytes({0x12})},
        {"1", QByteArray()},
        {"", QByteArray()},
        {"1 2 3", QByteArray()},
        {"1 23", Bytes({0x23})},
        {"1:23", Bytes({0x23})},
        {"G1", Bytes({0x01})},
        {"1G", Bytes({0x20})},
        {"zz", Bytes({(((0x7A - 55) % 16) * 16 + (0x7A - 87)) % 256})},
        {"[0", Bytes({(0x5B - 55) % 16 * 16})},
        {"0`", Bytes({0x60 - 55})},
        {"\x80" "0", Bytes({((0x80 - 55) % 16) * 16})},
        {"0\xFF", Bytes({(0xFF - 87) % 256})},
        {"\xFF\xFF", Bytes({(((0xFF - 55) % 16) * 16 + (0xFF - 87)) % 256})},
        {QByteArray("0\0" "12", 4), Bytes({0x12})},
        {QByteArray("\0" "12", 3), Bytes({0x12})},
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(c.text.toHex(' ').toStdString());
        EXPECT_EQ(HexTextToBytes(c.text).toHex(' '), c.bytes.toHex(' '));
    }
}

TEST(HexText, LowerCaseSecondDigitsReadLikeUpperCaseOnes)
{
    EXPECT_EQ(HexTextToBytes(QByteArray("1a 2b 3c 4d 5e 6f")), Bytes({0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x6F}));
    EXPECT_EQ(HexTextToBytes(QByteArray("aa fa")), Bytes({0xAA, 0xFA}));
}

TEST(HexText, TextOfAWindowReadsThroughLatin1)
{
    EXPECT_EQ(HexTextToBytes(QStringLiteral("01 ab ")), Bytes({0x01, 0xAB}));
    // é (0xE9) as a first digit gives (233 - 55) % 16 = 2, so the pair makes 0x20.
    EXPECT_EQ(HexTextToBytes(QString::fromLatin1("\xE9" "0")), Bytes({((0xE9 - 55) % 16) * 16}));
    // A character no byte can hold is a separator, never a digit.
    EXPECT_EQ(HexTextToBytes(QString::fromUtf8("\xE2\x82\xAC" "12")), Bytes({0x12}));
}

TEST(HexText, WrittenTextReadsBackForEveryCountUpTo24)
{
    // A fixed seed makes every run draw the same bytes.
    std::mt19937 random(20261213);
    for (int count = 0; count <= 24; ++count) {
        SCOPED_TRACE(count);
        const QByteArray bytes = RandomBytes(random, count);
        const QString text = BytesToHexText(bytes);
        EXPECT_EQ(text.size(), 3 * count);
        EXPECT_EQ(HexTextToBytes(text), bytes);
    }
}

TEST(HexText, ReadingArbitraryBytesYieldsAtMostHalfTheLength)
{
    std::mt19937 random(4242);
    std::uniform_int_distribution<int> length(0, 200);
    for (int round = 0; round < 20000; ++round) {
        const QByteArray text = RandomBytes(random, length(random));
        const QByteArray bytes = HexTextToBytes(text);
        // Each byte needs two characters, whatever the input is.
        ASSERT_LE(bytes.size(), text.size() / 2) << text.toHex().toStdString();
    }
}
