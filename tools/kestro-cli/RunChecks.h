#pragma once

// What a run on units is checked for before the first port is opened, so
// that nothing is sent on a run that could not end well: every output can be
// written where it is named (the report, the set log, the backup folder,
// each trace file), no output is one of the inputs or another output (the
// same file under another name counts), no unit is named twice (a second
// name of the same device), and the units worked on at once fit in the
// process's open-file limit. Every refusal is bad input (exit status 2).

#include "CliCommandLine.h"
#include "CliTrace.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The most units worked on at once when --jobs is not given.
inline constexpr int kMostJobsByDefault = 64;
// The most --jobs takes: the interrupt guard has room for 256 things to do
// on a signal, and a unit at work may hold two (its port, a file being
// written), with room to spare for the run's own files.
inline constexpr int kMostJobs = 120;

// What the run's outputs and ports are checked against.
struct TRunInputs {
    QStringList files;   // BASE, the units file, the record file: never written
    bool writesSetFiles = false;   // set, provision, restore: the log and the backups
};

// Where each unit's report entry goes as it ends: REPORT.progress.
QString ProgressFileOf(const QString& reportFile);

// How many units are worked on at once: --jobs, or all of them up to
// kMostJobsByDefault and what the open-file limit allows. openFileLimit 0:
// none.
int JobsFor(const TCliArgs& args, std::size_t units, std::uint64_t openFileLimit);

// Throws TCliError (ExitBadInput) for the first problem; returns the number
// of units to work on at once.
int CheckRunBeforeAnyUnit(const TCliArgs& args, const QStringList& ports,
                          const std::vector<TTraceTarget>& traces, const TRunInputs& inputs);
