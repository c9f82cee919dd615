#pragma once

// What a signal must still do before the program ends. Ctrl-C, a hang-up or
// a kill while a unit is connected (or its connect wait runs) would leave the
// unit in configuration mode, and a half-written file would stay beside its
// target. While a guard is armed, SIGINT, SIGTERM or SIGHUP sends the close
// request on its port and says so in one line, or removes its temporary
// file; then the program ends with status 1. Several guards may be armed at
// once, from several threads. Best effort for the ports: a request cut off
// half-way on the line may swallow the close request. Nothing is done on
// platforms without POSIX signals.

#include <QByteArray>
#include <QString>

#include <memory>

class TInterruptGuard {
public:
    // Once per process, before any guard: catches the signals above and
    // ignores SIGPIPE, so a closed pipe on standard output is a write error
    // the program handles (closing its units first), not a silent end.
    static void InstallHandlers();

    // Arms for the port open with this native handle (a file descriptor).
    static std::unique_ptr<TInterruptGuard> ForPort(qintptr portHandle, const QString& portText);
    // Arms for a temporary file that must not outlive the program. The file
    // is made here (from a mkstemp template, which is filled in) with the
    // signals held back, so no signal falls between making and arming.
    // Null when the file cannot be made (errno says why).
    static std::unique_ptr<TInterruptGuard> ForNewTempFile(QByteArray& pathTemplate, int* fd);

    TInterruptGuard(const TInterruptGuard&) = delete;
    TInterruptGuard& operator=(const TInterruptGuard&) = delete;
    ~TInterruptGuard();

private:
    explicit TInterruptGuard(int slot) : slot_(slot) {}

    int slot_;   // -1: no free slot was left; nothing is armed
};
