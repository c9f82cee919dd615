#include "params/FactoryDefaults.h"
#include "params/ParamBackup.h"
#include "params/ParamFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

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
    EXPECT_EQ(BackupFileName("KS20260001234", "/dev/ttyUSB0", kTime).toStdString(), "KS20260001234-20261213-140233.par");
    EXPECT_EQ(BackupFileName("", "/dev/ttyUSB0", kTime).toStdString(), "dev_ttyUSB0-20261213-140233.par");
    EXPECT_EQ(BackupFileName("///", "", kTime).toStdString(), "unit-20261213-140233.par");
}

TEST_F(ParamBackupTest, TheBackupHoldsTheRecordAndReadsBackAsAParameterFile)
{
    TParamRecord record = FactoryDefaultRecord();
    record.bytes[100] = 0xA5;
    const TBackupResult result = WriteBackup(Folder(), "KS20260001234", "/dev/ttyUSB0", record, kTime);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.path, QDir(Folder()).filePath("KS20260001234-20261213-140233.par"));
    const auto back = ReadParamFile(result.path);
    ASSERT_TRUE(back);
    EXPECT_EQ(RecordToBytes(back.Value()), RecordToBytes(record));
    EXPECT_EQ(QFileInfo(result.path).size(), 690);
}

TEST_F(ParamBackupTest, ABackupInTheSameSecondNeverReplacesTheOneBefore)
{
    TParamRecord first = FactoryDefaultRecord();
    TParamRecord second = first;
    second.bytes[0] ^= 1;
    const TBackupResult a = WriteBackup(Folder(), "KS1", "", first, kTime);
    const TBackupResult b = WriteBackup(Folder(), "KS1", "", second, kTime);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(QFileInfo(b.path).fileName().toStdString(), "KS1-20261213-140233-2.par");
    const auto back = ReadParamFile(a.path);
    ASSERT_TRUE(back);
    EXPECT_EQ(RecordToBytes(back.Value()), RecordToBytes(first));
}

TEST_F(ParamBackupTest, AnUnwritableFolderLeavesNoFileAndSaysWhy)
{
    {
        QFile blocker(Folder());  // a file where the folder should be
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const TBackupResult result = WriteBackup(Folder(), "KS1", "com1", FactoryDefaultRecord(), kTime);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QString::fromLatin1(kBackupFolderName)});
}
