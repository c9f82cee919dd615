#pragma once

// A command's work on each of its units, at most --jobs of them at a time
// (a fixed number of worker threads taking the next unit as they finish),
// each on its own link; then the report and, with several units, the
// summary. Everything the run needs is checked before the first port is
// opened (RunChecks.h).

#include "CliCommandLine.h"
#include "CliError.h"
#include "CliTrace.h"
#include "RunChecks.h"
#include "UnitReport.h"
#include "UnitSession.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the run knows of one unit while it works on it.
struct TUnitWork {
    std::size_t index = 0;     // its place among the run's ports
    QString port;
    QString prefix;       // before each output line: nothing with one unit, "PORT: " with several
    bool showProgress = false;  // only one unit is worked on at a time
    TTraceTarget trace;   // where its session's traffic is traced
    TUnitReport report;
    QString summary;                 // its line of the summary
    std::optional<TCliError> error;  // why it failed
    TUnitContact contact;            // its session's, for the report
    // Adds the report as it stands to REPORT.progress (with --report): a set
    // frame is about to leave.
    std::function<void()> recordSoFar;
};

// The work on one unit. It prints its lines with the unit's prefix, fills in
// the report, and returns what the summary line says of a success; it throws
// TCliError (naming the port) for a failure.
using TUnitJob = std::function<QString(TUnitWork& unit)>;

// Runs the job on each port. With one port its failure is the command's
// error; with several every port is tried, a summary line per port ends the
// output and the failures are counted in one error line. With --report each
// unit's entry goes, as it ends, as one JSON line into REPORT.progress,
// which the whole report replaces at the end. A report or trace that cannot
// be written fails the run (status 1) once the summary is out. A signal ends
// the units under way as a cancel does and starts no other; every unit is
// in the report all the same.
// The units on the ports of closeFirst get the close request before their
// switch command (TUnitContact).
int RunOnEachPort(const TCliArgs& args, const QStringList& ports, const TRunInputs& inputs, const TUnitJob& job,
                  const QStringList& closeFirst = {});
