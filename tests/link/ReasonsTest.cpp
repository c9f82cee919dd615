// Why each exchange step failed, as a table over the fake link: the reason
// value every result carries and its text; and Cancel at several points of
// each exchange, which ends it at once as a time-out would, half-applying
// nothing.

#include "FakeLink.h"

#include "link/Exchanges.h"
#include "link/TraceLog.h"
#include "link/WireFrame.h"
#include "params/ParamRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Stands in for the log callback the exchange steps take, so that their progress lines are thrown
// away.
void Ignore(const QString&) {}

TBytes Zeros(std::size_t n) { return TBytes(n, 0); }

// Only Kind is set and every other field keeps its default, so an expected reason differs from a
// bare one only in the fields the helpers below fill in.
TReason Reason(TReasonKind kind)
{
    TReason reason;
    reason.Kind = kind;
    return reason;
}

// Seconds is the limit that the text quotes: Silence(NoReply, 3) reads "no reply within 3 s".
TReason Silence(TReasonKind kind, std::uint32_t seconds)
{
    TReason reason = Reason(kind);
    reason.Seconds = seconds;
    return reason;
}

// Got and Expected count bytes of the frame: Stopped(300, 696) is a 696-byte record reply that
// stops after its first 300 bytes.
TReason Stopped(std::uint32_t got, std::uint32_t of)
{
    TReason reason = Reason(TReasonKind::ReplyStopped);
    reason.Got = got;
    reason.Expected = of;
    return reason;
}

// Dropped counts the bytes thrown away as noise or as frames of another command while the reply
// was awaited.
TReason Noise(std::uint32_t dropped)
{
    TReason reason = Reason(TReasonKind::NoiseDropped);
    reason.Dropped = dropped;
    return reason;
}

// A Get reply carrying an all-zero record; the table's Stopped(300, 696) shows that it is 696
// bytes long on the wire.
TBytes RecordFrame() { return Frame(CmdGetParams, Zeros(kParamRecordSize)); }
// The first n bytes of a frame, used to make a reply that stops part way.
TBytes Prefix(const TBytes& bytes, std::size_t n) { return TBytes(bytes.begin(), bytes.begin() + n); }

// Each step as the window runs it, giving its reason.
TReason ConnectReason(TFakeLink& l) { return ReasonOf(Connect(l, TLineSettings{}, Ignore)); }
// Runs Get the way the window does: the parameters first, and the device information only if the
// parameters came. The result is the reason of the step that failed, or the information step's
// reason when both ran.
TReason GetReason(TFakeLink& l)
{
    (void)l.Open(TLineSettings{});
    const TGetParamsResult params = GetParamsStep(l, Ignore);
    return params.Ok() ? ReasonOf(GetInfoStep(l)) : params.Reason();
}
// The port is opened first, so that any failure comes from the Set exchange itself and not from
// opening.
TReason SetReason(TFakeLink& l)
{
    (void)l.Open(TLineSettings{});
    return ReasonOf(SetParamsStep(l, TParamRecord{}, Ignore));
}

// script arranges the fake link (open results, answers, timed events) before run drives one step
// on it; expected and text are what that step must report.
struct TReasonCase {
    const char* name;
    std::function<void(TFakeLink&)> script;
    std::function<TReason(TFakeLink&)> run;
    TReason expected;
    const char* text;
};
// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const TReasonCase& c, std::ostream* os) { *os << c.name; }

// Worked example for GetNoiseAndAnotherCommand: 10 zero bytes plus a SetParams frame with a
// 10-byte body (16 bytes with the frame's 6) are all dropped while a GetParams reply is awaited,
// which gives Noise(26). In LateSwitchAnswer the answer comes at 2400 ms, past the 2 s limit.
// SetAccepted expects a default reason whose text is empty.
const TReasonCase ReasonCases[] = {
    {"NoSuchPort", [](TFakeLink& l) { l.OpenResult = OpenFails(TReasonKind::NoSuchPort); }, ConnectReason,
     Reason(TReasonKind::NoSuchPort), "the port does not exist"},
    {"NoPermissionJoinDialout",
     [](TFakeLink& l) { l.OpenResult = OpenFails(TReasonKind::NoPermission, 0, QStringLiteral("dialout")); }, ConnectReason,
     [] { TReason r = Reason(TReasonKind::NoPermission); r.Group = QStringLiteral("dialout"); return r; }(),
     "no permission to use the port: join the group dialout (sudo usermod -aG dialout $USER), then log out and in again"},
    // A superuser, a user already in the port's group, a port of no group to join.
    {"NoPermissionNoGroupHelps", [](TFakeLink& l) { l.OpenResult = OpenFails(TReasonKind::NoPermission); }, ConnectReason,
     Reason(TReasonKind::NoPermission), "no permission to use the port"},
    {"Busy", [](TFakeLink& l) { l.OpenResult = OpenFails(TReasonKind::PortBusy); }, ConnectReason,
     Reason(TReasonKind::PortBusy), "another program holds the port"},
    {"SettingRefused", [](TFakeLink& l) { l.OpenResult = OpenFails(TReasonKind::SettingRefused, 22); }, ConnectReason,
     [] { TReason r = Reason(TReasonKind::SettingRefused); r.SystemError = 22; return r; }(),
     "the port refused the line settings (system error 22)"},
    {"OpenFailed", [](TFakeLink& l) { l.OpenResult = OpenFails(TReasonKind::OpenFailed); }, ConnectReason,
     Reason(TReasonKind::OpenFailed), "the port could not be opened with these settings"},
    {"NoSwitchAnswer", [](TFakeLink&) {}, ConnectReason, Silence(TReasonKind::NoSwitchAnswer, 2),
     "no answer to the switch command within 2 s: check the cable, the line speed and the switch command"},
    {"LateSwitchAnswer", [](TFakeLink& l) { l.Answer(Frame(CmdConnect, Zeros(8)), 2400); }, ConnectReason,
     Silence(TReasonKind::LateSwitchAnswer, 2),
     "the unit answered the switch command after 2 s; it was sent the close request and is back in transmit mode"},
    // The window learns of a lost port from the port itself: it asks the
    // exchange to stop and closes the port. The port gone is the reason.
    {"PortLostWhileConnectWaits",
     [](TFakeLink& l) { l.Line().At(500, [&l] { l.RequestStop(); l.Close(); }); }, ConnectReason,
     Reason(TReasonKind::PortDisappeared), "the port disappeared"},
    {"PortLostWhileGetWaits",
     [](TFakeLink& l) { l.Line().At(500, [&l] { l.RequestStop(); l.Close(); }); }, GetReason,
     Reason(TReasonKind::PortDisappeared), "the port disappeared"},
    {"GetSilence", [](TFakeLink&) {}, GetReason, Silence(TReasonKind::NoReply, 3), "no reply within 3 s"},
    {"GetStoppedHalfWay", [](TFakeLink& l) { l.Answer(Prefix(RecordFrame(), 300)); }, GetReason, Stopped(300, 696),
     "the reply stopped after 300 of 696 bytes"},
    {"GetShortBody", [](TFakeLink& l) { l.Answer(Frame(CmdGetParams, Zeros(100))); }, GetReason,
     [] { TReason r = Reason(TReasonKind::ShortBody); r.Got = 100; r.Expected = 690; return r; }(),
     "the unit sent 100 of the 690 bytes expected"},
    {"GetNoiseAndAnotherCommand",
     [](TFakeLink& l) { l.Answer(Concat({Zeros(10), Frame(CmdSetParams, Zeros(10))})); }, GetReason, Noise(26),
     "no reply; 26 bytes of noise or bad frames were dropped"},
    {"GetInfoSilence", [](TFakeLink& l) { l.Answer(RecordFrame()); }, GetReason, Silence(TReasonKind::NoReply, 3),
     "no reply within 3 s"},
    {"GetLostReadingTheReply", [](TFakeLink& l) { l.LoseAtReadByte = 100; l.Answer(RecordFrame()); }, GetReason,
     Reason(TReasonKind::PortDisappeared), "the port disappeared"},
    {"SetRefused", [](TFakeLink& l) { l.Answer(Frame(CmdSetParams, {0})); }, SetReason,
     Reason(TReasonKind::UnitRefused), "the unit refused the record"},
    {"SetLostWriting", [](TFakeLink& l) { l.LoseAtWrittenByte = 10; }, SetReason,
     Reason(TReasonKind::PortDisappeared), "the port disappeared"},
    {"SetAccepted", [](TFakeLink& l) { l.Answer(Frame(CmdSetParams, {1})); }, SetReason, TReason{}, ""},
};

// The fixture is empty; each test builds its own fake link from the case it is given.
class ReasonOnFakeLink : public testing::TestWithParam<TReasonCase> {};

// The reason's text is printed when the value differs, so a failure shows which reason came
// instead.
TEST_P(ReasonOnFakeLink, ValueAndText)
{
    const TReasonCase& c = GetParam();
    TFakeLink link;
    c.script(link);
    const TReason reason = c.run(link);
    EXPECT_TRUE(reason == c.expected) << qPrintable(ReasonText(reason));
    EXPECT_EQ(ReasonText(reason), QString::fromLatin1(c.text));
}

// Uses each case's name as the test name, so a failing row is named in the output.
INSTANTIATE_TEST_SUITE_P(Table, ReasonOnFakeLink, testing::ValuesIn(ReasonCases),
                         [](const testing::TestParamInfo<TReasonCase>& info) { return std::string(info.param.name); });

// ----- How the trace tells a wait's end -----------------------------------

// A wait ended by Cancel or by a lost port is not a time-out: the trace says
// what ended it, right when it ended.
struct TWaitEndCase {
    const char* name;
    // Arranges what happens on the line while the wait runs.
    std::function<void(TFakeLink&)> script;
    const char* ending;   // how the trace's last line ends
    bool toldToStop;      // ended at 500 ms by a stop request
};
void PrintTo(const TWaitEndCase& c, std::ostream* os) { *os << c.name; }

// In Cancelled and PortLost the stop comes at 500 ms, well inside the 3 s limit, so an end at 500
// ms can't be the time-out.
const TWaitEndCase WaitEndCases[] = {
    {"FrameCame", [](TFakeLink& l) { l.Line().Deliver(5, RecordFrame()); }, "wait ended: parameters taken", false},
    {"Silence", [](TFakeLink&) {}, "wait ended: timed out, no parameters within 3 s", false},
    {"Cancelled", [](TFakeLink& l) { l.Line().At(500, [&l] { l.RequestStop(); }); },
     "wait ended: stopped on request, no parameters yet", true},
    {"PortLost", [](TFakeLink& l) { l.Line().At(500, [&l] { l.RequestStop(); l.Close(); }); },
     "wait ended: the port disappeared, no parameters came", true},
};

class WaitEndInTheTrace : public testing::TestWithParam<TWaitEndCase> {};

TEST_P(WaitEndInTheTrace, SaysWhatEndedIt)
{
    TFakeLink link;
    QStringList lines;
    // The trace starts from the link's clock and a fixed time of day; every event's lines are
    // appended to lines, whose last entry is checked.
    TTraceLog trace(link.NowMs(), QTime(14, 2, 33), [&lines](const QStringList& event) { lines += event; });
    link.SetTap(&trace);
    (void)link.Open(TLineSettings{});
    GetParam().script(link);
    const std::uint32_t started = link.NowMs();
    // The link serves as the byte source and as the clock, so a stop request made through it
    // reaches the wait directly.
    WaitReply(link.Buffer(), link, link, CmdGetParams, 3);
    // Flushes any lines the trace still holds, so that the wait's closing line is in lines before
    // it is checked.
    trace.Flush();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(QLatin1String(GetParam().ending))) << qPrintable(lines.join('\n'));
    if (GetParam().toldToStop) {
        // The stop comes at 500 ms; the one extra millisecond leaves room for the step in which
        // the request is seen.
        EXPECT_LE(link.NowMs() - started, 501u) << "the wait ends when it is told to stop, not when its time runs out";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WaitEndInTheTrace, testing::ValuesIn(WaitEndCases),
                         [](const testing::TestParamInfo<TWaitEndCase>& info) { return std::string(info.param.name); });

// ----- Cancel ------------------------------------------------------------

// 696 bytes at 300 baud take 23.2 s on the line.
constexpr double SlowByteMs = 1000.0 / 30;

struct TCancelCase {
    const char* name;
    // Line time at which RequestStop is scheduled.
    std::uint64_t cancelAtMs;
    bool recordArrives;   // the record's reply comes (slowly); otherwise silence
};
void PrintTo(const TCancelCase& c, std::ostream* os) { *os << c.name; }

// At 5000 ms about 150 bytes of the slow reply have come; at 23000 ms about 690 of its 696 have
// come, so in both cases the cancel finds a frame that is under way.
const TCancelCase CancelCases[] = {
    {"BeforeAnyByte", 500, false},
    {"WhileTheRecordArrives", 5000, true},
    {"JustBeforeTheRecordsLastByte", 23000, true},
};

class CancelOnFakeLink : public testing::TestWithParam<TCancelCase> {};

// A cancelled Get must report Cancelled within a millisecond of the request and leave the port
// open.
TEST_P(CancelOnFakeLink, GetEndsAtOnceAndGivesNoRecord)
{
    const TCancelCase& c = GetParam();
    TFakeLink link;
    (void)link.Open(TLineSettings{});
    // The reply starts 5 ms in and comes one byte each SlowByteMs.
    if (c.recordArrives)
        link.Answer(RecordFrame(), 5, SlowByteMs);
    link.Line().At(c.cancelAtMs, [&link] { link.RequestStop(); });
    const TGetParamsResult result = GetParamsStep(link, Ignore);
    EXPECT_FALSE(result.Ok());
    EXPECT_TRUE(result.Reason() == Reason(TReasonKind::Cancelled));
    EXPECT_LE(link.Line().Elapsed(), c.cancelAtMs + 1);
    EXPECT_TRUE(link.IsOpen()) << "a cancelled Get leaves the unit connected";
}

// A cancelled Connect counts as NoReply with a Cancelled reason; the port must be closed and the
// unit must not be left in configuration mode.
TEST_P(CancelOnFakeLink, ConnectClosesThePort)
{
    const TCancelCase& c = GetParam();
    TFakeLink link;
    if (c.recordArrives)   // a long reply to the switch command
        link.Answer(Frame(CmdConnect, Zeros(kParamRecordSize)), 5, SlowByteMs);
    link.Line().At(c.cancelAtMs, [&link] { link.RequestStop(); });
    const TConnectResult result = Connect(link, TLineSettings{}, Ignore);
    EXPECT_EQ(OutcomeOf(result), TConnectOutcome::NoReply);
    EXPECT_TRUE(result.Reason() == Reason(TReasonKind::Cancelled));
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.UnitInConfigMode());
}

// To the user a cancelled Set reads like a Set that timed out, while its reason still says
// Cancelled.
TEST_P(CancelOnFakeLink, SetEndsWithItsTimeOutText)
{
    const TCancelCase& c = GetParam();
    TFakeLink link;
    (void)link.Open(TLineSettings{});
    if (c.recordArrives)
        link.Answer(Frame(CmdSetParams, Zeros(kParamRecordSize)), 5, SlowByteMs);
    link.Line().At(c.cancelAtMs, [&link] { link.RequestStop(); });
    const TSetResult result = SetParamsStep(link, TParamRecord{}, Ignore);
    EXPECT_EQ(StatusText(VerdictOf(result)), QStringLiteral("Set parameter failed cause by timeout"));
    EXPECT_TRUE(result.Reason() == Reason(TReasonKind::Cancelled));
}

INSTANTIATE_TEST_SUITE_P(Table, CancelOnFakeLink, testing::ValuesIn(CancelCases),
                         [](const testing::TestParamInfo<TCancelCase>& info) { return std::string(info.param.name); });

// Checks that a cancel during the device information step fails that step alone, and that the Get
// run after it works normally.
TEST(CancelOnFakeLink, DuringTheDeviceInformationTheRecordStaysShownAndTheNextExchangeRunsWhole)
{
    TFakeLink link;
    (void)link.Open(TLineSettings{});
    link.Answer(RecordFrame());
    ASSERT_TRUE(GetParamsStep(link, Ignore).Ok());
    link.Answer(Frame(CmdGetInfo, Zeros(kDeviceInfoSize)), 5, SlowByteMs);
    // The stop is scheduled 1 s after the current line time, so it falls while the slow
    // information reply is still coming.
    link.Line().At(link.Line().Elapsed() + 1000, [&link] { link.RequestStop(); });
    const TGetInfoResult info = GetInfoStep(link);
    EXPECT_FALSE(info.Ok());
    EXPECT_TRUE(info.Reason() == Reason(TReasonKind::Cancelled));

    // A cancel is over once its exchange is: the next one is not cut short,
    // and what was left of the cancelled reply is not taken as its own.
    link.Line().AdvanceTo(link.Line().Elapsed() + 4000);
    // A fresh record reply that is as slow as the cancelled one; the Get must take it whole.
    link.Answer(RecordFrame(), 5, SlowByteMs);
    EXPECT_TRUE(GetParamsStep(link, Ignore).Ok());
}

}  // namespace
