#pragma once

// Ctrl-C (or a hang-up, or a kill) while a unit is connected would leave the
// unit in configuration mode. While armed, such a signal sends the close
// request on the open port, says so in one line and ends the program with
// status 1. Best effort: a request cut off half-way on the line may swallow
// it. Nothing is done on platforms without POSIX signals.

#include <QString>

class TInterruptGuard {
public:
    // Arms for the port open with this native handle (a file descriptor).
    TInterruptGuard(qintptr portHandle, const QString& portText);
    TInterruptGuard(const TInterruptGuard&) = delete;
    TInterruptGuard& operator=(const TInterruptGuard&) = delete;
    ~TInterruptGuard();
};
