#pragma once

// The log of what was set: one CSV line (RFC 4180) per Set, appended to a
// file that starts with a header line. The window and the command-line tool
// write the same lines; earlier lines are never rewritten, and a log whose
// header has other columns (written by an earlier version) gets no line of
// another shape: the line goes to a new file beside it.
//
// A Set's line in one call (the Set transaction writes it):
//   TSetLogEntry entry;
//   entry.time = QDateTime::currentDateTime();
//   entry.program = QString::fromLatin1(kSetLogCommandLine);
//   entry.port = ...; entry.serial = ...; entry.firmware = ...;
//   entry.outcome = "Set parameter success";      // the status text shown
//   entry.result = "verified";                     // what became of the Set
//   entry.backup = backup.path;                    // empty: none written
//   entry.changes = DiffLines(held, sent, false);
//   const TSetLogResult written = AppendSetLog(QString::fromLatin1(kSetLogFileName), entry);

#include "platform/Result.h"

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
    QString outcome;      // the status text shown: "Set parameter success", ...; empty: none
    QString result;       // "verified", "differs: ping_interval", "not sent", ...
    QString backup;       // the backup file written before the Set; empty: none
    QStringList changes;  // "name: old -> new", secrets masked; joined by "; "
};

// The header line, CRLF included.
QByteArray SetLogHeader();

// One field of a CSV line: quoted (inner quotes doubled) when it holds a
// comma, a quote, a line break or a leading or trailing blank; as is otherwise.
QString CsvField(const QString& value);

// The entry's line in UTF-8, CRLF included; control characters in any field
// written as \xNN (the changes' line breaks too: one entry is one line).
QByteArray SetLogLine(const TSetLogEntry& entry);

// Where a line went.
struct TSetLogWritten {
    QString Path;   // the file the line went to
    // Once, when this line began a new file beside a log of other columns:
    // says so, naming both files.
    QString Note;
};

// Why a line could not be written.
enum class TSetLogFailure {
    Locked,       // another program keeps the log locked
    NotWritten,   // the file cannot be opened or written
};
struct TSetLogReason {
    TSetLogFailure Kind = TSetLogFailure::NotWritten;
    QString Path;         // the log file concerned
    QString SystemText;   // the system's words for it
};
// "the set log kestro-log.csv cannot be written (No space left on device)", ...
QString ReasonText(const TSetLogReason& reason);

using TSetLogResult = TResult<TSetLogWritten, TSetLogReason>;

// Appends the entry's line to the log at path, writing the header first when
// the file is new or empty, and a line break first when the file's last line
// was left unfinished. A log whose header differs is left alone: the line goes
// to the first of "NAME-2.csv", "NAME-3.csv", ... beside it that is new or has
// this header. Writers in other threads and processes wait for each other
// (a lock file "PATH.lock" beside the log while the line is written).
TSetLogResult AppendSetLog(const QString& path, const TSetLogEntry& entry);
