/*
 * Reads and writes parameter files as raw record images and maps each failure onto a TFileReason
 * kind. Reading checks existence, then readability, and reads at most one record's worth of bytes;
 * RecordFromBytes then rejects a short image. Writing hands the whole image to ReplaceFileWhole
 * with owner-only permissions.
 */
#include "params/ParamFile.h"

#include "platform/System.h"

#include <QFile>
#include <QFileInfo>

namespace {

TFailure<TFileReason> FileFailure(TFileFailure kind, const QString& path, const QString& systemText = QString())
{
    // The fourth member stays 0 here. Only the TooShort failure fills it, with the file's size.
    return Failure(TFileReason{kind, path, systemText, 0});
}

} // namespace

TResult<TParamRecord, TFileReason> ReadParamFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return FileFailure(TFileFailure::NotFound, path);
    QFile file(path);
    // A folder is reported as NotReadable, not as NotFound.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return FileFailure(TFileFailure::NotReadable, path);
    // Reading no more than one record leaves any trailing bytes unread. A shorter file gives fewer
    // bytes, which RecordFromBytes refuses.
    const QByteArray bytes = file.read(static_cast<qint64>(kParamRecordSize));
    if (file.error() != QFileDevice::NoError)
        return FileFailure(TFileFailure::NotReadable, path);
    TParamRecord record{};
    if (!RecordFromBytes(bytes, record))
        return Failure(TFileReason{TFileFailure::TooShort, path, QString(), file.size()});
    return record;
}

TResult<void, TFileReason> WriteParamFile(const QString& path, const TParamRecord& record)
{
    // The record holds the PPP password and the SIM PIN.
    const TSystemResult written = ReplaceFileWhole(path, RecordToBytes(record), 0600);
    if (!written.Ok())
        return FileFailure(TFileFailure::NotWritten, path, written.Reason().Text);
    return {};
}
