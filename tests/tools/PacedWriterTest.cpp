// The simulated unit's pacing, on a fake clock: bytes leave at the line
// speed, back to back, after pauses and not before their time.

#include "PacedWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

class PacedWriterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe2(pipe_, O_NONBLOCK), 0); }
    void TearDown() override
    {
        close(pipe_[0]);
        close(pipe_[1]);
    }

    // Bytes that reached the line by nowNs.
    std::vector<std::uint8_t> SentBy(std::int64_t nowNs)
    {
        writer_.WriteDue(pipe_[1], nowNs);
        std::vector<std::uint8_t> bytes(4096);
        const ssize_t n = read(pipe_[0], bytes.data(), bytes.size());
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return bytes;
    }

    int pipe_[2] = {-1, -1};
    // 10 bit times per byte at 10000 baud: one byte per millisecond.
    TPacedWriter writer_ {10000};
    static constexpr std::int64_t Ms = 1000000;
};

TEST_F(PacedWriterTest, ByteTimeIsTenBitTimes)
{
    EXPECT_EQ(writer_.ByteTimeNs(), Ms);
    EXPECT_EQ(TPacedWriter(115200).ByteTimeNs(), 86805);
}

TEST_F(PacedWriterTest, BytesLeaveOneByteTimeApartWhenTheirStopBitEnds)
{
    const std::int64_t t0 = 1000 * Ms;
    writer_.Queue({1, 2, 3, 4}, t0);
    EXPECT_EQ(writer_.NextDueNs(), t0 + Ms);
    EXPECT_TRUE(SentBy(t0 + Ms - 1).empty());
    EXPECT_EQ(SentBy(t0 + Ms), (std::vector<std::uint8_t> {1}));
    EXPECT_EQ(SentBy(t0 + 3 * Ms), (std::vector<std::uint8_t> {2, 3}));
    EXPECT_EQ(SentBy(t0 + 10 * Ms), (std::vector<std::uint8_t> {4}));
    EXPECT_EQ(writer_.NextDueNs(), -1);
}

TEST_F(PacedWriterTest, BlocksFollowBackToBackOrAfterTheirPause)
{
    const std::int64_t t0 = 1000 * Ms;
    std::int64_t firstSentNs = -1;
    writer_.Queue({1, 2}, t0);
    writer_.Queue({3}, t0, 0, [&firstSentNs](std::int64_t first, std::int64_t) { firstSentNs = first; });
    writer_.Queue({4}, t0, 5 * Ms);
    EXPECT_EQ(SentBy(t0 + 2 * Ms).size(), 2u);
    EXPECT_EQ(writer_.NextDueNs(), t0 + 3 * Ms);
    EXPECT_EQ(SentBy(t0 + 3 * Ms), (std::vector<std::uint8_t> {3}));
    EXPECT_GE(firstSentNs, 0);
    // Line quiet for 5 ms after byte 3, then one byte time for byte 4.
    EXPECT_EQ(writer_.NextDueNs(), t0 + 9 * Ms);
}

TEST_F(PacedWriterTest, ALateBlockWaitsForItsTimeAndClearForgetsEverything)
{
    const std::int64_t t0 = 1000 * Ms;
    writer_.Queue({7}, t0 + 500 * Ms);
    EXPECT_EQ(writer_.NextDueNs(), t0 + 501 * Ms);
    writer_.Clear();
    EXPECT_EQ(writer_.NextDueNs(), -1);
    EXPECT_TRUE(SentBy(t0 + 1000 * Ms).empty());
}

} // namespace
