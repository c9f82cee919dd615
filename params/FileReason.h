#pragma once

// Why a file of the parameter data (a parameter file, a backup, the set log)
// could not be read or written, as a value the results carry, and its words.

#include <QString>

enum class TFileFailure {
    NotFound,     // no file of that name
    NotReadable,  // it is there but cannot be opened or read (a folder, say)
    TooShort,     // it holds fewer bytes than a parameter record
    NotWritten,   // it cannot be made, written or completed; an old file is as it was
};

struct TFileReason {
    TFileFailure Kind = TFileFailure::NotWritten;
    QString Path;
    QString SystemText;   // the system's own words, when it gave any
    qint64 Size = 0;      // TooShort: the bytes the file holds

    bool operator==(const TFileReason& other) const;
};

// "PATH: no such file", "PATH: cannot be read", "PATH: 12 bytes; a parameter
// file holds 690", "PATH: cannot be written (the system's words)".
QString ReasonText(const TFileReason& reason);
