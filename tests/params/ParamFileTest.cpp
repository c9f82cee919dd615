#include "params/FactoryDefaults.h"
#include "params/ParamFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class ParamFileTest : public ::testing::Test {
protected:
    QString PathOf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    void WriteRaw(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray ReadRaw(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    static QByteArray Pattern(int size)
    {
        QByteArray bytes;
        for (int i = 0; i < size; ++i)
            bytes.append(static_cast<char>(i * 7 + 3));
        return bytes;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ParamFileTest, WritingToANewNameGivesExactlyTheRecordsBytes)
{
    const TParamRecord record = FactoryDefaultRecord();
    const QString path = PathOf("new.par");
    ASSERT_TRUE(WriteParamFile(path, record));
    EXPECT_EQ(ReadRaw(path), RecordToBytes(record));

    TParamRecord back{};
    EXPECT_EQ(ReadParamFile(path, back), TReadResult::Ok);
    EXPECT_EQ(RecordToBytes(back), RecordToBytes(record));
}

TEST_F(ParamFileTest, WritingOverALongerFileLeavesExactly690Bytes)
{
    const QString path = PathOf("long.par");
    WriteRaw(path, QByteArray(1000, 'x'));
    ASSERT_TRUE(WriteParamFile(path, FactoryDefaultRecord()));
    EXPECT_EQ(ReadRaw(path), RecordToBytes(FactoryDefaultRecord()));
}

TEST_F(ParamFileTest, WritingIntoAMissingFolderFailsAndCreatesNothing)
{
    const QString path = PathOf("missing/folder/x.par");
    EXPECT_FALSE(WriteParamFile(path, FactoryDefaultRecord()));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ParamFileTest, WritingOverAFolderFailsAndKeepsIt)
{
    const QString path = PathOf("folder");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    EXPECT_FALSE(WriteParamFile(path, FactoryDefaultRecord()));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(ParamFileTest, ReadingUsesTheFirst690BytesOfALongerFile)
{
    const QString path = PathOf("long.par");
    WriteRaw(path, Pattern(1000));
    TParamRecord record{};
    EXPECT_EQ(ReadParamFile(path, record), TReadResult::Ok);
    EXPECT_EQ(RecordToBytes(record), Pattern(690));
}

TEST_F(ParamFileTest, ShortFilesAreRefusedAndTheRecordIsUntouched)
{
    const TParamRecord before = FactoryDefaultRecord();
    for (int size : {0, 100, 689}) {
        SCOPED_TRACE(size);
        const QString path = PathOf("short.par");
        WriteRaw(path, Pattern(size));
        TParamRecord record = before;
        EXPECT_EQ(ReadParamFile(path, record), TReadResult::TooShort);
        EXPECT_EQ(RecordToBytes(record), RecordToBytes(before));
    }
}

TEST_F(ParamFileTest, MissingOrUnopenableFilesLeaveTheRecordUntouched)
{
    const TParamRecord before = FactoryDefaultRecord();
    TParamRecord record = before;
    EXPECT_EQ(ReadParamFile(PathOf("nothing-here.par"), record), TReadResult::NotFound);
    EXPECT_EQ(ReadParamFile(dir.path(), record), TReadResult::OpenFailed);
    EXPECT_EQ(RecordToBytes(record), RecordToBytes(before));
}
