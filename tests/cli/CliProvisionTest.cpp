// kestro-cli on several kestro-sim units at once: parallel sets, a
// provisioning run from a units file, the JSON report, the backups and the
// set log, checked against what the units hold afterwards.

#include "CliRun.h"
#include "CliSimUnit.h"

#include "link/WireFrame.h"
#include "params/FactoryDefaults.h"
#include "params/ParamFile.h"
#include "params/SetLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Where one run keeps its report, backups and log.
struct TRunFiles {
    // Each path comes from TempFilePath, so one run's report, backups and log can be checked apart
    // from another's.
    TRunFiles()
        : report(TempFilePath(QStringLiteral("report.json"))),
          backups(TempFilePath(QStringLiteral("backups"))),
          log(TempFilePath(QStringLiteral("log.csv")))
    {
    }
    // Options for runs that take all three; runs that take only some of them pick the fields one
    // by one.
    QStringList Options() const { return {"--report", report, "--backup-dir", backups, "--log", log}; }
    QJsonArray ReportUnits() const
    {
        // The report is read anew on each call. A missing or unparsable report gives an empty
        // array, so the size checks fail rather than reading stale data.
        const QJsonDocument document = QJsonDocument::fromJson(FileBytes(report));
        return document.object().value("units").toArray();
    }
    QStringList LogLines() const
    {
        // The set log ends its lines with CR LF. Splitting on that and skipping empty parts drops
        // the empty string after the last line, so a header and three frames give four entries.
        return QString::fromUtf8(FileBytes(log)).split("\r\n", Qt::SkipEmptyParts);
    }

    QString report;
    QString backups;
    QString log;
};

QDateTime TimeOf(const QJsonObject& unit, const char* key)
{
    // A missing key or another text format gives an invalid QDateTime.
    return QDateTime::fromString(unit.value(key).toString(), Qt::ISODateWithMs);
}

// Every line of the output is one whole line of one unit, or the summary.
void ExpectWholeLines(const QStringList& out, const QStringList& ports)
{
    for (const QString& line : out) {
        // A line is known if it is the summary heading or an indented summary line; below, the
        // port forms are allowed too. Text of two units mixed within one line matches none of
        // these and fails.
        bool known = line == "Summary:" || line.startsWith("  ");
        for (const QString& port : ports)
            known = known || line.startsWith(port + ": ") || line == "[" + port + "]";
        EXPECT_TRUE(known) << qPrintable(line);
    }
}

} // namespace

TEST(CliParallel, SetOnFourUnitsAtOnceWithOneMuteAndOneRefusing)
{
    // State files let the test read afterwards what units A and D hold.
    const QString stateA = StateFile(FactoryDefaultRecord());
    const QString stateD = StateFile(FactoryDefaultRecord());
    const TUnit a({"--state", stateA, "--sn", "SN-A"});
    // The mute unit never answers, so connecting to it fails and nothing is set on it.
    const TUnit b({"--mute"});
    // This unit answers the set frame with verdict 0, which the summary below reports as a refusal
    // by device checksum.
    const TUnit c({"--set-verdict", "0", "--sn", "SN-C", "--state", StateFile(FactoryDefaultRecord())});
    const TUnit d({"--state", stateD, "--sn", "SN-D"});
    ASSERT_TRUE(a.sim->Started() && b.sim->Started() && c.sim->Started() && d.sim->Started());
    const QStringList ports = {a.Port(), b.Port(), c.Port(), d.Port()};
    const TRunFiles files;
    QStringList arguments = {"set", RecordFile(SampleRecord())};
    // Four --port options make one run that works on the four units at once.
    for (const QString& port : ports)
        arguments << "--port" << port;
    const TCliRun run = RunCli(arguments + files.Options());

    EXPECT_EQ(run.status, 1);
    // The single stderr line counts the failed units; the details are only in the summary on
    // stdout.
    EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: 2 of 4 units failed (see the summary)"});
    const QStringList out = run.OutLines();
    ExpectWholeLines(out, ports);
    ASSERT_GE(out.size(), 5);
    // The last five lines are the summary, in the order of the --port options: a, b, c, d.
    EXPECT_EQ(out.mid(out.size() - 5), (QStringList {
        "Summary:",
        "  " + a.Port() + ": ok, Set parameter success, verified",
        "  " + b.Port() + ": FAILED, connect DTU failed (no answer to the switch command within 2 s: check the cable, "
                               "the line speed and the switch command)",
        "  " + c.Port() + ": FAILED, Set parameter failed cause by device checksum (the unit refused the record)",
        "  " + d.Port() + ": ok, Set parameter success, verified"}));
    // A and D now hold exactly the sample record. The state file is read through WaitForFileSize,
    // since the sim process writes it on its own.
    EXPECT_EQ(WaitForFileSize(stateA, 690), RecordToBytes(SampleRecord()));
    EXPECT_EQ(WaitForFileSize(stateD, 690), RecordToBytes(SampleRecord()));

    const QJsonArray units = files.ReportUnits();
    ASSERT_EQ(units.size(), 4);
    const char* outcomes[] = {"ok", "failed", "failed", "ok"};
    // nullptr becomes an empty QLatin1String, which matches the empty string toString() gives for
    // the mute unit, whose serial was never read.
    const char* serials[] = {"SN-A", nullptr, "SN-C", "SN-D"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject unit = units.at(i).toObject();
        EXPECT_EQ(unit.value("port").toString(), ports.at(i));
        EXPECT_EQ(unit.value("outcome").toString(), QLatin1String(outcomes[i]));
        EXPECT_EQ(unit.value("serial").toString(), QLatin1String(serials[i]));
        // A backup of what the unit held, written before the set frame.
        const QString backup = unit.value("backup").toString();
        // Only the mute unit has no backup, as nothing was read from it. C has one although it
        // refused, because the backup is taken before the set frame.
        EXPECT_EQ(backup.isEmpty(), i == 1);
        if (!backup.isEmpty()) {
            // The backup holds what the unit held before the set: the factory defaults.
            EXPECT_EQ(FileBytes(backup), RecordToBytes(FactoryDefaultRecord()));
        }
        // All four ran at the same time: each began before any other ended.
        for (int j = 0; j < 4; ++j)
            EXPECT_LT(TimeOf(unit, "start"), TimeOf(units.at(j).toObject(), "end"));
    }
    EXPECT_TRUE(units.at(1).toObject().value("verdict").isNull());
    EXPECT_EQ(units.at(2).toObject().value("verdict").toString(), "Set parameter failed cause by device checksum");
    // The result of each unit: verified for the sets that were read back, none for the mute unit,
    // refused for C.
    const char* results[] = {"verified", nullptr, "refused", "verified"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(units.at(i).toObject().value("result").toString(), QLatin1String(results[i])) << i;
    EXPECT_EQ(units.at(2).toObject().value("reason").toString(),
              "Set parameter failed cause by device checksum (the unit refused the record)");

    // One log line per set frame sent, after the header.
    const QStringList log = files.LogLines();
    // The header and one line per set frame. A, C and D were each sent a frame and the mute B
    // none, which makes four lines.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log.front().toUtf8() + "\r\n", SetLogHeader());
    EXPECT_EQ(log.filter("Set parameter success").size(), 2);
    // C's frame is logged even though C refused it.
    EXPECT_EQ(log.filter(c.Port() + ",SN-C,").size(), 1);
}

TEST(CliParallel, JobsOneWorksOnTheUnitsOneAfterAnother)
{
    const TUnit a;
    const TUnit b;
    ASSERT_TRUE(a.sim->Started() && b.sim->Started());
    const TRunFiles files;
    // --jobs 1 makes the run work on the two units one after another.
    const TCliRun run = RunCli({"info", "--jobs", "1", "--port", a.Port(), "--port", b.Port(), "--report", files.report});
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    const QJsonArray units = files.ReportUnits();
    ASSERT_EQ(units.size(), 2);
    // The first unit ended no later than the second began, so the two did not overlap.
    EXPECT_LE(TimeOf(units.at(0).toObject(), "end"), TimeOf(units.at(1).toObject(), "start"));
    // A sim started with no options reports this firmware and serial.
    EXPECT_EQ(units.at(1).toObject().value("firmware").toString(), "V2.6.3");
    EXPECT_EQ(units.at(1).toObject().value("serial").toString(), "KS20260001234");
}

TEST(CliProvision, EachUnitGetsTheBaseWithItsOwnValues)
{
    const QString stateA = StateFile(FactoryDefaultRecord());
    const QString stateC = StateFile(FactoryDefaultRecord());
    const TUnit a({"--state", stateA, "--sn", "SN-A"});
    const TUnit b({"--mute"});
    // Unit C reports V3.0 as its firmware, which the report must carry.
    const TUnit c({"--state", stateC, "--sn", "SN-C", "--version-text", "V3.0"});
    ASSERT_TRUE(a.sim->Started() && b.sim->Started() && c.sim->Started());
    // As a spreadsheet writes it: blanks around cells, a row of empty cells.
    const QString unitsFile = UnitsFileWith(QStringLiteral("port, device_id ,center1_port,sms_number\r\n"
                                                           "%1,86000000011, 7001 ,+8613800000001\r\n"
                                                           ",,,\r\n"
                                                           "%2,86000000012,7002,+8613800000002\r\n"
                                                           " \"%3\" ,\"86000000013\",7003,\r\n")
                                                .arg(a.Port(), b.Port(), c.Port()));
    const TRunFiles files;
    // --verify reads each unit back after its set and records the comparison in the report.
    const TCliRun run = RunCli(QStringList {"provision", RecordFile(SampleRecord()), "--units", unitsFile, "--verify"}
                               + files.Options());
    // Only the mute unit fails, so the status is 1 and the count is 1 of 3.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: 1 of 3 units failed (see the summary)"});
    ExpectWholeLines(run.OutLines(), {a.Port(), b.Port(), c.Port()});

    TParamRecord expectedA = SampleRecord();
    SetText(expectedA, Field("device_id"), QByteArray("86000000011"));
    SetUnsigned(expectedA, Field("center1_port"), 7001);
    SetText(expectedA, Field("sms_number"), QByteArray("+8613800000001"));
    TParamRecord expectedC = SampleRecord();
    SetText(expectedC, Field("device_id"), QByteArray("86000000013"));
    SetUnsigned(expectedC, Field("center1_port"), 7003);
    EXPECT_EQ(WaitForFileSize(stateA, 690), RecordToBytes(expectedA));
    EXPECT_EQ(WaitForFileSize(stateC, 690), RecordToBytes(expectedC));

    const QJsonArray units = files.ReportUnits();
    ASSERT_EQ(units.size(), 3);
    const QJsonObject ua = units.at(0).toObject();
    const QJsonObject ub = units.at(1).toObject();
    const QJsonObject uc = units.at(2).toObject();
    EXPECT_EQ(ua.value("outcome").toString(), "ok");
    EXPECT_EQ(ua.value("serial").toString(), "SN-A");
    // A's readback matched what was sent.
    EXPECT_EQ(ua.value("verify").toObject().value("result").toString(), "same");
    EXPECT_EQ(ua.value("verify").toObject().value("asked").toBool(), true);
    EXPECT_EQ(uc.value("firmware").toString(), "V3.0");
    EXPECT_EQ(uc.value("verdict").toString(), "Set parameter success");
    // C was backed up before the set, so the backup holds its factory defaults.
    EXPECT_EQ(FileBytes(uc.value("backup").toString()), RecordToBytes(FactoryDefaultRecord()));
    EXPECT_EQ(ub.value("outcome").toString(), "failed");
    EXPECT_TRUE(ub.value("reason").toString().startsWith("connect DTU failed"))
        << qPrintable(ub.value("reason").toString());
    EXPECT_TRUE(ub.value("verdict").isNull());
    // The mute unit gets neither a verdict nor a backup, because nothing was read from it.
    EXPECT_TRUE(ub.value("backup").isNull());
    // The header and the set frames of A and C; the mute unit had none.
    EXPECT_EQ(files.LogLines().size(), 3);
}

struct TUnitsFileCase {
    const char* name;
    const char* content;
    // Only this part has to appear, within the single error line.
    const char* error;   // part of the one error line
};

TEST(CliProvision, UnitsFileThatCannotBeUsedIsRefusedBeforeAnyUnit)
{
    const TUnitsFileCase cases[] = {
        {"no port column", "device_id\r\n1\r\n", "the header has no column 'port'"},
        {"cells missing", "port,device_id\r\n/dev/x\r\n", "line 2 has 1 cells, the header 2"},
        // An unquoted comma in a value shifts every value after it.
        {"cells over", "port,apn,device_id\r\n/dev/x,cm,net,1\r\n", "line 2 has 4 cells, the header 3"},
        {"port twice", "port\r\n/dev/x\r\n/dev/x\r\n", "line 3: port /dev/x is given twice"},
        {"line counted past blank rows", "port,apn\n\n,\n /dev/x ,\n/dev/x,\n", "line 5: port /dev/x is given twice"},
        {"line counted in CR files", "port\r/dev/x\r/dev/x\r", "line 3: port /dev/x is given twice"},
        {"line break in quotes", "port,apn\n/dev/x,\"a\nb\"\n/dev/x,\n", "line 4: port /dev/x is given twice"},
        {"open quote", "port\r\n\"/dev/x\r\n", "line 2: a quoted cell is not closed"},
        {"no units", "port,device_id\r\n", "no units below the header"},
        {"only empty rows", "port,device_id\r\n,\r\n , \r\n\"\",\r\n", "no units below the header"},
        // Judged before any port is opened, whatever the number of units.
        {"column typo", "port,center1_prot\r\n/dev/x,\r\n", "column 'center1_prot': no parameter field is named"},
        {"device column", "port,product_model\r\n/dev/x,\r\n", "column 'product_model': product_model is device information"},
        {"refused value", "port,center1_port\r\n/dev/x,7001\r\n/dev/y,70000\r\n",
         "line 3 (/dev/y): center1_port: 70000 is out of the window's range"},
        // A spreadsheet's CSV in a Windows code page: named, not guessed at.
        {"not UTF-8", "port,apn\r\n/dev/x,net\r\n/dev/y,caf\xE9\r\n", "line 3: the file is not UTF-8 text"},
        // One of the two rows names the wrong port.
        {"sn twice", "port,sn\r\n/dev/x,KS1\r\n/dev/y,KS2\r\n/dev/z,KS1\r\n", "line 4 and line 2 both expect sn KS1"},
        {"value under no column", "port,apn,,\r\n/dev/x,net,,9\r\n", "line 2 has a value in a column the header does not name"},
    };
    for (const TUnitsFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = TempFilePath(QStringLiteral("units.csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        // No --report, --log or --backup-dir is given: the run must end before it writes anything.
        const TCliRun run = RunCli({"provision", RecordFile(SampleRecord()), "--units", path});
        EXPECT_EQ(run.status, 2);
        // Nothing on stdout: no unit was started.
        EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.Out());
        ASSERT_EQ(run.ErrLines().size(), 1);
        EXPECT_TRUE(run.ErrLines().front().contains(QLatin1String(c.error))) << qPrintable(run.Err());
    }
}

// Units files as spreadsheets write them: empty columns at the end of the
// header, names in capitals, cells separated by semicolons, a byte order mark.
TEST(CliProvision, UnitsFilesAsSpreadsheetsWriteThemAreRead)
{
    const TUnit unit;
    ASSERT_TRUE(unit.sim->Started());
    // Four forms of one row: empty columns after the header, capitalised names, semicolons, and a
    // UTF-8 byte order mark before the first name.
    const char* const files[] = {
        "port,center1_port,,\r\n%1,7001,,\r\n",
        "Port,Center1_Port\r\n%1,7001\r\n",
        "port;center1_port\r\n%1;7001\r\n",
        "\xEF\xBB\xBFPORT;center1_port;\r\n\"%1\";7001;\r\n",
    };
    for (const char* content : files) {
        SCOPED_TRACE(content);
        const QString units = UnitsFileWith(QString::fromUtf8(content).arg(unit.Port()));
        // --dry-run prints the change without opening the port, so the same unit serves all four
        // files.
        const TCliRun run = RunCli({"provision", RecordFile(SampleRecord()), "--units", units, "--dry-run"});
        EXPECT_EQ(run.status, 0) << qPrintable(run.Err());
        // 6001 is center1_port in the sample record, so each file was read as setting 7001 on the
        // unit's port.
        EXPECT_EQ(run.OutLines(), (QStringList {unit.Port() + ": center1_port: 6001 -> 7001",
                                                "dry run: 1 unit checked; no port was opened, nothing was sent or written"}));
    }
    // The unit received nothing in any of the four runs.
    EXPECT_TRUE(unit.ReceivedAfterRun().isEmpty());
}

// The sn column names the unit each row is for: another unit on that port
// (a cable moved on the bench) gets nothing, and its reason names both.
// set's --expect-sn does the same for one port.
TEST(CliProvision, AnotherUnitThanTheRowExpectsGetsNothing)
{
    const QString stateA = StateFile(FactoryDefaultRecord());
    const QString stateB = StateFile(FactoryDefaultRecord());
    const TUnit a({"--state", stateA, "--sn", "SN-A"});
    const TUnit b({"--state", stateB, "--sn", "SN-B"});
    ASSERT_TRUE(a.sim->Started() && b.sim->Started());
    // Row two is for B's port but expects SN-X, while B reports SN-B.
    const QString unitsFile =
        UnitsFileWith(QStringLiteral("port,sn,center1_port\n%1,SN-A,7001\n%2,SN-X,7002\n").arg(a.Port(), b.Port()));
    const TRunFiles files;
    const TCliRun run = RunCli(QStringList {"provision", RecordFile(SampleRecord()), "--units", unitsFile} + files.Options());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.OutLines().contains("  " + b.Port() + ": FAILED, nothing was sent: the unit on " + b.Port()
                                        + " is SN SN-B, not SN SN-X as expected (--force sets it anyway)"))
        << qPrintable(run.Out());
    TParamRecord expectedA = SampleRecord();
    SetUnsigned(expectedA, Field("center1_port"), 7001);
    EXPECT_EQ(WaitForFileSize(stateA, 690), RecordToBytes(expectedA));
    // B heard the switch command, the backup reads and a close request, with no set frame between
    // them.
    const QByteArray wireB = SwitchCommand + BackupReads() + Frame(CmdClose);
    EXPECT_EQ(b.Received(wireB.size()), wireB);
    // B's state is unchanged and still the factory defaults.
    EXPECT_EQ(FileBytes(stateB), RecordToBytes(FactoryDefaultRecord()));

    const TCliRun set = RunCli({"set", RecordFile(SampleRecord()), "--port", b.Port(), "--expect-sn", "SN-X", "--log",
                                files.log, "--backup-dir", files.backups});
    EXPECT_EQ(set.status, 1);
    // For set the same refusal is an error on stderr with status 1.
    EXPECT_EQ(set.ErrLines(), QStringList {"kestro-cli: " + b.Port() + ": nothing was sent: the unit on " + b.Port()
                                           + " is SN SN-B, not SN SN-X as expected (--force sets it anyway)"});
    const TCliRun right = RunCli({"set", RecordFile(SampleRecord()), "--port", b.Port(), "--expect-sn", "SN-B", "--log",
                                  files.log, "--backup-dir", files.backups});
    // With the right serial, the same set on B succeeds.
    EXPECT_EQ(right.status, 0) << qPrintable(right.Err());
}

// --retry-failed takes the units that failed in an earlier report, and only
// those; a report where none failed leaves nothing to do.
TEST(CliProvision, RetryFailedRunsOnlyTheUnitsThatFailedBefore)
{
    const TUnit a({"--sn", "SN-A"});
    // B refuses every set, so it fails the first run and the retry again.
    const TUnit b({"--sn", "SN-B", "--set-verdict", "0"});
    ASSERT_TRUE(a.sim->Started() && b.sim->Started());
    const QString unitsFile =
        UnitsFileWith(QStringLiteral("port,center1_port\n%1,7001\n%2,7002\n").arg(a.Port(), b.Port()));
    const TRunFiles first;
    const QStringList provision = {"provision", RecordFile(SampleRecord()), "--units", unitsFile};
    // Status 1: B failed, while A was set.
    ASSERT_EQ(RunCli(provision + first.Options()).status, 1);
    // Each unit's whole run, up to its close request, which may reach its
    // log a moment after the run has ended.
    const qint64 wholeRun = (SwitchCommand + BackupReads() + Frame(CmdSetParams, RecordToBytes(SampleRecord()))
                             + Frame(CmdGetParams) + Frame(CmdClose)).size();
    // What each unit heard after the first run, counted in bytes; the checks after the retry
    // compare against these.
    const qint64 heardByA = a.Received(wholeRun).size();
    const qint64 heardByB = b.Received(wholeRun).size();

    const TRunFiles second;
    const TCliRun retry = RunCli(provision + QStringList {"--retry-failed", first.report} + second.Options());
    EXPECT_EQ(retry.status, 1);
    const QJsonArray units = second.ReportUnits();
    // The retry's report has B alone: A, which succeeded, was left out.
    ASSERT_EQ(units.size(), 1);
    EXPECT_EQ(units.at(0).toObject().value("port").toString(), b.Port());
    // B heard more than before, so it was worked on again.
    EXPECT_GT(b.Received(heardByB + 1).size(), heardByB);
    // A's receive log has not grown, so the retry never touched A.
    EXPECT_EQ(FileBytes(a.rxLog).size(), heardByA);

    // The first report once B is mended: nothing failed in a report of A alone.
    const TRunFiles third;
    const QString onlyA = TempFilePath(QStringLiteral("only-a.json"));
    {
        QFile file(onlyA);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A hand-written report with A as its only unit, its outcome ok.
        file.write(QStringLiteral("{\"command\":\"provision\",\"units\":[{\"port\":\"%1\",\"outcome\":\"ok\"}]}").arg(a.Port()).toUtf8());
    }
    const TCliRun none = RunCli(provision + QStringList {"--retry-failed", onlyA} + third.Options());
    EXPECT_EQ(none.status, 0);
    // Nothing failed, so nothing runs and the status is 0.
    EXPECT_EQ(none.OutLines(), QStringList {onlyA + ": no unit failed; nothing to do"});
    const TCliRun notAReport = RunCli(provision + QStringList {"--retry-failed", unitsFile} + third.Options());
    // A file that is neither a report nor a progress file is a usage error, status 2.
    EXPECT_EQ(notAReport.status, 2);
    EXPECT_EQ(notAReport.ErrLines(),
              QStringList {"kestro-cli: " + unitsFile + ": is no report of kestro-cli, nor the progress file of one"});
}
