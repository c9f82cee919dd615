/*
 * Tests backing up a parameter record to a file named after the unit and a time. SafeFileNamePart
 * cleans each name part, BackupFileName puts the serial number or port together with the time, and
 * UnitOfBackupName reads the unit back out. WriteBackup creates the folder when needed, picks a
 * name nothing stands at yet, writes the record and returns the path or a reason. The fixture
 * gives each test a fresh temporary directory. The parameterised suite builds obstacles where the
 * folder should be and checks that nothing is left behind.
 */
#include "params/FactoryDefaults.h"
#include "params/ParamBackup.h"
#include "params/ParamFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A fixed time, so the date and time part of each expected name is known.
const QDateTime kTime(QDate(2026, 12, 13), QTime(14, 2, 33));

class ParamBackupTest : public ::testing::Test {
protected:
    QString Folder() const { return dir.filePath(QString::fromLatin1(kBackupFolderName)); }
    QTemporaryDir dir;
};

} // namespace

TEST(ParamBackupName, PortsAndSerialNumbersBecomeSafeFileNames)
{
    struct Case {
        const char* text;
        const char* safe;
    };
    // Separator and blank characters become underscores, and those at the ends are dropped along
    // with dots there. So ../../etc/passwd keeps only etc_passwd, and ... leaves an empty part.
    const Case cases[] = {
        {"KS20260001234", "KS20260001234"},
        {"/dev/ttyUSB0", "dev_ttyUSB0"},
        {"COM3", "COM3"},
        {"\\\\.\\COM12", "COM12"},
        {"../../etc/passwd", "etc_passwd"},
        {"a b\tc", "a_b_c"},
        {"SN:12/34*", "SN_12_34"},
        {"...", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeFileNamePart(QString::fromLatin1(c.text)).toStdString(), c.safe) << c.text;
}

TEST(ParamBackupName, TheSerialNumberNamesTheFileAndThePortStandsInForIt)
{
    // The serial number comes first. An empty one gives way to the cleaned port, and when both
    // clean to nothing the name uses unit.
    EXPECT_EQ(BackupFileName("KS20260001234", "/dev/ttyUSB0", kTime).toStdString(), "KS20260001234-20261213-140233.par");
    EXPECT_EQ(BackupFileName("", "/dev/ttyUSB0", kTime).toStdString(), "dev_ttyUSB0-20261213-140233.par");
    EXPECT_EQ(BackupFileName("///", "", kTime).toStdString(), "unit-20261213-140233.par");
}

TEST(ParamBackupName, TheUnitIsReadBackFromTheName)
{
    const QDateTime later(QDate(2027, 1, 2), QTime(3, 4, 5));
    for (const char* serial : {"KS20260001234", "dev_ttyUSB0", "unit", "A-B-C"})
        EXPECT_EQ(UnitOfBackupName(BackupFileName(serial, "", later)).toStdString(), serial);
    // A -2 suffix from a second backup in the same second still yields the unit.
    EXPECT_EQ(UnitOfBackupName("KS1-20261213-140233-2.par").toStdString(), "KS1");
    // Names without the dated part, with a short date, with no unit or with another extension
    // yield empty text.
    for (const char* other : {"KS1.par", "KS1-2026121-140233.par", "-20261213-140233.par", "KS1-20261213-140233.csv",
                              "unit7.par"})
        EXPECT_TRUE(UnitOfBackupName(other).isEmpty()) << other;
}

TEST_F(ParamBackupTest, TheBackupHoldsTheRecordReadableByItsOwnerOnly)
{
    TParamRecord record = FactoryDefaultRecord();
    // One byte is changed, so a file holding the plain defaults would not match.
    record.bytes[100] = 0xA5;
    const TBackupResult result = WriteBackup(Folder(), "KS20260001234", "/dev/ttyUSB0", record, kTime);
    ASSERT_TRUE(result) << ReasonText(result.Reason()).toStdString();
    EXPECT_EQ(*result, QDir(Folder()).filePath("KS20260001234-20261213-140233.par"));
    const auto backRead = ReadParamFile(*result);
    ASSERT_TRUE(backRead);
    const TParamRecord back = *backRead;
    EXPECT_EQ(RecordToBytes(back), RecordToBytes(record));
    // 690 bytes, exactly one record.
    EXPECT_EQ(QFileInfo(*result).size(), 690);
#ifndef Q_OS_WIN
    // Windows files have no mode: a backup takes its folder's access list.
    EXPECT_EQ(QFile::permissions(*result) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
              QFile::Permissions())
        << "the backup holds the dial-up password and SIM PIN";
#endif
}

TEST_F(ParamBackupTest, ABackupInTheSameSecondNeverReplacesTheOneBefore)
{
    TParamRecord first = FactoryDefaultRecord();
    TParamRecord second = first;
    // The second record differs by one bit, so reading a back shows whether b overwrote it.
    second.bytes[0] ^= 1;
    const TBackupResult a = WriteBackup(Folder(), "KS1", "", first, kTime);
    const TBackupResult b = WriteBackup(Folder(), "KS1", "", second, kTime);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(QFileInfo(*b).fileName().toStdString(), "KS1-20261213-140233-2.par");
    const auto backRead = ReadParamFile(*a);
    ASSERT_TRUE(backRead);
    const TParamRecord back = *backRead;
    EXPECT_EQ(RecordToBytes(back), RecordToBytes(first));
}

// Processes backing up units of one serial number in the same second each
// get a file of their own: the name is taken only where nothing stands.
TEST_F(ParamBackupTest, BackupsMadeSideBySideEachGetTheirOwnFile)
{
    constexpr int Writers = 8;
    std::vector<std::thread> threads;
    std::vector<TParamRecord> records(Writers, FactoryDefaultRecord());
    std::vector<QString> paths(Writers);
    for (int w = 0; w < Writers; ++w) {
        records[w].bytes[0] = static_cast<std::uint8_t>(w);
        // Each writer stamps byte 0 with its own index, and all of them use the same serial number
        // and second.
        threads.emplace_back([&, w] {
            const TBackupResult result = WriteBackup(Folder(), "KS1", "", records[w], kTime);
            if (result)
                paths[w] = *result;
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int w = 0; w < Writers; ++w) {
        const auto backRead = ReadParamFile(paths[w]);
        ASSERT_TRUE(backRead) << w;
        const TParamRecord back = *backRead;
        // Every file must hold its own writer's record, so two writers sharing a name fails here.
        EXPECT_EQ(back.bytes[0], w);
    }
}

// Something already standing at a name (a link to nowhere, a folder) is
// passed by, never written through.
TEST_F(ParamBackupTest, WhatStandsAtANameIsPassedBy)
{
    ASSERT_TRUE(QDir().mkpath(Folder()));
    const QString taken = QDir(Folder()).filePath("KS1-20261213-140233.par");
    const QString target = dir.filePath("elsewhere.par");
    // QFile::link makes taken a link to target, which does not exist.
    ASSERT_TRUE(QFile::link(target, taken));
    const TBackupResult result = WriteBackup(Folder(), "KS1", "", FactoryDefaultRecord(), kTime);
    ASSERT_TRUE(result);
    EXPECT_EQ(QFileInfo(*result).fileName().toStdString(), "KS1-20261213-140233-2.par");
    // Writing through the link would have created target.
    EXPECT_FALSE(QFileInfo::exists(target));
}

struct TBackupFailureCase {
    // The case name, used in test names and in printed output.
    const char* name;
    std::function<QString(const QTemporaryDir&)> folder;   // makes the obstacle, gives the folder
    // The prefix the reason text must start with.
    const char* reasonStart;
};
// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const TBackupFailureCase& c, std::ostream* os) { *os << c.name; }

class BackupFailure : public ::testing::TestWithParam<TBackupFailureCase> {};

TEST_P(BackupFailure, LeavesNoFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString folder = GetParam().folder(dir);
    const TBackupResult result = WriteBackup(folder, "KS1", "com1", FactoryDefaultRecord(), kTime);
    ASSERT_FALSE(result);
    EXPECT_TRUE(ReasonText(result.Reason()).startsWith(QString::fromUtf8(GetParam().reasonStart)))
        << ReasonText(result.Reason()).toStdString();
    // Hidden files count too, in every subfolder.
    QDirIterator files(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList left;
    while (files.hasNext())
        left << files.next();
    // Only the blocker file may remain; the failed backup left nothing.
    EXPECT_TRUE(left.isEmpty() || left == QStringList{dir.filePath("backups")}) << left.join(' ').toStdString();
}

const TBackupFailureCase BackupFailureCases[] = {
    {"AFileWhereTheFolderShouldBe",
     [](const QTemporaryDir& d) {
         // An empty file where the folder should go; it is closed when blocker leaves scope.
         QFile blocker(d.filePath("backups"));
         blocker.open(QIODevice::WriteOnly);
         return d.filePath("backups");
     },
     "the folder "},
    {"AFolderInsideAFile",
     [](const QTemporaryDir& d) {
         QFile blocker(d.filePath("backups"));
         blocker.open(QIODevice::WriteOnly);
         // The folder is asked for inside that file, so it cannot be created.
         return d.filePath("backups/unit7");
     },
     "the folder "},
};

INSTANTIATE_TEST_SUITE_P(Table, BackupFailure, testing::ValuesIn(BackupFailureCases),
                         [](const testing::TestParamInfo<TBackupFailureCase>& info) { return std::string(info.param.name); });
