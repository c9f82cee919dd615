// kestro-cli --trace against kestro-sim: the trace of each command that
// connects, its secrets, one file per port, standard error, and a trace file
// that cannot be written.

#include "CliRun.h"
#include "CliSimUnit.h"
#include "SimProcess.h"

#include "params/FactoryDefaults.h"
#include "params/ParamFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The password's bytes as a trace's hex columns print them: masked traces must not hold this
// string, and traces with --show-secrets must.
const char* const PasswordHex = "68 75 6E 74 65 72 32";   // "hunter2"

// A unit whose record holds a dial-up password.
struct TUnitWithSecret {
    // The body writes the same record, with a password set, both to the unit's state file and to
    // the file a set would send.
    TUnitWithSecret()
    {
        TParamRecord record = FactoryDefaultRecord();
        SetText(record, Field("ppp_password"), QByteArray("hunter2"));
        EXPECT_TRUE(WriteParamFile(state, record));
        EXPECT_TRUE(WriteParamFile(recordFile, record));
    }
    QString state = TempFilePath(QStringLiteral("state.bin"));
    QString recordFile = TempFilePath(QStringLiteral("send.bin"));
    TSimProcess sim{{"--state", state}};
};

// The events of a trace without their times and without the wrapped bytes.
QStringList Events(const QString& text)
{
    // Keeps one event per line. Rows that start with a space are the wrapped byte dump (such as "
    // 0090  00 ** ..."), and lines with "  <   " are dropped with them.
    QStringList events;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1Char(' ')) && !line.contains(QLatin1String("  <   ")))
            events << line.mid(QStringLiteral("hh:mm:ss.zzz  ").size());
    return events;
}

QString FileText(const QString& path) { return QString::fromUtf8(FileBytes(path)); }

} // namespace

TEST(CliTrace, GetTracesEveryExchangeWithTheSecretsMasked)
{
    const TUnitWithSecret unit;
    ASSERT_TRUE(unit.sim.Started());
    const QString trace = TempFilePath(QStringLiteral("get.trace"));
    const TCliRun run = RunCli({"--port", unit.sim.PortPath(), "--trace", trace, "get",
                                TempFilePath(QStringLiteral("got.bin"))});
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    const QString text = FileText(trace);
    // Every request is followed by a wait line and then either the reply and a "wait ended" line
    // or nothing. Close is sent last and waits for nothing.
    EXPECT_EQ(Events(text), (QStringList{
                                "->  2B 2B 2B 2B 2B 2B        switch command \"++++++\"",
                                "..  wait up to 2 s for connect reply",
                                "<-  AA 01 0E 00 56 32 2E 36 2E 33 00 00 06 BB  connect reply, version \"V2.6.3\"",
                                "..  wait ended: connect reply taken",
                                "->  AA 03 06 00 B3 BB        get parameters",
                                "..  wait up to 3 s for parameters",
                                "<-  AA 03 B8 02 ... (696 bytes, checksum ok)  parameters",
                                "..  wait ended: parameters taken",
                                "->  AA 07 06 00 B7 BB        get device information",
                                "..  wait up to 3 s for device information",
                                "<-  AA 07 6A 00 ... (106 bytes, checksum ok)  device information",
                                "..  wait ended: device information taken",
                                "->  AA 02 06 00 B2 BB        close",
                            }));
    // The password lies in the dump row at offset 0090, so the stars prove that the dump rows are
    // masked and not only the summary line.
    EXPECT_TRUE(text.contains(QLatin1String("  0090  00 ** ** ** ** ** ** ** ** ** ** ** ** ** ** **")));
    EXPECT_FALSE(text.contains(QLatin1String(PasswordHex)));
}

// A unit that sends fewer bytes than a record still has its password where
// a record has it; the trace file and the record file are their owner's alone.
TEST(CliTrace, SecretsStayMaskedWhateverTheRecordsLengthAndTheFilesAreTheOwnersAlone)
{
    // The first three lengths are shorter than a full record and the last is the full record. Only
    // 690 lets the get succeed.
    for (const char* bytes : {"150", "300", "689", "690"}) {
        SCOPED_TRACE(bytes);
        TParamRecord record = FactoryDefaultRecord();
        SetText(record, Field("ppp_password"), QByteArray("hunter2"));
        const QString state = TempFilePath(QStringLiteral("state.par"));
        ASSERT_TRUE(WriteParamFile(state, record));
        const TSimProcess sim({"--state", state, "--record-bytes", bytes});
        ASSERT_TRUE(sim.Started());
        const QString trace = TempFilePath(QStringLiteral("short.trace"));
        const QString got = TempFilePath(QStringLiteral("got.par"));
        const TCliRun run = RunCli({"--port", sim.PortPath(), "--trace", trace, "get", got});
        EXPECT_EQ(run.status, QLatin1String(bytes) == QLatin1String("690") ? 0 : 1) << qPrintable(run.Err());
        const QString text = FileText(trace);
        // Even a short reply is traced as parameters, so the masking has to work on any length the
        // unit sends.
        EXPECT_TRUE(text.contains(QLatin1String("checksum ok)  parameters"))) << qPrintable(text);
        EXPECT_FALSE(text.contains(QLatin1String(PasswordHex)));
        EXPECT_FALSE(text.contains(QLatin1String("68 75 6E 74"))) << "\"hunt\" at a row's end";
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        // The User bits are removed because they reflect access for the current user. What is left
        // must be exactly owner read and write, with no group or other bits.
        EXPECT_EQ(QFileInfo(trace).permissions() & ~(QFile::ReadUser | QFile::WriteUser), ownerOnly);
        // The file written by get is only checked when the get succeeded.
        if (run.status == 0) {
            EXPECT_EQ(QFileInfo(got).permissions() & ~(QFile::ReadUser | QFile::WriteUser), ownerOnly);
        }
    }
}

TEST(CliTrace, SetShowsTheSecretsWhenAskedFor)
{
    const TUnitWithSecret unit;
    ASSERT_TRUE(unit.sim.Started());
    const QString trace = TempFilePath(QStringLiteral("set.trace"));
    // Without --show-secrets the password would be masked, as in the get tests.
    const TCliRun run = RunCli({"--port", unit.sim.PortPath(), "--trace", trace, "set", unit.recordFile, "--show-secrets"});
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    const QString text = FileText(trace);
    // The set frame is summarised by its length and checksum. Its dump rows below the summary are
    // where the password appears.
    EXPECT_TRUE(text.contains(QLatin1String("->  AA 04 B8 02 ... (696 bytes, checksum ok)  set parameters")));
    EXPECT_TRUE(text.contains(QLatin1String("<-  AA 04 07 00 01 B6 BB     set verdict 1 (accepted)")));
    EXPECT_TRUE(text.contains(QLatin1String(PasswordHex)));
}

// An adapter pulled while the set's verdict is awaited ends the wait at
// once: the trace tells the port's loss, not a time-out 3 s later.
TEST(CliTrace, APulledAdapterEndsTheVerdictWaitAtOnce)
{
    TSimProcess sim{{"--unplug-on", "4"}};
    ASSERT_TRUE(sim.Started());
    const QString trace = TempFilePath(QStringLiteral("pulled.trace"));
    const TCliRun run = RunCli({"--port", sim.PortPath(), "--trace", trace, "set",
                                RecordFile(FactoryDefaultRecord()), "--no-verify"});
    EXPECT_EQ(run.status, 1);
    const QStringList events = Events(FileText(trace));
    // indexOf gives -1 when the line is absent. The assertion stops the test there, so the next
    // line does not read a wrong index.
    const auto wait = events.indexOf(QStringLiteral("..  wait up to 3 s for set verdict"));
    ASSERT_GE(wait, 0) << qPrintable(events.join('\n'));
    // value() returns an empty string past the end of the list, so a missing next event fails the
    // comparison instead of crashing.
    EXPECT_EQ(events.value(wait + 1), QStringLiteral("..  wait ended: the port disappeared, no set verdict came"))
        << qPrintable(events.join('\n'));
}

TEST(CliTrace, SeveralPortsHaveAFileEach)
{
    TSimProcess first, second;
    ASSERT_TRUE(first.Started() && second.Started());
    const QString trace = TempFilePath(QStringLiteral("info.trace"));
    const TCliRun run = RunCli({"--port", first.PortPath(), "--port", second.PortPath(), "--trace", trace, "info"});
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    for (const TSimProcess* sim : {&first, &second}) {
        // The suffix is the port path without "/dev/" and with each slash turned into an
        // underscore. For example, "/dev/pts/3" gives "info.trace.pts_3".
        const QString suffix = sim->PortPath().mid(QStringLiteral("/dev/").size()).replace(QLatin1Char('/'), QLatin1Char('_'));
        const QStringList events = Events(FileText(trace + QLatin1Char('.') + suffix));
        // Index 2 is the connect reply, after the switch command and the wait line. It shows that
        // each file holds the exchange of its own port.
        EXPECT_EQ(events.value(2), QStringLiteral("<-  AA 01 0E 00 56 32 2E 36 2E 33 00 00 06 BB  connect reply, version \"V2.6.3\""))
            << qPrintable(suffix);
    }
    // With several ports only the suffixed files are written, never the path as given.
    EXPECT_FALSE(QFile::exists(trace));
}

TEST(CliTrace, OntoStandardErrorEachLineNamesItsPortWhenThereAreSeveral)
{
    TSimProcess first, second;
    ASSERT_TRUE(first.Started() && second.Started());
    // "-" sends the trace to standard error. With one port the lines carry no port prefix, so
    // Events can cut the time stamp at its fixed width.
    const TCliRun one = RunCli({"--port", first.PortPath(), "--trace", "-", "info"});
    ASSERT_EQ(one.status, 0) << qPrintable(one.Err());
    EXPECT_EQ(Events(one.Err()).value(0), QStringLiteral("->  2B 2B 2B 2B 2B 2B        switch command \"++++++\""));

    const TCliRun two = RunCli({"--port", first.PortPath(), "--port", second.PortPath(), "--trace", "-", "info"});
    ASSERT_EQ(two.status, 0) << qPrintable(two.Err());
    // With two ports each line starts with "port: " before its time. MultilineOption makes ^ and $
    // match at every line, so each port's close line is found wherever it sits.
    for (const TSimProcess* sim : {&first, &second})
        EXPECT_TRUE(two.Err().contains(QRegularExpression(
            QStringLiteral("^%1: \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  ->  AA 02 06 00 B2 BB        close$")
                .arg(QRegularExpression::escape(sim->PortPath())),
            QRegularExpression::MultilineOption)));
}

TEST(CliTrace, ATraceThatCannotBeWrittenStopsTheCommandBeforeItSendsAnything)
{
    const QString rxLog = TempFilePath(QStringLiteral("rx.log"));
    TSimProcess sim{{"--rx-log", rxLog}};
    ASSERT_TRUE(sim.Started());
    const TCliRun run = RunCli({"--port", sim.PortPath(), "--trace", TempFilePath("no-such-folder/x.trace"), "info"});
    // Status 2 here, unlike the 1 of a failed exchange, and the empty receive log shows the switch
    // command was never sent.
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.Err().startsWith(QLatin1String("kestro-cli: cannot write the trace to "))) << qPrintable(run.Err());
    EXPECT_TRUE(FileBytes(rxLog).isEmpty());
}

TEST(CliTrace, FileCommandsTakeNoTrace)
{
    // The show file is never read because the options are rejected first, so a path to no file is
    // enough.
    const TCliRun run = RunCli({"--trace", "-", "show", TempFilePath(QStringLiteral("any.bin"))});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.Err().contains(QLatin1String("takes no port or line options"))) << qPrintable(run.Err());
}

// The simulated unit's trace of the same info, in the same format: what the
// tool sends the unit takes, what the unit sends the tool takes.
TEST(CliTrace, TheSimulatedUnitTracesTheSameBytesInTheSameFormat)
{
    const QString simTrace = TempFilePath(QStringLiteral("sim.trace"));
    const QString cliTrace = TempFilePath(QStringLiteral("cli.trace"));
    {
        const QString rxLog = TempFilePath(QStringLiteral("rx.log"));
        TSimProcess sim{{"--trace", simTrace, "--rx-log", rxLog}};
        ASSERT_TRUE(sim.Started());
        const TCliRun run = RunCli({"--port", sim.PortPath(), "--trace", cliTrace, "info"});
        ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
        // The wait lets the unit take every byte before the block ends and the simulator is
        // destroyed, and only then are the traces read.
        WaitForFileSize(rxLog, 18);   // the switch command, get device information, close
    }
    // Keeps the events that start with the given arrow and drops the arrow. "->  2B ..." and "<-
    // 2B ..." both become "  2B ...", so the two sides can be compared.
    const auto sides = [](const QStringList& events, const char* arrow) {
        QStringList side;
        for (const QString& event : events)
            if (event.startsWith(QLatin1String(arrow)))
                side << event.mid(2);
        return side;
    };
    const QStringList tool = Events(FileText(cliTrace));
    const QStringList unit = Events(FileText(simTrace));
    // Each side's sends must be the other side's receives, byte summaries and descriptions alike.
    EXPECT_EQ(sides(unit, "<-"), sides(tool, "->"));
    EXPECT_EQ(sides(unit, "->"), sides(tool, "<-"));
    // The tool takes exactly two replies here: the connect reply and the device information.
    EXPECT_EQ(sides(tool, "<-").size(), 2);
}
