#include "params/ParamFile.h"

#include "platform/System.h"

#include <QFile>
#include <QFileInfo>

TReadResult ReadParamFile(const QString& path, TParamRecord& record)
{
    if (!QFileInfo::exists(path))
        return TReadResult::NotFound;
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return TReadResult::OpenFailed;
    const QByteArray bytes = file.read(static_cast<qint64>(kParamRecordSize));
    if (file.error() != QFileDevice::NoError)
        return TReadResult::OpenFailed;
    return RecordFromBytes(bytes, record) ? TReadResult::Ok : TReadResult::TooShort;
}

bool WriteParamFile(const QString& path, const TParamRecord& record)
{
    return ReplaceFileWhole(path, RecordToBytes(record)).Ok();
}
