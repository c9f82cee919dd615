// The traffic trace of exchanges on a fake link, compared line by line: what
// goes out, what comes back, what the scanner drops and why, and every wait;
// the secrets of a record masked wherever its bytes show.

#include "FakeLink.h"

#include "link/Exchanges.h"
#include "link/TraceLog.h"
#include "link/WireFrame.h"
#include "params/FieldText.h"
#include "params/ParamRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Takes the text callbacks of the exchanges and discards them, so only the trace is checked.
void Ignore(const QString&) {}

// An open fake link with a trace whose clock starts at 14:02:33.500.
struct TTracedLink {
    // Declared before the trace: members are built in declaration order, and the trace's
    // initializer reads link.NowMs().
    TFakeLink link;
    QStringList lines;
    // Each event's lines are appended to lines in the order the trace emits them, so a case can
    // compare the whole sequence.
    TTraceLog trace{link.NowMs(), QTime(14, 2, 33, 500), [this](const QStringList& event) { lines += event; }};

    // The tap is attached only after Open, so the lines each case compares begin with what the
    // case itself runs.
    TTracedLink()
    {
        TLineSettings line;
        line.PortText = QStringLiteral("com1");
        line.Baud = 115200;
        (void)link.Open(line);
        link.SetTap(&trace);
    }
};

// The record starts zeroed, so the copied strings need no terminator. The APN is set as a plain
// field that must stay visible next to the masked ones.
TParamRecord RecordWithSecrets()
{
    TParamRecord record{};
    std::memcpy(BlockBytes(record) + Field("ppp_password").offset, "hunter2", 7);
    std::memcpy(BlockBytes(record) + Field("sim_pin").offset, "1234", 4);
    std::memcpy(BlockBytes(record) + Field("apn").offset, "cmnet", 5);
    return record;
}

TBytes RecordBytes(const TParamRecord& record)
{
    // kParamRecordSize bytes of the block. Framed, that is the 696-byte frame the record tests
    // expect (AA 03 B8 02: 0x02B8 = 690 + 6).
    return TBytes(BlockBytes(record), BlockBytes(record) + kParamRecordSize);
}

// The checksum is the low byte of the sum of the bytes before it: AA+07+08+00+41+42 = 0x13C, so
// 3C.
TBytes InfoFrame() { return Frame(CmdGetInfo, Hex("41 42")); }   // AA 07 08 00 41 42 3C BB

// ----- exchanges with short replies, every line -----------------------------

struct TTraceCase {
    // Shown as the test's name through PrintTo and the name generator.
    const char* name;
    // Queues the link's answer, if any, then runs one exchange.
    std::function<void(TTracedLink&)> run;
    QStringList expected;
};

void PrintTo(const TTraceCase& c, std::ostream* os) { *os << c.name; }

// Only the trace is checked, so the step's result is dropped.
void RunInfo(TTracedLink& t) { (void)GetInfoStep(t.link); }

// The lines of the device information request and its wait's start, then these.
QStringList AfterInfoRequest(const QStringList& lines)
{
    // Every case sends the request and starts its wait at the trace's start time, 14:02:33.500,
    // before any answer comes in.
    return QStringList{
               "14:02:33.500  ->  AA 07 06 00 B7 BB        get device information",
               "14:02:33.500  ..  wait up to 3 s for device information",
           }
        + lines;
}

// Answers come in 5 ms after the request (.505). A wait of 3 s times out at 36.501, 3001 ms after
// it started.
const TTraceCase TraceCases[] = {
    {"InfoReply",
     [](TTracedLink& t) {
         t.link.Answer(InfoFrame());
         RunInfo(t);
     },
     AfterInfoRequest({
      "14:02:33.505  <   8 bytes read",
      "14:02:33.505  <-  AA 07 08 00 41 42 3C BB  device information",
      "14:02:33.505  ..  wait ended: device information taken",
     })},
    {"NoiseAndAFrameNotAwaitedBetweenFrames",
     [](TTracedLink& t) {
         // 2 noise bytes + a 6-byte frame with an empty body + 1 byte + the 8-byte info frame =
         // the 17 bytes read. A frame nobody waits for is shown, then dropped.
         t.link.Answer(Concat({Hex("0D 0A"), Frame(5, {}), Hex("00"), InfoFrame()}));
         RunInfo(t);
     },
     AfterInfoRequest({
      "14:02:33.505  <   17 bytes read",
      "14:02:33.505  xx  0D 0A                    2 bytes dropped: no head byte",
      "14:02:33.505  <-  AA 05 06 00 B5 BB        command 5 (not awaited: dropped)",
      "14:02:33.505  xx  00                       1 byte dropped: no head byte",
      "14:02:33.505  <-  AA 07 08 00 41 42 3C BB  device information",
      "14:02:33.505  ..  wait ended: device information taken",
     })},
    {"SplitFrame",
     [](TTracedLink& t) {
         // The expected trace folds the eight reads into one line and dates the frame at its last
         // byte, .575.
         t.link.Answer(InfoFrame(), 5, 10);
         RunInfo(t);
     },
     AfterInfoRequest({
      "14:02:33.505  <   8 bytes read (8 reads, the last at 14:02:33.575)",
      "14:02:33.575  <-  AA 07 08 00 41 42 3C BB  device information",
      "14:02:33.575  ..  wait ended: device information taken",
     })},
    {"BadChecksum",
     [](TTracedLink& t) {
         // Only the head byte goes for a bad checksum. The 7 bytes behind it are scanned again,
         // and none of them is AA, so they drop as noise.
         t.link.Answer(Concat({Hex("AA 07 08 00 41 42 B5 BB"), InfoFrame()}));
         RunInfo(t);
     },
     AfterInfoRequest({
      "14:02:33.505  <   16 bytes read",
      "14:02:33.505  xx  AA                       1 byte dropped: bad checksum B5 (the bytes sum to 3C) of a frame of 8 bytes (command 7)",
      "14:02:33.505  xx  07 08 00 41 42 B5 BB     7 bytes dropped: no head byte",
      "14:02:33.505  <-  AA 07 08 00 41 42 3C BB  device information",
      "14:02:33.505  ..  wait ended: device information taken",
     })},
    {"BadTail",
     [](TTracedLink& t) {
         // The tail BC replaces BB. The scanner drops the head again and rescans the rest.
         t.link.Answer(Concat({Hex("AA 07 08 00 41 42 3C BC"), InfoFrame()}));
         RunInfo(t);
     },
     AfterInfoRequest({
      "14:02:33.505  <   16 bytes read",
      "14:02:33.505  xx  AA                       1 byte dropped: bad tail byte BC of a frame of 8 bytes (command 7)",
      "14:02:33.505  xx  07 08 00 41 42 3C BC     7 bytes dropped: no head byte",
      "14:02:33.505  <-  AA 07 08 00 41 42 3C BB  device information",
      "14:02:33.505  ..  wait ended: device information taken",
     })},
    {"BadLength",
     [](TTracedLink& t) {
         // A length of 5 is below the 6 bytes of the smallest frame, so the head is refused at
         // once, without waiting for more bytes.
         t.link.Answer(Concat({Hex("AA 07 05 00"), InfoFrame()}));
         RunInfo(t);
     },
     AfterInfoRequest({
      "14:02:33.505  <   12 bytes read",
      "14:02:33.505  xx  AA                       1 byte dropped: bad length 5",
      "14:02:33.505  xx  07 05 00                 3 bytes dropped: no head byte",
      "14:02:33.505  <-  AA 07 08 00 41 42 3C BB  device information",
      "14:02:33.505  ..  wait ended: device information taken",
     })},
    {"TimeOut",
     [](TTracedLink& t) { RunInfo(t); },
     AfterInfoRequest({
      "14:02:36.501  ..  wait ended: timed out, no device information within 3 s",
     })},
    {"SilenceInsideAFrame",
     [](TTracedLink& t) {
         // Five of the eight bytes come in. The half frame is dropped only when the wait times
         // out, just before the wait's end line.
         t.link.Answer(Hex("AA 07 08 00 41"));
         RunInfo(t);
     },
     AfterInfoRequest({
      "14:02:33.505  <   5 bytes read",
      "14:02:36.501  xx  AA 07 08 00 41           5 bytes dropped: silence inside a frame of 8 bytes (command 7)",
      "14:02:36.501  ..  wait ended: timed out, no device information within 3 s",
     })},
    {"SwitchCommand",
     [](TTracedLink& t) {
         // An 8-byte version body makes a 14-byte (0x0E) reply. The trace shows the version up to
         // its first zero.
         t.link.Answer(Frame(CmdConnect, TBytes{'V', '2', '.', '6', 0, 0, 0, 0}));
         (void)ConnectOnOpenPort(t.link, QStringLiteral("+\x01+"), Ignore);
     },
     {
      "14:02:33.500  ->  2B 01 2B 00 00 00        switch command \"+.+...\"",
      "14:02:33.500  ..  wait up to 2 s for connect reply",
      "14:02:33.505  <   14 bytes read",
      "14:02:33.505  <-  AA 01 0E 00 56 32 2E 36 00 00 00 00 A5 BB  connect reply, version \"V2.6\"",
      "14:02:33.505  ..  wait ended: connect reply taken",
     }},
};

class TraceLines : public testing::TestWithParam<TTraceCase> {};

TEST_P(TraceLines, AreAsExpected)
{
    TTracedLink t;
    GetParam().run(t);
    // The traces are joined into single strings, so a failure prints both traces whole.
    EXPECT_EQ(t.lines.join(QLatin1Char('\n')).toStdString(), GetParam().expected.join(QLatin1Char('\n')).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Table, TraceLines, testing::ValuesIn(TraceCases),
                         [](const testing::TestParamInfo<TTraceCase>& info) { return info.param.name; });

// Each read ends a run of dropped bytes: noise that goes on and on is shown
// as it comes, a buffer's worth at a time.
TEST(TraceNoise, LongNoiseIsShownAsItComes)
{
    TTracedLink t;
    // 5000 bytes with no head byte: the reads shown, 1024 + 3 × 1000 + 976, add up to 5000.
    t.link.Answer(TBytes(5000, 0x55));
    RunInfo(t);
    QStringList events;
    // Lines starting with a space continue a dump, so skipping them keeps one line per event.
    for (const QString& line : t.lines)
        if (!line.startsWith(QLatin1Char(' ')))
            events << line;
    // The drops add up to 1019 + 3000 + 976 + 5 = 5000. The last 5 bytes are held back until the
    // timeout drops them as silence.
    EXPECT_EQ(events.join(QLatin1Char('\n')).toStdString(), QStringList({
                          "14:02:33.500  ->  AA 07 06 00 B7 BB        get device information",
                          "14:02:33.500  ..  wait up to 3 s for device information",
                          "14:02:33.505  <   1024 bytes read",
                          "14:02:33.505  xx  55 55 55 55 ... (1019 bytes)  1019 bytes dropped: no head byte",
                          "14:02:33.505  <   1000 bytes read",
                          "14:02:33.505  xx  55 55 55 55 ... (1000 bytes)  1000 bytes dropped: no head byte",
                          "14:02:33.505  <   1000 bytes read",
                          "14:02:33.505  xx  55 55 55 55 ... (1000 bytes)  1000 bytes dropped: no head byte",
                          "14:02:33.505  <   1000 bytes read",
                          "14:02:33.505  xx  55 55 55 55 ... (1000 bytes)  1000 bytes dropped: no head byte",
                          "14:02:33.505  <   976 bytes read",
                          "14:02:33.505  xx  55 55 55 55 ... (976 bytes)  976 bytes dropped: no head byte",
                          "14:02:36.501  xx  55 55 55 55 55           5 bytes dropped: silence inside a frame",
                          "14:02:36.501  ..  wait ended: timed out, no device information within 3 s",
                      }).join(QLatin1Char('\n')).toStdString());
}

// A line streaming broken frame heads: one spell of noise as long as the
// wait lasts. Its first reads and drops are shown, the rest counted in one
// line, so the trace has as many lines for a million heads as for a thousand.
struct TStreamCase {
    const char* name;
    int heads;
};
void PrintTo(const TStreamCase& c, std::ostream* os) { *os << c.name; }

class TraceNoiseStream : public testing::TestWithParam<TStreamCase> {};

TEST_P(TraceNoiseStream, StaysBoundedAndCountsEveryByte)
{
    QStringList lines;
    // A trace with no link: every event is fed in by hand with its own time in ms.
    TTraceLog trace(0, QTime(14, 2, 33, 500), [&lines](const QStringList& event) { lines += event; });
    trace.WaitStarted(0, CmdGetParams, 3);
    // A head of a 1024-byte frame, dropped once its checksum is in.
    TBytes candidate = Hex("AA 03 00 04");
    // Length bytes 00 04 give 0x0400 = 1024, so the head claims a 1024-byte frame.
    candidate.resize(1024, 0x11);
    const TBytes head(candidate.begin(), candidate.begin() + 4);
    for (int i = 0; i < GetParam().heads; ++i) {
        // A million heads spread over 10000 ms. The wait's end at 4200 comes after them all.
        const auto ms = static_cast<std::uint32_t>(i / 100);
        trace.Received(ms, head.data(), 4);
        // Each head costs one bad-checksum drop of its AA and one no-head drop of the three bytes
        // after it.
        trace.Dropped(ms, candidate.data(), 1, 1023, TDropReason::BadChecksum);
        trace.Dropped(ms, candidate.data() + 1, 3, 3, TDropReason::NoHead);
    }
    trace.WaitEnded(4200, CmdGetParams, TWaitEnd::TimedOut);
    trace.WaitStarted(4200, CmdGetInfo, 3);
    trace.Received(4201, head.data(), 4);
    trace.Dropped(4201, head.data() + 1, 3, 3, TDropReason::NoHead);
    trace.Flush();

    // The bound is the same for a thousand heads and a million: the lines do not grow with the
    // noise.
    EXPECT_LE(lines.size(), 40);
    const QString text = lines.join(QLatin1Char('\n'));
    // With 1000 heads, hiddenHeads is 989: 3959 bytes dropped (2970 no head, 989 bad checksum),
    // and 3956 bytes read in 989 reads. The +3 is the 11th head's unshown three-byte drop.
    const int hiddenHeads = GetParam().heads - 11;   // 32 events shown: 10 heads and the 11th's read and drop
    EXPECT_TRUE(text.contains(QStringLiteral("more noise up to here, not shown one by one: %1 bytes dropped (%2 no head byte, %3 bad checksum); %4 bytes read in %5 reads")
                                  .arg(4 * hiddenHeads + 3).arg(3 * hiddenHeads + 3).arg(hiddenHeads).arg(4 * hiddenHeads).arg(hiddenHeads)))
        << text.toStdString();
    // A new wait begins a new spell, shown in full again.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("3 bytes dropped: no head byte"))) << lines.last().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lengths, TraceNoiseStream,
                         testing::Values(TStreamCase{"AThousandHeads", 1000}, TStreamCase{"AMillionHeads", 1000000}),
                         [](const testing::TestParamInfo<TStreamCase>& info) { return info.param.name; });

// A handler that runs inside the wait may take the tap away and destroy it
// (the window closing): nothing reaches it afterwards.
TEST(TraceNoise, ATapTakenAwayInsideAWaitHearsNothingMore)
{
    TFakeLink link;
    (void)link.Open(TLineSettings{});
    QStringList lines;
    // The trace lives on the heap, so the handler can destroy it while the wait is still running.
    auto trace = std::make_unique<TTraceLog>(0, QTime(0, 0), [&lines](const QStringList& event) { lines += event; });
    link.SetTap(trace.get());
    link.Answer(InfoFrame(), 100, 10);
    // At 50 ms, inside the wait, the tap is detached before the trace is destroyed.
    link.Line().At(50, [&] {
        link.SetTap(nullptr);
        trace.reset();
    });
    (void)GetInfoStep(link);
    // Nothing read after the tap went reaches the lines, whose owner is gone.
    EXPECT_EQ(lines.size(), 2);                   // the request and the wait's start
}

// ----- records: long frames wrapped, secrets masked --------------------------

// The password's bytes lie at frame offsets 145..208 (rows 0090..00D0), the
// PIN's at 689..693 (row 02B0).
const QString PasswordRow = QStringLiteral("                  0090  00 ** ** ** ** ** ** ** ** ** ** ** ** ** ** **");
// Row 02B0 is offset 688, so columns 1..5 are the PIN's five bytes. The whole field is masked, not
// just the four digits set.
const QString PinRow = QStringLiteral("                  02B0  00 ** ** ** ** **");

bool Shows(const QStringList& lines, const char* text)
{
    // Searches the whole trace as one text, dumps included.
    return lines.join(QLatin1Char('\n')).contains(QLatin1String(text));
}

TEST(TraceRecord, GetShowsTheRecordWrappedWithItsSecretsMasked)
{
    TTracedLink t;
    t.link.Answer(Frame(CmdGetParams, RecordBytes(RecordWithSecrets())));
    (void)GetParamsStep(t.link, Ignore);

    // 2 opening lines, the read, the frame line, 44 dump rows (696 / 16 rounded up) and the wait's
    // end.
    ASSERT_EQ(t.lines.size(), 2 + 1 + 1 + 44 + 1);
    EXPECT_EQ(t.lines[3], QStringLiteral("14:02:33.505  <-  AA 03 B8 02 ... (696 bytes, checksum ok)  parameters"));
    EXPECT_EQ(t.lines[4], QStringLiteral("                  0000  AA 03 B8 02 00 00 00 00 00 00 00 00 00 00 00 00"));
    // The APN "cmnet" at offset 0x11 shows unmasked: only secret fields are hidden.
    EXPECT_EQ(t.lines[5], QStringLiteral("                  0010  00 63 6D 6E 65 74 00 00 00 00 00 00 00 00 00 00"));
    // Row 9 of the dump is offset 0x90.
    EXPECT_EQ(t.lines[4 + 9], PasswordRow);
    // Row 43 is offset 0x2B0. startsWith allows whatever follows the PIN on that row.
    EXPECT_TRUE(t.lines[4 + 43].startsWith(PinRow));
    EXPECT_FALSE(Shows(t.lines, "68 75 6E 74"));   // "hunt"
    EXPECT_FALSE(Shows(t.lines, "31 32 33 34"));   // "1234"
    EXPECT_EQ(t.lines.last(), QStringLiteral("14:02:33.505  ..  wait ended: parameters taken"));
}

TEST(TraceRecord, SetShowsTheRecordSentWithItsSecretsMasked)
{
    TTracedLink t;
    t.link.Answer(Frame(CmdSetParams, Hex("01")));
    (void)SetParamsStep(t.link, RecordWithSecrets(), Ignore);

    EXPECT_EQ(t.lines[0], QStringLiteral("14:02:33.500  ->  AA 04 B8 02 ... (696 bytes, checksum ok)  set parameters"));
    EXPECT_EQ(t.lines[1 + 9], PasswordRow);
    EXPECT_FALSE(Shows(t.lines, "68 75 6E 74"));
    // After the sent frame line and its 44 rows, the wait, the 7-byte verdict frame and the wait's
    // end.
    EXPECT_EQ(t.lines.mid(45), (QStringList{
                                   "14:02:33.500  ..  wait up to 3 s for set verdict",
                                   "14:02:33.505  <   7 bytes read",
                                   "14:02:33.505  <-  AA 04 07 00 01 B6 BB     set verdict 1 (accepted)",
                                   "14:02:33.505  ..  wait ended: set verdict taken",
                               }));
}

TEST(TraceRecord, SecretsShowWhenAskedFor)
{
    TTracedLink t;
    // With secrets shown, the sent dump carries the password bytes in the clear.
    t.trace.ShowSecrets(true);
    (void)SetParamsStep(t.link, RecordWithSecrets(), Ignore);
    // No answer is queued, so the step times out, but only the sent rows are checked.
    EXPECT_EQ(t.lines[1 + 9], QStringLiteral("                  0090  00 68 75 6E 74 65 72 32 00 00 00 00 00 00 00 00"));
}

TEST(TraceRecord, SecretsStayMaskedInARecordFrameDroppedForItsChecksum)
{
    TTracedLink t;
    TBytes bad = Frame(CmdGetParams, RecordBytes(RecordWithSecrets()));
    // Changes the checksum byte, which sits just before the tail.
    ++bad[bad.size() - 2];
    t.link.Answer(bad);
    (void)GetParamsStep(t.link, Ignore);

    EXPECT_TRUE(Shows(t.lines, "1 byte dropped: bad checksum"));
    // 1 + 690 + 5 = 696. The drops cover the whole frame.
    EXPECT_TRUE(Shows(t.lines, "690 bytes dropped: no head byte"));
    // The held-back bytes are frame offsets 691..695. The three PIN bytes among them stay masked
    // even in a dropped run.
    EXPECT_TRUE(Shows(t.lines, "xx  ** ** ** 11 BB           5 bytes dropped: silence inside a frame"));
    EXPECT_FALSE(Shows(t.lines, "68 75 6E 74"));
    EXPECT_FALSE(Shows(t.lines, "31 32 33 34"));
}

// A unit that sends fewer bytes than a record (a short or older record)
// still has its secrets where a record has them.
TEST(TraceRecord, SecretsStayMaskedInAShorterRecordWhateverItsLength)
{
    // A 145-byte body holds record offsets 0..144, so it ends the password right after "hunt". A
    // 689-byte body cuts off the PIN field's last byte but keeps "1234".
    for (const std::size_t length : {145u, 150u, 300u, 600u, 689u}) {
        SCOPED_TRACE(length);
        TTracedLink t;
        const TBytes record = RecordBytes(RecordWithSecrets());
        t.link.Answer(Frame(CmdGetParams, TBytes(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(length))));
        (void)GetParamsStep(t.link, Ignore);
        EXPECT_TRUE(Shows(t.lines, "checksum ok)  parameters")) << t.lines.join('\n').toStdString();
        EXPECT_FALSE(Shows(t.lines, "68 75 6E 74"));   // "hunt"
        // A window that does not line up with "hunt", to catch a mask that starts too late.
        EXPECT_FALSE(Shows(t.lines, "75 6E 74 65"));   // "unte"
        EXPECT_FALSE(Shows(t.lines, "31 32 33 34"));   // "1234"
    }
}

TEST(TraceRecord, SecretsStayMaskedInARecordFrameCutShort)
{
    TTracedLink t;
    const TBytes frame = Frame(CmdGetParams, RecordBytes(RecordWithSecrets()));
    // The checksum and tail are cut off, so the 694 bytes sit as a half frame until the silence
    // drops them.
    t.link.Answer(TBytes(frame.begin(), frame.end() - 2));
    (void)GetParamsStep(t.link, Ignore);

    EXPECT_TRUE(Shows(t.lines, "694 bytes dropped: silence inside a frame of 696 bytes (command 3)"));
    EXPECT_FALSE(Shows(t.lines, "68 75 6E 74"));
    EXPECT_FALSE(Shows(t.lines, "31 32 33 34"));
}

} // namespace
