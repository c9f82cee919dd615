#pragma once

// Parameter files for the command line: read and written through params'
// whole-or-nothing file code, every problem one TCliError (ExitBadInput).

#include "params/ParamRecord.h"

#include <QByteArray>
#include <QString>

// The record in the file's first 690 bytes; a missing, unreadable or short
// file throws.
TParamRecord ReadRecordFile(const QString& path);
// The bytes after the first 690 (a file the window saved over a longer one).
QByteArray ReadFileTail(const QString& path);
// Writes the record, followed by tail, whole or not at all (ReplaceFileWhole;
// a new file readable by its owner only); throws on failure with the old
// file as it was.
void WriteRecordFile(const QString& path, const TParamRecord& record, const QByteArray& tail = {});
// The same for any bytes (a report); a new file is made with newFileMode
// (the umask applies), a record's 0600.
void WriteFileOrFail(const QString& path, const QByteArray& bytes, int newFileMode = 0666);
// Throws when the file cannot be written where it is named (no name, its
// folder is missing, it is read-only, or something other than a regular file
// stands there: a folder, a device, a FIFO, a loop of symbolic links):
// checked before a unit is asked for a record that would then be lost, and
// so that nothing but a regular file is ever replaced.
void CheckWritable(const QString& path);
