// What a run on units checks before the first port is opened (its outputs,
// its ports, the open-file limit), how it bounds the units worked on at
// once, what it leaves when a signal ends it, and its own files failing
// half-way. Against kestro-sim units, which show whether anything was sent.

#include "CliRun.h"
#include "CliSimUnit.h"

#include "link/WireFrame.h"
#include "params/FactoryDefaults.h"
#include "params/ParamFile.h"
#include "params/SetLog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <vector>

namespace {

QString WriteUnitsFile(const QStringList& ports, const QString& column = QStringLiteral("device_id"))
{
    QString text = QStringLiteral("port,%1\r\n").arg(column);
    for (int i = 0; i < ports.size(); ++i)
        text += QStringLiteral("%1,8600000%2\r\n").arg(ports[i]).arg(1000 + i);
    return UnitsFileWith(text);
}

QJsonArray ReportUnits(const QString& report)
{
    return QJsonDocument::fromJson(FileBytes(report)).object().value("units").toArray();
}

QStringList LogLines(const QString& log)
{
    return QString::fromUtf8(FileBytes(log)).split("\r\n", Qt::SkipEmptyParts);
}

// A folder of its own, with a file and a sub-folder in it.
struct TPlace {
    TPlace() : folder(TempFilePath(QStringLiteral("place")))
    {
        QDir().mkpath(folder + "/sub");
        QFile file(folder + "/file");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QString Path(const char* name) const { return folder + "/" + name; }
    QString folder;
};

struct TRefusedRun {
    const char* name;
    QStringList options;   // after "provision BASE --units UNITS"
    const char* says;      // part of the one error line
};

} // namespace

// Nothing goes to the unit when an output cannot be written where it is
// named or stands where an input stands: exit 2, one plain line, the inputs
// as they were.
TEST(CliRunChecks, OutputsThatCannotBeWrittenOrAreInputsRefuseTheRunBeforeAnyUnit)
{
    const TUnit unit;
    ASSERT_TRUE(unit.sim->Started());
    const TPlace place;
    const QString base = RecordFile(SampleRecord());
    const QString units = WriteUnitsFile({unit.Port()});
    const QString unitsLink = place.Path("units-link.csv");
    ASSERT_TRUE(QFile::link(units, unitsLink));
    const QString baseHardLink = place.Path("base-hard.par");
    ASSERT_EQ(link(QFile::encodeName(base).constData(), QFile::encodeName(baseHardLink).constData()), 0);
    const QString missing = place.Path("no-such-folder/x");
    const TRefusedRun cases[] = {
        {"log in a missing folder", {"--log", missing}, "does not exist"},
        {"log a folder", {"--log", place.Path("sub")}, "is a folder"},
        {"log a full device", {"--log", "/dev/full"}, "is a device"},
        {"report a full device", {"--report", "/dev/full"}, "is a device"},
        {"report in a missing folder", {"--report", missing}, "does not exist"},
        {"trace a full device", {"--trace", "/dev/full"}, "is a device"},
        {"trace in a missing folder", {"--trace", missing}, "does not exist"},
        {"backups in a file", {"--backup-dir", place.Path("file")}, "is no folder"},
        {"report the base", {"--report", base}, "the same file as"},
        {"report the units file by a link", {"--report", unitsLink}, "the same file as"},
        {"log the units file", {"--log", units}, "the same file as"},
        {"trace the base by a hard link", {"--trace", baseHardLink}, "the same file as"},
        {"report and log one file", {"--report", place.Path("out"), "--log", place.Path("sub/../out")}, "the same file as"},
    };
    // The last one needs the file to stand there to be told by identity.
    QFile out(place.Path("out"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    for (const TRefusedRun& c : cases) {
        SCOPED_TRACE(c.name);
        const TCliRun run = RunCli(QStringList {"provision", base, "--units", units} + c.options);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.Out());
        ASSERT_EQ(run.ErrLines().size(), 1) << qPrintable(run.Err());
        EXPECT_TRUE(run.ErrLines().front().contains(QLatin1String(c.says)))
            << qPrintable(run.Err());
    }
    EXPECT_TRUE(unit.ReceivedAfterRun().isEmpty());
    EXPECT_EQ(FileBytes(base), RecordToBytes(SampleRecord()));
    EXPECT_TRUE(FileBytes(units).startsWith("port,device_id\r\n"));
}

// One unit is one device: a symbolic link to its port, or its path through
// "..", is the same unit, and two sessions on one line would garble both.
TEST(CliRunChecks, OneUnitUnderTwoNamesIsRefused)
{
    const TUnit unit;
    ASSERT_TRUE(unit.sim->Started());
    const TPlace place;
    const QString linked = place.Path("my-port");
    ASSERT_TRUE(QFile::link(unit.Port(), linked));
    const QString dotted = QFileInfo(unit.Port()).path() + "/../" + QFileInfo(QFileInfo(unit.Port()).path()).fileName()
        + "/" + QFileInfo(unit.Port()).fileName();
    const QStringList second[] = {{linked}, {dotted}};
    for (const QStringList& other : second) {
        SCOPED_TRACE(qPrintable(other.front()));
        const QString base = RecordFile(SampleRecord());
        for (const TCliRun& run : {RunCli({"provision", base, "--units", WriteUnitsFile({unit.Port(), other.front()})}),
                                   RunCli({"set", base, "--port", unit.Port(), "--port", other.front()})}) {
            EXPECT_EQ(run.status, 2);
            ASSERT_EQ(run.ErrLines().size(), 1) << qPrintable(run.Err());
            EXPECT_EQ(run.ErrLines().front(), "kestro-cli: ports " + unit.Port() + " and " + other.front()
                                                  + " are one unit (the same device); nothing was sent");
        }
    }
    EXPECT_TRUE(unit.ReceivedAfterRun().isEmpty());
}

// With few open files allowed the units are worked on a few at a time, and
// every one of them is set and closed; --jobs beyond the limit is refused
// before any unit.
TEST(CliRunChecks, TheUnitsWorkedOnAtOnceFitTheOpenFileLimit)
{
    std::vector<std::unique_ptr<TUnit>> units;
    QStringList ports;
    for (int i = 0; i < 8; ++i) {
        units.push_back(std::make_unique<TUnit>());
        ASSERT_TRUE(units.back()->sim->Started());
        ports << units.back()->Port();
    }
    const QString unitsFile = WriteUnitsFile(ports);
    const QString report = TempFilePath(QStringLiteral("report.json"));
    const QString log = TempFilePath(QStringLiteral("log.csv"));
    const QStringList arguments = {"provision", RecordFile(SampleRecord()), "--units", unitsFile, "--report", report,
                                   "--log", log, "--backup-dir", TempFilePath(QStringLiteral("backups"))};

    const TCliRun refused = RunCliLimited(arguments + QStringList {"--jobs", "8"}, 64);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.ErrLines(), QStringList {"kestro-cli: --jobs 8 needs up to 96 open files, and this process may "
                                               "open 64 (ulimit -n); nothing was sent"});
    for (const auto& unit : units)
        EXPECT_TRUE(unit->ReceivedAfterRun().isEmpty());

    // (64 - 32) / 8: four at a time.
    const TCliRun run = RunCliLimited(arguments, 64);
    EXPECT_EQ(run.status, 0) << qPrintable(run.Err());
    const QJsonArray entries = ReportUnits(report);
    ASSERT_EQ(entries.size(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries.at(i).toObject().value("result").toString(), "verified");
        TParamRecord sent = SampleRecord();
        SetText(sent, Field("device_id"), QStringLiteral("8600000%1").arg(1000 + i).toLatin1());
        const QByteArray wire = SwitchCommand + BackupReads() + Frame(CmdSetParams, RecordToBytes(sent))
            + Frame(CmdGetParams) + Frame(CmdClose);
        EXPECT_EQ(units[static_cast<std::size_t>(i)]->Received(wire.size()), wire);
    }
    EXPECT_EQ(LogLines(log).size(), 9);
    EXPECT_FALSE(QFile::exists(report + ".progress")) << "the whole report replaces the progress";
}

// A signal while the first unit's set frame is on its way: the frame's
// verdict is still awaited, the unit is closed, its log line and report
// entry are written, and the units not yet begun are in the report as
// never started. SIGQUIT (Ctrl-\) as SIGTERM and Ctrl-C.
TEST(CliRunChecks, SignalDuringASetEndsItTruthfullyAndReportsEveryUnit)
{
    for (const int signo : {SIGTERM, SIGQUIT, SIGINT}) {
        SCOPED_TRACE(signo);
        const QString state = StateFile(FactoryDefaultRecord());
        const TUnit a({"--baud", "4800", "--state", state, "--sn", "SN-A"});
        const TUnit b({"--baud", "4800"});
        ASSERT_TRUE(a.sim->Started() && b.sim->Started());
        const QString report = TempFilePath(QStringLiteral("report.json"));
        const QString log = TempFilePath(QStringLiteral("log.csv"));
        TParamRecord sent = SampleRecord();
        SetText(sent, Field("apn"), QByteArray("86000001000"));
        const QByteArray setFrame = Frame(CmdSetParams, RecordToBytes(sent));
        const qint64 frameUnderWay = SwitchCommand.size() + BackupReads().size() + 100;
        const TCliRun run = RunCliSignalledWhen(
            {"provision", RecordFile(SampleRecord()), "--units", WriteUnitsFile({a.Port(), b.Port()}, "apn"),
             "--baud", "4800", "--jobs", "1", "--report", report, "--log", log, "--backup-dir",
             TempFilePath(QStringLiteral("backups"))},
            signo, [&] { return WaitForFileSize(a.rxLog, frameUnderWay, 0).size() >= frameUnderWay; });

        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 1);
        // The read-back was cut short: accepted, not read back fails the unit too.
        EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: interrupted: 2 of 2 units failed (see the summary)"});
        // The whole frame went, the unit stored it and is back in transmit mode.
        const QByteArray heard = a.Received(SwitchCommand.size() + BackupReads().size() + setFrame.size() + 6);
        EXPECT_TRUE(heard.contains(setFrame));
        EXPECT_TRUE(heard.endsWith(Frame(CmdClose))) << heard.right(20).toHex(' ').constData();
        EXPECT_TRUE(b.ReceivedAfterRun().isEmpty());

        const QJsonArray entries = ReportUnits(report);
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries.at(0).toObject().value("serial").toString(), "SN-A");
        EXPECT_EQ(entries.at(0).toObject().value("verdict").toString(), "Set parameter success");
        EXPECT_EQ(entries.at(0).toObject().value("result").toString(), "accepted, not read back");
        EXPECT_EQ(entries.at(0).toObject().value("reason").toString(), "accepted, not read back: cancelled");
        EXPECT_EQ(entries.at(1).toObject().value("outcome").toString(), "failed");
        EXPECT_EQ(entries.at(1).toObject().value("reason").toString(),
                  "interrupted before this unit was started; nothing was sent");
        const QStringList lines = LogLines(log);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines.at(1).contains(a.Port() + ",SN-A,")) << qPrintable(lines.at(1));
        EXPECT_TRUE(lines.at(1).contains(",Set parameter success,")) << qPrintable(lines.at(1));
    }
}

// "my port" and "my_port" would give one trace file name; each unit's trace
// has its own. A trace that fills the disk half-way fails the run once the
// units are done, and says so.
TEST(CliRunChecks, TraceFilesAreOnePerPortAndAFailingOneIsTold)
{
    const TUnit a;
    const TUnit b;
    ASSERT_TRUE(a.sim->Started() && b.sim->Started());
    const TPlace place;
    const QString spaced = place.Path("my port");
    const QString underscored = place.Path("my_port");
    ASSERT_TRUE(QFile::link(a.Port(), spaced));
    ASSERT_TRUE(QFile::link(b.Port(), underscored));
    const QString trace = place.Path("trace");
    const TCliRun run = RunCli({"info", "--port", spaced, "--port", underscored, "--trace", trace});
    EXPECT_EQ(run.status, 0) << qPrintable(run.Err());
    const QStringList traces = QDir(place.folder).entryList({"trace.*"}, QDir::Files, QDir::Name);
    ASSERT_EQ(traces.size(), 2) << qPrintable(traces.join(' '));
    for (const QString& name : traces)
        EXPECT_FALSE(FileBytes(place.folder + "/" + name).isEmpty()) << qPrintable(name);

    const QString file = place.Path("got.par");
    const TCliRun full = RunCliLimited({"get", file, "--port", a.Port(), "--trace", trace}, 0, 2048);
    EXPECT_EQ(full.status, 1);
    // The full disk takes the inventory's row too, and that is said first.
    ASSERT_EQ(full.ErrLines().size(), 2) << qPrintable(full.Err());
    EXPECT_TRUE(full.ErrLines().front().startsWith("kestro-cli: warning: " + a.Port() + ": the inventory row was not written ("))
        << qPrintable(full.Err());
    // A write the full disk cuts short is told in the system's words, not "Unknown error".
    EXPECT_EQ(full.ErrLines().back(),
              "kestro-cli: " + a.Port() + ": the trace " + trace + " cannot be written (File too large); it ends early");
    EXPECT_EQ(FileBytes(file).size(), 690) << "the unit's record is kept all the same";
}

// A report that cannot be written at the end (the disk filled up during the
// run) still leaves the summary, each unit's entry in the progress file, and
// a run that fails for it: the units were worked on all the same.
TEST(CliRunChecks, AReportThatFailsAtTheEndStillLeavesTheSummaryAndTheProgress)
{
    const TUnit a;
    const TUnit b;
    ASSERT_TRUE(a.sim->Started() && b.sim->Started());
    const QString report = TempFilePath(QStringLiteral("report.json"));
    // The two units' lines fit, the whole report does not.
    const TCliRun run = RunCliLimited({"info", "--port", a.Port(), "--port", b.Port(), "--report", report}, 0, 1000);
    EXPECT_EQ(run.status, 1);
    const QStringList out = run.OutLines();
    ASSERT_GE(out.size(), 3);
    EXPECT_EQ(out.mid(out.size() - 3), (QStringList {"Summary:", "  " + a.Port() + ": ok, firmware V2.6.3, sn KS20260001234",
                                                     "  " + b.Port() + ": ok, firmware V2.6.3, sn KS20260001234"}));
    EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: the report " + report + ": cannot be written (File too large); "
                                           "the file is as it was"});
    EXPECT_FALSE(QFile::exists(report));
    // Nor the temporary file the report was being written into.
    const QFileInfo info(report);
    EXPECT_TRUE(info.dir().entryList({"." + info.fileName() + ".*"}, QDir::Files | QDir::Hidden).isEmpty());
    const QList<QByteArray> progress = FileBytes(report + ".progress").trimmed().split('\n');
    ASSERT_EQ(progress.size(), 2);
    QStringList ports;
    for (const QByteArray& line : progress)
        ports << QJsonDocument::fromJson(line).object().value("port").toString();
    ports.sort();
    QStringList expected = {a.Port(), b.Port()};
    expected.sort();
    EXPECT_EQ(ports, expected);
}

// --dry-run makes every check of a real run, opens no port, writes nothing,
// and shows what each unit would get that BASE does not hold.
TEST(CliRunChecks, DryRunShowsEachUnitsChangesAndSendsNothing)
{
    const TUnit unit;
    ASSERT_TRUE(unit.sim->Started());
    const QString units =
        UnitsFileWith(QStringLiteral("port,center1_port,apn\n%1,7001,\n/dev/kestro-no-such-port,,\n").arg(unit.Port()));
    const QString report = TempFilePath(QStringLiteral("report.json"));
    const QString log = TempFilePath(QStringLiteral("log.csv"));
    const QStringList arguments = {"provision", RecordFile(SampleRecord()), "--units", units, "--dry-run",
                                   "--report", report};
    const TCliRun run = RunCli(arguments + QStringList {"--log", log});
    // A real run would fail the unit whose port is not there.
    EXPECT_EQ(run.status, 1) << qPrintable(run.Err());
    EXPECT_EQ(run.OutLines(), (QStringList {unit.Port() + ": center1_port: 6001 -> 7001",
                                            "/dev/kestro-no-such-port: the port does not exist (/dev/kestro-no-such-port)",
                                            "/dev/kestro-no-such-port: BASE as it is",
                                            "dry run: 2 units checked; no port was opened, nothing was sent or written"}));
    EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: dry run: 1 of 2 ports do not exist"});
    EXPECT_FALSE(QFile::exists(report));
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_TRUE(unit.ReceivedAfterRun().isEmpty());
    // What a real run would refuse, the dry run refuses.
    const TCliRun refused = RunCli(arguments + QStringList {"--log", "/dev/full"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_EQ(refused.ErrLines(), QStringList {"kestro-cli: /dev/full: is a device, not a regular file; nothing was written"});
}

// "-" is standard output for get's file and for --report (the lines then go
// to standard error), and standard error for --trace; never a file named "-".
TEST(CliRunChecks, DashIsAStandardStreamAndNeverAFile)
{
    const TUnit unit;
    ASSERT_TRUE(unit.sim->Started());
    const TCliRun got = RunCli({"get", "-", "--port", unit.Port()});
    EXPECT_EQ(got.status, 0) << qPrintable(got.Err());
    EXPECT_EQ(got.out.size(), 690);
    EXPECT_EQ(got.ErrLines(), QStringList {"Get parameter success (690 bytes written to standard output)"});

    const TCliRun info = RunCli({"info", "--port", unit.Port(), "--report", "-"});
    EXPECT_EQ(info.status, 0) << qPrintable(info.Err());
    const QJsonArray entries = QJsonDocument::fromJson(info.out).object().value("units").toArray();
    ASSERT_EQ(entries.size(), 1) << qPrintable(info.Out());
    EXPECT_EQ(entries.at(0).toObject().value("serial").toString(), "KS20260001234");
    EXPECT_TRUE(info.ErrLines().contains("firmware_version = V2.6.3")) << qPrintable(info.Err());

    const TCliRun both = RunCli({"get", "-", "--port", unit.Port(), "--report", "-"});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.ErrLines(), QStringList {"kestro-cli: get - and --report - would both write to standard output"});
    EXPECT_FALSE(QFile::exists(QDir(CliWorkFolder()).filePath("-")));
}

// --retries: a unit that does not answer the switch command is asked again;
// a unit that answered is never asked again, whatever came after: a set it
// refused is not sent twice.
TEST(CliRunChecks, RetriesAskOnlyAUnitThatDidNotAnswerAgain)
{
    const TUnit mute({"--mute"});
    ASSERT_TRUE(mute.sim->Started());
    const TCliRun unanswered = RunCli({"info", "--port", mute.Port(), "--retries", "1"});
    EXPECT_EQ(unanswered.status, 1);
    ASSERT_EQ(unanswered.ErrLines().size(), 1) << qPrintable(unanswered.Err());
    EXPECT_TRUE(unanswered.ErrLines().front().endsWith(" after 2 tries")) << qPrintable(unanswered.Err());
    EXPECT_EQ(mute.Received(2 * SwitchCommand.size()), SwitchCommand + SwitchCommand);

    const TUnit refusing({"--set-verdict", "0"});
    ASSERT_TRUE(refusing.sim->Started());
    const TCliRun refused = RunCli({"set", RecordFile(SampleRecord()), "--port", refusing.Port(), "--retries", "2",
                                    "--no-verify", "--backup-dir", TempFilePath(QStringLiteral("backups"))});
    EXPECT_EQ(refused.status, 1);
    EXPECT_FALSE(refused.Err().contains(QLatin1String("tries"))) << qPrintable(refused.Err());
    const QByteArray wire = SwitchCommand + BackupReads() + Frame(CmdSetParams, RecordToBytes(SampleRecord())) + Frame(CmdClose);
    EXPECT_EQ(refusing.Received(wire.size()), wire);
    EXPECT_EQ(refusing.ReceivedAfterRun(), wire) << "nothing after the close request";
}

// The disk fills up while the units are set: the log line cannot be added.
// The unit's read-back is still told, and the run fails for the lost line.
TEST(CliRunChecks, ALogLineThatCannotBeAddedStillShowsTheReadBack)
{
    const TUnit unit;
    ASSERT_TRUE(unit.sim->Started());
    const QString log = TempFilePath(QStringLiteral("log.csv"));
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SetLogHeader() + QByteArray(900, 'x') + "\r\n");
    }
    const TCliRun run = RunCliLimited({"set", RecordFile(SampleRecord()), "--port", unit.Port(), "--log", log,
                                       "--backup-dir", TempFilePath(QStringLiteral("backups"))},
                                      0, 1100);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.Out(), "Set parameter success\nverify: the unit holds the record as sent\n");
    // The inventory's row, beside the log, is not written either.
    ASSERT_EQ(run.ErrLines().size(), 2) << qPrintable(run.Err());
    EXPECT_TRUE(run.ErrLines().front().startsWith("kestro-cli: warning: " + unit.Port() + ": the inventory row was not written ("))
        << qPrintable(run.Err());
    EXPECT_TRUE(run.ErrLines().back().startsWith("kestro-cli: " + unit.Port() + ": Set parameter success, but the set log "
                                                  + log + " cannot be written ("))
        << qPrintable(run.Err());
}
