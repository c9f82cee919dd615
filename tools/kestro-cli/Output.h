#pragma once

// Standard output of every command: whole lines, written one at a time from
// any thread, so lines of units worked on at once never mix. A write that
// fails (a full disk, a closed pipe) is an error, never silence: it throws
// TCliError (ExitFailed), and the work in hand ends as after any failure,
// its unit closed.

#include <QString>

// Writes the text and a line break, and flushes.
void PrintLine(const QString& line);
// Writes the text as it is, and flushes.
void PrintText(const QString& text);
// Writes "kestro-cli: warning: TEXT" as one line on standard error, control
// characters as \xNN; a failure to write it goes unnoticed, as on a
// terminal that is gone.
void PrintWarning(const QString& text);

// "-" in place of a file name: standard output for get's FILE and --report
// (the command's lines then go to standard error), standard error for
// --trace.
inline bool IsStandardStream(const QString& name)
{
    return name == QLatin1String("-");
}
// From now on PrintLine and PrintText write to standard error: standard
// output carries data (get -, --report -).
void LinesToStandardError();
// Writes the bytes to standard output as they are; a failure throws as
// PrintText's does.
void WriteStandardOutput(const QByteArray& bytes);
