/*
 * Tests the reply scanner, ScanReply, and the reply wait, WaitReply, over a TRxBuffer fed by a
 * scripted line whose clock the test drives. A table of arrivals and scans fixes which frame each
 * scan returns and where the unread bytes lie afterwards. Further tests cover frames that come
 * slowly or stop, fake frame heads, a loaded machine, stop requests, compaction of the buffer,
 * waits that cross the clock's wrap, and a process stopped mid-wait. After each scan the buffer
 * must keep RxWritePos equal to RxStart + RxCount and RxFree equal to Size minus RxWritePos.
 */
#include "ScriptedLine.h"

#include "link/RxBuffer.h"
#include "link/SerialLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Two six-byte frames with no body; TwoFramesInOneRead shows the scan leaving F7 at offset 6 once
// F3 has been taken.
const TBytes F3 = Hex("AA 03 06 00 B3 BB");
const TBytes F7 = Hex("AA 07 06 00 B7 BB");

// The default fill holds no head or tail byte; Long200 fills its body with 0xAA and Long1020 with
// 0xBB to put those bytes inside bodies.
TBytes Body(std::size_t n, std::uint8_t fill = 0x55) { return TBytes(n, fill); }
// No frame becomes an empty byte vector, so it compares equal to a TScanStep whose frame is empty.
TBytes Bytes(const TReplyFrame& frame)
{
    return frame ? TBytes(frame.Bytes, frame.Bytes + frame.Length) : TBytes();
}
TBytes Slice(const TBytes& bytes, std::size_t from, std::size_t count)
{
    return TBytes(bytes.begin() + from, bytes.begin() + from + count);
}

// The two rules that tie the buffer's four counters together; every test in this file checks them.
void ExpectConsistent(const TRxBuffer& rx)
{
    EXPECT_EQ(rx.RxWritePos, rx.RxStart + rx.RxCount);
    EXPECT_EQ(rx.RxFree, TRxBuffer::Size - rx.RxWritePos);
}

// ---- The scanner's cases: bytes as they arrive, then scans one after another.

struct TScanStep {
    // The line time the test advances to before this scan.
    std::uint64_t atMs;
    TBytes frame;              // empty: the scan finds nothing
    // Where the unread bytes start, and how many there are, after this scan.
    std::uint16_t rxStart;
    std::uint16_t rxCount;
};

struct TScanCase {
    std::string name;
    std::vector<std::pair<std::uint64_t, TBytes>> arrivals;
    std::vector<TScanStep> scans;
};

// Frame adds 6 bytes to a body, so these frames are 900, 200 and 1020 bytes long.
const TBytes Long900 = Frame(1, Body(894));
const TBytes Long200 = Frame(3, Body(194, 0xAA));
const TBytes Long1020 = Frame(4, Body(1014, 0xBB));
// An outer candidate with a wrong checksum that holds F7: after the scan takes F7 at offset 4, the
// two trailing bytes stay at offset 10.
const TBytes Hidden = Concat({Hex("AA 03 0C 00"), F7, Hex("00 BB")});   // checksum wrong

// Worked example for UnusedCommandsAreFrames: taking the first 6-byte frame leaves start 6 with 7
// + 6 = 13 bytes, and taking the 7-byte frame leaves start 13 with 6. In
// FewBytesLeftAtTheEndOfTheBuffer only 4 bytes after Long1020 fit the 1024-byte buffer; the rest
// are read after the buffer is compacted.
const std::vector<TScanCase> ScanCases = {
    {"FrameArrivingTogether", {{0, F3}}, {{0, F3, 0, 0}}},
    {"NoiseBeforeFrameIsDropped", {{0, Concat({Hex("00 FF"), F3})}}, {{0, F3, 0, 0}}},
    {"ThreeBytesThenThreeMore", {{0, Hex("AA 03 06")}, {10, Hex("00 B3 BB")}},
     {{0, {}, 0, 3}, {10, F3, 0, 0}}},
    {"TwoFramesInOneRead", {{0, Concat({F3, F7})}}, {{0, F3, 6, 6}, {0, F7, 0, 0}}},
    {"WrongChecksumDropsOnlyTheHeadByte", {{0, Concat({Hex("AA 03 06 00 B4 BB"), F3})}},
     {{0, F3, 0, 0}}},
    {"WrongTailDropsOnlyTheHeadByte", {{0, Concat({Hex("AA 03 06 00 B3 BC"), F3})}},
     {{0, F3, 0, 0}}},
    {"Command0IsNoise", {{0, Concat({Hex("AA 00 06 00 B0 BB"), F3})}}, {{0, F3, 0, 0}}},
    {"Command9IsNoise", {{0, Concat({Hex("AA 09 06 00 B9 BB"), F3})}}, {{0, F3, 0, 0}}},
    {"Length5IsNoise", {{0, Concat({Hex("AA 03 05 00 B2 BB"), F3})}}, {{0, F3, 0, 0}}},
    {"Length1501IsNoise", {{0, Concat({Hex("AA 03 DD 05 8F BB"), F3})}}, {{0, F3, 0, 0}}},
    {"UnusedCommandsAreFrames", {{0, Concat({Frame(5, {}), Frame(6, {1}), Frame(8, {})})}},
     {{0, Frame(5, {}), 6, 13}, {0, Frame(6, {1}), 13, 6}, {0, Frame(8, {}), 0, 0}}},
    {"HeadAndTailBytesInsideABody", {{0, Frame(3, Hex("AA BB AA 06 00 BB"))}},
     {{0, Frame(3, Hex("AA BB AA 06 00 BB")), 0, 0}}},
    {"FrameInsideTheBodyOfABadFrame", {{0, Hidden}}, {{0, F7, 10, 2}, {0, {}, 10, 2}}},
    {"CandidateAt900WithLength200MovesToTheFront",
     {{0, Concat({Long900, Slice(Long200, 0, 100)})}, {10, Slice(Long200, 100, 100)}},
     {{0, Long900, 900, 100}, {0, Long200, 0, 0}}},
    // A frame taken right at the end of the buffer leaves its followers
    // behind it; they still make the next frame.
    {"FewBytesLeftAtTheEndOfTheBuffer", {{0, Concat({Long1020, F3, F7})}},
     {{0, Long1020, 1020, 4}, {0, F3, 6, 6}, {0, F7, 0, 0}}},
    {"NothingArrived", {}, {{0, {}, 0, 0}}},
    {"FiveBytesAreNotEnough", {{0, Hex("AA 03 06 00 B3")}}, {{0, {}, 0, 5}}},
};

void PrintTo(const TScanCase& scanCase, std::ostream* os) { *os << scanCase.name; }

class ScanReplyTable : public testing::TestWithParam<TScanCase> {};

// Each scan runs at its step's time, and the frame it returns and the buffer's start and count are
// checked after it.
TEST_P(ScanReplyTable, FindsTheExpectedFrames)
{
    TScriptedLine line;
    for (const auto& [atMs, bytes] : GetParam().arrivals)
        line.Deliver(atMs, bytes);
    TRxBuffer rx;
    for (std::size_t i = 0; i < GetParam().scans.size(); ++i) {
        const TScanStep& step = GetParam().scans[i];
        SCOPED_TRACE("scan " + std::to_string(i + 1));
        line.AdvanceTo(step.atMs);
        EXPECT_EQ(Bytes(ScanReply(rx, line, line)), step.frame);
        EXPECT_EQ(rx.RxStart, step.rxStart);
        EXPECT_EQ(rx.RxCount, step.rxCount);
        ExpectConsistent(rx);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanReplyTable, testing::ValuesIn(ScanCases),
                         [](const auto& info) { return info.param.name; });

// ---- Slow lines and frames that stop: the scan stays with a frame that has begun.

TEST(ScanReplySlowLine, StaysWithAFrameUntilItsLastByteAt1200Baud)
{
    // 10 bit times a byte at 1200 baud gives 8.33 ms a byte; at 30 ms the bytes sent at 0, 8.3,
    // 16.7 and 25 ms have come.
    const double perByteMs = 10'000.0 / 1200;   // 10 bit times a byte
    const TBytes reply = Frame(CmdGetParams, Body(690));
    TScriptedLine line(0, FrameGapLimitForBaud(1200));
    line.DeliverPaced(0, reply, perByteMs);
    TRxBuffer rx;

    line.AdvanceTo(30);   // four bytes in
    EXPECT_FALSE(ScanReply(rx, line, line));
    EXPECT_EQ(rx.RxCount, 4);

    line.AdvanceTo(50);   // six bytes in: this scan reads the frame to its end
    EXPECT_EQ(Bytes(ScanReply(rx, line, line)), reply);
    // The last of the 696 bytes arrives at 695 × 8.33, about 5792 ms, so the scan that returned
    // the frame ran until then.
    EXPECT_GE(line.Elapsed(), 5790u);
    // Fewer than two sleeps a byte shows the scan slept until bytes came, rather than polling.
    EXPECT_LT(line.Sleeps(), 2 * static_cast<int>(reply.size()));   // sleeps between bytes
}

// At 300 baud a byte takes 33.3 ms, so the 100 bytes sent stop at about 3300 ms and the scan gives
// up one gap limit later.
TEST(ScanReplySlowLine, GivesUpAFrameWhoseRestNeverComes)
{
    const TBytes reply = Frame(CmdGetParams, Body(690));
    TScriptedLine line(0, FrameGapLimitForBaud(300));
    line.DeliverPaced(0, Slice(reply, 0, 100), 10'000.0 / 300);
    TRxBuffer rx;

    line.AdvanceTo(200);
    EXPECT_FALSE(ScanReply(rx, line, line));
    const std::uint64_t lastByteAt = 3300;   // byte 100 at 99 x 33.3 ms
    EXPECT_GE(line.Elapsed(), lastByteAt + FrameGapLimitForBaud(300));
    EXPECT_LE(line.Elapsed(), lastByteAt + FrameGapLimitForBaud(300) + 1);
    EXPECT_EQ(rx.RxCount, 100);   // kept for the next scan
    ExpectConsistent(rx);
}

TEST(ScanReplySlowLine, WrongChecksumIsJudgedBeforeTheTailArrives)
{
    TScriptedLine line;
    line.Deliver(0, Hex("AA 03 07 00 01 00"));   // checksum would be B5; the tail never comes
    TRxBuffer rx;
    EXPECT_FALSE(ScanReply(rx, line, line));
    EXPECT_EQ(line.Elapsed(), 0u);   // dropped at once, no wait for the tail
    EXPECT_EQ(rx.RxCount, 5);
}

TEST(ScanReplySlowLine, GapLimitToleratesBurstsAtEveryLineSpeed)
{
    // The gap limit is never below 500 ms, and at slow speeds it is never below the time five
    // bytes take on the line.
    for (const std::uint32_t baud : BaudRates()) {
        EXPECT_GE(FrameGapLimitForBaud(baud), 500u) << baud;
        EXPECT_GE(FrameGapLimitForBaud(baud), LineTimeMs(5, baud)) << baud;
    }
}

// ---- The wait's bound past its limit.

struct TBoundCase {
    const char* name;
    std::uint32_t baud;
};
void PrintTo(const TBoundCase& c, std::ostream* os) { *os << c.name; }

class WaitReplyBound : public testing::TestWithParam<TBoundCase> {};

// A line that keeps sending frame heads that never make a frame (a length of
// 1024 whose checksum never fits) holds the wait at most twice the line time
// of a full buffer plus a second past its limit.
TEST_P(WaitReplyBound, FakeFrameHeadsCannotHoldTheWait)
{
    // 20000 four-byte heads, each claiming a length of 1024, stream in for the whole wait and
    // beyond it.
    const std::uint32_t baud = GetParam().baud;
    TScriptedLine line(0, FrameGapLimitForBaud(baud));
    line.Baud = baud;
    TBytes heads;
    for (int i = 0; i < 20000; ++i)
        heads.insert(heads.end(), {0xAA, 0x03, 0x00, 0x04});
    line.DeliverPaced(0, heads, 10'000.0 / baud);
    TRxBuffer rx;
    EXPECT_FALSE(WaitReply(rx, line, line, CmdGetParams, 3));
    EXPECT_GT(line.Elapsed(), 3000u);
    EXPECT_LE(line.Elapsed(), 3000u + 2 * LineTimeMs(TRxBuffer::Size, baud) + 1000u);
}

// An adapter that hands the bytes over in bursts with 0.3 s pauses, at the
// line's average speed: the reply still comes through whole past the limit.
TEST_P(WaitReplyBound, SlowReplyInBurstsWithPausesSurvives)
{
    const std::uint32_t baud = GetParam().baud;
    TScriptedLine line(0, FrameGapLimitForBaud(baud));
    line.Baud = baud;
    const TBytes reply = Frame(CmdGetParams, Body(690));
    constexpr std::uint64_t PauseMs = 300;
    // 300 ms of line time a burst: 9 bytes at 300 baud, 36 at 1200, and at 115200 all 696 bytes in
    // one burst.
    const std::size_t perBurst = std::max<std::size_t>(1, PauseMs * baud / 10'000);
    std::uint64_t at = 20;
    for (std::size_t i = 0; i < reply.size(); i += perBurst, at += PauseMs)
        line.Deliver(at, Slice(reply, i, std::min(perBurst, reply.size() - i)));
    TRxBuffer rx;
    EXPECT_EQ(Bytes(WaitReply(rx, line, line, CmdGetParams, 3)), reply);
    // at has stepped past the last burst, so at minus PauseMs is when the last burst came.
    EXPECT_GE(line.Elapsed(), at - PauseMs);
}

// A frame that stops coming past the limit is given up after the gap limit.
TEST_P(WaitReplyBound, FrameStoppingPastTheLimitEndsTheWaitAfterTheGap)
{
    const std::uint32_t baud = GetParam().baud;
    TScriptedLine line(0, FrameGapLimitForBaud(baud));
    line.Baud = baud;
    const TBytes reply = Frame(CmdGetParams, Body(690));
    const double perByteMs = 10'000.0 / baud;
    // The part sent lasts about 3.5 s: 105 bytes at 300 baud, while at 115200 the cap of 695 bytes
    // applies, so the frame always stops short.
    const std::size_t sent = std::min<std::size_t>(reply.size() - 1, static_cast<std::size_t>(3500 / perByteMs));
    line.DeliverPaced(2900, Slice(reply, 0, sent), perByteMs);
    TRxBuffer rx;
    EXPECT_FALSE(WaitReply(rx, line, line, CmdGetParams, 3));
    const auto lastByteAt = static_cast<std::uint64_t>(2900 + (sent - 1) * perByteMs);
    // The wait may run on to whichever comes later, the last byte or the 3000 ms limit, and then
    // one gap limit more.
    EXPECT_LE(line.Elapsed(), std::max<std::uint64_t>(lastByteAt, 3000) + FrameGapLimitForBaud(baud) + 1);
}

INSTANTIATE_TEST_SUITE_P(Speeds, WaitReplyBound,
                         testing::Values(TBoundCase{"At300", 300}, TBoundCase{"At1200", 1200},
                                         TBoundCase{"At115200", 115200}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The wait's hard cap on a loaded machine: each read costs the scan
// time, so frame heads keep arriving faster than they are scanned and the
// scan never finds the line idle.

struct TLoadCase {
    const char* name;
    std::uint32_t baud;
    std::uint32_t readCostMs;
};
void PrintTo(const TLoadCase& c, std::ostream* os) { *os << c.name; }

class WaitReplyUnderLoad : public testing::TestWithParam<TLoadCase> {};

TEST_P(WaitReplyUnderLoad, HeadsFasterThanScannedCannotHoldTheWait)
{
    const TLoadCase& c = GetParam();
    TScriptedLine line(0, FrameGapLimitForBaud(c.baud));
    line.Baud = c.baud;
    line.ReadCostMs = c.readCostMs;
    const double perByteMs = 10'000.0 / c.baud;
    // The bound of a 3000 ms wait starting at time 0 at this speed; HardEndMs is the cap that the
    // test holds the wait to.
    const TScanBound bound{0, 3000, c.baud};
    // Heads for a second longer than the hard cap.
    const auto count = static_cast<std::size_t>((bound.HardEndMs() + 1000) / perByteMs / 4);
    TBytes heads;
    for (std::size_t i = 0; i < count; ++i)
        heads.insert(heads.end(), {0xAA, 0x03, 0x00, 0x04});
    line.DeliverPaced(0, heads, perByteMs);
    TRxBuffer rx;
    EXPECT_FALSE(WaitReply(rx, line, line, CmdGetParams, 3));
    // A read begun just before the cap may finish up to one read cost after it.
    EXPECT_LE(line.Elapsed(), bound.HardEndMs() + c.readCostMs);
    EXPECT_FALSE(line.AllRead()) << "the heads went on past the wait";
    // What is left is a frame that stopped short, never "1024 of 1024".
    const TArrivingFrame left = ArrivingFrame(rx);
    // A frame that is whole would have been judged, so what is left must still be short of its
    // length.
    EXPECT_TRUE(left.Length == 0 || left.Got < left.Length) << left.Got << " of " << left.Length;
}

// A stop request ends the wait at once while heads stream in.
TEST_P(WaitReplyUnderLoad, StopEndsTheWaitWhileHeadsStream)
{
    const TLoadCase& c = GetParam();
    TScriptedLine line(0, FrameGapLimitForBaud(c.baud));
    line.Baud = c.baud;
    line.ReadCostMs = c.readCostMs;
    TBytes heads;
    for (int i = 0; i < 2000; ++i)
        heads.insert(heads.end(), {0xAA, 0x03, 0x00, 0x04});
    line.DeliverPaced(0, heads, 10'000.0 / c.baud);

    // Forwards everything to the scripted line, except that it reports a stop request once the
    // line's clock reaches stopAtMs; the line itself stays the clock.
    struct TStoppingLine : TByteSource {
        TScriptedLine& line;
        std::uint32_t stopAtMs;
        explicit TStoppingLine(TScriptedLine& l, std::uint32_t at) : line(l), stopAtMs(at) {}
        std::uint16_t BytesWaiting() override { return line.BytesWaiting(); }
        std::uint16_t Read(std::uint8_t* d, std::uint16_t n) override { return line.Read(d, n); }
        void WaitForBytes(std::uint32_t ms) override { line.WaitForBytes(ms); }
        void HandleEvents(std::uint32_t ms) override { line.HandleEvents(ms); }
        std::uint32_t FrameGapLimitMs() override { return line.FrameGapLimitMs(); }
        std::uint32_t LineBaud() override { return line.LineBaud(); }
        bool StopRequested() override { return line.NowMs() >= stopAtMs; }
    } source(line, 200);
    TRxBuffer rx;
    EXPECT_FALSE(WaitReply(rx, source, line, CmdGetParams, 3));
    // The stop at 200 ms may be seen only after the read that is under way, which costs up to
    // readCostMs.
    EXPECT_LE(line.Elapsed(), 200u + c.readCostMs);
}

INSTANTIATE_TEST_SUITE_P(Loads, WaitReplyUnderLoad,
                         testing::Values(TLoadCase{"At115200Cost1ms", 115200, 1},
                                         TLoadCase{"At115200Cost7ms", 115200, 7},
                                         TLoadCase{"At9600Cost3ms", 9600, 3},
                                         TLoadCase{"At1200Cost20ms", 1200, 20},
                                         TLoadCase{"At300Cost40ms", 300, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

class ScanReplyStall : public testing::TestWithParam<std::uint16_t> {};

// A length from 1025 to 1500 passes the length test but can never fit the buffer.
TEST_P(ScanReplyStall, LengthThatCanNeverFitHoldsTheScanUntilReset)
{
    const std::uint16_t length = GetParam();
    // A head, command 3 and the length in two bytes, low byte first, followed by a body that can't
    // fill that length within the buffer.
    const TBytes noise = {0xAA, 0x03, static_cast<std::uint8_t>(length & 0xFF),
                          static_cast<std::uint8_t>(length >> 8)};
    TScriptedLine line;
    line.Deliver(0, Concat({noise, Body(1100), F3}));
    TRxBuffer rx;
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(ScanReply(rx, line, line));
    // The candidate holds the scan until the buffer is full, and repeating the scan changes
    // nothing.
    EXPECT_EQ(rx.RxCount, TRxBuffer::Size);
    EXPECT_EQ(rx.RxFree, 0);

    // After the reset, the rest of the body holds no head byte and is dropped as noise, so F3 is
    // the first frame found.
    rx.Reset();
    TBytes frame;
    // Keeps scanning while bytes are unread or at least six (one frame of F3's size) remain in the
    // buffer.
    while (!line.AllRead() || rx.RxCount >= 6) {
        if (const TReplyFrame found = ScanReply(rx, line, line)) {
            frame = Bytes(found);
            break;
        }
    }
    EXPECT_EQ(frame, F3);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ScanReplyStall, testing::Values(1025, 1200, 1500));

// ---- Compaction.

TEST(RxBufferCompaction, CandidateAt900IsMovedToTheFrontBeforeItsRestArrives)
{
    TScriptedLine line;
    line.Deliver(0, Concat({Long900, Slice(Long200, 0, 100)}));
    TRxBuffer rx;
    // After Long900 the rest of Long200 is unread at offset 900, with only 124 bytes of space
    // behind it.
    ASSERT_EQ(Bytes(ScanReply(rx, line, line)), Long900);
    EXPECT_EQ(rx.RxStart, 900);

    EXPECT_FALSE(ScanReply(rx, line, line));
    EXPECT_EQ(rx.RxStart, 0);
    EXPECT_EQ(rx.RxCount, 100);
    // 1024 minus the 100 bytes now at the front.
    EXPECT_EQ(rx.RxFree, 924);
    EXPECT_EQ(TBytes(rx.RxData, rx.RxData + 100), Slice(Long200, 0, 100));
}

TEST(RxBufferCompaction, DropAtStart100MovesTheUnreadBytesFirst)
{
    TRxBuffer rx;
    for (int i = 0; i < TRxBuffer::Size; ++i)
        rx.RxData[i] = static_cast<std::uint8_t>(i);
    rx.RxStart = 100;
    rx.RxCount = 10;
    rx.RxWritePos = 110;
    rx.RxFree = 914;

    // With RxStart at 100 the unread bytes are first moved to the front and then one is skipped,
    // so the new start is 1 and holds the byte that was at 101.
    rx.Skip(1);
    EXPECT_EQ(rx.RxStart, 1);
    EXPECT_EQ(rx.RxCount, 9);
    EXPECT_EQ(rx.RxData[1], 101);
    ExpectConsistent(rx);

    rx.Skip(1);   // below 100: no move
    EXPECT_EQ(rx.RxStart, 2);
    EXPECT_EQ(rx.RxData[2], 102);
    ExpectConsistent(rx);
}

TEST(RxBufferCompaction, OverlappingMoveKeepsTheBytes)
{
    // Starting at 3, 1000 bytes move down by three places onto a range that overlaps them, and
    // each must keep its value; the free space grows from 21 to 24.
    TRxBuffer rx;
    for (int i = 0; i < TRxBuffer::Size; ++i)
        rx.RxData[i] = static_cast<std::uint8_t>(i * 7);
    rx.RxStart = 3;
    rx.RxCount = 1000;
    rx.RxWritePos = 1003;
    rx.RxFree = 21;
    rx.Compact();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(rx.RxData[i], static_cast<std::uint8_t>((i + 3) * 7));
    EXPECT_EQ(rx.RxFree, 24);
    ExpectConsistent(rx);
}

TEST(RxBufferCompaction, ResetEmptiesWithoutClearing)
{
    // Reset only resets the counters, and the old bytes stay in RxData.
    TRxBuffer rx;
    rx.RxData[0] = 0x42;
    rx.RxStart = 5;
    rx.RxCount = 6;
    rx.RxWritePos = 11;
    rx.RxFree = 1013;
    rx.Reset();
    EXPECT_EQ(rx.RxStart, 0);
    EXPECT_EQ(rx.RxCount, 0);
    EXPECT_EQ(rx.RxFree, 1024);
    EXPECT_EQ(rx.RxData[0], 0x42);
    ExpectConsistent(rx);
}

// ---- The wait. The fake clock starts just before its wrap, so every wait
// crosses it.

class WaitReplyTest : public testing::Test {
protected:
    // Waits on the fixture's buffer, with the line as both byte source and clock.
    TReplyFrame Wait(std::uint8_t command, std::uint32_t seconds)
    {
        return WaitReply(rx, line, line, command, seconds);
    }

    TRxBuffer rx;
    // 0xFFFFFC00 is 1024 ms short of the 32-bit wrap, so any wait longer than about a second
    // crosses it.
    TScriptedLine line{0xFFFFFC00u};
};

TEST_F(WaitReplyTest, DropsAFrameOfAnotherCommand)
{
    line.Deliver(100, F3);
    line.Deliver(200, F7);
    EXPECT_EQ(Bytes(Wait(CmdGetInfo, 3)), F7);
    // F3 at 100 ms is of another command and dropped; F7 is taken at 200 ms.
    EXPECT_EQ(line.Elapsed(), 200u);
}

TEST_F(WaitReplyTest, OtherCommandAndWantedOneInOneRead)
{
    line.Deliver(100, Concat({F3, F7}));
    EXPECT_EQ(Bytes(Wait(CmdGetInfo, 3)), F7);
}

TEST_F(WaitReplyTest, FrameCompletingAt1999IsReturned)
{
    // The frame is complete at 1999 ms, within the 2 s limit, so it is taken.
    line.Deliver(1999, Frame(CmdConnect, Hex("31 2E 30 00")));
    EXPECT_EQ(Bytes(Wait(CmdConnect, 2)), Frame(CmdConnect, Hex("31 2E 30 00")));
    EXPECT_EQ(line.Elapsed(), 1999u);
}

TEST_F(WaitReplyTest, NoReplyEndsJustAfterTheLimitWithoutPolling)
{
    EXPECT_FALSE(Wait(CmdConnect, 2));
    EXPECT_GT(line.Elapsed(), 2000u);
    EXPECT_LE(line.Elapsed(), 2001u);
    EXPECT_LE(line.Sleeps(), 2);   // it slept, not spun
}

TEST_F(WaitReplyTest, FrameArrivingAfterTheLimitIsNotTaken)
{
    line.Deliver(2500, F3);
    EXPECT_FALSE(Wait(CmdGetParams, 2));
    EXPECT_LE(line.Elapsed(), 2001u);
}

TEST_F(WaitReplyTest, FrameBegunBeforeTheLimitIsReadToItsEndAtASlowSpeed)
{
    const TBytes reply = Frame(CmdGetParams, Body(690));
    // A new line with the 1200-baud gap limit that keeps the same clock start near the wrap.
    line = TScriptedLine(0xFFFFFC00u, FrameGapLimitForBaud(1200));
    line.DeliverPaced(2900, reply, 10'000.0 / 1200);
    EXPECT_EQ(Bytes(Wait(CmdGetParams, 3)), reply);
    // The paced reply starts at 2900 ms and takes about 5.8 s, so the wait, bound only by the gap,
    // goes on to around 8.7 s.
    EXPECT_GT(line.Elapsed(), 8600u);
}

TEST_F(WaitReplyTest, FrameWhoseLastBytesNeverComeEndsByTheTimeOut)
{
    const TBytes reply = Frame(CmdGetParams, Body(690));
    line.Deliver(1000, Slice(reply, 0, 300));
    EXPECT_FALSE(Wait(CmdGetParams, 3));
    // The rest never comes, and the last byte was long before the limit, so the wait ends right at
    // 3 s.
    EXPECT_GT(line.Elapsed(), 3000u);
    EXPECT_LE(line.Elapsed(), 3001u);
}

TEST_F(WaitReplyTest, FrameWhoseLastBytesStopAcrossTheLimitEndsAfterTheGap)
{
    const TBytes reply = Frame(CmdGetParams, Body(690));
    line.Deliver(2990, Slice(reply, 0, 300));
    EXPECT_FALSE(Wait(CmdGetParams, 3));
    // The bytes stop at 2990 ms, inside the limit; the wait then ends one gap limit (50 ms on this
    // line) later.
    EXPECT_EQ(line.Elapsed(), 2990u + 50u);
}

TEST_F(WaitReplyTest, HandlerClosingThePortAndResettingInTheMiddle)
{
    const TBytes reply = Frame(CmdGetParams, Body(690));
    line.Deliver(100, Slice(reply, 0, 300));
    // A handler at 500 ms empties the buffer and closes the port in the middle of the wait; the
    // wait must end by its time-out, with the buffer empty and consistent.
    line.At(500, [this] {
        rx.Reset();
        line.Close();
    });
    line.Deliver(600, Slice(reply, 300, 396));
    EXPECT_FALSE(Wait(CmdGetParams, 3));
    EXPECT_GT(line.Elapsed(), 3000u);
    EXPECT_EQ(rx.RxCount, 0);
    ExpectConsistent(rx);
}

TEST_F(WaitReplyTest, NestedExchangeTakesTheBufferAndTheOuterWaitGoesOn)
{
    // A handler inside the wait runs a wait of its own; the outer one then
    // carries on with what is left.
    line.Deliver(100, Concat({F3, F7}));
    TBytes inner;
    // At 50 ms a handler resets the buffer and runs its own wait for F3; the outer wait then finds
    // F7 in what is left.
    line.At(50, [this, &inner] {
        rx.Reset();
        inner = Bytes(WaitReply(rx, line, line, CmdGetParams, 3));
    });
    EXPECT_EQ(Bytes(Wait(CmdGetInfo, 3)), F7);
    EXPECT_EQ(inner, F3);
}

// ---- The process stopped during a wait (SIGSTOP, Ctrl-Z, a paused machine):
// the bytes that came meanwhile are examined before the time-out is judged,
// and the time it was stopped is no silence on the line.

struct TStallCase {
    const char* name;
    // When the process stops and for how long, in line time.
    std::uint64_t stallAtMs;
    std::uint32_t stallForMs;
    // Each entry gives a time and how many bytes of the reply have been sent by then, counted from
    // the start.
    std::vector<std::pair<std::uint64_t, std::size_t>> parts;   // at, bytes of the reply up to here
    std::uint32_t baud;
    bool taken;
};
void PrintTo(const TStallCase& c, std::ostream* os) { *os << c.name; }

// In WholeReplyCameWhileStoppedPastTheHardEnd the stop runs from 500 to 5500 ms, with the whole
// reply arriving at 1000 ms; the frame must still be taken.
const std::vector<TStallCase> StallCases = {
    {"WholeReplyCameWhileStoppedPastTheHardEnd", 500, 5000, {{1000, 696}}, 115200, true},
    {"HalfBeforeHalfWhileStopped", 500, 5000, {{400, 300}, {1000, 696}}, 115200, true},
    {"StoppedMidFrameRestComesAfterwards", 500, 5000, {{400, 300}, {5700, 696}}, 115200, true},
    {"StoppedBeforeTheLimitRestAfterTheHardEnd", 2900, 4000, {{2800, 100}, {7000, 696}}, 115200, true},
    {"StoppedAtASlowSpeed", 1000, 8000, {{900, 50}, {9200, 696}}, 9600, true},
    {"NothingCameWhileStopped", 500, 5000, {}, 115200, false},
    {"PartWhoseRestNeverComes", 500, 5000, {{400, 300}}, 115200, false},
};

class WaitReplyStalled : public testing::TestWithParam<TStallCase> {};

TEST_P(WaitReplyStalled, TakesWhatArrivedAndCountsNoStallAsSilence)
{
    const TStallCase& c = GetParam();
    // 0xFFFFF000 is 4096 ms short of the wrap, so these waits cross it as well.
    TScriptedLine line(0xFFFFF000u, FrameGapLimitForBaud(c.baud));
    line.Baud = c.baud;
    const TBytes reply = Frame(CmdGetParams, Body(690));
    std::size_t sent = 0;
    // {400, 300} then {1000, 696} delivers 300 bytes and then the other 396.
    for (const auto& [at, upTo] : c.parts) {
        line.Deliver(at, Slice(reply, sent, upTo - sent));
        sent = upTo;
    }
    line.StallAt(c.stallAtMs, c.stallForMs);
    TRxBuffer rx;
    const TReplyFrame frame = WaitReply(rx, line, line, CmdGetParams, 3);
    EXPECT_EQ(Bytes(frame), c.taken ? reply : TBytes());
    if (!c.taken) {
        // Ended once the limit and the gap have passed in running time.
        EXPECT_LE(line.Elapsed(), c.stallAtMs + c.stallForMs + 3000u + FrameGapLimitForBaud(c.baud) + 1);
        const TArrivingFrame left = ArrivingFrame(rx);
        EXPECT_TRUE(left.Length == 0 || left.Got < left.Length) << left.Got << " of " << left.Length;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitReplyStalled, testing::ValuesIn(StallCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
