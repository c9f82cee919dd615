#pragma once

// Writes a file the command line replaces (a parameter file, a report):
// whole or not at all, its temporary file removed on every way out (a
// signal included), and an existing file keeps what the technician set up:
// its mode, its owner and group where the system allows, the file a symbolic
// link leads to, and its other hard links.

#include <QByteArray>
#include <QString>

// False, and *error says why, when the file could not be written; the old
// file is then as it was.
bool ReplaceFileWhole(const QString& path, const QByteArray& bytes, QString* error);
