#pragma once

// A command's work on each of its units, at most --jobs of them at a time,
// each on its own link in its own thread; then the report and, with several
// units, the summary.

#include "CliCommandLine.h"
#include "CliError.h"
#include "CliTrace.h"
#include "UnitReport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the run knows of one unit while it works on it.
struct TUnitWork {
    QString port;
    QString prefix;       // before each output line: nothing with one unit, "PORT: " with several
    bool showProgress;    // only one unit is worked on at a time
    TTraceTarget trace;   // where its session's traffic is traced
    TUnitReport report;
    QString summary;                 // its line of the summary
    std::optional<TCliError> error;  // why it failed
};

// The work on one unit. It prints its lines with the unit's prefix, fills in
// the report, and returns what the summary line says of a success; it throws
// TCliError (naming the port) for a failure.
using TUnitJob = std::function<QString(TUnitWork& unit)>;

// Runs the job on each port. With one port its failure is the command's
// error; with several every port is tried, a summary line per port ends the
// output and the failures are counted in one error line. The report is
// written before the summary.
int RunOnEachPort(const TCliArgs& args, const QStringList& ports, const TUnitJob& job);
