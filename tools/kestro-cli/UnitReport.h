#pragma once

// What happened to each unit of one run, for the technician's records and
// for other programs: written with --report as one JSON document, whole or
// not at all.
//
// {"command": "set", "units": [{"port": "/dev/ttyUSB0", "serial": "KS2026...",
//   "firmware": "V2.6.3", "outcome": "ok", "reason": "", "verdict": "Set
//   parameter success", "result": "verified", "verify": {"asked": true,
//   "result": "same",
//   "differences": []}, "backup": "backups/KS2026...-20261213-140233.par",
//   "inventory": "written", "may_be_in_configuration_mode": false,
//   "start": "2026-12-13T14:02:33.120+00:00", "end": "..."}]}
//
// "outcome" is "ok" or "failed"; in REPORT.progress also "pending", with
// the result "sent, verdict pending": the set frame is leaving and the
// unit's verdict is not in yet (a later line of the port ends it). "result"
// is the set log's result column: "verified", "accepted" (no read-back asked
// for), "accepted, not read back" (asked for and failed: the unit fails),
// "refused", "differs: FIELDS", "unknown" or "not sent". "verdict" is the
// status text, and says so where no verdict came ("Set parameter success (no
// verdict came; read back as sent)"). "may_be_in_configuration_mode" is true
// when the switch command went out and no close request is known to have
// reached the unit (no connect answer, or the link went before the close).
// "inventory" says what became of the unit's inventory row: "written",
// "queued" (it waits in the local queue for a shared inventory), "not
// written" or "off" (--inventory none); null when no row was made.

#include "platform/Result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

struct TUnitReport {
    QString port;
    QString serial;        // empty when not read
    QString firmware;      // empty when not connected
    bool ok = false;       // "outcome": "ok" or "failed"
    bool pending = false;  // "outcome": "pending": a set frame on its way, no verdict yet
    QString reason;        // why it failed; empty when ok
    QString verdict;       // the set's status text; empty when no set frame went out
    QString result;        // what became of the set, as the log's result column: "verified", "not sent", ...
    bool verifyAsked = false;
    QString verifyResult;  // "same", "differs" or "not read"; empty when not done
    QStringList differences;  // "name: sent -> unit"
    QString backup;        // the backup file written before the set; empty: none
    QString inventory;     // the inventory row: "written", "queued", "not written", "off"; empty: none made
    bool mayBeInConfigMode = false;
    QDateTime start;
    QDateTime end;
};

// The result of a unit whose set frame is leaving, its verdict not in yet.
inline constexpr char kVerdictPending[] = "sent, verdict pending";

QByteArray UnitReportJson(const QString& command, const std::vector<TUnitReport>& units);
// One unit's object on one line, for the progress file written as units end.
QByteArray UnitReportLine(const TUnitReport& unit);

// A unit an earlier run did not end well: the port, and whether it may have
// been left in configuration mode (it then gets the close request before
// its switch command).
struct TUnitToRetry {
    QString port;
    bool closeFirst = false;
};
struct TUnitsToRetry {
    std::vector<TUnitToRetry> units;   // in the earlier run's order
    // A progress file lists only the units that ended (or were sent a set
    // frame): the units it does not name were not finished either.
    bool unnamedToo = false;
    QStringList named;   // every port it names, whatever became of the unit
};
// The units that failed (or whose verdict was pending) in a report or in a
// REPORT.progress; why the bytes are neither otherwise.
TResult<TUnitsToRetry, QString> UnitsToRetry(const QByteArray& reportOrProgress);
