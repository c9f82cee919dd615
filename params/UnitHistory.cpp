/*
 * Reads back one unit's history: its backup files in a folder, found by their names, and its lines
 * in the set log and the files the log went on in. Log lines are split by CsvFields and mapped to
 * TSetLogEntry by column position. Only files whose first line equals this version's SetLogHeader
 * are read. Backups come newest first by the time and counter in their names, log lines newest
 * first by their time column. ReadUnitHistory gathers both for one serial.
 */
#include "params/UnitHistory.h"

#include "params/ParamBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The log's columns, in the order SetLogLine writes them.
enum TColumn { kTime, kProgram, kPort, kSerial, kFirmware, kOutcome, kResult, kBackup, kChanges, kColumnCount };

// The time and the counter of a backup's name: "-20261213-140233.par" or
// "-20261213-140233-2.par" behind the unit part.
struct TNameStamp {
    QDateTime Time;
    // A name with no counter counts as 1, so the "-2" backup from the same second sorts ahead of
    // it when listed newest first.
    int Counter = 1;
};

std::optional<TNameStamp> StampOfBackupName(const QString& fileName, const QString& unit)
{
    // The pattern's leading '-' keeps a longer unit from matching: for unit "AB1", the name
    // "AB12-…" leaves "2-…", which fails the pattern.
    static const QRegularExpression stamp(QStringLiteral("^-(\\d{8}-\\d{6})(?:-(\\d+))?\\.par$"));
    if (!fileName.startsWith(unit))
        return std::nullopt;
    const QRegularExpressionMatch match = stamp.match(fileName.mid(unit.size()));
    if (!match.hasMatch())
        return std::nullopt;
    TNameStamp result;
    result.Time = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
    // A stamp with impossible digits, such as month 13, gives an invalid time, and the file is
    // skipped.
    if (!result.Time.isValid())
        return std::nullopt;
    if (match.hasCaptured(2))
        result.Counter = match.captured(2).toInt();
    return result;
}

// The log and the files beside it that it went on in, as AppendSetLog names them.
QStringList LogFiles(const QString& logPath)
{
    const QFileInfo info(logPath);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QStringList files{logPath};
    constexpr int MostFiles = 100;
    for (int n = 2; n <= MostFiles; ++n) {
        const QString next = info.dir().filePath(QStringLiteral("%1-%2%3").arg(info.completeBaseName()).arg(n).arg(suffix));
        // The search stops at the first missing number, as AppendSetLog names its files in order.
        // It looks at no more than 100 names.
        if (!QFileInfo::exists(next))
            break;
        files << next;
    }
    return files;
}

// The entries of one log file, in file order; none when its header is not this version's.
std::vector<TSetLogEntry> EntriesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = SetLogHeader();
    // readLine keeps the line's CRLF, and the header includes it, so the comparison is exact. A
    // file with another header yields no entries.
    if (file.readLine(4096) != header)
        return {};
    std::vector<TSetLogEntry> entries;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        // SetLogLine escapes line breaks inside fields, so each physical line is one entry. A line
        // that does not parse, such as one cut short, is skipped.
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (std::optional<TSetLogEntry> entry = ParseSetLogLine(line))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

} // namespace

// Splits one line into its fields, undoing CsvField's quoting. The line a,"b,""c""", gives a,
// b,"c" and an empty last field; an empty line gives one empty field. An unclosed quote, or
// anything but a comma after a closing quote, gives nothing.
std::optional<QStringList> CsvFields(const QString& line)
{
    QStringList fields;
    QString field;
    int i = 0;
    const int n = static_cast<int>(line.size());
    while (true) {
        field.clear();
        if (i < n && line.at(i) == QLatin1Char('"')) {
            ++i;
            while (true) {
                if (i >= n)
                    return std::nullopt;   // the quote was never closed
                if (line.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && line.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line.at(i++);
            }
            if (i < n && line.at(i) != QLatin1Char(','))
                return std::nullopt;
        } else {
            while (i < n && line.at(i) != QLatin1Char(','))
                field += line.at(i++);
        }
        fields << field;
        if (i >= n)
            return fields;
        ++i;   // the comma
    }
}

std::optional<TSetLogEntry> ParseSetLogLine(const QString& line)
{
    const std::optional<QStringList> fields = CsvFields(line);
    // A line must have exactly the nine columns and a valid ISO time; a line of any other shape is
    // dropped.
    if (!fields || fields->size() != kColumnCount)
        return std::nullopt;
    const QStringList& f = *fields;
    TSetLogEntry entry;
    entry.time = QDateTime::fromString(f[kTime], Qt::ISODate);
    if (!entry.time.isValid())
        return std::nullopt;
    entry.program = f[kProgram];
    entry.port = f[kPort];
    entry.serial = f[kSerial];
    entry.firmware = f[kFirmware];
    entry.outcome = f[kOutcome];
    entry.result = f[kResult];
    entry.backup = f[kBackup];
    // An empty column stays an empty list, since split would give one empty change.
    if (!f[kChanges].isEmpty())
        entry.changes = f[kChanges].split(QStringLiteral("; "));
    return entry;
}

std::vector<TBackupListing> BackupsOf(const QString& folder, const QString& serial)
{
    const QString unit = SafeFileNamePart(serial);
    // When the serial leaves nothing for a file name, no search is made.
    if (unit.isEmpty())
        return {};
    struct TFound {
        TBackupListing Listing;
        int Counter;
    };
    std::vector<TFound> found;
    const QDir dir(folder);
    // The wildcard only narrows the listing; StampOfBackupName checks each name exactly.
    for (const QString& name : dir.entryList({unit + QStringLiteral("-*.par")}, QDir::Files)) {
        if (const std::optional<TNameStamp> stamp = StampOfBackupName(name, unit))
            found.push_back({{dir.filePath(name), name, stamp->Time}, stamp->Counter});
    }
    // Sorted by time newest first, and by higher counter first within the same second.
    std::sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) {
        if (a.Listing.Time != b.Listing.Time)
            return a.Listing.Time > b.Listing.Time;
        return a.Counter > b.Counter;
    });
    std::vector<TBackupListing> backups;
    for (TFound& f : found)
        backups.push_back(std::move(f.Listing));
    return backups;
}

std::vector<TSetLogEntry> SetLogLinesOf(const QString& logPath, const QString& serial)
{
    // An empty serial finds nothing, so log lines with no serial read are never listed.
    if (serial.isEmpty())
        return {};
    std::vector<TSetLogEntry> lines;
    for (const QString& file : LogFiles(logPath))
        for (TSetLogEntry& entry : EntriesOf(file))
            if (entry.serial == serial)
                lines.push_back(std::move(entry));
    // Newest first; of one time, the one written later first.
    std::reverse(lines.begin(), lines.end());
    // Reversing first and then sorting stably puts the line written later first among equal times.
    // File order A, B becomes B, A and stays that way.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TSetLogEntry& a, const TSetLogEntry& b) { return a.time > b.time; });
    return lines;
}

QString BackupOwner(const QString& path, const QString& logPath)
{
    const QString unit = UnitOfBackupName(QFileInfo(path).fileName());
    // The unit is returned only if the log holds at least one line for it; otherwise the result is
    // empty.
    return SetLogLinesOf(logPath, unit).empty() ? QString() : unit;
}

TUnitHistory ReadUnitHistory(const QString& backupFolder, const QString& logPath, const QString& serial)
{
    return {serial, BackupsOf(backupFolder, serial), SetLogLinesOf(logPath, serial)};
}
