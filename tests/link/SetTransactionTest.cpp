// The Set transaction on a fake link, as tables: each outcome at each step
// (the unit read first or known from Get, the guard answered yes or no, the
// backup failing, a verdict, a refusal, no verdict, a unit that stores
// something else, a read-back or none), the port lost at every byte either
// way, a cancel in every phase; and what each Set leaves behind: its backup,
// its line in the log, what the connection knows of the unit afterwards.

#include "FakeLink.h"

#include "link/Exchanges.h"
#include "link/SetTransaction.h"
#include "link/WireFrame.h"
#include "params/FactoryDefaults.h"
#include "params/ParamFile.h"
#include "params/UnitHistory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const QString Port = QStringLiteral("/dev/ttyUSB0");
const QString UnitSerial = QStringLiteral("KS20260001234");

TBytes Bytes(const TParamRecord& record)
{
    return TBytes(BlockBytes(record), BlockBytes(record) + kParamRecordSize);
}

// What the unit holds before the Set, and what is sent: another APN.
TParamRecord Held() { return FactoryDefaultRecord(); }
TParamRecord Sent()
{
    TParamRecord record = Held();
    SetText(record, Field("apn"), "fleet.example");
    return record;
}
// What a unit that stores something else holds after the Set.
TParamRecord SentOtherwise()
{
    TParamRecord record = Sent();
    SetUnsigned(record, Field("ping_interval"), GetUnsigned(record, Field("ping_interval")) + 1);
    return record;
}

TDeviceInfo Info()
{
    TDeviceInfo info{};
    SetText(info, Field("sn"), UnitSerial.toLatin1());
    return info;
}

TBytes RecordReply(const TParamRecord& record) { return Frame(CmdGetParams, Bytes(record)); }
TBytes InfoReply()
{
    const TDeviceInfo info = Info();
    return Frame(CmdGetInfo, TBytes(BlockBytes(info), BlockBytes(info) + kDeviceInfoSize));
}
TBytes Verdict(std::uint8_t verdict) { return Frame(CmdSetParams, {verdict}); }
const TBytes Silence;
const TBytes SetFrame = Frame(CmdSetParams, Bytes(Sent()));
const TBytes GetRequest = Hex("AA 03 06 00 B3 BB");
const TBytes InfoRequest = Hex("AA 07 06 00 B7 BB");

bool Contains(const TBytes& bytes, const TBytes& part)
{
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// A connected fake link with its knowledge, files in a folder of their own,
// and hooks that note what they are asked and shown.
struct TSetBench {
    QTemporaryDir dir;
    TFakeLink link;
    TUnitKnowledge knowledge;
    TSetFiles files;
    TSetHooks hooks;
    QStringList statuses;
    std::vector<TSetPhase> phases;
    int asked = 0;
    bool guardYes = false;

    TSetBench()
    {
        (void)link.Open(TLineSettings{});
        link.SetUnitInConfigMode(true);
        knowledge.Connected(Port, QStringLiteral("V2.6.3"));
        files.BackupFolder = dir.filePath(QStringLiteral("backups"));
        files.LogPath = dir.filePath(QStringLiteral("kestro-log.csv"));
        files.Program = QString::fromLatin1(kSetLogWindow);
        files.Now = [] { return QDateTime(QDate(2026, 12, 13), QTime(14, 2, 33), QTimeZone(3600)); };
        hooks.ShowStatus = [this](const QString& text) { statuses << text; };
        hooks.AskGuard = [this](const TGuardQuestion&) {
            ++asked;
            return guardYes;
        };
        hooks.PhaseBegins = [this](TSetPhase phase) { phases.push_back(phase); };
    }

    // As after a Get in this connection.
    void KnowFromGet()
    {
        knowledge.RecordRead(Held());
        knowledge.InfoRead(Info());
    }
    // The unit's answers to the reads of what it holds.
    void AnswerReads()
    {
        link.Answer(RecordReply(Held()));
        link.Answer(InfoReply());
    }
    // A file where the backups' folder should be.
    void BlockBackups()
    {
        QFile blocker(files.BackupFolder);
        blocker.open(QIODevice::WriteOnly);
    }

    TSetReport Run(const QString& valuesFrom = QString(), bool verify = true)
    {
        TSetRequest request;
        request.Record = Sent();
        request.ValuesFromSerial = valuesFrom;
        request.Verify = verify;
        return RunSetTransaction(link, knowledge, request, files, hooks);
    }

    QStringList LogLines() const
    {
        QFile file(files.LogPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // A column of the last line, by the header's name; none of its fields are quoted.
    QString LastLogField(const char* column) const
    {
        const QStringList lines = LogLines();
        if (lines.size() < 2)
            return QStringLiteral("(no line)");
        const int at = lines.first().split(QLatin1Char(',')).indexOf(QLatin1String(column));
        return CsvFields(lines.last()).value_or(QStringList()).value(at);
    }
};

// ----- each outcome at each step ---------------------------------------------

struct TOutcomeCase {
    const char* name;
    bool knownFromGet;               // otherwise the Set reads the unit first
    const char* valuesFrom;
    bool guardYes;
    bool verify;
    bool blockBackups;
    std::function<void(TFakeLink&)> unit;   // its answers to the set frame and the read-back
    TSetOutcome outcome;
    const char* status;
    const char* reason;
    const char* logResult;
};
void PrintTo(const TOutcomeCase& c, std::ostream* os) { *os << c.name; }

void Answers(TFakeLink& l, const TBytes& verdict, const TBytes& readBack)
{
    l.Answer(verdict);
    l.Answer(readBack);
}

const TOutcomeCase OutcomeCases[] = {
    {"VerifiedAfterGet", true, "", false, true, false,
     [](TFakeLink& l) { Answers(l, Verdict(1), RecordReply(Sent())); },
     TSetOutcome::Verified, StatusSetSuccess, "", "verified"},
    {"VerifiedReadingTheUnitFirst", false, "", false, true, false,
     [](TFakeLink& l) { Answers(l, Verdict(1), RecordReply(Sent())); },
     TSetOutcome::Verified, StatusSetSuccess, "", "verified"},
    {"AcceptedWithoutVerify", true, "", false, false, false,
     [](TFakeLink& l) { l.Answer(Verdict(1)); },
     TSetOutcome::Accepted, StatusSetSuccess, "", "accepted"},
    {"AcceptedAndNotReadBack", true, "", false, true, false,
     [](TFakeLink& l) { Answers(l, Verdict(1), Silence); },
     TSetOutcome::Accepted, StatusSetSuccess, "the record could not be read back (no reply within 3 s)",
     "accepted, not read back"},
    {"Refused", true, "", false, true, false,
     [](TFakeLink& l) { Answers(l, Verdict(0), RecordReply(Held())); },
     TSetOutcome::Refused, StatusSetRefused, "the unit refused the record", "refused"},
    {"RefusedWithoutVerify", true, "", false, false, false,
     [](TFakeLink& l) { l.Answer(Verdict(2)); },
     TSetOutcome::Refused, StatusSetRefused, "the unit refused the record", "refused"},
    {"StoresSomethingElse", true, "", false, true, false,
     [](TFakeLink& l) { Answers(l, Verdict(1), RecordReply(SentOtherwise())); },
     TSetOutcome::Differs, StatusSetSuccess, "the unit holds other values: ping_interval 1 (sent 0)",
     "differs: ping_interval"},
    {"NoVerdictButStored", true, "", false, true, false,
     [](TFakeLink& l) { Answers(l, Silence, RecordReply(Sent())); },
     TSetOutcome::Verified, StatusSetSuccess, "no verdict came; reading back shows the unit stored the record",
     "verified"},
    {"NoVerdictAndKeptItsRecord", true, "", false, true, false,
     [](TFakeLink& l) { Answers(l, Silence, RecordReply(Held())); },
     TSetOutcome::Differs, StatusSetTimeout, "no verdict came; reading back shows the unit kept its earlier record",
     "differs: apn"},
    {"NoVerdictAndStoredSomethingElse", true, "", false, true, false,
     [](TFakeLink& l) { Answers(l, Silence, RecordReply(SentOtherwise())); },
     TSetOutcome::Differs, StatusSetTimeout,
     "no verdict came; the unit holds other values: ping_interval 1 (sent 0)", "differs: ping_interval"},
    {"NoVerdictNorReadBack", true, "", false, true, false,
     [](TFakeLink& l) { Answers(l, Silence, Silence); },
     TSetOutcome::Unknown, StatusSetTimeout, "no reply within 3 s; the unit may have stored the record: Get to check",
     "unknown"},
    {"NoVerdictWithoutVerify", true, "", false, false, false,
     [](TFakeLink& l) { l.Answer(Silence); },
     TSetOutcome::Unknown, StatusSetTimeout, "no reply within 3 s; the unit may have stored the record: Get to check",
     "unknown"},
    {"GuardAnsweredYes", true, "KS20269999999", true, true, false,
     [](TFakeLink& l) { Answers(l, Verdict(1), RecordReply(Sent())); },
     TSetOutcome::Verified, StatusSetSuccess, "", "verified"},
    {"GuardAnsweredNo", false, "KS20269999999", false, true, false, [](TFakeLink&) {},
     TSetOutcome::NotSent, "",
     "nothing was sent: the unit on /dev/ttyUSB0 is SN KS20260001234; the values came from SN KS20269999999",
     "not sent"},
    {"ValuesOfThisUnitAskNothing", false, "KS20260001234", false, true, false,
     [](TFakeLink& l) { Answers(l, Verdict(1), RecordReply(Sent())); },
     TSetOutcome::Verified, StatusSetSuccess, "", "verified"},
    {"BackupFails", false, "", false, true, true, [](TFakeLink&) {},
     TSetOutcome::NotSent, "", "nothing was sent: the backup failed: the folder ", "not sent"},
};

class SetOutcomes : public testing::TestWithParam<TOutcomeCase> {};

TEST_P(SetOutcomes, AtEachStep)
{
    const TOutcomeCase& c = GetParam();
    TSetBench bench;
    bench.guardYes = c.guardYes;
    if (c.knownFromGet)
        bench.KnowFromGet();
    else
        bench.AnswerReads();
    if (c.blockBackups)
        bench.BlockBackups();
    c.unit(bench.link);

    const TSetReport report = bench.Run(QString::fromLatin1(c.valuesFrom), c.verify);

    EXPECT_EQ(OutcomeName(report.Outcome), OutcomeName(c.outcome));
    EXPECT_EQ(report.Status, QString::fromLatin1(c.status));
    // The backup's reason goes on with the folder's path.
    const QString reason = ReasonText(report.Reason);
    EXPECT_EQ((c.blockBackups ? reason.left(static_cast<int>(std::strlen(c.reason))) : reason).toStdString(), c.reason);
    EXPECT_EQ(LogResult(report), QString::fromLatin1(c.logResult));
    // The log and the reports keep the status text, and say when it stands without a verdict.
    const std::string noVerdict = std::string(c.name) == "NoVerdictButStored" ? " (no verdict came; read back as sent)" : "";
    EXPECT_EQ(RecordedVerdict(report).toStdString(), std::string(c.status) + noVerdict);
    EXPECT_EQ(bench.asked, QByteArray(c.valuesFrom).isEmpty() || c.valuesFrom == UnitSerial ? 0 : 1);

    const bool sent = c.outcome != TSetOutcome::NotSent;
    EXPECT_EQ(Contains(bench.link.Written, SetFrame), sent);
    // "Set parameter..." as the frame starts to leave; the reads show nothing.
    EXPECT_EQ(bench.statuses, sent ? QStringList{StatusSetting} : QStringList{});

    // Whatever became of it, one line in the log, its result column as above.
    EXPECT_EQ(bench.LogLines().size(), 2);
    EXPECT_EQ(bench.LastLogField("result"), QString::fromLatin1(c.logResult));
    EXPECT_EQ(bench.LastLogField("outcome").toStdString(), std::string(c.status) + noVerdict);
    EXPECT_EQ(bench.LastLogField("serial"), UnitSerial);
    // A backup of what the unit held before anything went out.
    EXPECT_EQ(report.BackupPath.isEmpty(), !sent);
    if (sent) {
        const auto backupRead = ReadParamFile(report.BackupPath);
        ASSERT_TRUE(backupRead);
        const TParamRecord backup = *backupRead;
        EXPECT_EQ(Bytes(backup), Bytes(Held()));
        EXPECT_EQ(bench.LastLogField("backup"), report.BackupPath);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SetOutcomes, testing::ValuesIn(OutcomeCases),
                         [](const testing::TestParamInfo<TOutcomeCase>& info) { return std::string(info.param.name); });

// ----- the port lost at every byte --------------------------------------------

// The Set of a unit not yet read, with a read-back: what goes out and what
// comes back, in bytes.
constexpr long ReadsWritten = 2 * TWireFrame::Overhead;                              // get parameters, get information
constexpr long SetWritten = ReadsWritten + kParamRecordSize + TWireFrame::Overhead;  // then the set frame
constexpr long AllWritten = SetWritten + TWireFrame::Overhead;                       // then the read-back's request
constexpr long RecordRead = kParamRecordSize + TWireFrame::Overhead;
constexpr long InfoRead = RecordRead + kDeviceInfoSize + TWireFrame::Overhead;
constexpr long VerdictRead = InfoRead + 1 + TWireFrame::Overhead;
constexpr long AllRead = VerdictRead + RecordRead;

void AnswerWholeSet(TSetBench& bench)
{
    bench.AnswerReads();
    bench.link.Answer(Verdict(1));
    bench.link.Answer(RecordReply(Sent()));
}

// A port lost before the set frame's first byte sends nothing; during the
// frame or before the verdict leaves the outcome unknown; after the verdict
// the verdict stands, read back or not.
TSetOutcome ExpectedAfterLosingWritten(long at)
{
    if (at <= ReadsWritten)
        return TSetOutcome::NotSent;
    if (at <= SetWritten)
        return TSetOutcome::Unknown;
    if (at <= AllWritten)
        return TSetOutcome::Accepted;
    return TSetOutcome::Verified;
}

TSetOutcome ExpectedAfterLosingRead(long at)
{
    if (at <= InfoRead)
        return TSetOutcome::NotSent;
    if (at < VerdictRead)
        return TSetOutcome::Unknown;
    if (at < AllRead)
        return TSetOutcome::Accepted;
    return TSetOutcome::Verified;
}

TEST(SetPortLost, AtEveryByteWritten)
{
    for (long at = 0; at <= AllWritten + 1; ++at) {
        TSetBench bench;
        AnswerWholeSet(bench);
        bench.link.LoseAtWrittenByte = at;
        const TSetReport report = bench.Run();
        const TSetOutcome expected = ExpectedAfterLosingWritten(at);
        ASSERT_EQ(OutcomeName(report.Outcome), OutcomeName(expected)) << "lost at written byte " << at;
        // Every byte up to the loss went out, none after it.
        ASSERT_EQ(static_cast<long>(bench.link.Written.size()), std::min(at, AllWritten)) << at;
        if (expected == TSetOutcome::NotSent) {
            ASSERT_EQ(ReasonText(report.Reason).toStdString(), "nothing was sent: the port disappeared") << at;
        }
        if (expected == TSetOutcome::Unknown) {
            ASSERT_EQ(ReasonText(report.Reason).toStdString(),
                      "the port disappeared; the unit may have stored the record: Get to check") << at;
        }
        if (expected == TSetOutcome::Accepted) {
            ASSERT_EQ(ReasonText(report.Reason).toStdString(), "the record could not be read back (the port disappeared)") << at;
        }
        ASSERT_EQ(bench.LastLogField("result"), LogResult(report)) << at;
    }
}

TEST(SetPortLost, AtEveryByteRead)
{
    for (long at = 0; at <= AllRead + 1; ++at) {
        TSetBench bench;
        AnswerWholeSet(bench);
        bench.link.LoseAtReadByte = at;
        const TSetReport report = bench.Run();
        ASSERT_EQ(OutcomeName(report.Outcome), OutcomeName(ExpectedAfterLosingRead(at))) << "lost at read byte " << at;
        ASSERT_EQ(bench.LastLogField("result"), LogResult(report)) << at;
    }
}

// ----- cancel in every phase ------------------------------------------------

struct TCancelCase {
    const char* name;
    TSetPhase phase;         // the cancel comes this long into the phase
    std::uint64_t afterMs;
    TSetOutcome outcome;
    const char* reason;
};
void PrintTo(const TCancelCase& c, std::ostream* os) { *os << c.name; }

// Each byte takes 1 ms to leave: the frame is on the line for 696 ms.
const TCancelCase CancelCases[] = {
    {"WhileReadingTheUnit", TSetPhase::ReadingUnit, 2, TSetOutcome::NotSent, "nothing was sent: cancelled"},
    {"WhileTheGuardAsks", TSetPhase::Asking, 0, TSetOutcome::NotSent, "nothing was sent: cancelled"},
    {"WhileBackingUp", TSetPhase::BackingUp, 0, TSetOutcome::NotSent, "nothing was sent: cancelled"},
    {"AfterTheFirstByte", TSetPhase::Sending, 1, TSetOutcome::Verified, ""},
    {"HalfWayThroughTheFrame", TSetPhase::Sending, 350, TSetOutcome::Verified, ""},
    {"AtTheLastByte", TSetPhase::Sending, 695, TSetOutcome::Verified, ""},
    {"WhileTheVerdictIsAwaited", TSetPhase::Sending, 698, TSetOutcome::Verified, ""},
    {"WhileReadingBack", TSetPhase::ReadingBack, 3, TSetOutcome::Accepted,
     "the record could not be read back (cancelled)"},
};

class SetCancel : public testing::TestWithParam<TCancelCase> {};

TEST_P(SetCancel, WorksUntilTheFirstByteAndThenWaitsForTheVerdict)
{
    const TCancelCase& c = GetParam();
    TSetBench bench;
    bench.link.WriteByteMs = 1;
    // The values came from another unit: the guard asks (yes).
    bench.guardYes = true;
    // Replies at a slow pace, so a cancel can fall in the middle of them.
    bench.link.Answer(RecordReply(Held()), 1, 0.5);
    bench.link.Answer(InfoReply(), 1, 0.5);
    bench.link.Answer(Verdict(1), 20);
    bench.link.Answer(RecordReply(Sent()), 1, 0.5);
    const auto previous = bench.hooks.PhaseBegins;
    bench.hooks.PhaseBegins = [&](TSetPhase phase) {
        previous(phase);
        if (phase != c.phase)
            return;
        if (c.afterMs == 0)
            bench.link.RequestStop();
        else
            bench.link.Line().At(bench.link.Line().Elapsed() + c.afterMs, [&] { bench.link.RequestStop(); });
    };

    const TSetReport report = bench.Run(QStringLiteral("KS20269999999"));

    EXPECT_EQ(OutcomeName(report.Outcome), OutcomeName(c.outcome));
    EXPECT_EQ(ReasonText(report.Reason), QString::fromLatin1(c.reason));
    const bool sent = c.outcome != TSetOutcome::NotSent;
    // Once the first byte has left, the whole frame goes and the verdict is taken.
    EXPECT_EQ(Contains(bench.link.Written, SetFrame), sent);
    if (!sent) {
        EXPECT_FALSE(Contains(bench.link.Written, Hex("AA 04 B8 02")));
    }
    EXPECT_EQ(bench.LastLogField("result"), LogResult(report));
}

INSTANTIATE_TEST_SUITE_P(Table, SetCancel, testing::ValuesIn(CancelCases),
                         [](const testing::TestParamInfo<TCancelCase>& info) { return std::string(info.param.name); });

// A port lost while the verdict is awaited (the window closes it and asks to
// stop, as when it learns the port is gone, or on a second close request)
// ends the Set at once, unknown.
TEST(SetCancel, APortLostWhileTheVerdictIsAwaitedEndsTheSetAtOnce)
{
    TSetBench bench;
    bench.KnowFromGet();
    bench.link.Answer(Silence);
    bench.hooks.PhaseBegins = [&](TSetPhase phase) {
        if (phase == TSetPhase::Sending)
            bench.link.Line().At(bench.link.Line().Elapsed() + 500, [&] {
                bench.link.RequestStop();
                bench.link.Close();
            });
    };
    const TSetReport report = bench.Run();
    EXPECT_EQ(report.Outcome, TSetOutcome::Unknown);
    EXPECT_EQ(ReasonText(report.Reason).toStdString(), "the port disappeared; the unit may have stored the record: Get to check");
    EXPECT_LT(bench.link.Line().Elapsed(), 1000u);
}

// ----- what a Set leaves behind -------------------------------------------

// Get, Set, a new connection, Set without Get: the second Set backs up what
// the unit holds then, read afresh, and logs that backup, never the first's.
TEST(SetLeavesBehind, EachSetLogsItsOwnBackupAcrossAReconnect)
{
    TSetBench bench;
    bench.KnowFromGet();
    bench.link.Answer(Verdict(1));
    const TSetReport first = bench.Run(QString(), false);
    ASSERT_EQ(first.Outcome, TSetOutcome::Accepted);
    EXPECT_FALSE(bench.knowledge.Held()) << "a record sent and not read back is not known";

    bench.knowledge.Connected(Port, QStringLiteral("V2.6.3"));
    bench.link.Written.clear();
    bench.link.Answer(RecordReply(SentOtherwise()));
    bench.link.Answer(InfoReply());
    bench.link.Answer(Verdict(1));
    const TSetReport second = bench.Run(QString(), false);
    ASSERT_EQ(second.Outcome, TSetOutcome::Accepted);

    EXPECT_EQ(bench.link.Written, Concat({GetRequest, InfoRequest, SetFrame}));
    ASSERT_FALSE(second.BackupPath.isEmpty());
    EXPECT_NE(second.BackupPath, first.BackupPath);
    const auto backupRead = ReadParamFile(second.BackupPath);
    ASSERT_TRUE(backupRead);
    const TParamRecord backup = *backupRead;
    EXPECT_EQ(Bytes(backup), Bytes(SentOtherwise()));
    EXPECT_EQ(bench.LastLogField("backup"), second.BackupPath);
    EXPECT_EQ(bench.LogLines().size(), 3);
}

// A Set after a verified Set needs no read: the read-back is what the unit holds.
TEST(SetLeavesBehind, TheRecordReadBackIsWhatTheUnitHolds)
{
    TSetBench bench;
    bench.KnowFromGet();
    bench.link.Answer(Verdict(1));
    bench.link.Answer(RecordReply(SentOtherwise()));
    const TSetReport report = bench.Run();
    ASSERT_EQ(report.Outcome, TSetOutcome::Differs);
    ASSERT_TRUE(report.ReadBack);
    EXPECT_EQ(Bytes(*report.ReadBack), Bytes(SentOtherwise()));
    ASSERT_TRUE(bench.knowledge.Held());
    EXPECT_EQ(Bytes(*bench.knowledge.Held()), Bytes(SentOtherwise()));
    EXPECT_EQ(report.DifferingFields, QStringList{QStringLiteral("ping_interval")});
}

// The log's changes are those from what the unit held to what was sent.
TEST(SetLeavesBehind, TheLogLineNamesTheChanges)
{
    TSetBench bench;
    bench.KnowFromGet();
    bench.link.Answer(Verdict(1));
    bench.link.Answer(RecordReply(Sent()));
    bench.Run();
    EXPECT_EQ(bench.LastLogField("changes"), QStringLiteral("apn: cmnet -> fleet.example"));
    EXPECT_EQ(bench.LastLogField("program"), QStringLiteral("window"));
    EXPECT_EQ(bench.LastLogField("firmware"), QStringLiteral("V2.6.3"));
}

// A log that cannot be written is told, and changes nothing of the outcome.
TEST(SetLeavesBehind, AnUnwritableLogIsToldBesideTheOutcome)
{
    TSetBench bench;
    bench.KnowFromGet();
    ASSERT_TRUE(QDir().mkpath(bench.files.LogPath));   // a folder where the log should be
    bench.link.Answer(Verdict(1));
    bench.link.Answer(RecordReply(Sent()));
    const TSetReport report = bench.Run();
    EXPECT_EQ(report.Outcome, TSetOutcome::Verified);
    ASSERT_TRUE(report.LogFailure);
    EXPECT_TRUE(ReasonText(*report.LogFailure).startsWith(QStringLiteral("the set log ")));
}

} // namespace
