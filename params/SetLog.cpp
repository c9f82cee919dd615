#include "params/SetLog.h"

#include <QFile>

namespace {

const char* const kColumns[] = {"time", "program", "port", "serial", "firmware", "outcome", "backup", "changes"};

QByteArray JoinLine(const QStringList& fields)
{
    return (fields.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
}

QString IsoTime(const QDateTime& time)
{
    // With the offset spelled out, so lines from machines in other zones compare.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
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
    const QStringList values = {IsoTime(entry.time), entry.program, entry.port,    entry.serial,
                                entry.firmware,      entry.outcome, entry.backup, entry.changes.join(QStringLiteral("; "))};
    QStringList fields;
    for (const QString& value : values)
        fields << CsvField(value);
    return JoinLine(fields);
}

bool AppendSetLog(const QString& path, const TSetLogEntry& entry, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return Fail(error, file.errorString());
    QByteArray out;
    const qint64 size = file.size();
    if (size == 0) {
        out = SetLogHeader();
    } else {
        // Append mode writes at the end whatever the position; reading the
        // last byte first tells whether the last line was finished.
        if (!file.seek(size - 1))
            return Fail(error, file.errorString());
        char last = 0;
        if (file.read(&last, 1) != 1)
            return Fail(error, file.errorString());
        if (last != '\n')
            out = QByteArrayLiteral("\r\n");
    }
    out += SetLogLine(entry);
    if (file.write(out) != out.size() || !file.flush())
        return Fail(error, file.errorString());
    return true;
}
