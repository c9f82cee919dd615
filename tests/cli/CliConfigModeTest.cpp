// kestro-cli and a unit's configuration mode, against kestro-sim on
// pseudo-terminals: what each run's report says of the unit's mode, the
// close request alone, --retry-failed sending it first to a unit an earlier
// run may have left there, and the progress line written before a set frame
// leaves, which a run killed outright leaves behind.

#include "CliRun.h"
#include "CliSimUnit.h"

#include "link/WireFrame.h"
#include "params/FactoryDefaults.h"
#include "params/ParamFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Where one run keeps its report, backups and log.
struct TRunFiles {
    QStringList Options() const { return {"--report", report, "--backup-dir", backups, "--log", log}; }
    QJsonArray ReportUnits() const
    {
        return QJsonDocument::fromJson(FileBytes(report)).object().value("units").toArray();
    }

    QString report = TempFilePath(QStringLiteral("report.json"));
    QString backups = TempFilePath(QStringLiteral("backups"));
    QString log = TempFilePath(QStringLiteral("log.csv"));
};

QJsonObject ObjectOfLine(const QByteArray& line)
{
    return QJsonDocument::fromJson(line).object();
}

struct TModeCase {
    const char* name;
    QStringList unit;      // kestro-sim's options
    int status;
    const char* result;    // the report's "result"; empty: null
    const char* verdict;   // the report's "verdict"; empty: null
    bool mayBeInConfigMode;
};

} // namespace

// With the read-back asked for only a verified set exits 0, and the report
// says of every unit whether it may have been left in configuration mode.
TEST(CliConfigMode, TheReportSaysWhatBecameOfTheSetAndOfTheUnitsMode)
{
    const TModeCase cases[] = {
        {"verified", {}, 0, "verified", "Set parameter success", false},
        // The unit restarts after its verdict: it may not hold the record.
        {"accepted, not read back", {"--silent-after-set"}, 1, "accepted, not read back", "Set parameter success", false},
        {"no verdict, read back as sent", {"--no-verdict"}, 0, "verified",
         "Set parameter success (no verdict came; read back as sent)", false},
        {"no answer to the switch command", {"--mute"}, 1, "", "", true},
        // Heard within the late listening: it was sent the close request.
        {"late answer", {"--late-connect", "2500"}, 1, "", "", false},
        {"answer after the late listening", {"--late-connect", "3500"}, 1, "", "", true},
        // Gone before the close request could reach it.
        {"port gone while the verdict is awaited", {"--unplug-on", "4"}, 1, "unknown",
         "Set parameter failed cause by timeout", true},
    };
    const QString file = RecordFile(SampleRecord());
    for (const TModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TUnit unit(c.unit);
        ASSERT_TRUE(unit.sim->Started());
        const TRunFiles files;
        const TCliRun run = RunCli(QStringList {"--port", unit.Port(), "set", file} + files.Options());
        EXPECT_EQ(run.status, c.status) << qPrintable(run.Err());
        const QJsonArray units = files.ReportUnits();
        ASSERT_EQ(units.size(), 1) << qPrintable(run.Err());
        const QJsonObject entry = units.at(0).toObject();
        EXPECT_EQ(entry.value("outcome").toString(), c.status == 0 ? "ok" : "failed");
        EXPECT_EQ(entry.value("result").toString(), QLatin1String(c.result));
        EXPECT_EQ(entry.value("verdict").toString(), QLatin1String(c.verdict));
        EXPECT_EQ(entry.value("may_be_in_configuration_mode").toBool(), c.mayBeInConfigMode);
        if (QLatin1String(c.result) == QLatin1String("accepted, not read back")) {
            EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: " + unit.Port()
                                                   + ": accepted, not read back: no reply within 3 s"});
        }
    }
}

// A unit left in configuration mode that ignores the switch command there
// fails every run, until the close request alone brings it back.
TEST(CliConfigMode, CloseBringsBackAUnitThatIgnoresTheSwitchCommand)
{
    const TUnit unit({"--config-mode", "--deaf-in-config-mode"});
    ASSERT_TRUE(unit.sim->Started());
    const TCliRun stuck = RunCli({"--port", unit.Port(), "info"});
    EXPECT_EQ(stuck.status, 1);
    EXPECT_TRUE(stuck.Err().contains("no answer to the switch command")) << qPrintable(stuck.Err());

    const TCliRun close = RunCli({"--port", unit.Port(), "close"});
    EXPECT_EQ(close.status, 0) << qPrintable(close.Err());
    EXPECT_EQ(close.OutLines(), QStringList {"close request sent (AA 02 06 00 B2 BB)"});
    EXPECT_TRUE(close.err.isEmpty()) << qPrintable(close.Err());
    // The close request alone: no switch command before it.
    const QByteArray wire = SwitchCommand + Frame(CmdClose);
    EXPECT_EQ(unit.Received(wire.size()), wire);

    const TCliRun back = RunCli({"--port", unit.Port(), "info"});
    EXPECT_EQ(back.status, 0) << qPrintable(back.Err());
}

TEST(CliConfigMode, CloseOnAPortThatCannotBeOpenedFails)
{
    const TCliRun run = RunCli({"--port", "/dev/kestro-no-such-port", "close"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: /dev/kestro-no-such-port: Open serial failed "
                                           "(the port does not exist)"});
}

// The retry sends the close request first to the unit the report says may
// be in configuration mode, and to no other.
TEST(CliConfigMode, RetryFailedClosesFirstAUnitLeftInConfigurationMode)
{
    const QString stateB = StateFile(FactoryDefaultRecord());
    const TUnit a({"--sn", "SN-A", "--set-verdict", "0"});
    const TUnit b({"--sn", "SN-B", "--config-mode", "--deaf-in-config-mode", "--state", stateB});
    ASSERT_TRUE(a.sim->Started() && b.sim->Started());
    const QString units = UnitsFileWith(QStringLiteral("port,center1_port\n%1,7001\n%2,7002\n").arg(a.Port(), b.Port()));
    const QStringList provision = {"provision", RecordFile(SampleRecord()), "--units", units};
    const TRunFiles first;
    ASSERT_EQ(RunCli(provision + first.Options()).status, 1);
    // A's whole run, up to its close request, which may reach its log a
    // moment after the run has ended.
    const QByteArray heardByA = a.Received((SwitchCommand + BackupReads() + Frame(CmdSetParams, RecordToBytes(SampleRecord()))
                                            + Frame(CmdGetParams) + Frame(CmdClose)).size());
    ASSERT_EQ(b.Received(SwitchCommand.size()), SwitchCommand);

    const TRunFiles second;
    const TCliRun retry = RunCli(provision + QStringList {"--retry-failed", first.report} + second.Options());
    EXPECT_EQ(retry.status, 1) << "A refuses again";
    const QByteArray toB = SwitchCommand + Frame(CmdClose) + SwitchCommand;
    EXPECT_EQ(b.Received(toB.size()).left(toB.size()), toB);
    EXPECT_TRUE(FileBytes(a.rxLog).mid(heardByA.size()).startsWith(SwitchCommand)) << "A was not sent the close first";
    TParamRecord expectedB = SampleRecord();
    SetUnsigned(expectedB, Field("center1_port"), 7002);
    EXPECT_EQ(WaitForFileSize(stateB, 690), RecordToBytes(expectedB));
}

// Before the set frame leaves, the unit's line in REPORT.progress says its
// verdict is pending: a run killed outright while the verdict is awaited
// leaves it, flushed. The next run with that report is refused rather than
// replace it, and a retry from it closes the unit first and sets it.
TEST(CliConfigMode, AKilledRunLeavesItsPendingVerdictInTheProgressFile)
{
    const QString state = StateFile(FactoryDefaultRecord());
    const TUnit unit({"--sn", "SN-K", "--no-verdict", "--state", state});
    ASSERT_TRUE(unit.sim->Started());
    const QString units = UnitsFileWith(QStringLiteral("port,center1_port\n%1,7001\n").arg(unit.Port()));
    const QStringList provision = {"provision", RecordFile(SampleRecord()), "--units", units};
    const TRunFiles first;
    const QByteArray upToTheSetFrame = SwitchCommand + BackupReads() + Frame(CmdSetParams, RecordToBytes(SampleRecord()));
    const TCliRun killed = RunCliSignalledWhen(provision + first.Options(), SIGKILL, [&] {
        return FileBytes(unit.rxLog).size() >= upToTheSetFrame.size();
    });
    EXPECT_EQ(killed.signal, SIGKILL);
    const QString progress = first.report + ".progress";
    const QList<QByteArray> lines = FileBytes(progress).split('\n');
    ASSERT_GE(lines.size(), 1) << "nothing in " << qPrintable(progress);
    const QJsonObject pending = ObjectOfLine(lines.front());
    EXPECT_EQ(pending.value("port").toString(), unit.Port());
    EXPECT_EQ(pending.value("outcome").toString(), "pending");
    EXPECT_EQ(pending.value("result").toString(), "sent, verdict pending");
    EXPECT_EQ(pending.value("serial").toString(), "SN-K");
    EXPECT_TRUE(QFile::exists(pending.value("backup").toString())) << qPrintable(pending.value("backup").toString());
    EXPECT_TRUE(pending.value("may_be_in_configuration_mode").toBool());

    const qint64 heard = FileBytes(unit.rxLog).size();
    const TCliRun again = RunCli(provision + first.Options());
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(again.ErrLines().size(), 1);
    EXPECT_TRUE(again.Err().contains(progress + " exists")) << qPrintable(again.Err());
    EXPECT_EQ(FileBytes(progress).left(lines.front().size()), lines.front()) << "kept as it was";

    // The killed run's port stays held here (a pseudo-terminal outlives the
    // run that made it exclusive): its line goes over to a unit on another
    // port, one left in configuration mode that ignores the switch command.
    const QString stateB = StateFile(FactoryDefaultRecord());
    const TUnit b({"--sn", "SN-K", "--config-mode", "--deaf-in-config-mode", "--no-verdict", "--state", stateB});
    ASSERT_TRUE(b.sim->Started());
    const QString moved = TempFilePath(QStringLiteral("moved.progress"));
    {
        QFile file(moved);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString::fromUtf8(lines.front()).replace(unit.Port(), b.Port()).toUtf8() + '\n');
    }
    const QString unitsB = UnitsFileWith(QStringLiteral("port,center1_port\n%1,7001\n").arg(b.Port()));
    const TRunFiles second;
    const TCliRun retry = RunCli({"provision", RecordFile(SampleRecord()), "--units", unitsB, "--retry-failed", moved,
                                  "--report", second.report, "--log", second.log, "--backup-dir", second.backups});
    EXPECT_EQ(retry.status, 0) << qPrintable(retry.Err());
    const QByteArray closedFirst = Frame(CmdClose) + SwitchCommand;
    EXPECT_EQ(b.Received(closedFirst.size()).left(closedFirst.size()), closedFirst);
    const QJsonArray retried = second.ReportUnits();
    ASSERT_EQ(retried.size(), 1);
    EXPECT_EQ(retried.at(0).toObject().value("result").toString(), "verified");
    EXPECT_EQ(retried.at(0).toObject().value("verdict").toString(),
              "Set parameter success (no verdict came; read back as sent)");
    EXPECT_FALSE(QFileInfo::exists(second.report + ".progress"));
    EXPECT_EQ(heard, FileBytes(unit.rxLog).size()) << "the refused run sent nothing";
}
