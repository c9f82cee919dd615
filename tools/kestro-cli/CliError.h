#pragma once

// How a command of kestro-cli ends when it cannot do its work: an exit status
// and the one line that tells the technician why. Thrown wherever the problem
// is found and printed once, by main, on standard error.

#include <QString>

enum TExitStatus : int {
    ExitOk = 0,
    // A port cannot be opened, a unit does not answer or refuses, --verify or
    // diff find a difference.
    ExitFailed = 1,
    // Bad usage or bad input (an unreadable or short file, a refused value).
    ExitBadInput = 2,
};

struct TCliError {
    TExitStatus status;
    QString message;
};

[[noreturn]] inline void Fail(TExitStatus status, const QString& message)
{
    throw TCliError{status, message};
}
