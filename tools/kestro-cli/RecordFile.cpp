#include "RecordFile.h"

#include "CliError.h"
#include "ReplaceFile.h"

#include "params/ParamFile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#endif

namespace {

// What stands at the path, when it is something a file of records cannot
// be: a loop of symbolic links, a link to nothing, a device, a FIFO, a
// socket. Empty for a regular file, a link to one, or nothing at all.
QString NotAFileReason(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {};
    if (lstat(name.constData(), &entry) != 0)
        return QString();
    struct stat target {};
    if (stat(name.constData(), &target) != 0)
        return errno == ELOOP ? QStringLiteral("a loop of symbolic links")
                              : QStringLiteral("a symbolic link to a missing file");
    if (S_ISDIR(target.st_mode))
        return QStringLiteral("a folder");
    if (S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode))
        return QStringLiteral("a device, not a regular file");
    if (S_ISFIFO(target.st_mode))
        return QStringLiteral("a FIFO, not a regular file");
    if (!S_ISREG(target.st_mode))
        return QStringLiteral("not a regular file");
#else
    if (QFileInfo(path).isDir())
        return QStringLiteral("a folder");
#endif
    return QString();
}

} // namespace

TParamRecord ReadRecordFile(const QString& path)
{
    if (path.isEmpty())
        Fail(ExitBadInput, QStringLiteral("no file name given"));
    const auto read = ReadParamFile(path);
    if (read)
        return read.Value();
    if (read.Reason().Kind != TFileFailure::TooShort) {
        const QString reason = NotAFileReason(path);
        if (!reason.isEmpty())
            Fail(ExitBadInput, QStringLiteral("%1: cannot be read (%2)").arg(path, reason));
    }
    Fail(ExitBadInput, ReasonText(read.Reason()));
}

QByteArray ReadFileTail(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(static_cast<qint64>(kParamRecordSize)))
        Fail(ExitBadInput, QStringLiteral("%1: cannot be read").arg(path));
    const QByteArray tail = file.readAll();
    if (file.error() != QFileDevice::NoError)
        Fail(ExitBadInput, QStringLiteral("%1: cannot be read").arg(path));
    return tail;
}

void WriteFileOrFail(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!ReplaceFileWhole(path, bytes, &error))
        Fail(ExitBadInput, QStringLiteral("%1: cannot be written (%2); the file is as it was").arg(path, error));
}

void WriteRecordFile(const QString& path, const TParamRecord& record, const QByteArray& tail)
{
    WriteFileOrFail(path, RecordToBytes(record) + tail);
}

void CheckWritable(const QString& path)
{
    if (path.isEmpty())
        Fail(ExitBadInput, QStringLiteral("no file name given"));
    const QString reason = NotAFileReason(path);
    if (!reason.isEmpty())
        Fail(ExitBadInput, QStringLiteral("%1: is %2; nothing was written").arg(path, reason));
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        Fail(ExitBadInput, QStringLiteral("%1: is read-only").arg(path));
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        Fail(ExitBadInput, QStringLiteral("%1: folder %2 does not exist").arg(path, folder.filePath()));
    if (!folder.isWritable())
        Fail(ExitBadInput, QStringLiteral("%1: folder %2 is not writable").arg(path, folder.filePath()));
}
