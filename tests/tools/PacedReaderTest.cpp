// The simulated unit's receiving at the line speed, on a fake clock: bytes
// are taken one byte time after they arrived or after the byte before them,
// and a quiet line banks no time for the bytes that come after it.

#include "PacedReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// 10 bit times per byte at 10000 baud: one byte per millisecond.
constexpr int kBaud = 10000;
constexpr std::int64_t Ms = 1000000;

// The tool writes `bytes` bytes at atMs; the reader finds them then.
struct TArrival {
    std::int64_t atMs;
    std::size_t bytes;
};

struct TReadCase {
    const char* name;
    std::vector<TArrival> arrivals;
    // When each byte is taken, in order.
    std::vector<std::int64_t> takenMs;
};

// Runs the arrivals and the takes in time order, as the unit's loop does, and
// gives when each byte was taken.
std::vector<std::int64_t> TakeTimes(const std::vector<TArrival>& arrivals)
{
    TPacedReader reader(kBaud);
    std::vector<std::int64_t> taken;
    std::size_t waiting = 0;
    std::size_t next = 0;
    while (next < arrivals.size() || reader.NextDueNs() >= 0) {
        const std::int64_t due = reader.NextDueNs();
        if (next < arrivals.size() && (due < 0 || arrivals[next].atMs * Ms <= due)) {
            waiting += arrivals[next].bytes;
            reader.Seen(waiting, arrivals[next].atMs * Ms);
            ++next;
            continue;
        }
        EXPECT_EQ(reader.DueBy(due - 1), 0u) << "a byte due before its time";
        const std::size_t n = reader.DueBy(due);
        EXPECT_GT(n, 0u);
        for (std::size_t i = 0; i < n; ++i)
            taken.push_back(due / Ms);
        reader.Taken(n);
        waiting -= n;
    }
    return taken;
}

class PacedReaderTest : public ::testing::TestWithParam<TReadCase> {};

TEST_P(PacedReaderTest, TakesEachByteOneByteTimeAfterItCouldStart)
{
    EXPECT_EQ(TakeTimes(GetParam().arrivals), GetParam().takenMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PacedReaderTest,
    ::testing::Values(
        TReadCase{"FirstRequestAfterAQuietSpell", {{5000, 4}}, {5001, 5002, 5003, 5004}},
        TReadCase{"QuietAgainBanksNothing", {{0, 2}, {100, 2}}, {1, 2, 101, 102}},
        TReadCase{"MoreWhileTheLineIsBusyQueuesBehind", {{0, 3}, {1, 2}}, {1, 2, 3, 4, 5}},
        TReadCase{"ByteWrittenAsTheLastEndsFollowsIt", {{0, 1}, {1, 1}}, {1, 2}},
        TReadCase{"OneByteAtATime", {{10, 1}, {20, 1}, {30, 1}}, {11, 21, 31}}),
    [](const ::testing::TestParamInfo<TReadCase>& info) { return info.param.name; });

TEST(PacedReader, BytesThrownAwayAreForgotten)
{
    TPacedReader reader(kBaud);
    reader.Seen(5, 0);
    // The tool flushed its output: one byte is there, newly arrived.
    reader.Seen(1, 2 * Ms);
    EXPECT_EQ(reader.DueBy(2 * Ms), 0u);
    EXPECT_EQ(reader.NextDueNs(), 3 * Ms);
    EXPECT_EQ(reader.DueBy(100 * Ms), 1u);
    reader.Clear();
    EXPECT_EQ(reader.NextDueNs(), -1);
}

}  // namespace
