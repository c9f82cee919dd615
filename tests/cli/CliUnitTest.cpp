// kestro-cli against kestro-sim on pseudo-terminals: the commands that talk to
// a unit, the exact bytes they put on the wire, their verdicts and failures.

#include "CliRun.h"
#include "CliSimUnit.h"

#include "link/WireFrame.h"
#include "params/FactoryDefaults.h"
#include "params/ParamFile.h"

#include <QFile>

#include <gtest/gtest.h>

// Each exchange here is checked in three ways: the seven output lines in order, an empty standard
// error, and the first bytes the unit received, which must be the switch command, a get-info frame
// and a close frame.
TEST(CliOnSim, InfoPrintsVersionAndDeviceInformationThenClosesTheUnit)
{
    // Only version, serial number and model are set here; the other four printed values are pinned
    // as the simulator reports them.
    const TUnit unit({"--version-text", "V9.1", "--sn", "SN-4711", "--product-model", "KS-X1"});
    // The ASSERT ends the test if the simulator did not start, so a dead simulator is not reported
    // as a fault of the command line.
    ASSERT_TRUE(unit.sim->Started());
    const TCliRun run = RunCli({"--port", unit.Port(), "info"});
    // On a non-zero status the captured standard error is printed, so the failure shows why.
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    EXPECT_TRUE(run.err.isEmpty());
    EXPECT_EQ(run.OutLines(), (QStringList {"firmware_version = V9.1", "product_type = DTU",
                                            "product_model = KS-X1", "serial_type = 232", "sale_channel = 01",
                                            "customer_no = 0000000001", "sn = SN-4711"}));
    // The expected bytes are built with the same Frame helper and command constants the command
    // line must use, so any framing difference shows up as a mismatch.
    const QByteArray wire = SwitchCommand + Frame(CmdGetInfo) + Frame(CmdClose);
    // Received(n) returns the first n bytes the unit heard; comparing them with the built sequence
    // checks the order of the requests as well as their content.
    EXPECT_EQ(unit.Received(wire.size()), wire);
}

TEST(CliOnSim, GetWritesTheUnitsRecordWithTheWindowsExchanges)
{
    // StateFile writes the record into a file that the simulator uses as the record it holds.
    const QString state = StateFile(SampleRecord());
    const TUnit unit({"--state", state});
    ASSERT_TRUE(unit.sim->Started());
    const QString file = TempFilePath(QStringLiteral("got.bin"));
    const TCliRun run = RunCli({"--port", unit.Port(), "get", file});
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    EXPECT_TRUE(run.err.isEmpty()) << "no progress line on a fast line or a pipe";
    // The written file must equal RecordToBytes of the record byte for byte, so get stores the raw
    // record without reformatting it.
    EXPECT_EQ(FileBytes(file), RecordToBytes(SampleRecord()));
    // get makes two exchanges, parameters and then info, before the close.
    const QByteArray wire = SwitchCommand + Frame(CmdGetParams) + Frame(CmdGetInfo) + Frame(CmdClose);
    EXPECT_EQ(unit.Received(wire.size()), wire);
}

TEST(CliOnSim, GetWritesNothingWhenTheSecondReplyDoesNotCome)
{
    // --no-info makes the simulator leave the info request unanswered, so only the second of get's
    // two exchanges fails.
    const TUnit unit({"--no-info"});
    ASSERT_TRUE(unit.sim->Started());
    const QString file = TempFilePath(QStringLiteral("never.bin"));
    const TCliRun run = RunCli({"--port", unit.Port(), "get", file});
    // A unit failure exits with 1, unlike the status 2 that the usage tests expect for bad usage.
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.ErrLines().size(), 1) << qPrintable(run.Err());
    EXPECT_TRUE(run.ErrLines().front().contains("Get parameter failed"));
    // The parameter record did arrive, yet nothing is written: the file only appears once both
    // exchanges succeed.
    EXPECT_FALSE(QFile::exists(file));
    const QByteArray wire = SwitchCommand + Frame(CmdGetParams) + Frame(CmdGetInfo) + Frame(CmdClose);
    EXPECT_EQ(unit.Received(wire.size()), wire) << "the close request still goes out";
}

// One row of the set table, run against a fresh simulator.
struct TSetCase {
    QStringList options;   // the unit's, then after "--" the command line's
    // Expected exit status of the command line.
    int status;
    const char* out;       // standard output, or empty
    const char* err;       // part of the one error line, or empty
    // readBack: a get-params frame follows the set frame on the wire; unitHearsClose: the close
    // frame reaches the unit.
    bool readBack = true;
    bool unitHearsClose = true;
    bool stored;           // the unit holds the file's record afterwards
};

// The unit's record is read and backed up, the file's record sent, and read
// back unless --no-verify; exit status 0 for verified, and for accepted
// with --no-verify.
TEST(CliOnSim, SetSendsTheFileAsItIsReadsItBackAndPrintsTheOutcome)
{
    // Every row starts from a unit holding the factory defaults, so the state file afterwards
    // tells a stored record apart from an unchanged one.
    const TSetCase cases[] = {
        {{}, 0, "Set parameter success\nverify: the unit holds the record as sent\n", "", true, true, true},
        {{"--", "--no-verify"}, 0, "Set parameter success\n", "", false, true, true},
        {{"--", "--verify"}, 0, "Set parameter success\nverify: the unit holds the record as sent\n", "", true, true, true},
        {{"--set-verdict", "0"}, 1, "", "Set parameter failed cause by device checksum (the unit refused the record)",
         true, true, false},
        {{"--set-verdict", "2", "--", "--no-verify"}, 1, "", "Set parameter failed cause by device checksum", false,
         true, false},
        // The verdict is lost on the way, the read-back shows the record stored.
        {{"--no-verdict"}, 0,
         "Set parameter success (no verdict came; reading back shows the unit stored the record)\n"
         "verify: the unit holds the record as sent\n",
         "", true, true, true},
        {{"--no-verdict", "--", "--no-verify"}, 1, "",
         "Set parameter failed cause by timeout (no reply within 3 s; the unit may have stored the record: Get to check)",
         false, true, true},
        // Accepted, then silent (restarting): not read back, so not known to hold it.
        {{"--silent-after-set"}, 1, "Set parameter success\n", "accepted, not read back: no reply within 3 s", true,
         true, true},
        {{"--silent-after-set", "--", "--no-verify"}, 0, "Set parameter success\n", "", false, true, true},
        // Connected, then the unit is gone before it answers the set.
        // The status text's "timeout" is not what happened: the reason alone.
        {{"--unplug-on", "4"}, 1, "", "no verdict: the port disappeared; the unit may have "
                                      "stored the record: Get to check",
         false, false, false},
    };
    // One record file serves all rows; only the unit's options and the command line's options
    // differ.
    const QString file = RecordFile(SampleRecord());
    for (const TSetCase& c : cases) {
        // Any failure is labelled with the row's options.
        SCOPED_TRACE(qPrintable(c.options.join(' ')));
        // split is the index of "--", or the list's size when there is none; for
        // {"--set-verdict","2","--","--no-verify"} split is 2, the unit gets the first two and the
        // command line gets mid(3), {"--no-verify"}; without "--", mid(size+1) is empty.
        const int split = c.options.contains("--") ? static_cast<int>(c.options.indexOf("--")) : static_cast<int>(c.options.size());
        // A new state file per row keeps one row's stored record from leaking into the next.
        const QString state = StateFile(FactoryDefaultRecord());
        // The unit's options come first, then the state file.
        const TUnit unit(c.options.mid(0, split) + QStringList {"--state", state});
        ASSERT_TRUE(unit.sim->Started());
        const TCliRun run = RunCli(QStringList {"--port", unit.Port(), "set", file} + c.options.mid(split + 1));
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.Out(), QLatin1String(c.out));
        // A non-empty expected text means exactly one error line holding the port, ": " and that
        // text; an empty one means standard error must be empty.
        if (*c.err) {
            ASSERT_EQ(run.ErrLines().size(), 1) << qPrintable(run.Err());
            EXPECT_TRUE(run.ErrLines().front().contains(unit.Port() + ": " + c.err)) << qPrintable(run.Err());
        } else {
            EXPECT_TRUE(run.err.isEmpty()) << qPrintable(run.Err());
        }
        // Every row expects the switch command, the backup reads and a set frame carrying the
        // file's bytes unchanged; the read-back and close frames are added only when the row says
        // the unit sees them, so the --unplug-on row expects neither.
        const QByteArray wire = SwitchCommand + BackupReads() + Frame(CmdSetParams, RecordToBytes(SampleRecord()))
            + (c.readBack ? Frame(CmdGetParams) : QByteArray()) + (c.unitHearsClose ? Frame(CmdClose) : QByteArray());
        EXPECT_EQ(unit.Received(wire.size()), wire);
        // Rows marked stored expect the sample record in the state file; the others expect the
        // factory defaults left as they were.
        const QByteArray stored = c.stored ? RecordToBytes(SampleRecord()) : RecordToBytes(FactoryDefaultRecord());
        // WaitForFileSize waits for the state file to reach 690 bytes, the record's size, before
        // its bytes are compared.
        EXPECT_EQ(WaitForFileSize(state, 690), stored);
    }
}

// "QWIX" speaks UDP only and takes packages of at most 992 bytes: the window
// never sends a QWIX record with TCP centres or longer packages, and neither
// does set, whatever the file holds.
TEST(CliOnSim, SetSendsAQwixRecordWithUdpCentresAnd992AsTheWindowBuildsIt)
{
    // The file asks for 1024-byte packages and centre type 0 on all three centres.
    TParamRecord file = SampleRecord();
    SetUnsigned(file, Field("protocol"), 1);
    SetUnsigned(file, Field("max_packet_len"), 1024);
    for (const char* type : {"center1_type", "center2_type", "center3_type"})
        SetUnsigned(file, Field(type), 0);
    // built is what the unit should end up holding: the file's record with max_packet_len lowered
    // to 992 and each centre type set to 1.
    TParamRecord built = file;
    SetUnsigned(built, Field("max_packet_len"), 992);
    for (const char* type : {"center1_type", "center2_type", "center3_type"})
        SetUnsigned(built, Field(type), 1);

    const QString state = StateFile(FactoryDefaultRecord());
    const TUnit unit({"--state", state});
    ASSERT_TRUE(unit.sim->Started());
    // Verification passes although the unit holds something other than the file, so it compares
    // against the record as sent, not against the file.
    const TCliRun run = RunCli({"--port", unit.Port(), "set", RecordFile(file), "--verify"});
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    EXPECT_EQ(run.OutLines(), (QStringList {"Set parameter success", "verify: the unit holds the record as sent"}));
    const QByteArray stored = WaitForFileSize(state, 690);
    ASSERT_EQ(stored.size(), 690);
    // held starts zeroed; the ASSERT stops the test if the stored bytes do not parse as a record.
    TParamRecord held{};
    ASSERT_TRUE(RecordFromBytes(stored, held));
    EXPECT_EQ(GetUnsigned(held, Field("max_packet_len")), 992u);
    for (const char* type : {"center1_type", "center2_type", "center3_type"})
        EXPECT_EQ(GetUnsigned(held, Field(type)), 1u) << type << " is UDP";
    // Whole-record comparison: every field other than the four adjusted ones must equal the
    // file's.
    EXPECT_EQ(stored, RecordToBytes(built)) << "nothing else changed";
}

TEST(CliOnSim, SetToAUnitThatDoesNotAnswerFailsAfterTheConnectWait)
{
    // --mute makes the simulator answer nothing at all.
    const TUnit unit({"--mute"});
    ASSERT_TRUE(unit.sim->Started());
    const TCliRun run = RunCli({"--port", unit.Port(), "set", RecordFile(SampleRecord())});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    ASSERT_EQ(run.ErrLines().size(), 1) << qPrintable(run.Err());
    EXPECT_TRUE(run.ErrLines().front().contains("connect DTU failed"));
    // Received(6) takes the first six bytes, the switch command's length; they must be the switch
    // command alone.
    EXPECT_EQ(unit.Received(6), SwitchCommand) << "nothing is sent to a unit that never connected";
}

// A bare name is a device of the system's: the one looked for is named.
TEST(CliOnSim, ABareNameThatIsNoPortNamesTheDeviceLookedFor)
{
    // No unit is started; the name exists nowhere.
    const TCliRun run = RunCli({"--port", "kestro-no-such-port", "info"});
    EXPECT_EQ(run.status, 1);
    // The message gives the /dev path that the bare name was turned into.
    EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: kestro-no-such-port: Open serial failed "
                                           "(the port does not exist: /dev/kestro-no-such-port)"});
}

TEST(CliOnSim, PortThatCannotBeOpenedIsOneLineAndStatusOne)
{
    // A full path is reported as given, with no second path in the parentheses.
    const TCliRun run = RunCli({"--port", "/dev/kestro-no-such-port", "info"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: /dev/kestro-no-such-port: Open serial failed "
                                           "(the port does not exist)"});
}

TEST(CliOnSim, VerifyCatchesAUnitThatStoresSomethingElse)
{
    // --store-other makes the simulator store a record other than the one it was sent.
    const TUnit unit({"--store-other"});
    ASSERT_TRUE(unit.sim->Started());
    const TCliRun run = RunCli({"--port", unit.Port(), "set", RecordFile(SampleRecord()), "--verify"});
    // Status 1 even though the set itself reported success.
    EXPECT_EQ(run.status, 1);
    const QStringList out = run.OutLines();
    ASSERT_GE(out.size(), 2) << qPrintable(run.Out());
    EXPECT_EQ(out.front(), "Set parameter success");
    // Each line after the first is one differing field, written as "verify: ... -> ...".
    for (const QString& line : out.mid(1))
        EXPECT_TRUE(line.startsWith("verify: ") && line.contains(" -> ")) << qPrintable(line);
    ASSERT_EQ(run.ErrLines().size(), 1) << qPrintable(run.Err());
    // Besides the difference lines, one error line says what the unit holds.
    EXPECT_TRUE(run.ErrLines().front().contains("verify: the unit holds"));
    const QByteArray wire = SwitchCommand + BackupReads() + Frame(CmdSetParams, RecordToBytes(SampleRecord()))
        + Frame(CmdGetParams) + Frame(CmdClose);
    EXPECT_EQ(unit.Received(wire.size()), wire);
}

TEST(CliOnSim, VerifyPassesWhenTheUnitHoldsTheRecordAsSent)
{
    // A simulator with no options.
    const TUnit unit;
    ASSERT_TRUE(unit.sim->Started());
    // --verify placed before the file operand: option order does not matter.
    const TCliRun run = RunCli({"--port", unit.Port(), "set", "--verify", RecordFile(SampleRecord())});
    EXPECT_EQ(run.status, 0) << qPrintable(run.Err());
    EXPECT_EQ(run.OutLines(), (QStringList {"Set parameter success", "verify: the unit holds the record as sent"}));
}

TEST(CliOnSim, SetOnSeveralPortsEndsWithASummary)
{
    const QString stateA = StateFile(FactoryDefaultRecord());
    const QString stateC = StateFile(FactoryDefaultRecord());
    const TUnit a({"--state", stateA});
    // b has no state file; only the refusal matters for it, its stored record is not checked.
    const TUnit b({"--set-verdict", "0"});
    const TUnit c({"--state", stateC});
    ASSERT_TRUE(a.sim->Started() && b.sim->Started() && c.sim->Started());
    const TCliRun run = RunCli({"--port", a.Port(), "--port", b.Port(), "--port", c.Port(), "set",
                                RecordFile(SampleRecord())});
    // One failed unit out of three is enough for status 1.
    EXPECT_EQ(run.status, 1);
    const QStringList out = run.OutLines();
    ASSERT_GE(out.size(), 4) << qPrintable(run.Out());
    // The summary is the last four output lines, one per unit in the order the ports were given.
    EXPECT_EQ(out.mid(out.size() - 4), (QStringList {
        "Summary:",
        "  " + a.Port() + ": ok, Set parameter success, verified",
        "  " + b.Port() + ": FAILED, Set parameter failed cause by device checksum (the unit refused the record)",
        "  " + c.Port() + ": ok, Set parameter success, verified"}));
    EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: 1 of 3 units failed (see the summary)"});
    // a and c still got the record although b failed between them.
    EXPECT_EQ(WaitForFileSize(stateA, 690), RecordToBytes(SampleRecord()));
    EXPECT_EQ(WaitForFileSize(stateC, 690), RecordToBytes(SampleRecord()));
}

TEST(CliOnSim, InfoOnSeveralPorts)
{
    const TUnit a({"--sn", "SN-A"});
    const TUnit b({"--sn", "SN-B"});
    ASSERT_TRUE(a.sim->Started() && b.sim->Started());
    // Options after the command are accepted too.
    const TCliRun run = RunCli({"info", "--port", a.Port(), "--port", b.Port()});
    EXPECT_EQ(run.status, 0) << qPrintable(run.Err());
    EXPECT_TRUE(run.err.isEmpty());
    const QStringList out = run.OutLines();
    // Each unit's block of output is headed by its port in brackets.
    EXPECT_TRUE(out.contains("[" + a.Port() + "]"));
    EXPECT_TRUE(out.contains("sn = SN-B"));
    // No --version-text is given, so the summary shows the simulator's default firmware text.
    EXPECT_EQ(out.mid(out.size() - 3), (QStringList {"Summary:", "  " + a.Port() + ": ok, firmware V2.6.3, sn SN-A",
                                                     "  " + b.Port() + ": ok, firmware V2.6.3, sn SN-B"}));
}

TEST(CliOnSim, LineOptionsAndTheSwitchCommandAreTheWindows)
{
    TParamRecord record = SampleRecord();
    // The record's switch_command field and the --switch option are the same six characters, which
    // then replace the default switch command on the wire.
    SetText(record, Field("switch_command"), QByteArray("AB12CD"));
    const TUnit unit({"--state", StateFile(record)});
    ASSERT_TRUE(unit.sim->Started());
    // 9600 baud, two stop bits and no parity are settings the pseudo-terminal accepts.
    const TCliRun run = RunCli({"--port", unit.Port(), "--baud", "9600", "--stopbits", "2", "--parity", "none",
                                "--switch", "AB12CD", "info"});
    EXPECT_EQ(run.status, 0) << qPrintable(run.Err());
    const QByteArray wire = QByteArray("AB12CD") + Frame(CmdGetInfo) + Frame(CmdClose);
    EXPECT_EQ(unit.Received(wire.size()), wire);

    // A pseudo-terminal takes no parity: the port refuses the settings.
    const TCliRun refused = RunCli({"--port", unit.Port(), "--parity", "even", "info"});
    EXPECT_EQ(refused.status, 1);
    ASSERT_EQ(refused.ErrLines().size(), 1) << qPrintable(refused.Err());
    // Only the prefix is checked; the system's error number follows it.
    EXPECT_TRUE(refused.ErrLines().front().contains(unit.Port() + ": the port refused the line settings (system error "));
}

// 696 bytes at 4800 baud take about 1.5 s: a progress line, on a terminal only.
TEST(CliOnSim, ProgressLineOnASlowLineOnlyWhenStandardErrorIsATerminal)
{
    const TUnit unit({"--baud", "4800"});
    ASSERT_TRUE(unit.sim->Started());
    const QString file = TempFilePath(QStringLiteral("slow.bin"));
    // RunCliOnTerminal gives the command line a terminal as standard error.
    const TCliRun onTerminal = RunCliOnTerminal({"--port", unit.Port(), "--baud", "4800", "get", file});
    EXPECT_EQ(onTerminal.status, 0) << qPrintable(onTerminal.Err());
    EXPECT_TRUE(onTerminal.Err().contains(unit.Port() + ": reading the parameter record: ")) << qPrintable(onTerminal.Err());
    // The output ends with a carriage return and the erase-to-end-of-line sequence, which clears
    // the progress line.
    EXPECT_TRUE(onTerminal.Err().endsWith("\r\x1b[K")) << "the progress line is removed at the end";
    EXPECT_EQ(FileBytes(file).size(), 690);

    // The same get with standard error on a pipe, overwriting the same file.
    const TCliRun onPipe = RunCli({"--port", unit.Port(), "--baud", "4800", "get", file});
    EXPECT_EQ(onPipe.status, 0) << qPrintable(onPipe.Err());
    EXPECT_TRUE(onPipe.err.isEmpty()) << qPrintable(onPipe.Err());
}

// At 300 baud the record takes 23 s to arrive: Ctrl-C in the middle still
// sends the unit back to transmit mode, and no file is written.
TEST(CliOnSim, InterruptedGetStillSendsTheCloseRequest)
{
    const TUnit unit({"--baud", "300"});
    ASSERT_TRUE(unit.sim->Started());
    const QString file = TempFilePath(QStringLiteral("interrupted.bin"));
    // 1500 is the delay RunCliInterrupted waits before interrupting, while the record is still
    // arriving.
    const TCliRun run = RunCliInterrupted({"--port", unit.Port(), "--baud", "300", "get", file}, 1500);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: " + unit.Port() + ": interrupted; the close request was sent"});
    // No info frame: get was stopped during its first exchange, yet the close frame still follows.
    const QByteArray wire = SwitchCommand + Frame(CmdGetParams) + Frame(CmdClose);
    EXPECT_EQ(unit.Received(wire.size()), wire);
    EXPECT_FALSE(QFile::exists(file));
}
