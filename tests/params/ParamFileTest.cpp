/*
 * Tests reading and writing the 690-byte parameter file. WriteParamFile writes exactly the
 * record's bytes, cutting a longer file down, and a new file is readable by its owner only.
 * ReadParamFile keeps the first 690 bytes and refuses short files, missing paths and folders. Its
 * reason's kind, path and text say which of these it was. The fixture writes and reads raw bytes
 * in a temporary directory of its own.
 */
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

    // Fatal assertions in a void helper return from the helper only; the calling test goes on.
    void WriteRaw(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // EXPECT, not ASSERT, because gtest's fatal assertions need a void function.
    QByteArray ReadRaw(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The bytes change from position to position, so a read taken from the wrong offset shows.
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

    const auto back = ReadParamFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(RecordToBytes(back.Value()), RecordToBytes(record));
}

// A record holds the PPP password and the SIM PIN: a new file is its owner's alone.
TEST_F(ParamFileTest, ANewFileIsReadableByItsOwnerOnly)
{
    const QString path = PathOf("secret.par");
    ASSERT_TRUE(WriteParamFile(path, FactoryDefaultRecord()));
#ifndef Q_OS_WIN
    // Windows files have no mode: a file takes its folder's access list.
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
#endif
}

TEST_F(ParamFileTest, WritingOverALongerFileLeavesExactly690Bytes)
{
    const QString path = PathOf("long.par");
    // A longer file is written first, so any leftover bytes past the record would show.
    WriteRaw(path, QByteArray(1000, 'x'));
    ASSERT_TRUE(WriteParamFile(path, FactoryDefaultRecord()));
    EXPECT_EQ(ReadRaw(path), RecordToBytes(FactoryDefaultRecord()));
}

TEST_F(ParamFileTest, WritingIntoAMissingFolderFailsAndCreatesNothing)
{
    const QString path = PathOf("missing/folder/x.par");
    const auto written = WriteParamFile(path, FactoryDefaultRecord());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.Reason().Kind, TFileFailure::NotWritten);
    EXPECT_EQ(written.Reason().Path, path);
    EXPECT_TRUE(ReasonText(written.Reason()).startsWith(path + ": cannot be written ("));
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
    const auto record = ReadParamFile(path);
    ASSERT_TRUE(record);
    // Only the first 690 bytes are kept; the rest is ignored.
    EXPECT_EQ(RecordToBytes(record.Value()), Pattern(690));
}

TEST_F(ParamFileTest, ShortFilesAreRefusedWithTheirSize)
{
    // 689 is one byte short.
    for (int size : {0, 100, 689}) {
        SCOPED_TRACE(size);
        const QString path = PathOf("short.par");
        WriteRaw(path, Pattern(size));
        const auto record = ReadParamFile(path);
        ASSERT_FALSE(record);
        // The reason carries the kind, the path and the size found.
        EXPECT_TRUE(record.Reason() == (TFileReason{TFileFailure::TooShort, path, QString(), size}));
        EXPECT_EQ(ReasonText(record.Reason()), QStringLiteral("%1: %2 bytes; a parameter file holds 690").arg(path).arg(size));
    }
}

TEST_F(ParamFileTest, MissingOrUnopenableFilesSayWhich)
{
    const QString missing = PathOf("nothing-here.par");
    const auto notFound = ReadParamFile(missing);
    ASSERT_FALSE(notFound);
    EXPECT_EQ(notFound.Reason().Kind, TFileFailure::NotFound);
    EXPECT_EQ(ReasonText(notFound.Reason()), missing + ": no such file");
    // A folder exists but cannot be read as a file, which is a different kind from not found.
    const auto folder = ReadParamFile(dir.path());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.Reason().Kind, TFileFailure::NotReadable);
    EXPECT_EQ(ReasonText(folder.Reason()), dir.path() + ": cannot be read");
}
