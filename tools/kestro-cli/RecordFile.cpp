/*
 * Reads and writes parameter files for the command line, turning every failure into Fail with
 * ExitBadInput. ReadRecordFile relies on ReadParamFile and, when that fails, uses FileKindAt to
 * name what stands at the path. ReadFileTail returns the bytes past kParamRecordSize so that
 * WriteRecordFile can put them back after a new record. Writes go through ReplaceFileWhole.
 * CheckWritable is meant to run before a unit is asked for the record that would be written.
 */
#include "RecordFile.h"

#include "CliError.h"

#include "params/ParamFile.h"
#include "platform/System.h"

#include <QFile>
#include <QFileInfo>

namespace {

// What stands at the path, when it is something a file of records cannot
// be: a loop of symbolic links, a link to nothing, a device, a FIFO, a
// socket. Empty for a regular file, a link to one, or nothing at all.
QString NotAFileReason(const QString& path)
{
    switch (FileKindAt(path)) {
    case TFileKind::Missing:
    case TFileKind::Regular:
        break;
    case TFileKind::LinkLoop:
        return QStringLiteral("a loop of symbolic links");
    case TFileKind::BrokenLink:
        return QStringLiteral("a symbolic link to a missing file");
    case TFileKind::Folder:
        return QStringLiteral("a folder");
    case TFileKind::Device:
        return QStringLiteral("a device, not a regular file");
    case TFileKind::Fifo:
        return QStringLiteral("a FIFO, not a regular file");
    case TFileKind::Other:
        return QStringLiteral("not a regular file");
    }
    // Reached only for a value outside the named enumerators, since every case above either breaks
    // or returns.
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
    // A file that is merely too short is known to be a file, so its own reason is given; for other
    // failures, a non-regular thing at the path is named in its place.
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
    // Seeking past the record leaves only the extra bytes; for a file of exactly the record size
    // the tail is empty.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(static_cast<qint64>(kParamRecordSize)))
        Fail(ExitBadInput, QStringLiteral("%1: cannot be read").arg(path));
    const QByteArray tail = file.readAll();
    // readAll returns whatever was read even after an error, so the error is checked separately.
    if (file.error() != QFileDevice::NoError)
        Fail(ExitBadInput, QStringLiteral("%1: cannot be read").arg(path));
    return tail;
}

void WriteFileOrFail(const QString& path, const QByteArray& bytes, int newFileMode)
{
    const TSystemResult written = ReplaceFileWhole(path, bytes, newFileMode);
    if (!written.Ok())
        Fail(ExitBadInput,
             QStringLiteral("%1: cannot be written (%2); the file is as it was").arg(path, written.Reason().Text));
}

void WriteRecordFile(const QString& path, const TParamRecord& record, const QByteArray& tail)
{
    // The record holds the PPP password and the SIM PIN.
    WriteFileOrFail(path, RecordToBytes(record) + tail, 0600);
}

void CheckWritable(const QString& path)
{
    if (path.isEmpty())
        Fail(ExitBadInput, QStringLiteral("no file name given"));
    // The kind is checked first, so a folder or a device is named as such instead of falling
    // through to a read-only message. A missing path passes here, and only its folder is then
    // checked.
    const QString reason = NotAFileReason(path);
    if (!reason.isEmpty())
        Fail(ExitBadInput, QStringLiteral("%1: is %2; nothing was written").arg(path, reason));
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        Fail(ExitBadInput, QStringLiteral("%1: is read-only").arg(path));
    // The file's absolute folder: a bare name such as "out.rec" resolves to the current folder.
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        Fail(ExitBadInput, QStringLiteral("%1: folder %2 does not exist").arg(path, folder.filePath()));
    if (!folder.isWritable())
        Fail(ExitBadInput, QStringLiteral("%1: folder %2 is not writable").arg(path, folder.filePath()));
}
