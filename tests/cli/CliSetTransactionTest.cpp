// kestro-cli's set and restore against kestro-sim, on what the Set
// transaction promises the command line: nothing is sent before the backup
// is written whole, a backup goes back only to its own unit, a unit that
// answers the switch command late is sent the close request, and a log of
// earlier columns is left alone.

#include "CliRun.h"
#include "CliSimUnit.h"

#include "link/WireFrame.h"
#include "params/FactoryDefaults.h"
#include "params/ParamFile.h"
#include "params/SetLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const QByteArray SetFrameOfSample = Frame(CmdSetParams, RecordToBytes(SampleRecord()));

// A backup of the sample record, named as a backup of that unit is.
QString BackupFile(const QString& unit)
{
    const QString folder = TempFilePath(QStringLiteral("kept"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(unit + QStringLiteral("-20261213-140233.par"));
    EXPECT_TRUE(WriteParamFile(path, SampleRecord()));
    return path;
}

QStringList SetFiles(const QString& backups, const QString& log)
{
    return {"--backup-dir", backups, "--log", log};
}

}  // namespace

// kestro-cli never sends the set frame before the backup is written: a
// backup that cannot be written stops the Set with nothing sent.
TEST(CliSetTransaction, ABackupThatCannotBeWrittenSendsNothing)
{
    const QString state = StateFile(FactoryDefaultRecord());
    const TUnit unit({"--state", state});
    ASSERT_TRUE(unit.sim->Started());
    const QString blocker = TempFilePath(QStringLiteral("not-a-folder"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString log = TempFilePath(QStringLiteral("log.csv"));
    const TCliRun run = RunCli(QStringList{"--port", unit.Port(), "set", RecordFile(SampleRecord())}
                               + SetFiles(blocker + QStringLiteral("/backups"), log));
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.ErrLines().size(), 1) << qPrintable(run.Err());
    EXPECT_TRUE(run.ErrLines().front().contains(unit.Port() + ": nothing was sent: the backup failed: the folder "))
        << qPrintable(run.Err());
    const QByteArray wire = SwitchCommand + BackupReads() + Frame(CmdClose);
    EXPECT_EQ(unit.Received(wire.size()), wire);
    EXPECT_EQ(WaitForFileSize(state, 690), RecordToBytes(FactoryDefaultRecord()));
    // The attempt is in the log all the same.
    EXPECT_TRUE(QString::fromUtf8(FileBytes(log)).contains(QStringLiteral(",not sent,")));
}

// Each Set's backup is a new file of its owner only, holding what the unit
// held right before: two Sets in the same second leave two backups.
TEST(CliSetTransaction, EachSetKeepsWhatTheUnitHeldInANewFileOfItsOwnerOnly)
{
    const QString state = StateFile(FactoryDefaultRecord());
    const TUnit unit({"--state", state});
    ASSERT_TRUE(unit.sim->Started());
    const QString backups = TempFilePath(QStringLiteral("backups"));
    const QString log = TempFilePath(QStringLiteral("log.csv"));
    TParamRecord second = SampleRecord();
    SetText(second, Field("apn"), QByteArray("second.example"));
    for (const TParamRecord& record : {SampleRecord(), second}) {
        const TCliRun run = RunCli(QStringList{"--port", unit.Port(), "set", RecordFile(record)} + SetFiles(backups, log));
        ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    }
    const QFileInfoList kept = QDir(backups).entryInfoList(QDir::Files, QDir::Name);
    ASSERT_EQ(kept.size(), 2);
    QByteArrayList held;
    for (const QFileInfo& file : kept) {
        EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions()) << qPrintable(file.fileName());
        held << FileBytes(file.filePath());
    }
    std::sort(held.begin(), held.end());
    QByteArrayList expected{RecordToBytes(FactoryDefaultRecord()), RecordToBytes(SampleRecord())};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(held, expected);
}

struct TRestoreCase {
    const char* name;
    QStringList simOptions;
    const char* backupOf;   // the unit the backup's name gives
    QStringList options;
    int status;
    const char* err;        // part of the one error line, or empty
};
void PrintTo(const TRestoreCase& c, std::ostream* os) { *os << c.name; }

const TRestoreCase RestoreCases[] = {
    {"ToItsOwnUnit", {}, "KS20260001234", {}, 0, ""},
    {"ToAnotherUnitSendsNothing", {"--sn", "KS20260000007"}, "KS20260001234", {}, 1,
     "nothing was sent: the unit on PORT is SN KS20260000007; the values came from SN KS20260001234 "
     "(--force sets them anyway)"},
    {"ToAnotherUnitWithForce", {"--sn", "KS20260000007"}, "KS20260001234", {"--force"}, 0, ""},
    {"NamedAfterNoUnitWithForce", {}, "", {"--force"}, 0, ""},
};

class CliRestore : public testing::TestWithParam<TRestoreCase> {};

TEST_P(CliRestore, SetsABackupOnlyOntoItsOwnUnit)
{
    const TRestoreCase& c = GetParam();
    const QString state = StateFile(FactoryDefaultRecord());
    const TUnit unit(c.simOptions + QStringList{"--state", state});
    ASSERT_TRUE(unit.sim->Started());
    const QString backup = *c.backupOf ? BackupFile(QString::fromLatin1(c.backupOf)) : RecordFile(SampleRecord());
    const TCliRun run = RunCli(QStringList{"--port", unit.Port(), "restore", backup} + c.options
                               + SetFiles(TempFilePath(QStringLiteral("backups")), TempFilePath(QStringLiteral("log.csv"))));
    EXPECT_EQ(run.status, c.status) << qPrintable(run.Err());
    const bool sent = c.status == 0;
    if (sent) {
        EXPECT_EQ(run.OutLines(), (QStringList{"Set parameter success", "verify: the unit holds the record as sent"}));
    } else {
        ASSERT_EQ(run.ErrLines().size(), 1) << qPrintable(run.Err());
        EXPECT_EQ(run.ErrLines().front(),
                  QStringLiteral("kestro-cli: %1: %2").arg(unit.Port(), QString::fromLatin1(c.err).replace("PORT", unit.Port())));
    }
    EXPECT_EQ(unit.ReceivedAfterRun().contains(SetFrameOfSample), sent);
    EXPECT_EQ(WaitForFileSize(state, 690), sent ? RecordToBytes(SampleRecord()) : RecordToBytes(FactoryDefaultRecord()));
}

INSTANTIATE_TEST_SUITE_P(Table, CliRestore, testing::ValuesIn(RestoreCases),
                         [](const testing::TestParamInfo<TRestoreCase>& info) { return std::string(info.param.name); });

// A connect reply within a second after the connect wait: the unit is in
// configuration mode and is sent the close request. One later, or none,
// gets nothing (it would pass the bytes on as data).
struct TLateCase {
    const char* name;
    QStringList simOptions;
    QByteArray heard;
    const char* err;
};
void PrintTo(const TLateCase& c, std::ostream* os) { *os << c.name; }

const TLateCase LateCases[] = {
    {"WithinASecondAfterTheWait", {"--late", "2400"}, SwitchCommand + Frame(CmdClose),
     "connect DTU failed (the unit answered the switch command after 2 s; it was sent the close request and is "
     "back in transmit mode)"},
    {"LaterThanThat", {"--late", "3600"}, SwitchCommand, "connect DTU failed (no answer to the switch command"},
    {"Never", {"--mute"}, SwitchCommand, "connect DTU failed (no answer to the switch command"},
};

class CliLateConnectReply : public testing::TestWithParam<TLateCase> {};

TEST_P(CliLateConnectReply, IsAnsweredWithTheCloseRequest)
{
    const TLateCase& c = GetParam();
    const TUnit unit(c.simOptions);
    ASSERT_TRUE(unit.sim->Started());
    const TCliRun run = RunCli({"--port", unit.Port(), "info"});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.ErrLines().size(), 1) << qPrintable(run.Err());
    EXPECT_TRUE(run.ErrLines().front().contains(unit.Port() + ": " + c.err)) << qPrintable(run.Err());
    // The late reply of --late 3600 comes after kestro-cli has ended.
    EXPECT_EQ(unit.Received(c.heard.size()), c.heard);
}

INSTANTIATE_TEST_SUITE_P(Table, CliLateConnectReply, testing::ValuesIn(LateCases),
                         [](const testing::TestParamInfo<TLateCase>& info) { return std::string(info.param.name); });

// A log written with the earlier columns gets no line of another shape: the
// lines go to a new log beside it, and standard error says so once.
TEST(CliSetTransaction, ALogOfEarlierColumnsIsLeftAloneAndSaidSoOnce)
{
    const TUnit unit;
    ASSERT_TRUE(unit.sim->Started());
    const QString folder = TempFilePath(QStringLiteral("logs"));
    QDir().mkpath(folder);
    const QString log = QDir(folder).filePath(QStringLiteral("kestro-log.csv"));
    const QByteArray earlier = "time,program,port,serial,firmware,outcome,backup,changes\r\n";
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    const QString beside = QDir(folder).filePath(QStringLiteral("kestro-log-2.csv"));
    const QStringList arguments =
        QStringList{"--port", unit.Port(), "set", RecordFile(SampleRecord())} + SetFiles(TempFilePath("backups"), log);
    const TCliRun first = RunCli(arguments);
    ASSERT_EQ(first.status, 0) << qPrintable(first.Err());
    EXPECT_EQ(first.ErrLines(), QStringList{QStringLiteral("kestro-cli: warning: %1 has the columns of an earlier "
                                                           "version: from now on the log is %2").arg(log, beside)});
    const TCliRun second = RunCli(arguments);
    ASSERT_EQ(second.status, 0) << qPrintable(second.Err());
    EXPECT_TRUE(second.err.isEmpty()) << qPrintable(second.Err());
    EXPECT_EQ(FileBytes(log), earlier);
    const QStringList lines = QString::fromUtf8(FileBytes(beside)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.front().toUtf8() + "\r\n", SetLogHeader());
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",Set parameter success,verified,")));
}
