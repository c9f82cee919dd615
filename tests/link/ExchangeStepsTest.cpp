// The exchange steps on a fake link, as tables: the bytes each exchange puts
// on the wire, and what each one makes of a reply, silence, a late reply, a
// refused verdict, a short body, noise, a split frame and a line lost at each
// step. The fake clock makes the seconds of every time-out instant.

#include "FakeLink.h"

#include "link/Exchanges.h"
#include "link/WireFrame.h"
#include "params/ParamRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// A record whose bytes hold head and tail bytes too: nothing is escaped.
TParamRecord SampleRecord(std::uint8_t seed = 1)
{
    // The record starts zeroed, then byte i is set to i*7+seed, wrapping past 255. With seed 1 the
    // bytes run 1, 8, 15, and so on; with seed 9 they run 9, 16, 23. A test can therefore tell
    // which of two records came back.
    TParamRecord record{};
    std::uint8_t* bytes = BlockBytes(record);
    for (std::size_t i = 0; i < kParamRecordSize; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return record;
}

// Copies exactly kParamRecordSize bytes of the record as they lie in memory. Reply frames are
// built from these bytes, and records are compared byte for byte through them.
TBytes RecordBytes(const TParamRecord& record)
{
    const std::uint8_t* bytes = BlockBytes(record);
    return TBytes(bytes, bytes + kParamRecordSize);
}

// Counts up from seed, wrapping past 255, so Body(3) is hex 30 31 32. It serves as filler when
// only a known length and known content matter.
TBytes Body(std::size_t length, std::uint8_t seed = 0x30)
{
    TBytes body(length);
    for (std::size_t i = 0; i < length; ++i)
        body[i] = static_cast<std::uint8_t>(seed + i);
    return body;
}

// Takes the characters without the terminating zero, so Text("V1") is two bytes.
TBytes Text(const char* text) { return TBytes(text, text + std::strlen(text)); }

// Grows the copy with zero bytes, or cuts it, to exactly length. For example,
// Padded(Text("V2.6.3"), 32) is the six characters followed by 26 zeros.
TBytes Padded(TBytes bytes, std::size_t length)
{
    bytes.resize(length, 0);
    return bytes;
}

// Status callback for tests that do not check the status texts.
void Ignore(const QString&) {}

// The window's Get: the record, then the device information.
struct TGetOutcome {
    // Each flag stays false unless its step succeeds. infoOk also stays false when the record step
    // fails, because the information step is then never run.
    bool paramsOk = false;
    bool infoOk = false;
};

// Asks for the information only after a good record. A failed record step therefore leaves a
// single request on the wire, which is what the wire case without a record expects.
TGetOutcome RunGet(TFakeLink& link)
{
    TGetOutcome outcome;
    const TGetParamsResult params = GetParamsStep(link, Ignore);
    outcome.paramsOk = params.Ok();
    if (params.Ok())
        outcome.infoOk = GetInfoStep(link).Ok();
    return outcome;
}

// Only the switch text varies between tests; the port text and baud are the same everywhere.
TLineSettings Line(const QString& switchText = QStringLiteral("++++++"))
{
    TLineSettings line;
    line.PortText = QStringLiteral("com1");
    line.Baud = 115200;
    line.SwitchText = switchText;
    return line;
}

// An opened fake link, as after Connect's open.
struct TOpenFakeLink : TFakeLink {
    // The open's result is dropped because the default OpenResult is a success: StatusText of
    // TOpenResult{} is the opened status, as checked below. Inside this class, Line names
    // TFakeLink's member that returns the scripted line, so the settings helper has to be reached
    // as ::Line.
    TOpenFakeLink() { (void)Open(::Line()); }
};

// ----- the bytes on the wire -----------------------------------------------

struct TWireCase {
    // Shown by PrintTo and used as the generated test name, so each name must be a unique
    // identifier.
    const char* name;
    // Drives a fresh, unopened link. Cases that need an open port open it themselves, while
    // Connect opens the port on its own.
    std::function<void(TFakeLink&)> run;
    // The whole of Written afterwards; an empty value means no byte may be written.
    TBytes expected;
};

// Lets a failing case print by its name instead of as raw struct bytes.
void PrintTo(const TWireCase& c, std::ostream* os) { *os << c.name; }

// The frame SetParamsStep is expected to write: the record's bytes, unaltered, under CmdSetParams.
TBytes SetFrame(const TParamRecord& record) { return Frame(CmdSetParams, RecordBytes(record)); }

// The version text zero-padded to a 32-byte body. The cases expect the version "V2.6.3" alone,
// without the padding.
const TBytes VersionReply = Frame(CmdConnect, Padded(Text("V2.6.3"), 32));

// The switch cases show that the switch text always becomes six bytes on the wire. Shorter text is
// zero-padded and longer text is cut after six characters. A non-ASCII character goes out as its
// single Latin-1 byte, and empty text becomes six zeros.
const TWireCase WireCases[] = {
    {"ConnectSendsTheSwitchCommand", [](TFakeLink& l) { (void)Connect(l, Line(), Ignore); }, Text("++++++")},
    {"SwitchShortIsZeroPadded", [](TFakeLink& l) { (void)Connect(l, Line("AB"), Ignore); }, Hex("41 42 00 00 00 00")},
    {"SwitchLongIsCut", [](TFakeLink& l) { (void)Connect(l, Line("1234567"), Ignore); }, Text("123456")},
    {"SwitchLatin1", [](TFakeLink& l) { (void)Connect(l, Line(QStringLiteral("\u00e9+")), Ignore); }, Hex("E9 2B 00 00 00 00")},
    {"SwitchEmpty", [](TFakeLink& l) { (void)Connect(l, Line(QString()), Ignore); }, TBytes(6, 0)},
    {"ConnectOnAPortThatDoesNotOpenSendsNothing",
     [](TFakeLink& l) {
         // Connect's own open fails, so not even the switch command goes out.
         l.OpenResult = OpenFails(TReasonKind::NoSuchPort);
         (void)Connect(l, Line(), Ignore);
     },
     {}},
    // A unit that answers the switch command after the wait is in
    // configuration mode: within the second after it, it is sent the close
    // request; later, or never, it gets nothing (it would pass it on as data).
    {"ConnectReplyLateIsAnsweredWithTheCloseRequest",
     [](TFakeLink& l) { l.Answer(VersionReply, 2500); (void)Connect(l, Line(), Ignore); },
     Concat({Text("++++++"), Hex("AA 02 06 00 B2 BB")})},
    {"ConnectReplyLaterThanASecondAfterTheWaitGetsNothing",
     [](TFakeLink& l) { l.Answer(VersionReply, 3100); (void)Connect(l, Line(), Ignore); }, Text("++++++")},
    {"ConnectCancelledListensNoLonger",
     [](TFakeLink& l) {
         // The reply comes 500 ms after the 2 s wait, inside the second in which a late reply
         // earns the close request.
         l.Answer(VersionReply, 2500);
         // A stop is requested at 1000 ms, during the wait. The expected bytes show that no close
         // request follows, even though a reply comes later.
         l.Line().At(1000, [&l] { l.RequestStop(); });
         (void)Connect(l, Line(), Ignore);
     },
     Text("++++++")},
    {"CloseSerial", [](TFakeLink& l) { (void)l.Open(Line()); CloseSerial(l); }, Hex("AA 02 06 00 B2 BB")},
    {"CloseSerialOnAClosedPortSendsNothing", [](TFakeLink& l) { CloseSerial(l); }, {}},
    {"GetAsksForTheRecordThenTheDeviceInformation",
     [](TFakeLink& l) {
         (void)l.Open(Line());
         // With a good record the information request follows at once, so both requests appear
         // back to back.
         l.Answer(Frame(CmdGetParams, RecordBytes(SampleRecord())));
         RunGet(l);
     },
     Hex("AA 03 06 00 B3 BB AA 07 06 00 B7 BB")},
    {"GetWithoutARecordDoesNotAskForTheDeviceInformation",
     [](TFakeLink& l) {
         (void)l.Open(Line());
         // No answer is scripted, so the record request times out and the information request is
         // never written.
         RunGet(l);
     },
     Hex("AA 03 06 00 B3 BB")},
    {"SetSendsTheRecordUnchanged",
     [](TFakeLink& l) {
         (void)l.Open(Line());
         (void)SetParamsStep(l, SampleRecord(), Ignore);
     },
     SetFrame(SampleRecord())},
};

class ExchangeWire : public testing::TestWithParam<TWireCase> {};

// Compares the entire byte sequence. A stray extra write, such as an unwanted close request, fails
// the case just as a wrong byte would.
TEST_P(ExchangeWire, BytesGoOutExactly)
{
    TFakeLink link;
    GetParam().run(link);
    EXPECT_EQ(link.Written, GetParam().expected);
}

// Names each instance after the case's name field.
INSTANTIATE_TEST_SUITE_P(Table, ExchangeWire, testing::ValuesIn(WireCases),
                         [](const testing::TestParamInfo<TWireCase>& info) { return std::string(info.param.name); });

TEST(ExchangeWire, SetFrameLayout)
{
    // The set frame is the record plus the fixed frame overhead: a fixed four-byte start and the
    // tail byte last. The record bytes between them are checked by the wire case above.
    const TBytes frame = SetFrame(SampleRecord());
    ASSERT_EQ(frame.size(), kParamRecordSize + TWireFrame::Overhead);
    EXPECT_EQ(TBytes(frame.begin(), frame.begin() + 4), Hex("AA 04 B8 02"));
    EXPECT_EQ(frame.back(), TWireFrame::Tail);
}

// ----- Connect -----------------------------------------------------------

struct TConnectCase {
    const char* name;
    // Scripts the unit before Connect runs; the link starts unopened.
    std::function<void(TFakeLink&)> script;
    TConnectOutcome outcome;
    // Expected version, compared as Latin-1 text; empty when Connect gives no result.
    const char* version;
};

void PrintTo(const TConnectCase& c, std::ostream* os) { *os << c.name; }


// A reply at 1990 ms connects and one at 2100 ms does not, so the reply wait is about 2 s. The
// version keeps at most eight characters, and a shorter body gives a shorter version. Stray bytes
// are skipped, and so is a whole frame of another command sent before the reply. A loss at the
// third written byte falls inside the six-byte switch command; a loss at the twelfth read byte
// falls inside the reply.
const TConnectCase ConnectCases[] = {
    {"Reply", [](TFakeLink& l) { l.Answer(VersionReply); }, TConnectOutcome::Connected, "V2.6.3"},
    {"LongVersionKeepsEightCharacters", [](TFakeLink& l) { l.Answer(Frame(CmdConnect, Text("ABCDEFGHIJ"))); },
     TConnectOutcome::Connected, "ABCDEFGH"},
    {"VersionAsLongAsTheBody", [](TFakeLink& l) { l.Answer(Frame(CmdConnect, Text("V1"))); },
     TConnectOutcome::Connected, "V1"},
    {"Silence", [](TFakeLink& l) { l.Answer({}); }, TConnectOutcome::NoReply, ""},
    {"LateReply", [](TFakeLink& l) { l.Answer(VersionReply, 2100); }, TConnectOutcome::NoReply, ""},
    {"ReplyJustInTime", [](TFakeLink& l) { l.Answer(VersionReply, 1990); }, TConnectOutcome::Connected, "V2.6.3"},
    {"Noise", [](TFakeLink& l) { l.Answer(Concat({Hex("00 FF AA 01 07"), VersionReply, Hex("BB AA")})); },
     TConnectOutcome::Connected, "V2.6.3"},
    {"SplitFramePausingBeyondTheGapLimit",
     [](TFakeLink& l) {
         // The request goes out at 0 ms; the pieces come at set times.
         l.Line().Deliver(5, TBytes(VersionReply.begin(), VersionReply.begin() + 10));
         // The second piece comes 295 ms after the first, far past the default 50 ms gap limit,
         // and the reply is still taken.
         l.Line().Deliver(300, TBytes(VersionReply.begin() + 10, VersionReply.end()));
     },
     TConnectOutcome::Connected, "V2.6.3"},
    {"OtherCommandFirst", [](TFakeLink& l) { l.Answer(Concat({Frame(CmdGetInfo, Body(100)), VersionReply})); },
     TConnectOutcome::Connected, "V2.6.3"},
    {"BadChecksum",
     [](TFakeLink& l) {
         // Flips the low bit of the byte just before the tail, which must make the whole reply
         // count as no reply.
         TBytes reply = VersionReply;
         reply[reply.size() - 2] ^= 1;
         l.Answer(reply);
     },
     TConnectOutcome::NoReply, ""},
    {"LostWritingTheSwitchCommand", [](TFakeLink& l) { l.LoseAtWrittenByte = 3; l.Answer(VersionReply); },
     TConnectOutcome::NoReply, ""},
    {"LostReadingTheReply", [](TFakeLink& l) { l.LoseAtReadByte = 12; l.Answer(VersionReply); },
     TConnectOutcome::NoReply, ""},
    {"PortDoesNotOpen", [](TFakeLink& l) { l.OpenResult = OpenFails(TReasonKind::PortBusy); }, TConnectOutcome::PortNotOpened, ""},
};

class ConnectOnFakeLink : public testing::TestWithParam<TConnectCase> {};

TEST_P(ConnectOnFakeLink, Outcome)
{
    // Also checks that the port stays open and the unit stays in configuration mode exactly when
    // connected, so every failed connect must leave the port closed.
    const TConnectCase& c = GetParam();
    TFakeLink link;
    c.script(link);
    QStringList statuses;
    const TConnectResult result = Connect(link, Line(), [&statuses](const QString& s) { statuses << s; });
    EXPECT_EQ(OutcomeOf(result), c.outcome);
    // The version is read only when the result holds a value; otherwise an empty string is
    // compared.
    EXPECT_EQ(result ? result->Version : QString(), QString::fromLatin1(c.version));
    const bool connected = c.outcome == TConnectOutcome::Connected;
    EXPECT_EQ(link.UnitInConfigMode(), connected);
    EXPECT_EQ(link.IsOpen(), connected);
    // A port that does not open reports only the open failure, without the connecting status.
    if (c.outcome == TConnectOutcome::PortNotOpened) {
        EXPECT_EQ(statuses, QStringList{StatusOpenFailed});
        return;
    }
    // Any other outcome reports the opened port and the connect attempt, and nothing more. The
    // connected or failed text does not go through the callback.
    EXPECT_EQ(statuses, (QStringList{StatusSerialOpened, StatusConnecting}));
    // Without a reply the wait lasts the whole 2 s.
    if (!connected) {
        // This is required of the lost-line cases too: losing the line does not cut the wait
        // short.
        EXPECT_GE(link.Line().Elapsed(), 2000u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ConnectOnFakeLink, testing::ValuesIn(ConnectCases),
                         [](const testing::TestParamInfo<TConnectCase>& info) { return std::string(info.param.name); });

TEST(ConnectOnFakeLink, RefusedSettingShowsItsErrorNumberAndTellsIt)
{
    TFakeLink link;
    // A refused setting carrying system error 22.
    link.OpenResult = OpenFails(TReasonKind::SettingRefused, 22);
    QStringList statuses;
    const TConnectResult result = Connect(link, Line(), [&statuses](const QString& s) { statuses << s; });
    EXPECT_EQ(OutcomeOf(result), TConnectOutcome::PortNotOpened);
    EXPECT_EQ(result.Reason().Kind, TReasonKind::SettingRefused);
    EXPECT_EQ(result.Reason().SystemError, 22);
    // The status is that error number alone, where other open failures show StatusOpenFailed.
    EXPECT_EQ(statuses, QStringList{QStringLiteral("22")});
    // The port never opened, so nothing is written.
    EXPECT_TRUE(link.Written.empty());
}

// ----- Get ---------------------------------------------------------------

struct TGetCase {
    const char* name;
    // Scripts answers on an already opened link. The first Answer goes to the record request and
    // the second to the information request.
    std::function<void(TFakeLink&)> script;
    bool paramsOk;
    bool infoOk;
};

void PrintTo(const TGetCase& c, std::ostream* os) { *os << c.name; }

// The good record reply, reused by most cases; its record is SampleRecord with seed 1.
const TBytes RecordReply = Frame(CmdGetParams, RecordBytes(SampleRecord()));
// An information reply whose body is exactly kDeviceInfoSize bytes.
const TBytes InfoReply = Frame(CmdGetInfo, Body(kDeviceInfoSize));

// A bad-command candidate whose length (1025..1500) can never fit the buffer.
TBytes NeverFittingBadCommand()
{
    // Four fixed leading bytes, then 0x11 filler up to 20 bytes in all. Only this start of the
    // frame is ever sent.
    TBytes candidate = Hex("AA 09 01 04");
    candidate.resize(20, 0x11);
    return candidate;
}

// A record arriving at 3100 ms misses the 3 s record wait. A longer record body is still taken. A
// bad checksum, a wrong tail byte or a reply stopping after 400 bytes all give no record. A loss
// at written byte 2 falls inside the six-byte record request, and one at read byte 300 falls
// inside the record reply.
const TGetCase GetCases[] = {
    {"Replies", [](TFakeLink& l) { l.Answer(RecordReply); l.Answer(InfoReply); }, true, true},
    {"Silence", [](TFakeLink& l) { l.Answer({}); }, false, false},
    {"LateRecord", [](TFakeLink& l) { l.Answer(RecordReply, 3100); }, false, false},
    {"RecordBodyLonger", [](TFakeLink& l) {
         // Ten bytes more than a record; the extra bytes must not make the record step fail.
         l.Answer(Frame(CmdGetParams, Body(kParamRecordSize + 10)));
         l.Answer(InfoReply);
     }, true, true},
    {"RecordBadChecksum", [](TFakeLink& l) {
         TBytes reply = RecordReply;
         // Flips one bit of the byte just before the tail.
         reply[reply.size() - 2] ^= 0x40;
         l.Answer(reply);
     }, false, false},
    {"RecordBadTail", [](TFakeLink& l) {
         TBytes reply = RecordReply;
         // Any tail value other than TWireFrame::Tail spoils the frame.
         reply.back() = 0xBC;
         l.Answer(reply);
     }, false, false},
    {"RecordStopsMidway", [](TFakeLink& l) { l.Answer(TBytes(RecordReply.begin(), RecordReply.begin() + 400)); },
     false, false},
    {"NoiseAround", [](TFakeLink& l) {
         // Stray bytes, some of them equal to a frame's first byte, come before and after the
         // record. The information reply is also preceded by two such bytes.
         l.Answer(Concat({Hex("00 AA 00 AA 03 FF FF"), RecordReply, Hex("BB 00")}));
         l.Answer(Concat({Hex("AA AA"), InfoReply}));
     }, true, true},
    {"SplitPausingBeyondTheGapLimit", [](TFakeLink& l) {
         // The request goes out at 0 ms; the pieces come at set times.
         l.Line().Deliver(5, TBytes(RecordReply.begin(), RecordReply.begin() + 300));
         // The pieces come at 5, 120 and 240 ms. The gaps of 115 and 120 ms both exceed the 50 ms
         // gap limit, yet the record must still be taken whole.
         l.Line().Deliver(120, TBytes(RecordReply.begin() + 300, RecordReply.begin() + 600));
         l.Line().Deliver(240, TBytes(RecordReply.begin() + 600, RecordReply.end()));
         // The pieces were put on the line directly, so this silence stands as the answer to the
         // record request. That leaves InfoReply to answer the information request.
         l.Answer({});
         l.Answer(InfoReply);
     }, true, true},
    {"InfoRightBehindTheRecordIsKept", [](TFakeLink& l) { l.Answer(Concat({RecordReply, InfoReply})); },
     true, true},
    {"InfoSilence", [](TFakeLink& l) { l.Answer(RecordReply); l.Answer({}); }, true, false},
    {"InfoBodyOf49IsEnough", [](TFakeLink& l) {
         // 49 is the shortest information body the step accepts; 48, in the next case, is too
         // short.
         l.Answer(RecordReply);
         l.Answer(Frame(CmdGetInfo, Body(49)));
     }, true, true},
    {"InfoBodyOf48IsShort", [](TFakeLink& l) {
         l.Answer(RecordReply);
         l.Answer(Frame(CmdGetInfo, Body(48)));
     }, true, false},
    {"InfoFrameFillingTheWholeBufferIsTaken", [](TFakeLink& l) {
         l.Answer(RecordReply);
         // A frame exactly as large as the receive buffer.
         l.Answer(Frame(CmdGetInfo, Body(TRxBuffer::Size - TWireFrame::Overhead)));
     }, true, true},
    {"BadCommandThatCanNeverFitStallsTheScan", [](TFakeLink& l) {
         // The record reply sits right behind a frame start that can never fit; the case expects
         // the record is never found.
         l.Answer(Concat({NeverFittingBadCommand(), RecordReply}));
     }, false, false},
    {"LostWritingTheRequest", [](TFakeLink& l) { l.LoseAtWrittenByte = 2; l.Answer(RecordReply); }, false, false},
    {"LostReadingTheRecord", [](TFakeLink& l) { l.LoseAtReadByte = 300; l.Answer(RecordReply); }, false, false},
    {"LostWritingTheInfoRequest", [](TFakeLink& l) {
         // The record request is six bytes, so the ninth written byte falls inside the information
         // request and only that step fails.
         l.LoseAtWrittenByte = 9;
         l.Answer(RecordReply);
         l.Answer(InfoReply);
     }, true, false},
    {"LostReadingTheInfo", [](TFakeLink& l) {
         // Twenty bytes into the information reply, after the whole record reply has been read.
         l.LoseAtReadByte = static_cast<long>(RecordReply.size()) + 20;
         l.Answer(RecordReply);
         l.Answer(InfoReply);
     }, true, false},
};

class GetOnFakeLink : public testing::TestWithParam<TGetCase> {};

TEST_P(GetOnFakeLink, Outcome)
{
    TOpenFakeLink link;
    GetParam().script(link);
    const TGetOutcome outcome = RunGet(link);
    EXPECT_EQ(outcome.paramsOk, GetParam().paramsOk);
    EXPECT_EQ(outcome.infoOk, GetParam().infoOk);
    // Without a record the wait lasts the whole 3 s.
    if (!outcome.paramsOk) {
        // This is required of the lost-line cases as well: the record step waits its full 3 s even
        // when the line is gone.
        EXPECT_GE(link.Line().Elapsed(), 3000u);
    }
}

TEST(GetOnFakeLink, RecordBodyOneShortFailsAtOnce)
{
    TOpenFakeLink link;
    // One byte too few for a record: the step fails, and no information request follows.
    link.Answer(Frame(CmdGetParams, Body(kParamRecordSize - 1)));
    EXPECT_FALSE(RunGet(link).paramsOk);
    EXPECT_EQ(link.Written, Hex("AA 03 06 00 B3 BB"));
}

// At 2400 baud the 696-byte reply takes about 2.9 s on the line, far longer
// than a 1 s wait: having begun within it, it is still received whole.
TEST(GetOnFakeLink, SlowLineReplyLongerThanTheWaitIsReceivedWhole)
{
    TOpenFakeLink link;
    // The reply starts 5 ms after the request and then takes 4.2 ms per byte. Its 696 bytes
    // therefore last about 2923 ms.
    link.Answer(RecordReply, 5, 4.2);
    SendGetParams(link);
    // Sends and waits directly, below GetParamsStep, allowing 1 s for the reply to begin.
    const TReplyFrame reply = WaitReply(link, CmdGetParams, 1);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply.Length, 696);
    EXPECT_EQ(TBytes(reply.Body(), reply.Body() + reply.BodyLength()), RecordBytes(SampleRecord()));
    // The clock ran on until the last byte, far past the 1 s wait.
    EXPECT_GE(link.Line().Elapsed(), 2800u);
}

INSTANTIATE_TEST_SUITE_P(Table, GetOnFakeLink, testing::ValuesIn(GetCases),
                         [](const testing::TestParamInfo<TGetCase>& info) { return std::string(info.param.name); });

TEST(GetOnFakeLink, RecordAndInformationArriveUnchanged)
{
    TOpenFakeLink link;
    link.Answer(RecordReply);
    // An information body of only 60 bytes.
    link.Answer(Frame(CmdGetInfo, Body(60)));
    QStringList statuses;
    const TGetParamsResult params = GetParamsStep(link, [&statuses](const QString& s) { statuses << s; });
    ASSERT_TRUE(params.Ok());
    EXPECT_EQ(RecordBytes(params.Value()), RecordBytes(SampleRecord()));
    // The record step reports a single status text.
    EXPECT_EQ(statuses, QStringList{StatusGetting});
    const TGetInfoResult info = GetInfoStep(link);
    ASSERT_TRUE(info.Ok());
    const std::uint8_t* bytes = BlockBytes(info.Value());
    EXPECT_EQ(TBytes(bytes, bytes + 60), Body(60));
    // What the body lacks is zero.
    EXPECT_EQ(TBytes(bytes + 60, bytes + kDeviceInfoSize), TBytes(kDeviceInfoSize - 60, 0));
}

TEST(GetOnFakeLink, ARecordLeftWaitingByAnEarlierGetIsDropped)
{
    TOpenFakeLink link;
    // The first Get's reply comes after its wait; the second Get is answered
    // with another record, and must take that one.
    link.Answer(Frame(CmdGetParams, RecordBytes(SampleRecord(9))), 3500);
    EXPECT_FALSE(GetParamsStep(link, Ignore).Ok());
    // By 4000 ms the stale seed-9 record is already waiting at the port before the second request.
    link.Line().AdvanceTo(4000);
    // Answered 100 ms after the second request with the seed-1 record, which the step must return
    // instead of the stale one.
    link.Answer(RecordReply, 100);
    const TGetParamsResult params = GetParamsStep(link, Ignore);
    ASSERT_TRUE(params.Ok());
    EXPECT_EQ(RecordBytes(params.Value()), RecordBytes(SampleRecord()));
}

// ----- Set ---------------------------------------------------------------

struct TSetCase {
    const char* name;
    std::function<void(TFakeLink&)> script;
    TSetVerdict verdict;
};

void PrintTo(const TSetCase& c, std::ostream* os) { *os << c.name; }

// The verdict is the first body byte. A value of 01 is accepted even with more bytes after it; any
// other value, or an empty body, is refused. A frame of another command counts as no reply. Losses
// at written bytes 0, 350 and 695 all cut the set frame short, and the fake answers only a request
// written whole, so no verdict arrives.
const TSetCase SetCases[] = {
    {"Accepted", [](TFakeLink& l) { l.Answer(Frame(CmdSetParams, Hex("01"))); }, TSetVerdict::Accepted},
    {"AcceptedWithMoreBody", [](TFakeLink& l) { l.Answer(Frame(CmdSetParams, Hex("01 00 00"))); },
     TSetVerdict::Accepted},
    {"RefusedZero", [](TFakeLink& l) { l.Answer(Frame(CmdSetParams, Hex("00"))); }, TSetVerdict::Refused},
    {"RefusedTwo", [](TFakeLink& l) { l.Answer(Frame(CmdSetParams, Hex("02"))); }, TSetVerdict::Refused},
    {"VerdictWithoutBody", [](TFakeLink& l) { l.Answer(Frame(CmdSetParams, {})); }, TSetVerdict::Refused},
    {"Silence", [](TFakeLink& l) { l.Answer({}); }, TSetVerdict::NoReply},
    {"LateVerdict", [](TFakeLink& l) { l.Answer(Frame(CmdSetParams, Hex("01")), 3100); }, TSetVerdict::NoReply},
    {"VerdictAmidNoise", [](TFakeLink& l) { l.Answer(Concat({Hex("AA 04 06"), Frame(CmdSetParams, Hex("01"))})); },
     TSetVerdict::Accepted},
    {"OtherCommandIsNoVerdict", [](TFakeLink& l) { l.Answer(Frame(CmdGetParams, Hex("01"))); }, TSetVerdict::NoReply},
    {"LostAtTheFirstByte", [](TFakeLink& l) { l.LoseAtWrittenByte = 0; l.Answer(Frame(CmdSetParams, Hex("01"))); },
     TSetVerdict::NoReply},
    {"LostInTheRecord", [](TFakeLink& l) { l.LoseAtWrittenByte = 350; l.Answer(Frame(CmdSetParams, Hex("01"))); },
     TSetVerdict::NoReply},
    {"LostBeforeTheTail", [](TFakeLink& l) { l.LoseAtWrittenByte = 695; l.Answer(Frame(CmdSetParams, Hex("01"))); },
     TSetVerdict::NoReply},
    {"LostReadingTheVerdict", [](TFakeLink& l) { l.LoseAtReadByte = 4; l.Answer(Frame(CmdSetParams, Hex("01"))); },
     TSetVerdict::NoReply},
};

class SetOnFakeLink : public testing::TestWithParam<TSetCase> {};

TEST_P(SetOnFakeLink, Verdict)
{
    TOpenFakeLink link;
    GetParam().script(link);
    QStringList statuses;
    // Whatever the verdict, the only status reported through the callback is StatusSetting; the
    // verdict's own text comes from StatusText.
    EXPECT_EQ(VerdictOf(SetParamsStep(link, SampleRecord(), [&statuses](const QString& s) { statuses << s; })),
              GetParam().verdict);
    EXPECT_EQ(statuses, QStringList{StatusSetting});
}

INSTANTIATE_TEST_SUITE_P(Table, SetOnFakeLink, testing::ValuesIn(SetCases),
                         [](const testing::TestParamInfo<TSetCase>& info) { return std::string(info.param.name); });

TEST(SetOnFakeLink, ALateVerdictDoesNotAnswerTheNextSet)
{
    TOpenFakeLink link;
    // The unit's verdict on the first Set comes after its wait has ended and
    // waits at the port; the next Set gets no verdict of its own.
    link.Answer(Frame(CmdSetParams, Hex("01")), 3500);
    EXPECT_EQ(VerdictOf(SetParamsStep(link, SampleRecord(), Ignore)), TSetVerdict::NoReply);
    // By 4000 ms the stale verdict is waiting at the port.
    link.Line().AdvanceTo(4000);
    // The second Set is answered by silence, so an accepted verdict here could only have come from
    // the stale one.
    link.Answer({});
    EXPECT_EQ(VerdictOf(SetParamsStep(link, SampleRecord(), Ignore)), TSetVerdict::NoReply);
}

TEST(SetOnFakeLink, OutcomeTexts)
{
    EXPECT_EQ(StatusText(TSetVerdict::Accepted), StatusSetSuccess);
    EXPECT_EQ(StatusText(TSetVerdict::Refused), StatusSetRefused);
    EXPECT_EQ(StatusText(TSetVerdict::NoReply), StatusSetTimeout);
    EXPECT_EQ(StatusText(TConnectOutcome::Connected), StatusConnected);
    EXPECT_EQ(StatusText(TConnectOutcome::NoReply), StatusConnectFailed);
    // A port that did not open has no text here; Connect reports the open failure itself.
    EXPECT_TRUE(StatusText(TConnectOutcome::PortNotOpened).isEmpty());
}

TEST(OpenResult, StatusTexts)
{
    EXPECT_EQ(StatusText(TOpenResult{}), StatusSerialOpened);
    EXPECT_EQ(StatusText(OpenFails(TReasonKind::SettingRefused, 22)), QStringLiteral("22"));
    // A refused setting shows its system error number as decimal text, even 0. Every other failure
    // kind shows the generic open failure.
    EXPECT_EQ(StatusText(OpenFails(TReasonKind::SettingRefused, 0)), QStringLiteral("0"));
    for (TReasonKind failure : {TReasonKind::NoSuchPort, TReasonKind::NoPermission, TReasonKind::PortBusy,
                                TReasonKind::OpenFailed, TReasonKind::ConnectionRefused})
        EXPECT_EQ(StatusText(OpenFails(failure)), StatusOpenFailed);
}

// ----- Close serial and links side by side --------------------------------

TEST(CloseSerialOnFakeLink, EndsTheConnection)
{
    TFakeLink link;
    link.Answer(VersionReply);
    // Connect must succeed first, so that closing has an open, configured link to end.
    ASSERT_EQ(OutcomeOf(Connect(link, Line(), Ignore)), TConnectOutcome::Connected);
    CloseSerial(link);
    EXPECT_FALSE(link.UnitInConfigMode());
    EXPECT_FALSE(link.IsOpen());
}

// Each link owns its own port, line and answer queue, so scripting one link leaves the other
// untouched.
TEST(TwoFakeLinks, KeepTheirOwnBuffersAndState)
{
    TFakeLink first;
    TFakeLink second;
    first.Answer(VersionReply);
    second.Answer({});
    EXPECT_EQ(OutcomeOf(Connect(first, Line(), Ignore)), TConnectOutcome::Connected);
    EXPECT_EQ(OutcomeOf(Connect(second, Line(), Ignore)), TConnectOutcome::NoReply);
    EXPECT_TRUE(first.UnitInConfigMode());
    EXPECT_FALSE(second.UnitInConfigMode());
}

} // namespace
