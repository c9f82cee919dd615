#pragma once

// What a signal must still do before the program ends. Ctrl-C, a hang-up, a
// kill or Ctrl-\ while a unit is connected (or its connect wait runs) would
// leave the unit in configuration mode. While a guard is armed, SIGINT,
// SIGTERM, SIGHUP or SIGQUIT sends the close request on its port and says so
// in one line; then the program ends with status 1. Once a command works on
// units (AskFirst), the first signal only asks the program to end: every
// session stops its exchange as a cancel does (a set frame on its way still
// waits for its verdict), sends the close request and fails its unit, and
// the set log and the report still get what happened; a second signal acts
// at once as above. Several guards may be armed at once, from
// several threads. Best effort: a request cut off half-way on the line may
// swallow the close request. Files being written are guarded by the
// platform's writer itself (TSignalGuard).

#include "platform/System.h"

#include <QString>

#include <memory>

class TInterruptGuard {
public:
    // Once per process, before any guard: catches the signals above and
    // ignores SIGPIPE, so a closed pipe on standard output is a write error
    // the program handles (closing its units first), not a silent end.
    static void InstallHandlers();
    // From now on the first signal only asks the program to end.
    static void AskFirst();
    // Whether a signal has asked the program to end.
    static bool Asked();

    // Arms for the port open with this native handle.
    static std::unique_ptr<TSignalGuard> ForPort(qintptr portHandle, const QString& portText);
};
