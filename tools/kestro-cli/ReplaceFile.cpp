#include "ReplaceFile.h"

#include "InterruptGuard.h"

#include <QFileInfo>
#include <QSaveFile>

#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t n = write(fd, next, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        next += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// A file with other hard links is written where it is: a new file renamed
// over it would leave the other names with the old content. One write of a
// few hundred bytes, then the length set.
bool RewriteInPlace(const QByteArray& target, const QByteArray& bytes, QString* error)
{
    const int fd = open(target.constData(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && WriteAll(fd, bytes) && ftruncate(fd, bytes.size()) == 0 && fsync(fd) == 0;
    const int savedErrno = errno;
    if (fd >= 0)
        close(fd);
    if (!ok)
        *error = SystemText(savedErrno);
    return ok;
}

mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool ReplaceFileWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    // A symbolic link stays; the file it leads to is replaced.
    const QFileInfo info(path);
    const QString resolved = info.isSymLink() ? info.canonicalFilePath() : path;
    const QByteArray target = QFile::encodeName(resolved);
    struct stat old {};
    const bool exists = stat(target.constData(), &old) == 0;
    if (exists && old.st_nlink > 1)
        return RewriteInPlace(target, bytes, error);

    const QFileInfo targetInfo(resolved);
    QByteArray pathTemplate = QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.")
                                                + targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    int fd = -1;
    const std::unique_ptr<TInterruptGuard> guard = TInterruptGuard::ForNewTempFile(pathTemplate, &fd);
    if (!guard) {
        *error = SystemText(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes) && fchmod(fd, exists ? (old.st_mode & 07777) : NewFileMode()) == 0;
    // Only root may give a file away; anyone else's copy is theirs, as an
    // editor's would be.
    if (ok && exists && (old.st_uid != geteuid() || old.st_gid != getegid()))
        static_cast<void>(fchown(fd, old.st_uid, old.st_gid));
    ok = ok && fsync(fd) == 0;
    int savedErrno = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && rename(pathTemplate.constData(), target.constData()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        unlink(pathTemplate.constData());
        *error = SystemText(savedErrno);
    }
    return ok;
}

#else

bool ReplaceFileWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

#endif
