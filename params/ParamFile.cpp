#include "params/ParamFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

TFailure<TFileReason> FileFailure(TFileFailure kind, const QString& path, const QString& systemText = QString())
{
    return Failure(TFileReason{kind, path, systemText, 0});
}

} // namespace

TResult<TParamRecord, TFileReason> ReadParamFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return FileFailure(TFileFailure::NotFound, path);
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return FileFailure(TFileFailure::NotReadable, path);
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileFailure(TFileFailure::NotWritten, path, file.errorString());
    const QByteArray bytes = RecordToBytes(record);
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return FileFailure(TFileFailure::NotWritten, path, why);
    }
    if (!file.commit())
        return FileFailure(TFileFailure::NotWritten, path, file.errorString());
    return {};
}
