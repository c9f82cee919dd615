#pragma once

// One connection to a unit, from the window's Connect to its Close serial:
// the link's own exchange steps, so the bytes on the wire, the waits and the
// time-outs are the window's. The destructor sends the close request, so the
// unit goes back to transmit mode whatever happened in between.

#include "CliTrace.h"

#include "link/Exchanges.h"
#include "link/Link.h"
#include "link/SetTransaction.h"
#include "params/ParamRecord.h"

#include <QString>

#include <memory>

class QTimer;
class TSignalGuard;
class TProgressLine;

// What a session is told of the unit's configuration mode, and what it
// leaves of it.
struct TUnitContact {
    // Send the close request before the switch command: an earlier run may
    // have left the unit in configuration mode, where some units do not
    // answer the switch command.
    bool closeFirst = false;
    // Set by the session: the switch command went out and no close request
    // is known to have reached the unit (no connect answer, or the link went
    // before the close request).
    bool mayBeInConfigMode = false;
};

// Close serial on its own, the switch command left out: opens the port,
// sends the close request (AA 02 06 00 B2 BB), closes the port. A port that
// cannot be opened throws TCliError (ExitFailed). The unit sends no reply
// to it; one in transmit mode passes it on as data.
void SendCloseRequestAlone(const QString& portText, const TLineSettings& line, const TTraceTarget& trace = {});

class TUnitSession {
public:
    // Opens the port and connects. A port that cannot be opened or a unit
    // that does not answer throws TCliError (ExitFailed), the port closed.
    // A signal from the switch command on still sends the close request, and
    // the step it cuts short fails as "interrupted" (TInterruptGuard).
    // showProgress: a progress line on a slow line (one unit at a time only).
    // With a trace target, the session's traffic is traced from the start.
    // A unit that does not answer the switch command (or answers it late) is
    // tried again, up to retries more times.
    // With a contact, the close request goes first where it asks, and it
    // learns whether the unit may be left in configuration mode.
    TUnitSession(const QString& portText, const TLineSettings& line, bool showProgress,
                 const TTraceTarget& trace = {}, int retries = 0, TUnitContact* contact = nullptr);
    TUnitSession(const TUnitSession&) = delete;
    TUnitSession& operator=(const TUnitSession&) = delete;
    ~TUnitSession();

    // The firmware version from the connect reply.
    const QString& Version() const { return version_; }

    // The window's Get: the parameter record, then the device information.
    // Either step without its reply throws (ExitFailed).
    TParamRecord GetRecord();
    TDeviceInfo GetInfoAfterRecord();
    // The device information alone, from an empty receive buffer.
    TDeviceInfo GetInfo();
    // The Set transaction on this connection (link/SetTransaction.h): what
    // the unit holds read first and backed up, the unit guard, the record as
    // it is, the verdict, the read-back, the log line.
    TSetReport Set(const TSetRequest& request, const TSetFiles& files, const TSetHooks& hooks);
    // The serial number read in this connection; empty when none was.
    QString Serial() const { return knowledge_.Serial(); }

private:
    [[noreturn]] void FailHere(const QString& message) const;
    // A step's failure, or "interrupted" when a signal cut it short.
    [[noreturn]] void FailStep(const QString& message) const;
    // Stops the exchange under way once a signal asks the program to end.
    void WatchForInterrupt();
    std::unique_ptr<TProgressLine> Progress(const QString& what, std::size_t lineBytes) const;

    QString portText_;
    TLineSettings line_;
    bool showProgress_;
    TLink link_;
    TCliTrace trace_;
    QString version_;
    TUnitKnowledge knowledge_;
    std::unique_ptr<TSignalGuard> interruptGuard_;
    std::unique_ptr<QTimer> interruptWatch_;
    TUnitContact ownContact_;
    TUnitContact& contact_;
    bool connected_ = false;
    bool closeSentOnInterrupt_ = false;
};
