#pragma once

// Parameter files: the bare 690-byte image of a parameter record, no header.

#include "params/ParamRecord.h"

#include <QString>

enum class TReadResult {
    Ok,          // the first 690 bytes are in the record
    NotFound,    // no file of that name; record untouched
    OpenFailed,  // exists but cannot be opened or read (a folder, say); untouched
    TooShort,    // fewer than 690 bytes; record untouched
};

// Reads the first 690 bytes of the file; bytes after them are ignored.
TReadResult ReadParamFile(const QString& path, TParamRecord& record);

// Writes exactly the 690 bytes of the record, whole or not at all: the old
// file (if any) stays as it was unless the new content is complete.
bool WriteParamFile(const QString& path, const TParamRecord& record);
