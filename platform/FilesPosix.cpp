// Files on POSIX systems: what stands at a path, the whole-file and
// new-file writers, the open-file limit.
#include "platform/SignalSlots.h"
#include "platform/SignalsPosix.h"
#include "platform/System.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

}  // namespace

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
    signal_slots::Disarm(slot);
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
