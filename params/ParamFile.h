#pragma once

// Parameter files: the bare 690-byte image of a parameter record, no header.

#include "params/FileReason.h"
#include "params/ParamRecord.h"
#include "platform/Result.h"

#include <QString>

// The record in the file's first 690 bytes; bytes after them are ignored.
// Fails with NotFound, NotReadable (a folder, say) or TooShort.
TResult<TParamRecord, TFileReason> ReadParamFile(const QString& path);

// Writes exactly the 690 bytes of the record, whole or not at all: the old
// file (if any) stays as it was unless the new content is complete.
TResult<void, TFileReason> WriteParamFile(const QString& path, const TParamRecord& record);
