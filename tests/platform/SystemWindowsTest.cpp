// The platform layer on Windows: the whole-file writer and the exclusive
// new-file writer on real files, what stands at a path and which file it is,
// the serial ports' names, and the system's words for its errors.

#include "PlatformFiles.h"

#include <io.h>
#include <windows.h>

TEST_F(PlatformFiles, AFileIsReplacedWholeAndNoTemporaryFileIsLeft)
{
    Put("unit.par", Bytes(690, 'o'));
    // The new bytes have the same size but another fill, so the read-back shows that the content
    // changed. The listing shows that no other file was left.
    const TSystemResult written = ReplaceFileWhole(Path("unit.par"), Bytes(690, 'n'));
    ASSERT_TRUE(written.Ok()) << written.Reason().Text.toStdString();
    EXPECT_EQ(ReadAll(Path("unit.par")), Bytes(690, 'n'));
    EXPECT_EQ(Entries(), QStringList {"unit.par"});
}

TEST_F(PlatformFiles, AFolderIsNeverReplaced)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    const TSystemResult written = ReplaceFileWhole(Path("folder"), Bytes(690, 'a'));
    EXPECT_FALSE(written.Ok());
    // The reason's text is the system's message for the reason's own number.
    EXPECT_EQ(written.Reason().Text, SystemErrorText(written.Reason().Number));
    EXPECT_EQ(FileKindAt(Path("folder")), TFileKind::Folder);
    EXPECT_EQ(Entries(), QStringList {"folder"});
}

TEST_F(PlatformFiles, ANewFileNeverReplacesWhatStandsThere)
{
    Put("taken.log", Bytes(10, 'o'));
    const TSystemResult refused = CreateNewFile(Path("taken.log"), Bytes(20, 'n'));
    // On Windows the number is the system error code ERROR_FILE_EXISTS, not an errno value.
    EXPECT_EQ(refused.Reason().Number, ERROR_FILE_EXISTS);
    EXPECT_EQ(refused.Reason().Text, SystemErrorText(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadAll(Path("taken.log")), Bytes(10, 'o'));

    const TSystemResult made = CreateNewFile(Path("new.log"), Bytes(20, 'n'));
    ASSERT_TRUE(made.Ok()) << made.Reason().Text.toStdString();
    EXPECT_EQ(ReadAll(Path("new.log")), Bytes(20, 'n'));
    EXPECT_EQ(Entries(), (QStringList {"new.log", "taken.log"}));
}

TEST_F(PlatformFiles, ANewFileInAMissingFolderFailsWithTheSystemsWords)
{
    // The parent folder does not exist, so the system reports ERROR_PATH_NOT_FOUND and nothing is
    // made.
    const TSystemResult made = CreateNewFile(Path("missing/new.log"), Bytes(20, 'n'));
    EXPECT_EQ(made.Reason().Number, ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(made.Reason().Text.isEmpty());
    EXPECT_EQ(Entries(), QStringList());
}

// A guarded temporary file gets a free name of its own and stays when its
// guard goes without an interrupt.
TEST_F(PlatformFiles, ATemporaryFileGetsAFreeName)
{
    // Both templates start equal, so only the names ForNewTempFile chooses can tell the two files
    // apart. It rewrites the XXXXXX part of the array it is given and hands back the descriptor.
    QByteArray first = QFile::encodeName(Path("backup-XXXXXX"));
    QByteArray second = first;
    int firstFd = -1;
    int secondFd = -1;
    {
        const auto firstGuard = TSignalGuard::ForNewTempFile(first, &firstFd);
        const auto secondGuard = TSignalGuard::ForNewTempFile(second, &secondFd);
        // Each guard converts to true when its file was made.
        ASSERT_TRUE(firstGuard && secondGuard);
        EXPECT_EQ(_write(firstFd, "record", 6), 6);
        EXPECT_TRUE(SyncFileDescriptor(firstFd).Ok());
        // Both descriptors are closed inside the scope, before the guards are destroyed.
        _close(firstFd);
        _close(secondFd);
    }
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.endsWith("XXXXXX"));
    EXPECT_EQ(ReadAll(QFile::decodeName(first)), QByteArray("record"));
    // Both files remain after the guards are gone, one holding record and one empty.
    EXPECT_EQ(Entries().size(), 2);
}

TEST_F(PlatformFiles, SyncingAClosedDescriptorFails)
{
    // 12345 is taken as a descriptor that is not open in this process.
    const TSystemResult synced = SyncFileDescriptor(12345);
    EXPECT_FALSE(synced.Ok());
    EXPECT_EQ(synced.Reason().Text, SystemErrorText(synced.Reason().Number));
}

TEST_F(PlatformFiles, KindsAndIdentitiesOfWhatStandsAtAPath)
{
    Put("unit.par", Bytes(690, 'o'));
    Put("other.par", Bytes(690, 'o'));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    EXPECT_EQ(FileKindAt(Path("unit.par")), TFileKind::Regular);
    EXPECT_EQ(FileKindAt(Path("folder")), TFileKind::Folder);
    EXPECT_EQ(FileKindAt(Path("missing")), TFileKind::Missing);

    TFileIdentity unit;
    TFileIdentity sameUnit;
    TFileIdentity other;
    ASSERT_TRUE(FileIdentityAt(Path("unit.par"), &unit));
    // A path through folder/.. names the same file, so its identity equals that of the direct
    // path. A second file with the same bytes still has a different identity.
    ASSERT_TRUE(FileIdentityAt(Path("folder/../unit.par"), &sameUnit));
    ASSERT_TRUE(FileIdentityAt(Path("other.par"), &other));
    EXPECT_EQ(unit, sameUnit);
    EXPECT_FALSE(unit == other);
    // A missing path yields false.
    EXPECT_FALSE(FileIdentityAt(Path("missing"), &other));
}

TEST(PlatformText, LinesEndAsTheSystemsOwnText)
{
    EXPECT_EQ(NativeLineEnding(), QByteArray("\r\n"));
}

TEST(PlatformText, ErrorsAreInTheSystemsWords)
{
    // Turns a Windows error code into a failed result. Its text must be present and must not end
    // in a newline.
    const TSystemResult failed = SystemFailure(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(failed.Ok());
    EXPECT_FALSE(failed.Reason().Text.isEmpty());
    EXPECT_FALSE(failed.Reason().Text.endsWith(QLatin1Char('\n')));
    // After clearing, the last system error reads 0.
    ClearSystemError();
    EXPECT_EQ(LastSystemError(), 0);
}

TEST(PlatformLanguage, UserLanguagesAreNamedWithUnderscores)
{
    // Each name must use an underscore, as in zh_CN, never a hyphen.
    for (const QString& language : UserLanguages())
        EXPECT_FALSE(language.contains(QLatin1Char('-'))) << language.toStdString();
}

struct TPortNameCase {
    const char* name;
    const char* device;
};

class PortDevices : public testing::TestWithParam<TPortNameCase> {};

TEST_P(PortDevices, OpenTheSystemsDevice)
{
    EXPECT_EQ(PortDevicePath(QString::fromLatin1(GetParam().name)), QString::fromLatin1(GetParam().device));
}

INSTANTIATE_TEST_SUITE_P(Names, PortDevices,
                         testing::Values(TPortNameCase {"COM1", R"(\\.\COM1)"},
                                         TPortNameCase {"COM12", R"(\\.\COM12)"},
                                         TPortNameCase {R"(\\.\COM5)", R"(\\.\COM5)"},
                                         TPortNameCase {"//./COM7", "//./COM7"}));

TEST(PlatformPorts, NumberedPortsAreTheComPorts)
{
    // Numbered ports count from 0 up to COM1, so 3 gives COM4.
    EXPECT_EQ(NumberedPortDevice(0), QStringLiteral("COM1"));
    EXPECT_EQ(NumberedPortDevice(3), QStringLiteral("COM4"));
    // The list name is the short COM name, not the device path, and no group has to be joined to
    // use a port.
    EXPECT_EQ(PortListName(QStringLiteral("COM3"), QStringLiteral(R"(\\.\COM3)")), QStringLiteral("COM3"));
    EXPECT_EQ(PortGroupToJoin(QStringLiteral("COM3")), QString());
}

TEST(PlatformPorts, AMissingPortIsToldApart)
{
    // COM199 is taken as absent. Opening it is reported as no such port, and since nothing else
    // holds it, it counts as usable.
    EXPECT_EQ(PortOpenFailure(QStringLiteral(R"(\\.\COM199)")), TPortAccess::NoSuchPort);
    EXPECT_EQ(PortHeldElsewhere(QStringLiteral(R"(\\.\COM199)")), TPortAccess::Usable);
}
