#include "params/SetLog.h"

#include "params/RecordDiff.h"
#include "params/ReasonContext.h"
#include "params/WriteThrough.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <mutex>
#include <optional>

namespace {

const char* const kColumns[] = {"time",    "program", "port",   "serial", "firmware",
                                "outcome", "result",  "backup", "changes"};

QByteArray JoinLine(const QStringList& fields)
{
    return (fields.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
}

QString IsoTime(const QDateTime& time)
{
    // With the offset spelled out, so lines from machines in other zones compare.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

QByteArray SetLogHeader()
{
    QStringList names;
    for (const char* column : kColumns)
        names << QString::fromLatin1(column);
    return JoinLine(names);
}

QString CsvField(const QString& value)
{
    const bool quote = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"'))
                       || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
                       || value.startsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char(' '));
    if (!quote)
        return value;
    QString doubled = value;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QByteArray SetLogLine(const TSetLogEntry& entry)
{
    const QStringList values = {IsoTime(entry.time), entry.program, entry.port,   entry.serial,
                                entry.firmware,      entry.outcome, entry.result, entry.backup,
                                entry.changes.join(QStringLiteral("; "))};
    // A control byte in any field (a firmware text with an ESC) would reach
    // whoever looks at the log with cat or a terminal: written as \xNN.
    QStringList fields;
    for (const QString& value : values)
        fields << CsvField(TerminalSafe(value));
    return JoinLine(fields);
}

namespace {

// The header line a log file starts with: empty for a new or empty file.
// Nothing when it cannot be read.
std::optional<QByteArray> FirstLine(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    constexpr qint64 Longest = 4096;
    return file.readLine(Longest);
}

// The file the line goes to: the log, or the first file beside it that is
// new or has this header.
QString LogFileFor(const QString& path)
{
    const QByteArray header = SetLogHeader();
    const QFileInfo info(path);
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    constexpr int MostFiles = 100;
    QString candidate = path;
    for (int n = 2; n <= MostFiles; ++n) {
        const std::optional<QByteArray> first = FirstLine(candidate);
        // One that cannot be read is not passed by: its error is the answer.
        if (!first || first->isEmpty() || *first == header)
            return candidate;
        candidate = info.dir().filePath(QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix));
    }
    return candidate;
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Appends the line; the system's words when that fails.
std::optional<QString> AppendTo(const QString& path, const TSetLogEntry& entry)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return file.errorString();
    QByteArray out;
    const qint64 size = file.size();
    if (size == 0) {
        out = SetLogHeader();
    } else {
        // Append mode writes at the end whatever the position; reading the
        // last byte first tells whether the last line was finished.
        char last = 0;
        if (!file.seek(size - 1) || file.read(&last, 1) != 1)
            return file.errorString();
        if (last != '\n')
            out = QByteArrayLiteral("\r\n");
    }
    out += SetLogLine(entry);
    return WriteThrough(file, out);
}

} // namespace

QString ReasonText(const TSetLogReason& reason)
{
    switch (reason.Kind) {
    case TSetLogFailure::Locked:
        return Reason::tr("another program keeps the set log %1 locked").arg(Native(reason.Path));
    case TSetLogFailure::NotWritten:
        break;
    }
    return Reason::tr("the set log %1 cannot be written (%2)").arg(Native(reason.Path), reason.SystemText);
}

TSetLogResult AppendSetLog(const QString& path, const TSetLogEntry& entry)
{
    // Another writer (a thread, another kestro-cli) waits while this one
    // looks at the header and appends. Where no lock file can be made the
    // line is written all the same. The threads of this process queue up
    // here first: a lock file's wait sleeps 100 ms, then twice as long each
    // time, and with dozens of units ending together that wait would
    // outgrow their Sets.
    static std::mutex inProcess;
    const std::lock_guard<std::mutex> turn(inProcess);
    QLockFile lock(path + QStringLiteral(".lock"));
    constexpr int LockWaitMs = 10000;
    if (!lock.tryLock(LockWaitMs) && lock.error() == QLockFile::LockFailedError)
        return Failure(TSetLogReason{TSetLogFailure::Locked, path, QString()});
    TSetLogWritten written;
    written.Path = LogFileFor(path);
    const bool begins = written.Path != path && !QFileInfo::exists(written.Path);
    if (const std::optional<QString> error = AppendTo(written.Path, entry))
        return Failure(TSetLogReason{TSetLogFailure::NotWritten, written.Path, *error});
    if (begins)
        written.Note = Reason::tr("%1 has the columns of an earlier version: from now on the log is %2")
                           .arg(Native(path), Native(written.Path));
    return written;
}
