#include "params/ParamBackup.h"

#include "params/ParamFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool IsNameChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('_')
           || c == QLatin1Char('-');
}

// Tries names until one is free; a unit set twice within a second gets two files.
QString FreeName(const QDir& dir, const QString& name)
{
    const QString stem = name.chopped(4);  // without ".par"
    QString candidate = name;
    for (int n = 2; QFileInfo::exists(dir.filePath(candidate)); ++n)
        candidate = QStringLiteral("%1-%2.par").arg(stem).arg(n);
    return dir.filePath(candidate);
}

} // namespace

QString SafeFileNamePart(const QString& text)
{
    QString safe;
    for (const QChar c : text) {
        if (IsNameChar(c))
            safe += c;
        else if (!safe.endsWith(QLatin1Char('_')))
            safe += QLatin1Char('_');
    }
    int start = 0;
    while (start < safe.size() && (safe.at(start) == QLatin1Char('.') || safe.at(start) == QLatin1Char('_')
                                   || safe.at(start) == QLatin1Char('-')))
        ++start;
    safe = safe.mid(start);
    while (safe.endsWith(QLatin1Char('_')))
        safe.chop(1);
    return safe;
}

QString BackupFileName(const QString& serial, const QString& port, const QDateTime& time)
{
    QString unit = SafeFileNamePart(serial);
    if (unit.isEmpty())
        unit = SafeFileNamePart(port);
    if (unit.isEmpty())
        unit = QStringLiteral("unit");
    return QStringLiteral("%1-%2.par").arg(unit, time.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

TBackupResult WriteBackup(const QString& folder, const QString& serial, const QString& port,
                          const TParamRecord& record, const QDateTime& time)
{
    TBackupResult result;
    const QDir dir(folder);
    const QString name = BackupFileName(serial, port, time);
    result.path = dir.filePath(name);
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    result.path = FreeName(dir, name);
    if (!WriteParamFile(result.path, record)) {
        result.error = QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(result.path));
        return result;
    }
    result.ok = true;
    return result;
}
