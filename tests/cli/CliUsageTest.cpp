// Bad usage and bad input: exit status 2, exactly one line on standard error,
// nothing on standard output and nothing written. And the help texts.

#include "CliRun.h"
#include "SimProcess.h"

#include "params/FactoryDefaults.h"
#include "params/ParamFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Written once per process: the lambda initialises a function-local static, so later calls return
// the same path; a failed write is recorded as a test failure but the path is still returned.
QString GoodFile()
{
    static const QString path = [] {
        const QString p = TempFilePath(QStringLiteral("good.bin"));
        EXPECT_TRUE(WriteParamFile(p, FactoryDefaultRecord()));
        return p;
    }();
    return path;
}

// Holds the first 100 bytes of the serialised default record, a truncated parameter file; if the
// open fails no file exists and the "100 bytes" rows fail.
QString ShortFile()
{
    static const QString path = [] {
        const QString p = TempFilePath(QStringLiteral("short.bin"));
        QFile file(p);
        if (file.open(QIODevice::WriteOnly))
            file.write(RecordToBytes(FactoryDefaultRecord()).left(100));
        return p;
    }();
    return path;
}

// Never created; the table test checks at its end that no command created it.
QString MissingFile()
{
    return TempFilePath(QStringLiteral("missing.bin"));
}

// One row: the arguments and a part of the single error line they must produce.
struct TBadCase {
    QStringList arguments;
    const char* says;   // part of the one error line
};

} // namespace

TEST(CliUsage, BadUsageAndBadInputGiveStatusTwoAndOneLine)
{
    // The rows that name /dev/kestro-no-such-port still expect status 2, so the file and the usage
    // are checked before the port is opened.
    const TBadCase cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"--frob", "info"}, "unknown option --frob"},
        {{"--baud", "14400", "info"}, "--baud takes one of 115200"},
        {{"--parity", "mark", "info"}, "--parity takes none, odd or even"},
        {{"--stopbits", "3", "info"}, "--stopbits takes 1 or 2"},
        {{"--switch", "+++++++", "info"}, "--switch takes at most 6 characters"},
        {{"--switch", "", "info"}, "--switch needs 1 to 6 characters"},
        {{"set", GoodFile(), "--expect-sn", "SN-1", "--port", "a", "--port", "b"}, "--expect-sn takes one --port"},
        {{"info", "--expect-sn", "SN-1"}, "info does not take --expect-sn"},
        {{"set", GoodFile(), "--dry-run"}, "set does not take --dry-run"},
        {{"info", "--retries", "-1"}, "--retries takes a number from 0 to 100"},
        {{"set", GoodFile(), "--retry-failed", "r.json"}, "set does not take --retry-failed"},
        // One value each: a second would silently win.
        {{"--baud", "9600", "--baud=1200", "info"}, "--baud is given twice"},
        {{"--report", "a.json", "info", "--report", "b.json"}, "--report is given twice"},
        {{"provision", GoodFile(), "--units", "a.csv", "--units", "b.csv"}, "--units is given twice"},
        {{"--trace", "-", "--trace", "t", "info"}, "--trace is given twice"},
        {{"info", "--port"}, "--port needs a value"},
        {{"--port", "a", "--port", "b", "get", "x.bin"}, "get takes one --port"},
        {{"--port", "a", "--port", "a", "info"}, "port a is given twice"},
        {{"show"}, "show needs FILE"},
        {{"show", GoodFile(), GoodFile()}, "show takes 1 operand, not 2"},
        {{"diff", GoodFile()}, "diff needs A B"},
        {{"edit", GoodFile()}, "edit needs FILE NAME=VALUE..."},
        {{"show", GoodFile(), "--verify"}, "show does not take --verify"},
        {{"info", "--json"}, "info does not take --json"},
        {{"show", GoodFile(), "--port", "com1"}, "show works on files and takes no port"},
        {{"help", "frob"}, "unknown command 'frob'"},
        {{"show", MissingFile()}, "no such file"},
        {{"show", ShortFile()}, "100 bytes; a parameter file holds 690"},
        {{"show", QDir::tempPath()}, "cannot be read"},
        {{"diff", GoodFile(), ShortFile()}, "100 bytes"},
        {{"edit", ShortFile(), "apn=x"}, "100 bytes"},
        {{"edit", MissingFile(), "apn=x"}, "no such file"},
        // The file is read before any port is touched: no unit needed.
        {{"--port", "/dev/kestro-no-such-port", "set", ShortFile()}, "100 bytes"},
        {{"--port", "/dev/kestro-no-such-port", "set", MissingFile()}, "no such file"},
        {{"--port", "/dev/kestro-no-such-port", "get", QDir::tempPath() + "/no-such-folder/x.bin"}, "does not exist"},
        {{"--port", "/dev/kestro-no-such-port", "info", "--report", QDir::tempPath()}, "is a folder"},
        {{"--jobs", "0", "info"}, "--jobs takes a number of units from 1 to 120, not '0'"},
        // A signal closes at most that many units at once.
        {{"--jobs", "121", "info"}, "--jobs takes a number of units from 1 to 120, not '121'"},
        {{"--version", "extra"}, "--version takes no operand, not 'extra'"},
        {{"show", GoodFile(), "--report", "r.json"}, "show does not take --report"},
        {{"info", "--force"}, "info does not take --force"},
        {{"info", "--backup-dir", "b"}, "info does not take --backup-dir"},
        {{"set", GoodFile(), "--verify", "--no-verify"}, "--verify and --no-verify contradict each other"},
        {{"show", GoodFile(), "--no-verify"}, "show does not take --no-verify"},
        {{"restore"}, "restore needs BACKUP.par"},
        {{"--port", "/dev/kestro-no-such-port", "restore", MissingFile()}, "no such file"},
        // A backup's name says which unit it came from; this one does not.
        {{"--port", "/dev/kestro-no-such-port", "restore", GoodFile()}, "the name does not say which unit it came from"},
        {{"provision", GoodFile()}, "provision needs --units FILE"},
        {{"provision", GoodFile(), "--units", MissingFile(), "--port", "com1"}, "takes its ports from the units file"},
        {{"provision", GoodFile(), "--units", MissingFile()}, "no such file"},
    };
    // Each row must give status 2, empty standard output and one error line starting with
    // "kestro-cli: " and containing the row's text.
    for (const TBadCase& bad : cases) {
        SCOPED_TRACE(qPrintable(bad.arguments.join(' ')));
        const TCliRun run = RunCli(bad.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.Out());
        ASSERT_EQ(run.ErrLines().size(), 1) << qPrintable(run.Err());
        EXPECT_TRUE(run.ErrLines().front().startsWith("kestro-cli: "));
        EXPECT_TRUE(run.ErrLines().front().contains(QLatin1String(bad.says))) << qPrintable(run.Err());
    }
    // The edit, restore and provision rows given the missing file did not create it.
    EXPECT_FALSE(QFile::exists(MissingFile()));
}

TEST(CliUsage, HelpForTheProgramAndEachCommand)
{
    // Three spellings of the program's help.
    const QStringList programHelp[] = {{"--help"}, {"-h"}, {"help"}};
    for (const QStringList& arguments : programHelp) {
        const TCliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.Out().startsWith("Usage: kestro-cli [--port NAME]..."));
        // Each command appears at the start of a line indented by two spaces.
        for (const char* command : {"info", "get", "set", "restore", "show", "diff", "edit"})
            EXPECT_TRUE(run.Out().contains(QStringLiteral("\n  %1").arg(command))) << command;
    }
    for (const char* command : {"info", "get", "set", "restore", "show", "diff", "edit"}) {
        SCOPED_TRACE(command);
        // "help CMD" and "CMD --help" must print the same text.
        const TCliRun byHelp = RunCli({"help", command});
        const TCliRun byOption = RunCli({command, "--help"});
        EXPECT_EQ(byHelp.status, 0);
        EXPECT_EQ(byOption.status, 0);
        EXPECT_TRUE(byHelp.Out().startsWith("Usage: kestro-cli ")) << qPrintable(byHelp.Out());
        EXPECT_TRUE(byHelp.Out().contains(QLatin1String(command)));
        EXPECT_EQ(byHelp.out, byOption.out);
        EXPECT_TRUE(byHelp.err.isEmpty());
    }
}
