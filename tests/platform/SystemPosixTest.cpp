// The platform layer on a POSIX system: the whole-file writer and the
// exclusive new-file writer on real files (a write cut short by a file size
// limit stands in for a full disk, for root too), what stands at a path, and
// the port helpers on a pseudo-terminal.

#include "PlatformFiles.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace {

// Returns the permission, setuid, setgid and sticky bits of path, masking off the file type bits
// of st_mode. A failed stat is reported as a test failure and gives 0 from the zeroed struct.
mode_t ModeOf(const QString& path)
{
    struct stat entry {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &entry), 0) << path.toStdString();
    return entry.st_mode & 07777;
}

// Files may grow to `limit` bytes while this lives: a longer write fails
// with EFBIG, as a full disk fails with ENOSPC, whoever runs the test.
class TFileSizeLimit {
public:
    // Lowers only the soft limit and keeps the hard one, so no privilege is needed. SIGXFSZ is
    // ignored because a write past the limit would otherwise end the process instead of failing
    // with EFBIG.
    explicit TFileSizeLimit(rlim_t limit)
    {
        // The previous limits are saved so the destructor can put them back.
        getrlimit(RLIMIT_FSIZE, &before_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit now = before_;
        now.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &now);
    }
    // Puts back the limit and the signal handler saved in the constructor, so writes in later
    // tests are not cut short.
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit before_ {};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace

TEST_F(PlatformFiles, ANewFileGetsTheModeTheUmaskGives)
{
    // umask returns the old mask, which is restored right after the call so other tests are not
    // affected. The expected 0640 is what is left of the new file's mode after the mask 027 clears
    // group write and every bit for others.
    const mode_t mask = umask(027);
    const TSystemResult written = ReplaceFileWhole(Path("new.par"), Bytes(690, 'a'));
    umask(mask);
    ASSERT_TRUE(written.Ok()) << written.Reason().Text.toStdString();
    EXPECT_EQ(ReadAll(Path("new.par")), Bytes(690, 'a'));
    EXPECT_EQ(ModeOf(Path("new.par")), 0640u);
    // The target is the only entry, so the writer left no temporary file behind.
    EXPECT_EQ(Entries(), QStringList {"new.par"});
}

// A replaced file keeps its mode whatever the mode asked for a new one; a
// new file gets the mode asked for, less the umask.
TEST_F(PlatformFiles, AReplacedFileKeepsItsModeAndANewOneGetsTheModeAsked)
{
    struct TModeCase {
        const char* name;
        int existing;      // -1: no file there
        int newFileMode;
        mode_t mask;
        mode_t expected;
    };
    // Worked cases: open.par exists as 0604 and keeps 0604, although the mask 077 would clear the
    // others' read bit. new.par has no file yet and gets 0666 with 022 cleared, which is 0644.
    const TModeCase cases[] = {
        {"new.par", -1, 0666, 022, 0644},
        {"secret.par", -1, 0600, 0, 0600},
        {"kept.par", 0640, 0600, 022, 0640},
        {"open.par", 0604, 0666, 077, 0604},
        {"owner.par", 0600, 0666, 0, 0600},
    };
    for (const TModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Existing files are given their starting mode with chmod, because the mode Put creates
        // them with depends on the current umask.
        if (c.existing >= 0) {
            Put(c.name, Bytes(690, 'o'));
            ASSERT_EQ(chmod(Name(c.name).constData(), static_cast<mode_t>(c.existing)), 0);
        }
        // The mask is set for this one write only and restored before any assertion can return
        // early.
        const mode_t mask = umask(c.mask);
        const TSystemResult written = ReplaceFileWhole(Path(c.name), Bytes(690, 'n'), c.newFileMode);
        umask(mask);
        ASSERT_TRUE(written.Ok()) << ReasonOf(written).Text.toStdString();
        EXPECT_EQ(ReadAll(Path(c.name)), Bytes(690, 'n'));
        EXPECT_EQ(ModeOf(Path(c.name)), c.expected);
    }
}

// Whatever stands there that is no regular file stays as it was, and no
// temporary file is left.
TEST_F(PlatformFiles, OnlyARegularFileIsReplaced)
{
    // Five entries that are not regular files: a folder, a FIFO, a link to a missing target, a
    // link to itself, and a link to a device.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    ASSERT_EQ(mkfifo(Name("fifo").constData(), 0600), 0);
    ASSERT_EQ(symlink("missing", Name("dangling").constData()), 0);
    ASSERT_EQ(symlink("loop", Name("loop").constData()), 0);
    ASSERT_EQ(symlink("/dev/null", Name("device").constData()), 0);
    // The listing taken before the writes is compared afterwards, so a leftover temporary file or
    // a replaced entry shows up as a difference.
    const QStringList before = Entries();
    for (const char* name : {"folder", "fifo", "dangling", "loop", "device"}) {
        SCOPED_TRACE(name);
        const TSystemResult written = ReplaceFileWhole(Path(name), Bytes(690, 'a'));
        EXPECT_FALSE(written.Ok());
        EXPECT_FALSE(written.Reason().Text.isEmpty());
    }
    EXPECT_EQ(Entries(), before);
    // The folder and the FIFO are still of their kinds after the refused writes.
    EXPECT_EQ(FileKindAt(Path("folder")), TFileKind::Folder);
    EXPECT_EQ(FileKindAt(Path("fifo")), TFileKind::Fifo);
}

TEST_F(PlatformFiles, AWriteCutShortKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    Put("unit.par", Bytes(690, 'o'));
    // Mode 0640 is set so the checks below can show that a failed replace kept the old mode as
    // well as the old bytes.
    ASSERT_EQ(chmod(Name("unit.par").constData(), 0640), 0);
    TSystemResult written;
    {
        // The limit covers this one write only: with 100 bytes allowed, writing 690 fails with
        // EFBIG.
        const TFileSizeLimit limit(100);
        written = ReplaceFileWhole(Path("unit.par"), Bytes(690, 'n'));
    }
    ASSERT_FALSE(written.Ok());
    EXPECT_EQ(written.Reason().Number, EFBIG);
    // The reason's text is the system's own message for that error number.
    EXPECT_EQ(written.Reason().Text, SystemErrorText(EFBIG));
    EXPECT_EQ(ReadAll(Path("unit.par")), Bytes(690, 'o'));
    EXPECT_EQ(ModeOf(Path("unit.par")), 0640u);
    EXPECT_EQ(Entries(), QStringList {"unit.par"});
}

// One row of the FileKindAt table: a name for the test output, a maker run on the encoded path,
// and the kind expected.
struct TKindCase {
    const char* name;
    std::function<void(const QByteArray& path)> make;
    TFileKind kind;
};
// gtest calls this to print a parameter, so a failing row is shown by its name instead of as raw
// bytes.
void PrintTo(const TKindCase& c, std::ostream* os) { *os << c.name; }

// Combines the temporary folder fixture with the row parameter, so every row makes its entry in a
// fresh folder.
class FileKinds : public PlatformFiles, public ::testing::WithParamInterface<TKindCase> {};

TEST_P(FileKinds, TellWhatStandsAtAPathWithLinksFollowed)
{
    const QByteArray path = Name("entry");
    GetParam().make(path);
    EXPECT_EQ(FileKindAt(Path("entry")), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileKinds,
    ::testing::Values(
        TKindCase {"Missing", [](const QByteArray&) {}, TFileKind::Missing},
        TKindCase {"Regular", [](const QByteArray& p) { close(open(p.constData(), O_CREAT | O_WRONLY, 0600)); },
                   TFileKind::Regular},
        TKindCase {"LinkToRegular",
                   [](const QByteArray& p) {
                       // The target is made first, so the link resolves to a regular file.
                       close(open((p + "-target").constData(), O_CREAT | O_WRONLY, 0600));
                       symlink((p + "-target").constData(), p.constData());
                   },
                   TFileKind::Regular},
        TKindCase {"Folder", [](const QByteArray& p) { mkdir(p.constData(), 0700); }, TFileKind::Folder},
        TKindCase {"Device", [](const QByteArray& p) { symlink("/dev/null", p.constData()); }, TFileKind::Device},
        TKindCase {"Fifo", [](const QByteArray& p) { mkfifo(p.constData(), 0600); }, TFileKind::Fifo},
        TKindCase {"Socket",
                   [](const QByteArray& p) {
                       // Binding a Unix socket to the path makes a socket file there, and closing
                       // the socket leaves that file in place. The path is cut to fit sun_path,
                       // one byte short so it stays terminated.
                       sockaddr_un address {};
                       address.sun_family = AF_UNIX;
                       std::strncpy(address.sun_path, p.constData(), sizeof address.sun_path - 1);
                       const int s = socket(AF_UNIX, SOCK_STREAM, 0);
                       bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
                       close(s);
                   },
                   TFileKind::Other},
        TKindCase {"BrokenLink", [](const QByteArray& p) { symlink("nothing-here", p.constData()); },
                   TFileKind::BrokenLink},
        TKindCase {"LinkLoop", [](const QByteArray& p) { symlink(p.constData(), p.constData()); },
                   TFileKind::LinkLoop}));

TEST_F(PlatformFiles, ANewFileIsTheOwnersAloneWhateverTheUmask)
{
    // With umask 0 nothing is masked, so a resulting mode of 0600 must come from CreateNewFile
    // itself.
    const mode_t mask = umask(0);
    const TSystemResult created = CreateNewFile(Path("backup.par"), Bytes(690, 'b'));
    umask(mask);
    ASSERT_TRUE(created.Ok()) << created.Reason().Text.toStdString();
    EXPECT_EQ(ReadAll(Path("backup.par")), Bytes(690, 'b'));
    EXPECT_EQ(ModeOf(Path("backup.par")), 0600u);
}

TEST_F(PlatformFiles, ANewFileNeverReplacesWhatStandsThere)
{
    Put("backup.par", Bytes(690, 'o'));
    // The link stands at the name although its target is missing, and that is enough for the name
    // to count as taken.
    ASSERT_EQ(symlink("elsewhere.par", Name("link.par").constData()), 0);
    for (const char* name : {"backup.par", "link.par"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CreateNewFile(Path(name), Bytes(690, 'n')).Reason().Number, EEXIST);
    }
    EXPECT_EQ(ReadAll(Path("backup.par")), Bytes(690, 'o'));
    EXPECT_EQ(FileKindAt(Path("link.par")), TFileKind::BrokenLink);   // nothing was made where it leads
}

// A full disk half-way: no file of that name is left, so nobody takes a
// piece of a record for a backup.
TEST_F(PlatformFiles, ANewFileCutShortIsRemoved)
{
    TSystemResult created;
    {
        // The limit stops the write after 100 of its 690 bytes.
        const TFileSizeLimit limit(100);
        created = CreateNewFile(Path("backup.par"), Bytes(690, 'b'));
    }
    ASSERT_FALSE(created.Ok());
    EXPECT_EQ(created.Reason().Number, EFBIG);
    // Not even a partial backup.par remains in the folder.
    EXPECT_TRUE(Entries().isEmpty());
}

// Processes that make the same name at the same moment: one gets it, the
// others are told it exists, and the file holds the winner's bytes whole.
TEST_F(PlatformFiles, OfProcessesMakingTheSameNameExactlyOneSucceeds)
{
    constexpr int Racers = 8;
    // Every child blocks reading this pipe until the parent closes the write end.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < Racers; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The child closes its copy of the write end. End of file comes only once every write
            // end is closed, so a copy held open by any child would keep all of them waiting.
            close(start[1]);
            char go = 0;
            static_cast<void>(read(start[0], &go, 1));   // all start together
            // Each child writes a different fill letter, so the file shows whose bytes it holds.
            const TSystemResult created = CreateNewFile(Path("race.par"), Bytes(690, static_cast<char>('A' + i)));
            // Exit codes: 0 for created, 1 for refused with EEXIST, 2 for any other failure, which
            // counts toward neither total. _exit leaves the process without running the test
            // framework's teardown in the child.
            _exit(created.Ok() ? 0 : created.Reason().Number == EEXIST ? 1 : 2);
        }
        children.push_back(pid);
    }
    close(start[0]);
    close(start[1]);   // end of file: every child goes
    int winners = 0;
    int lost = 0;
    for (const pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        winners += WEXITSTATUS(status) == 0;
        lost += WEXITSTATUS(status) == 1;
    }
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(lost, Racers - 1);
    // All 690 bytes equal the first byte: one child's letter throughout, with no mix of two
    // writers.
    const QByteArray bytes = ReadAll(Path("race.par"));
    ASSERT_EQ(bytes.size(), 690);
    EXPECT_EQ(bytes, Bytes(690, bytes.at(0)));
}

TEST_F(PlatformFiles, SyncingAClosedDescriptorFails)
{
    Put("synced", Bytes(10, 's'));
    QFile file(Path("synced"));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("more");
    // Bytes written through QFile are read back by path after SyncFile, so SyncFile must have
    // pushed them out to the file.
    EXPECT_TRUE(SyncFile(file).Ok());
    EXPECT_EQ(ReadAll(Path("synced")), Bytes(10, 's') + "more");
    // -1 is never a valid descriptor, so the sync fails with EBADF.
    EXPECT_EQ(SyncFileDescriptor(-1).Reason().Number, EBADF);
}

TEST(PlatformPorts, NumberedPortsAreTheSerialDevices)
{
    // NumberedPortDevice counts from 0 here, so 3 gives /dev/ttyS3.
    EXPECT_EQ(NumberedPortDevice(0), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(NumberedPortDevice(3), QStringLiteral("/dev/ttyS3"));
    // On this system a port's list name is its device path.
    EXPECT_EQ(PortListName(QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    // A bare name is a device in /dev, as the port layer takes it; a path stays.
    EXPECT_EQ(PortDevicePath(QStringLiteral("ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    // Paths, whether absolute or relative with ./, are kept as given.
    EXPECT_EQ(PortDevicePath(QStringLiteral("/tmp/dtu")), QStringLiteral("/tmp/dtu"));
    EXPECT_EQ(PortDevicePath(QStringLiteral("./dtu")), QStringLiteral("./dtu"));
}

// ---- The user's languages from the environment, as gettext reads them ----

struct TLanguageEnvCase {
    const char* name;
    const char* language;      // LANGUAGE
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    QStringList expected;
};
void PrintTo(const TLanguageEnvCase& c, std::ostream* os) { *os << c.name; }

// Worked row: for LanguageListFirst, LANGUAGE zh_CN:en gives zh_CN and en, and LANG de_DE.UTF-8
// adds de_DE after them. A C, POSIX or C.UTF-8 locale gives an empty list even when LANGUAGE is
// set.
const TLanguageEnvCase LanguageEnvCases[] = {
    {"Nothing", "", "", "", "", {}},
    {"LangAlone", "", "", "", "zh_CN.UTF-8", {"zh_CN"}},
    {"MessagesBeforeLang", "", "", "zh_CN.UTF-8", "en_US.UTF-8", {"zh_CN"}},
    {"AllBeforeMessages", "", "en_GB.UTF-8", "zh_CN.UTF-8", "", {"en_GB"}},
    {"ModifierDropped", "", "", "", "zh_CN.GB18030@pinyin", {"zh_CN"}},
    {"LanguageListFirst", "zh_CN:en", "", "", "de_DE.UTF-8", {"zh_CN", "en", "de_DE"}},
    {"CLocaleIgnoresTheList", "zh_CN", "C", "", "zh_CN.UTF-8", {}},
    {"PosixLocaleIgnoresTheList", "zh_CN", "", "", "POSIX", {}},
    {"CUtf8IsC", "", "C.UTF-8", "", "", {}},
};

class UserLanguagesFromEnvironment : public testing::TestWithParam<TLanguageEnvCase> {};

TEST_P(UserLanguagesFromEnvironment, FollowTheLocaleVariables)
{
    const TLanguageEnvCase& c = GetParam();
    const char* const names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    const char* const values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
    // The four variables are read first and written back after the call, so later tests see the
    // values they started with.
    std::vector<QByteArray> saved;
    for (const char* name : names)
        saved.push_back(qgetenv(name));
    for (std::size_t i = 0; i < std::size(names); ++i)
        qputenv(names[i], values[i]);
    // The result is compared only after the environment is restored, so a failed comparison cannot
    // leave changed variables behind.
    const QStringList languages = UserLanguages();
    for (std::size_t i = 0; i < std::size(names); ++i)
        qputenv(names[i], saved[i]);
    EXPECT_EQ(languages, c.expected);
}

// The fourth argument names each instance after its row, for example
// Table/UserLanguagesFromEnvironment.FollowTheLocaleVariables/CUtf8IsC.
INSTANTIATE_TEST_SUITE_P(Table, UserLanguagesFromEnvironment, testing::ValuesIn(LanguageEnvCases),
                         [](const testing::TestParamInfo<TLanguageEnvCase>& info) { return std::string(info.param.name); });
