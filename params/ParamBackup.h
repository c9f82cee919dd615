#pragma once

// Backups of what a unit held before a Set: the record last read from the
// unit, written whole or not at all as a parameter file (a Read from file and
// a Set bring the unit back), named after the unit and the time:
// KS20260001234-20261213-140233.par.

#include "params/ParamRecord.h"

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

struct TBackupResult {
    bool ok = false;
    QString path;   // the file written (ok), or the one that could not be
    QString error;  // why not (!ok)
};

// Writes the record into the folder (made when missing) under
// BackupFileName; an existing file is never replaced ("-2", "-3", ... go
// before ".par" instead). Whole or not at all: on failure no file of that
// name is left.
TBackupResult WriteBackup(const QString& folder, const QString& serial, const QString& port,
                          const TParamRecord& record, const QDateTime& time);
