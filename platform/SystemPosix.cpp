// The system layer on POSIX systems (Linux, macOS, the BSDs).

#include "platform/System.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// ---- The interrupt handler's slots ----
// What the handler may use: plain bytes prepared in advance, write() and
// unlink(). A slot is claimed (Filling), filled, then published (Armed).
enum TSlotState : int { Free, Filling, Armed };
enum TSlotKind : int { PortSlot, FileSlot };

struct TSlot {
    std::atomic<int> state{Free};
    int kind = PortSlot;
    int fd = -1;
    char text[4096];   // the message (port) or the path (file), the path zero-ended
    std::size_t length = 0;
};

constexpr int SlotCount = 256;
TSlot Slots[SlotCount];
char PortBytes[64];
std::size_t PortBytesLength = 0;
int ExitStatus = 1;

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");

const int CaughtSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The first interrupt only asks (TSignalGuard::AskFirst).
std::atomic<bool> AskingFirst{false};
std::atomic<bool> AskedToEnd{false};
char AskNotice[256];
std::size_t AskNoticeLength = 0;

static_assert(std::atomic<bool>::is_always_lock_free, "the handler sets the request");

extern "C" void OnInterrupt(int)
{
    if (AskingFirst.load() && !AskedToEnd.exchange(true)) {
        ssize_t ignored = write(STDERR_FILENO, AskNotice, AskNoticeLength);
        static_cast<void>(ignored);
        return;
    }
    for (TSlot& slot : Slots) {
        if (slot.state.load() != Armed)
            continue;
        ssize_t ignored = 0;
        if (slot.kind == PortSlot) {
            ignored = write(slot.fd, PortBytes, PortBytesLength);
            ignored = write(STDERR_FILENO, slot.text, slot.length);
        } else {
            unlink(slot.text);
        }
        static_cast<void>(ignored);
    }
    _exit(ExitStatus);
}

int ClaimSlot()
{
    for (int i = 0; i < SlotCount; ++i) {
        int expected = Free;
        if (Slots[i].state.compare_exchange_strong(expected, Filling))
            return i;
    }
    return -1;
}

sigset_t CaughtSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signo : CaughtSignals)
        sigaddset(&set, signo);
    return set;
}

// Creates the file at path (O_EXCL: never one that exists) and arms a slot
// that removes it, with the interrupts held back in between. The slot's
// index, or -1 with errno set; *fd is the open file.
int CreateGuardedFile(const QByteArray& path, int mode, int* fd)
{
    const int index = ClaimSlot();
    if (index < 0 || static_cast<std::size_t>(path.size()) >= sizeof Slots[0].text) {
        if (index >= 0)
            Slots[index].state.store(Free);
        errno = index < 0 ? EMFILE : ENAMETOOLONG;
        return -1;
    }
    const sigset_t caught = CaughtSet();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &caught, &before);
    *fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    const int error = errno;
    TSlot& slot = Slots[index];
    if (*fd >= 0) {
        std::memcpy(slot.text, path.constData(), static_cast<std::size_t>(path.size()) + 1);
        slot.kind = FileSlot;
        slot.state.store(Armed);
    } else {
        slot.state.store(Free);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return *fd >= 0 ? index : -1;
}

void Disarm(int slot)
{
    if (slot >= 0)
        Slots[slot].state.store(Free);
}

// ---- Files ----

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t n = write(fd, next, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        next += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool Sync(int fd)
{
    int result = 0;
    do {
        result = fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Flushes the folder holding path, so that a new name in it survives a
// power loss. A file system that cannot flush folders counts as done.
bool SyncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = Sync(fd) || errno == EINVAL || errno == ENOTSUP;
    const int error = errno;
    close(fd);
    errno = error;
    return ok;
}

// Closes fd; false (errno set) when the close reports a failed write.
bool CloseChecked(int fd)
{
    return close(fd) == 0 || errno == EINTR;
}

// A file with other hard links is written where it is: a new file renamed
// over it would leave the other names with the old content. One write of a
// few hundred bytes, then the length set.
TSystemResult RewriteInPlace(const QByteArray& target, const QByteArray& bytes)
{
    const int fd = open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return SystemFailure(errno);
    bool ok = WriteAll(fd, bytes) && ftruncate(fd, bytes.size()) == 0 && Sync(fd);
    int error = errno;
    if (!CloseChecked(fd) && ok) {
        ok = false;
        error = errno;
    }
    return ok ? TSystemResult{} : SystemFailure(error);
}

TSystemResult NotARegularFile()
{
    return Failure(TSystemError{EINVAL, QStringLiteral("not a regular file")});
}

// Why nothing may be written at path, when something other than a regular
// file or nothing stands there.
TSystemResult ReplaceableAt(const QString& path)
{
    switch (FileKindAt(path)) {
    case TFileKind::Missing:
    case TFileKind::Regular:
        return {};
    case TFileKind::Folder:
        return SystemFailure(EISDIR);
    case TFileKind::BrokenLink:
        return SystemFailure(ENOENT);
    case TFileKind::LinkLoop:
        return SystemFailure(ELOOP);
    case TFileKind::Device:
    case TFileKind::Fifo:
    case TFileKind::Other:
        break;
    }
    return NotARegularFile();
}

// Opens the device the way a port layer does, without waiting for a carrier
// and without making it the controlling terminal.
int OpenDeviceToLook(const QString& device)
{
    return open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Whether another opener set the port for exclusive use (Linux tells;
// elsewhere the exclusive use shows as EBUSY at the open).
bool HeldExclusively(int fd)
{
#ifdef TIOCGEXCL
    int exclusive = 0;
    return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
#else
    static_cast<void>(fd);
    return false;
#endif
}

bool InGroup(gid_t group)
{
    if (getegid() == group)
        return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

} // namespace

// ---- Errors ----

long LastSystemError() { return errno; }

void ClearSystemError() { errno = 0; }

QString SystemErrorText(long error)
{
    return QString::fromLocal8Bit(std::strerror(static_cast<int>(error)));
}

// ---- Files ----

TFileKind FileKindAt(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {};
    if (lstat(name.constData(), &entry) != 0)
        return TFileKind::Missing;
    struct stat target {};
    if (stat(name.constData(), &target) != 0)
        return errno == ELOOP ? TFileKind::LinkLoop : TFileKind::BrokenLink;
    if (S_ISREG(target.st_mode))
        return TFileKind::Regular;
    if (S_ISDIR(target.st_mode))
        return TFileKind::Folder;
    if (S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode))
        return TFileKind::Device;
    if (S_ISFIFO(target.st_mode))
        return TFileKind::Fifo;
    return TFileKind::Other;
}

bool FileIdentityAt(const QString& path, TFileIdentity* identity)
{
    struct stat entry {};
    if (stat(QFile::encodeName(path).constData(), &entry) != 0)
        return false;
    if (S_ISCHR(entry.st_mode) || S_ISBLK(entry.st_mode))
        *identity = {0, static_cast<std::uint64_t>(entry.st_rdev), true};
    else
        *identity = {static_cast<std::uint64_t>(entry.st_dev), static_cast<std::uint64_t>(entry.st_ino), false};
    return true;
}

std::uint64_t RaiseOpenFileLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? 0 : static_cast<std::uint64_t>(limit.rlim_cur);
}

TSystemResult ReplaceFileWhole(const QString& path, const QByteArray& bytes, int newFileMode)
{
    if (const TSystemResult refused = ReplaceableAt(path); !refused.Ok())
        return refused;
    // A symbolic link stays; the file it leads to is replaced.
    const QFileInfo info(path);
    const QString resolved = info.isSymLink() ? info.canonicalFilePath() : path;
    const QByteArray target = QFile::encodeName(resolved);
    struct stat old {};
    const bool exists = stat(target.constData(), &old) == 0;
    if (exists && old.st_nlink > 1)
        return RewriteInPlace(target, bytes);

    const QFileInfo targetInfo(resolved);
    QByteArray pathTemplate = QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.")
                                                + targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    int fd = -1;
    // A new file gets the mode asked for (the umask applies); an existing
    // one's mode is laid on once the content is in.
    const std::unique_ptr<TSignalGuard> guard =
        TSignalGuard::ForNewTempFile(pathTemplate, &fd, exists ? 0600 : newFileMode);
    if (!guard)
        return SystemFailure(errno);
    bool ok = WriteAll(fd, bytes) && (!exists || fchmod(fd, old.st_mode & 07777) == 0);
    // Only root may give a file away; anyone else's copy is theirs, as an
    // editor's would be.
    if (ok && exists && (old.st_uid != geteuid() || old.st_gid != getegid()))
        static_cast<void>(fchown(fd, old.st_uid, old.st_gid));
    ok = ok && Sync(fd);
    int error = errno;
    if (!CloseChecked(fd) && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(pathTemplate.constData(), target.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(pathTemplate.constData());
        return SystemFailure(error);
    }
    // The new content is in place by now; the folder's flush makes the new
    // name last, and failing it changes nothing about what stands there.
    SyncFolderOf(resolved);
    return {};
}

TSystemResult CreateNewFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    const int slot = CreateGuardedFile(name, 0600, &fd);
    if (slot < 0)
        return SystemFailure(errno);
    // 0600 whatever the umask says (the umask only takes bits away).
    bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && Sync(fd);
    struct stat written {};
    if (ok && (fstat(fd, &written) != 0 || written.st_size != static_cast<off_t>(bytes.size()))) {
        ok = false;
        errno = EIO;
    }
    int error = errno;
    if (!CloseChecked(fd) && ok) {
        ok = false;
        error = errno;
    }
    if (ok && !SyncFolderOf(path)) {
        ok = false;
        error = errno;
    }
    if (!ok)
        unlink(name.constData());
    Disarm(slot);
    return ok ? TSystemResult{} : SystemFailure(error);
}

TSystemResult SyncFileDescriptor(int fd)
{
    return Sync(fd) ? TSystemResult{} : SystemFailure(errno);
}

TSystemResult SyncFile(QFileDevice& file)
{
    if (!file.flush())
        return Failure(TSystemError{EIO, file.errorString()});
    return SyncFileDescriptor(file.handle());
}

QByteArray NativeLineEnding() { return QByteArrayLiteral("\n"); }

// ---- Language ----

QStringList UserLanguages()
{
    QString locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = QString::fromLocal8Bit(qgetenv(name));
        if (!locale.isEmpty())
            break;
    }
    // The locale without its codeset and modifier: "zh_CN.UTF-8" is "zh_CN".
    locale = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX"))
        return {};
    QStringList languages = QString::fromLocal8Bit(qgetenv("LANGUAGE")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    languages << locale;
    return languages;
}

// ---- Terminal ----

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

// ---- Serial ports ----

QString NumberedPortDevice(int index) { return QStringLiteral("/dev/ttyS%1").arg(index); }

QString PortListName(const QString&, const QString& location) { return location; }

QString PortDevicePath(const QString& portName)
{
    if (portName.startsWith(QLatin1Char('/')) || portName.startsWith(QLatin1String("./"))
        || portName.startsWith(QLatin1String("../")))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

std::uint32_t DriverOutputQueue(qintptr portHandle)
{
    int queued = 0;
    if (ioctl(static_cast<int>(portHandle), TIOCOUTQ, &queued) == 0 && queued > 0)
        return static_cast<std::uint32_t>(queued);
    return 0;
}

TPortAccess PortHeldElsewhere(const QString& device)
{
    // Anyone else is kept out by the system itself (EBUSY at the open).
    if (geteuid() != 0)
        return TPortAccess::Usable;
    const int fd = OpenDeviceToLook(device);
    if (fd < 0)
        return TPortAccess::Usable;   // the open itself tells why
    const bool held = HeldExclusively(fd);
    close(fd);
    return held ? TPortAccess::Busy : TPortAccess::Usable;
}

TPortAccess PortOpenFailure(const QString& device)
{
    const int fd = OpenDeviceToLook(device);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
            return TPortAccess::NoSuchPort;
        case EACCES:
        case EPERM:
        case EROFS:
            return TPortAccess::NoPermission;
        case EBUSY:
            return TPortAccess::Busy;
        default:
            return TPortAccess::Unknown;
        }
    }
    // The device opens here: what kept the port layer out is another
    // program's exclusive use or its lock file on the port.
    const bool terminal = isatty(fd) != 0;
    close(fd);
    return terminal ? TPortAccess::Busy : TPortAccess::Unknown;
}

QString PortGroupToJoin(const QString& device)
{
    struct stat port {};
    if (geteuid() == 0 || stat(QFile::encodeName(device).constData(), &port) != 0 || port.st_gid == 0)
        return QString();
    // Joining helps only where the group may read and write the port.
    if ((port.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP) || InGroup(port.st_gid))
        return QString();
    struct group entry {};
    struct group* found = nullptr;
    char buffer[4096];
    if (getgrgid_r(port.st_gid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr)
        return QString();
    return QString::fromLocal8Bit(found->gr_name);
}

// ---- Network connections ----

void AcknowledgeAtOnce(qintptr socketDescriptor)
{
#ifdef TCP_QUICKACK
    const int on = 1;
    setsockopt(static_cast<int>(socketDescriptor), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    static_cast<void>(socketDescriptor);
#endif
}

// ---- Signals ----

void TSignalGuard::InstallHandlers(const QByteArray& portBytes, int exitStatus)
{
    PortBytesLength = std::min(static_cast<std::size_t>(portBytes.size()), sizeof PortBytes);
    std::memcpy(PortBytes, portBytes.constData(), PortBytesLength);
    ExitStatus = exitStatus;

    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (const int signo : CaughtSignals)
        sigaction(signo, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

void TSignalGuard::AskFirst(const QByteArray& notice)
{
    AskNoticeLength = std::min(static_cast<std::size_t>(notice.size()), sizeof AskNotice);
    std::memcpy(AskNotice, notice.constData(), AskNoticeLength);
    AskingFirst.store(true);
}

bool TSignalGuard::Asked()
{
    return AskedToEnd.load();
}

std::unique_ptr<TSignalGuard> TSignalGuard::ForPort(qintptr portHandle, const QByteArray& message)
{
    const int index = ClaimSlot();
    if (index >= 0) {
        TSlot& slot = Slots[index];
        const std::size_t length = std::min(static_cast<std::size_t>(message.size()), sizeof slot.text);
        std::memcpy(slot.text, message.constData(), length);
        slot.length = length;
        slot.kind = PortSlot;
        slot.fd = static_cast<int>(portHandle);
        slot.state.store(Armed);
    }
    return std::unique_ptr<TSignalGuard>(new TSignalGuard(index));
}

std::unique_ptr<TSignalGuard> TSignalGuard::ForNewTempFile(QByteArray& pathTemplate, int* fd, int mode)
{
    static const char kNameChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    if (!pathTemplate.endsWith("XXXXXX")) {
        errno = EINVAL;
        return nullptr;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (qsizetype i = pathTemplate.size() - 6; i < pathTemplate.size(); ++i)
            pathTemplate[i] = kNameChars[QRandomGenerator::global()->bounded(int{sizeof kNameChars - 1})];
        const int slot = CreateGuardedFile(pathTemplate, mode, fd);
        if (slot >= 0)
            return std::unique_ptr<TSignalGuard>(new TSignalGuard(slot));
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

TSignalGuard::~TSignalGuard() { Disarm(slot_); }
