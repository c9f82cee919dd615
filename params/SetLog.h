#pragma once

// The log of what was set: one CSV line (RFC 4180) per Set, appended to a
// file that starts with a header line. The window and the command-line tool
// write the same lines; earlier lines are never rewritten.
//
// A Set's line in one call:
//   TSetLogEntry entry;
//   entry.time = QDateTime::currentDateTime();
//   entry.program = QString::fromLatin1(kSetLogCommandLine);
//   entry.port = ...; entry.serial = ...; entry.firmware = ...;
//   entry.outcome = StatusText(verdict);           // the status text shown
//   entry.backup = backup.path;                    // empty: none written
//   entry.changes = DiffLines(baseline, sent, false);
//   AppendSetLog(QString::fromLatin1(kSetLogFileName), entry, &error);

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The log's name, in the folder of the settings file (the window) or the
// current folder (the command-line tool).
inline constexpr char kSetLogFileName[] = "kestro-log.csv";

// The program column.
inline constexpr char kSetLogWindow[] = "window";
inline constexpr char kSetLogCommandLine[] = "command line";

struct TSetLogEntry {
    QDateTime time;       // written as ISO 8601 with the offset from UTC
    QString program;      // kSetLogWindow or kSetLogCommandLine
    QString port;
    QString serial;       // the unit's serial number; empty when not read
    QString firmware;     // the firmware version Connect showed
    QString outcome;      // the status text shown: "Set parameter success", ...
    QString backup;       // the backup file written before the Set; empty: none
    QStringList changes;  // "name: old -> new", secrets masked; joined by "; "
};

// The header line, CRLF included.
QByteArray SetLogHeader();

// One field of a CSV line: quoted (inner quotes doubled) when it holds a
// comma, a quote, a line break or a leading or trailing blank; as is otherwise.
QString CsvField(const QString& value);

// The entry's line in UTF-8, CRLF included.
QByteArray SetLogLine(const TSetLogEntry& entry);

// Appends the entry's line to the file, writing the header first when the
// file is new or empty, and a line break first when the file's last line was
// left unfinished. False (and *error, when given, says why) when the file
// cannot be opened or written.
bool AppendSetLog(const QString& path, const TSetLogEntry& entry, QString* error = nullptr);
