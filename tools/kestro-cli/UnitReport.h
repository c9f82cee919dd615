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
//   "start": "2026-12-13T14:02:33.120+00:00", "end": "..."}]}

#include "params/Result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

struct TUnitReport {
    QString port;
    QString serial;        // empty when not read
    QString firmware;      // empty when not connected
    bool ok = false;       // "outcome": "ok" or "failed"
    QString reason;        // why it failed; empty when ok
    QString verdict;       // the set's status text; empty when no set frame went out
    QString result;        // what became of the set, as the log's result column: "verified", "not sent", ...
    bool verifyAsked = false;
    QString verifyResult;  // "same", "differs" or "not read"; empty when not done
    QStringList differences;  // "name: sent -> unit"
    QString backup;        // the backup file written before the set; empty: none
    QDateTime start;
    QDateTime end;
};

QByteArray UnitReportJson(const QString& command, const std::vector<TUnitReport>& units);
// One unit's object on one line, for the progress file written as units end.
QByteArray UnitReportLine(const TUnitReport& unit);
// The ports of the units that failed in a report, in its order; why the
// bytes are no report otherwise.
TResult<QStringList, QString> FailedPortsOf(const QByteArray& json);
