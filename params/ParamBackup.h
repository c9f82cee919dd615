#pragma once

// Backups of what a unit held right before a Set: its record, as a parameter
// file (a Read from file and a Set bring the unit back), named after the unit
// and the time: KS20260001234-20261213-140233.par. Each backup is a new file,
// readable by its owner only (it holds the dial-up password and SIM PIN),
// written whole and flushed to the disk before the Set may send anything;
// no backup ever replaces another, also one made by another process at the
// same moment.

#include "params/ParamRecord.h"
#include "platform/Result.h"

#include <QDateTime>
#include <QString>

// The backups' folder, beside the settings file (the window) or in the
// current folder (the command-line tool).
inline constexpr char kBackupFolderName[] = "backups";

// A name or port as part of a file name: letters, digits, '.', '_' and '-'
// stay, every run of other characters becomes one '_', and leading dots,
// '_' and '-' go ("/dev/ttyUSB0" gives "dev_ttyUSB0", "COM3" stays).
// Empty when nothing usable is left.
QString SafeFileNamePart(const QString& text);

// "<serial or port>-YYYYMMDD-HHMMSS.par": the serial number when it gives a
// usable name, the port otherwise, "unit" when neither does.
QString BackupFileName(const QString& serial, const QString& port, const QDateTime& time);

// The unit part of a backup's file name (the serial number, or the port
// when there was none): "KS20260001234-20261213-140233-2.par" gives
// "KS20260001234". Empty when the name is not a backup's.
QString UnitOfBackupName(const QString& fileName);

// Why a backup could not be made.
enum class TBackupFailure {
    FolderNotMade,   // the folder is missing and cannot be made
    NoFreeName,      // every name for this unit and second is taken
    NotWritten,      // the file cannot be made or written whole (a full disk, ...)
};
struct TBackupReason {
    TBackupFailure Kind = TBackupFailure::NotWritten;
    QString Path;         // the folder or file concerned
    QString SystemText;   // the system's words, where it gave any
};
// "the folder backups cannot be made (Permission denied)", ...
QString ReasonText(const TBackupReason& reason);

// The path of the backup made, or why none was.
using TBackupResult = TResult<QString, TBackupReason>;

// Writes the record into a new file in the folder (made when missing) under
// BackupFileName; when that name is taken, "-2", "-3", ... go before ".par".
// Whole or not at all: on failure no file of the names tried is left.
TBackupResult WriteBackup(const QString& folder, const QString& serial, const QString& port,
                          const TParamRecord& record, const QDateTime& time);
