/*
 * Builds backup file names from a unit's serial number or port plus a timestamp, recognises such
 * names, and words backup failures. WriteBackup makes the folder and takes the name stem from
 * BackupFileName. It then asks CreateNewFile for the plain name and for numbered variants until
 * one is created, stopping after 1000 names or at a failure that is not a name clash.
 */
#include "params/ParamBackup.h"

#include "params/ReasonContext.h"
#include "platform/System.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool IsNameChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('_')
           || c == QLatin1Char('-');
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

QString SafeFileNamePart(const QString& text)
{
    QString safe;
    // A '_' is added only when the result does not already end with one. So a run of other
    // characters, or a literal '_' followed by them, leaves a single '_'.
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
    // Only trailing '_' goes; a trailing '.' or '-' stays.
    while (safe.endsWith(QLatin1Char('_')))
        safe.chop(1);
    return safe;
}

QString BackupFileName(const QString& serial, const QString& port, const QDateTime& time)
{
    QString unit = SafeFileNamePart(serial);
    // An empty serial number, or one made only of unusable characters, falls back to the port.
    if (unit.isEmpty())
        unit = SafeFileNamePart(port);
    if (unit.isEmpty())
        unit = QStringLiteral("unit");
    return QStringLiteral("%1-%2.par").arg(unit, time.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString UnitOfBackupName(const QString& fileName)
{
    // <unit>-YYYYMMDD-HHMMSS.par, or with -N before .par for a second one
    // within the second.
    static const QRegularExpression name(QStringLiteral("^(.+)-\\d{8}-\\d{6}(-\\d+)?\\.par$"));
    const QRegularExpressionMatch match = name.match(fileName);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString ReasonText(const TBackupReason& reason)
{
    QString text;
    switch (reason.Kind) {
    case TBackupFailure::FolderNotMade:
        text = Reason::tr("the folder %1 cannot be made").arg(Native(reason.Path));
        break;
    case TBackupFailure::NoFreeName:
        text = Reason::tr("no free name for it in %1").arg(Native(reason.Path));
        break;
    case TBackupFailure::NotWritten:
        text = Reason::tr("%1 cannot be written").arg(Native(reason.Path));
        break;
    }
    if (!reason.SystemText.isEmpty())
        text += QStringLiteral(" (%1)").arg(reason.SystemText);
    return text;
}

TBackupResult WriteBackup(const QString& folder, const QString& serial, const QString& port,
                          const TParamRecord& record, const QDateTime& time)
{
    if (!QDir().mkpath(folder))
        return Failure(TBackupReason{TBackupFailure::FolderNotMade, folder, QString()});
    const QDir dir(folder);
    // BackupFileName always ends in ".par", so dropping 4 characters leaves the stem that the
    // numbered names are built on.
    const QString stem = BackupFileName(serial, port, time).chopped(4);   // without ".par"
    const QByteArray bytes = RecordToBytes(record);
    // A unit set twice within a second, or two processes backing up units of
    // one serial number at once, get a name each: the file is made only
    // where nothing stands, and the next name is tried when something does.
    constexpr int MostNames = 1000;
    for (int n = 1; n <= MostNames; ++n) {
        // The first try is "stem.par", then "stem-2.par", "stem-3.par" and so on, matching what
        // UnitOfBackupName accepts.
        const QString name = n == 1 ? stem + QStringLiteral(".par") : QStringLiteral("%1-%2.par").arg(stem).arg(n);
        const QString path = dir.filePath(name);
        const TSystemResult made = CreateNewFile(path, bytes);
        if (made.Ok())
            return path;
        // When creation failed and nothing stands at the path, the failure was not a taken name.
        // The loop stops and reports the system's reason instead of trying further names.
        if (FileKindAt(path) == TFileKind::Missing)
            return Failure(TBackupReason{TBackupFailure::NotWritten, path, made.Reason().Text});
    }
    // Reached only when all 1000 names were taken.
    return Failure(TBackupReason{TBackupFailure::NoFreeName, folder, QString()});
}
