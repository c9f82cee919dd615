#pragma once

// --trace: the traffic of one unit's session as trace lines (link/TraceLog.h),
// into a file or onto standard error. With several ports each has its file,
// FILE.PORT; on standard error each line starts with "PORT: ".

#include "CliCommandLine.h"

#include "link/TraceLog.h"

#include <QFile>
#include <QString>

#include <memory>
#include <vector>

class TLink;

struct TTraceTarget {
    QString path;        // empty: no trace; "-": standard error
    QString prefix;      // put before every line
    bool showSecrets = false;
    // Why the trace could not be written whole; empty while it could. Shared
    // with the session, read once it has ended.
    std::shared_ptr<QString> failure;
};

// Where the trace of the session on each port goes; with several units in
// the run, each gets a file of its own, FILE.PORT, no two the same (or on
// standard error its lines carry the port).
std::vector<TTraceTarget> TraceTargetsFor(const TCliArgs& args, const QStringList& ports);

// Traces the link while it lives. A file that cannot be written throws
// TCliError (ExitBadInput) before anything is sent.
class TCliTrace {
public:
    TCliTrace(const TTraceTarget& target, TLink& link);
    TCliTrace(const TCliTrace&) = delete;
    TCliTrace& operator=(const TCliTrace&) = delete;
    ~TCliTrace();

private:
    void Write(const QStringList& lines);

    TLink& link_;
    QString prefix_;
    std::shared_ptr<QString> failure_;
    QFile file_;
    std::unique_ptr<TTraceLog> trace_;
};
