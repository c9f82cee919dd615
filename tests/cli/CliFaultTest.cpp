// kestro-cli where a technician's slip or an unusual system meets it: targets
// that are no regular files, signals and closed pipes while a unit is
// connected, files that are no parameter records, full disks, and what a
// replaced file keeps.

#include "CliRun.h"
#include "CliSimUnit.h"

#include "link/WireFrame.h"
#include "params/FactoryDefaults.h"
#include "params/ParamFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char NoSuchPort[] = "/dev/kestro-no-such-port";

QString NewFolder()
{
    const QString path = TempFilePath(QStringLiteral("folder"));
    QDir().mkpath(path);
    return path;
}

struct TStat {
    bool ok = false;
    struct stat st {};
};

TStat LinkStat(const QString& path)
{
    TStat result;
    result.ok = lstat(QFile::encodeName(path).constData(), &result.st) == 0;
    return result;
}

} // namespace

struct TTargetCase {
    const char* name;
    void (*make)(const QString& path);
    const char* because;
};

// get writes only regular files; whatever else stands at the name stays.
// Refused before the port is opened: the port here does not exist, and the
// status is 2, not the port's 1.
TEST(CliFaults, GetRefusesATargetThatIsNoRegularFile)
{
    const TTargetCase cases[] = {
        {"link to a device", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/null", p)); },
         "is a device, not a regular file"},
        {"fifo", [](const QString& p) { ASSERT_EQ(mkfifo(QFile::encodeName(p).constData(), 0644), 0); },
         "is a FIFO, not a regular file"},
        {"loop", [](const QString& p) { ASSERT_TRUE(QFile::link(p + ".b", p)); ASSERT_TRUE(QFile::link(p, p + ".b")); },
         "is a loop of symbolic links"},
        {"dangling link", [](const QString& p) { ASSERT_TRUE(QFile::link(p + ".missing", p)); },
         "is a symbolic link to a missing file"},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "is a folder"},
    };
    for (const TTargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = NewFolder() + QStringLiteral("/target");
        c.make(target);
        const TStat before = LinkStat(target);
        const TCliRun run = RunCli({"--port", NoSuchPort, "get", target});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: " + target + ": " + c.because + "; nothing was written"});
        const TStat after = LinkStat(target);
        ASSERT_TRUE(after.ok);
        EXPECT_EQ(after.st.st_mode, before.st.st_mode);
        EXPECT_EQ(after.st.st_ino, before.st.st_ino);
    }
    const TCliRun empty = RunCli({"--port", NoSuchPort, "get", ""});
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.ErrLines(), QStringList {"kestro-cli: no file name given"});
}

struct TSignalCase {
    const char* name;
    int signal;
};

// A unit that does not answer keeps the tool in its 2 s connect wait; a
// signal there (sent once the unit has heard the switch command) still sends
// the close request.
TEST(CliFaults, SignalDuringTheConnectWaitSendsTheCloseRequest)
{
    const TSignalCase cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const TSignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TUnit unit({"--mute"});
        ASSERT_TRUE(unit.sim->Started());
        const TCliRun run = RunCliSignalledWhen({"--port", unit.Port(), "info"}, c.signal,
                                                [&] { return unit.HeardSwitchCommand(); });
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: " + unit.Port() + ": interrupted; the close request was sent"});
        const QByteArray wire = SwitchCommand + Frame(CmdClose);
        EXPECT_EQ(unit.Received(wire.size()), wire);
    }
}

// "kestro-cli info | grep -q ...": the reader is gone before the tool
// writes. SIGPIPE (sent here during the connect wait, as a shell's pipe
// would once the tool writes) does not end it silently: the write fails,
// the unit is closed, the status is 1.
TEST(CliFaults, ClosedPipeOnStandardOutputClosesTheUnitAndFails)
{
    const TUnit unit({"--late", "800"});
    ASSERT_TRUE(unit.sim->Started());
    const TCliRun run = RunCliSignalledWhen({"--port", unit.Port(), "info"}, SIGPIPE,
                                            [&] { return unit.HeardSwitchCommand(); }, true);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: standard output cannot be written (Broken pipe)"});
    const QByteArray wire = SwitchCommand + Frame(CmdGetInfo) + Frame(CmdClose);
    EXPECT_EQ(unit.Received(wire.size()), wire);
}

TEST(CliFaults, OutputToAFullDiskFails)
{
    const QString file = RecordFile(SampleRecord());
    const QStringList commands[] = {{"show", file}, {"show", file, "--json"}, {"diff", file, RecordFile(FactoryDefaultRecord())},
                                    {"--help"}, {"help", "set"}, {"--version"}};
    for (const QStringList& arguments : commands) {
        SCOPED_TRACE(qPrintable(arguments.join(' ')));
        const TCliRun run = RunCliIntoFile(QStringLiteral("/dev/full"), arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: standard output cannot be written (No space left on device)"});
    }
}

// 690 bytes of a program are no parameter record: set refuses them before
// the port is opened, unless --force; show warns.
TEST(CliFaults, SetRefusesAFileTheWindowCouldNotHold)
{
    const QByteArray program = FileBytes(CliExecutablePath()).left(690);
    const QString file = TempFilePath(QStringLiteral("program.bin"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(program);
    }
    const TCliRun refused = RunCli({"--port", NoSuchPort, "set", file});
    EXPECT_EQ(refused.status, 2);
    ASSERT_EQ(refused.ErrLines().size(), 1);
    EXPECT_TRUE(refused.ErrLines().front().startsWith("kestro-cli: " + file + " holds values the window cannot hold (baud_rate = "))
        << qPrintable(refused.Err());
    EXPECT_TRUE(refused.ErrLines().front().endsWith("; nothing was sent (--force sends it anyway)"));

    const TCliRun shown = RunCli({"show", file});
    EXPECT_EQ(shown.status, 0);
    ASSERT_EQ(shown.ErrLines().size(), 1);
    EXPECT_TRUE(shown.ErrLines().front().startsWith("kestro-cli: warning: " + file + " holds values the window cannot hold: baud_rate = "));

    const QString state = StateFile(FactoryDefaultRecord());
    const TUnit unit({"--state", state});
    ASSERT_TRUE(unit.sim->Started());
    const TCliRun forced = RunCli({"--port", unit.Port(), "set", file, "--force", "--backup-dir",
                                   TempFilePath("backups"), "--log", TempFilePath("log.csv")});
    EXPECT_EQ(forced.status, 0) << qPrintable(forced.Err());
    EXPECT_EQ(WaitForFileSize(state, 690), program);
}

struct TMessageCase {
    const char* name;
    QStringList simOptions;   // a unit is started when given
    QStringList arguments;    // PORT stands for the unit's port
    int status;
    const char* error;        // the one error line after "kestro-cli: "
};

TEST(CliFaults, MessagesSayWhatHappened)
{
    const QString folder = NewFolder();
    const QString loop = folder + "/loop";
    ASSERT_TRUE(QFile::link(loop + ".b", loop));
    ASSERT_TRUE(QFile::link(loop, loop + ".b"));
    const QString regular = RecordFile(SampleRecord());
    const QString got = folder + "/got.bin";
    const TMessageCase cases[] = {
        {"short record", {"--record-bytes", "100"}, {"get", got}, 1,
         "PORT: Get parameter failed (the unit sent 100 of the 690 bytes expected)"},
        {"info without its reply", {"--no-info"}, {"info"}, 1, "PORT: the unit sent no device information within 3 s"},
        {"loop read", {}, {"show", loop}, 2, "LOOP: cannot be read (a loop of symbolic links)"},
        {"port is a file", {}, {"--port", regular, "info"}, 1, "REGULAR: Open serial failed (not a serial port)"},
        {"edit a device", {}, {"edit", "/dev/zero", "apn=x"}, 2, "/dev/zero: is a device, not a regular file; nothing was written"},
    };
    for (const TMessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TUnit> unit;
        QStringList arguments = c.arguments;
        QString error = QString::fromLatin1(c.error).replace("LOOP", loop).replace("REGULAR", regular);
        if (!c.simOptions.isEmpty() || c.status == 1) {
            unit = std::make_unique<TUnit>(c.simOptions);
            ASSERT_TRUE(unit->sim->Started());
            if (!arguments.contains("--port"))
                arguments = QStringList {"--port", unit->Port()} + arguments;
            error.replace("PORT", unit->Port());
        }
        const TCliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.ErrLines(), QStringList {"kestro-cli: " + error});
    }
    EXPECT_FALSE(QFile::exists(got));
}

// A file edit replaces keeps its mode, its owner (where the system lets the
// tool give it away), its other hard links and the symbolic link to it, and
// no temporary file is left beside it.
TEST(CliFaults, EditKeepsWhatTheFileWasSetUpWith)
{
    const QString folder = NewFolder();
    const QString file = folder + "/unit.par";
    ASSERT_TRUE(WriteParamFile(file, SampleRecord()));
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(QFile::encodeName(file).constData(), 4321, 4321), 0);
    }

    const TCliRun run = RunCli({"edit", file, "apn=edited.example"});
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    const TStat edited = LinkStat(file);
    EXPECT_EQ(edited.st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(edited.st.st_uid, 4321u);
        EXPECT_EQ(edited.st.st_gid, 4321u);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList {"unit.par"});

    const QString hard = folder + "/hard.par";
    ASSERT_EQ(link(QFile::encodeName(file).constData(), QFile::encodeName(hard).constData()), 0);
    const QString soft = folder + "/soft.par";
    ASSERT_TRUE(QFile::link(file, soft));
    ASSERT_EQ(RunCli({"edit", soft, "center1_port=7"}).status, 0);
    ASSERT_EQ(RunCli({"edit", hard, "center2_port=8"}).status, 0);
    EXPECT_TRUE(QFileInfo(soft).isSymLink());
    EXPECT_EQ(LinkStat(file).st.st_nlink, 2u);
    const QByteArray bytes = FileBytes(file);
    EXPECT_EQ(FileBytes(hard), bytes);
    EXPECT_EQ(bytes.at(Field("center1_port").offset), '\x07');
    EXPECT_EQ(bytes.at(Field("center2_port").offset), '\x08');
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}
