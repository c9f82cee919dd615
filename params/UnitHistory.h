#pragma once

// A unit's history as the backup folder and the set log keep it: the
// backups made of it before its Sets and the log's lines of its Sets, both
// newest first, found by the unit's serial number. The window's History and
// the command-line tool read it the same way.
//
//     const TUnitHistory history = ReadUnitHistory("backups", "kestro-log.csv", "KS20260001234");
//     for (const TBackupListing& backup : history.Backups) ... backup.Path ...

#include "params/SetLog.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One backup file of the unit.
struct TBackupListing {
    QString Path;       // in the folder it was found in
    QString FileName;   // "KS20260001234-20261213-140233.par"
    QDateTime Time;     // when it was made, from its name (local time)
};

struct TUnitHistory {
    QString Serial;
    std::vector<TBackupListing> Backups;   // newest first
    std::vector<TSetLogEntry> LogLines;    // newest first
};

// The fields of one CSV line (RFC 4180, without its line break); none when
// a quote is left open or stray characters follow a closing quote.
std::optional<QStringList> CsvFields(const QString& line);

// The log line back as an entry; none when it has not the log's columns or
// its time is no time. The changes are split at "; ".
std::optional<TSetLogEntry> ParseSetLogLine(const QString& line);

// The unit's backups in the folder: the files whose name is a backup's name
// made from this serial number (BackupFileName), newest first; a second one
// within the same second ("-2") counts as the newer. None for an empty serial.
std::vector<TBackupListing> BackupsOf(const QString& folder, const QString& serial);

// The lines of the log at logPath whose serial column is this one, newest
// first (lines of one time in the reverse order of the file). The logs
// beside it that the log went on in ("NAME-2.csv", ...: AppendSetLog) are
// read too; a file with other columns, or no such file, gives no lines.
std::vector<TSetLogEntry> SetLogLinesOf(const QString& logPath, const QString& serial);

// The serial number of the unit whose backup the file at path is: the unit
// part of its name (UnitOfBackupName) when the log at logPath has Sets of a
// unit with that serial number. Empty for any other file, and for a backup
// named after a port.
QString BackupOwner(const QString& path, const QString& logPath);

// Both of them for the unit.
TUnitHistory ReadUnitHistory(const QString& backupFolder, const QString& logPath, const QString& serial);
