#include "RecordFile.h"

#include "CliError.h"

#include "params/ParamFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

TParamRecord ReadRecordFile(const QString& path)
{
    TParamRecord record{};
    switch (ReadParamFile(path, record)) {
    case TReadResult::Ok:
        return record;
    case TReadResult::NotFound:
        Fail(ExitBadInput, QStringLiteral("%1: no such file").arg(path));
    case TReadResult::OpenFailed:
        Fail(ExitBadInput, QStringLiteral("%1: cannot be read%2")
                               .arg(path, QFileInfo(path).isDir() ? QStringLiteral(" (a folder)") : QString()));
    case TReadResult::TooShort:
        break;
    }
    Fail(ExitBadInput, QStringLiteral("%1: %2 bytes; a parameter file holds %3")
                           .arg(path).arg(QFileInfo(path).size()).arg(kParamRecordSize));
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

void WriteRecordFile(const QString& path, const TParamRecord& record, const QByteArray& tail)
{
    if (tail.isEmpty()) {
        if (!WriteParamFile(path, record))
            Fail(ExitBadInput, QStringLiteral("%1: cannot be written; the file is as it was").arg(path));
        return;
    }
    QSaveFile file(path);
    const QByteArray bytes = RecordToBytes(record) + tail;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        Fail(ExitBadInput, QStringLiteral("%1: cannot be written; the file is as it was").arg(path));
}

void CheckWritable(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        Fail(ExitBadInput, QStringLiteral("%1: is a folder").arg(path));
    if (info.exists() && !info.isWritable())
        Fail(ExitBadInput, QStringLiteral("%1: is read-only").arg(path));
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        Fail(ExitBadInput, QStringLiteral("%1: folder %2 does not exist").arg(path, folder.filePath()));
    if (!folder.isWritable())
        Fail(ExitBadInput, QStringLiteral("%1: folder %2 is not writable").arg(path, folder.filePath()));
}
