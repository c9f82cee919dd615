/*
 * Checks the request frame layout: a 0xAA head, a command byte, a two-byte little-endian length
 * that counts the whole frame, the body, a checksum that is the low byte of the sum of every byte
 * before it, and a 0xBB tail. Each case compares the built bytes against spaced hex literals.
 */
#include "ScriptedLine.h"

#include "link/WireFrame.h"
#include "params/ParamRecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct TChecksumCase {
    const char* bytes;
    std::uint8_t checksum;
};

void PrintTo(const TChecksumCase& c, std::ostream* os)
{
    *os << '"' << c.bytes << '"';
}

class FrameChecksumTest : public testing::TestWithParam<TChecksumCase> {};

TEST_P(FrameChecksumTest, IsTheLowByteOfTheSum)
{
    const TBytes bytes = Hex(GetParam().bytes);
    EXPECT_EQ(FrameChecksum(bytes.data(), static_cast<std::uint16_t>(bytes.size())),
              GetParam().checksum);
}

// Sums wider than a byte keep only their low byte, so four 0xFF bytes sum to 0x3FC and give 0xFC,
// and no bytes at all give zero.
INSTANTIATE_TEST_SUITE_P(Cases, FrameChecksumTest,
                         testing::Values(TChecksumCase{"AA 03 06 00", 0xB3},
                                         TChecksumCase{"AA 02 06 00", 0xB2},
                                         TChecksumCase{"AA 04 B8 02", 0x68},   // sum 0x168
                                         TChecksumCase{"", 0x00},
                                         TChecksumCase{"FF FF FF FF", 0xFC}));

TEST(FrameChecksum, CountsOnlyTheFirstNBytes)
{
    const TBytes bytes = Hex("AA 03 06 00 FF");
    EXPECT_EQ(FrameChecksum(bytes.data(), 0), 0);
    EXPECT_EQ(FrameChecksum(bytes.data(), 4), 0xB3);
}

TEST(WireFrame, EmptyRequestsAreTheKnownConstants)
{
    EXPECT_EQ(Frame(CmdClose, {}), Hex("AA 02 06 00 B2 BB"));
    EXPECT_EQ(Frame(CmdGetParams, {}), Hex("AA 03 06 00 B3 BB"));
    EXPECT_EQ(Frame(CmdGetInfo, {}), Hex("AA 07 06 00 B7 BB"));
}

TEST(WireFrame, SetParamsFrameCarriesTheRecordUnchanged)
{
    // Every byte value, head and tail bytes included, goes out unescaped.
    TParamRecord record;
    // Every third byte is 0xAA, the next one is 0xBB, and the rest are the low byte of the index,
    // so head and tail values turn up all through the body.
    std::uint8_t* body = BlockBytes(record);
    for (std::size_t i = 0; i < kParamRecordSize; ++i)
        body[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0xAA : i % 3 == 1 ? 0xBB : i);

    // The 696 bytes are four of head, command and length (0x02B8 = 696), then the record, then the
    // checksum and the tail.
    std::uint8_t frame[696];
    ASSERT_EQ(BuildWireFrameInto(frame, CmdSetParams, body, kParamRecordSize), 696);
    EXPECT_EQ(TBytes(frame, frame + 4), Hex("AA 04 B8 02"));
    EXPECT_EQ(std::memcmp(frame + 4, body, kParamRecordSize), 0);
    EXPECT_EQ(frame[694], FrameChecksum(frame, 694));
    EXPECT_EQ(frame[695], 0xBB);
}

TEST(WireFrame, ByteArrayBuilderMatchesAndRefusesOversizedBodies)
{
    const QByteArray frame = BuildWireFrame(5, QByteArray("\xAA\xBB", 2));
    EXPECT_EQ(TBytes(frame.begin(), frame.end()), Frame(5, {0xAA, 0xBB}));
    // A body of MaxBodyLength bytes makes a frame of exactly 0xFFFF bytes, the most the 16-bit
    // length can count; one byte more yields an empty array instead of a frame.
    EXPECT_TRUE(BuildWireFrame(1, QByteArray(TWireFrame::MaxBodyLength + 1, 'x')).isEmpty());
    EXPECT_EQ(BuildWireFrame(1, QByteArray(TWireFrame::MaxBodyLength, 'x')).size(), 0xFFFF);
}

} // namespace
