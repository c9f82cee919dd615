#include "EachPort.h"

#include "InterruptGuard.h"
#include "Output.h"
#include "RecordFile.h"
#include "RecordText.h"

#include "platform/Result.h"
#include "params/WriteThrough.h"

#include <QDateTime>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The reason of an error without its port, which the summary line names.
QString ReasonWithoutPort(const TCliError& error, const QString& port)
{
    QString reason = TerminalSafe(error.message);
    const QString head = TerminalSafe(port) + QStringLiteral(": ");
    return reason.startsWith(head) ? reason.mid(head.size()) : reason;
}

void FailUnit(TUnitWork& unit, const TCliError& error)
{
    unit.error = error;
    unit.report.ok = false;
    unit.report.reason = ReasonWithoutPort(error, unit.port);
    unit.summary = unit.prefix + QStringLiteral("FAILED, ") + unit.report.reason;
}

// Each unit's report entry as it ends, one JSON line each, beside the report:
// what a run that is killed outright leaves of its units.
class TProgressFile {
public:
    // Made before the first unit: one that cannot be is refused as any
    // output is, nothing sent (a report name too long shows here).
    explicit TProgressFile(const QString& reportFile)
    {
        if (reportFile.isEmpty() || IsStandardStream(reportFile))
            return;
        file_.setFileName(ProgressFileOf(reportFile));
        // An earlier run's progress may be the only record of units it
        // left changed: never replaced (the run checks named it already).
        if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            Fail(ExitBadInput, QStringLiteral("%1: cannot be written (%2); nothing was sent")
                                   .arg(file_.fileName(), file_.errorString()));
    }
    void Add(const TUnitReport& unit)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!file_.isOpen() || !failure_.isEmpty())
            return;
        const QByteArray line = UnitReportLine(unit);
        // Flushed at once: a run killed outright leaves what it wrote.
        if (const auto failed = WriteThrough(file_, line))
            failure_ = QStringLiteral("%1: cannot be written (%2)").arg(file_.fileName(), *failed);
    }
    // Once the whole report stands, the progress is in it.
    void Remove()
    {
        if (file_.isOpen())
            file_.remove();
    }
    const QString& Failure() const { return failure_; }

private:
    std::mutex mutex_;
    QFile file_;
    QString failure_;
};

// The job on one unit, its outcome kept in the unit: nothing may leave a
// unit's thread but its result.
void RunUnit(const TUnitJob& job, TUnitWork& unit, bool several, TProgressFile& progress)
{
    unit.report.port = unit.port;
    unit.report.start = QDateTime::currentDateTime();
    try {
        try {
            unit.summary = unit.prefix + QStringLiteral("ok, ") + job(unit);
        } catch (const std::exception& error) {
            Fail(ExitFailed, QStringLiteral("%1: %2").arg(unit.port, QString::fromLocal8Bit(error.what())));
        }
        unit.report.ok = true;
        unit.report.mayBeInConfigMode = unit.contact.mayBeInConfigMode;
    } catch (const TCliError& error) {
        unit.report.mayBeInConfigMode = unit.contact.mayBeInConfigMode;
        FailUnit(unit, error);
        // Seen as it happens, not only at the end of a long row of units;
        // a failing output fails the run at the summary.
        if (several) {
            try {
                PrintLine(unit.summary);
            } catch (const TCliError&) {
            }
        }
    }
    unit.report.end = QDateTime::currentDateTime();
    progress.Add(unit.report);
}

// A unit that a signal kept from being started.
void NotStarted(TUnitWork& unit)
{
    unit.report.port = unit.port;
    unit.report.start = unit.report.end = QDateTime::currentDateTime();
    FailUnit(unit, {ExitFailed, QStringLiteral("interrupted before this unit was started; nothing was sent")});
}

// Runs run(i) for each i below count, on `threads` worker threads taking the
// next one as they finish; on this thread alone when threads is 1, or when
// no worker thread could be started. Once a signal asks the program to end,
// no further i is begun; skip(i) is called for each of those instead.
void RunInThreads(std::size_t count, int threads, const std::function<void(std::size_t)>& run,
                  const std::function<void(std::size_t)>& skip)
{
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            (TInterruptGuard::Asked() ? skip : run)(i);
    };
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; threads > 1 && t < threads; ++t) {
        workers.emplace_back(QThread::create(work));
        workers.back()->start();
    }
    for (const auto& worker : workers)
        worker->wait();
    // Whatever no worker took (none could be started: no threads left).
    work();
}

TResult<void, QString> WriteReport(const TCliArgs& args, const std::vector<TUnitWork>& units)
{
    std::vector<TUnitReport> reports;
    for (const TUnitWork& unit : units)
        reports.push_back(unit.report);
    try {
        if (IsStandardStream(args.reportFile))
            WriteStandardOutput(UnitReportJson(args.command, reports));
        else
            WriteFileOrFail(args.reportFile, UnitReportJson(args.command, reports));
    } catch (const TCliError& error) {
        const QString what = IsStandardStream(args.reportFile) ? QStringLiteral("the report:") : QStringLiteral("the report");
        return Failure(QStringLiteral("%1 %2").arg(what, error.message));
    }
    return {};
}

// What went wrong with the run's own files (the report, its progress, the
// traces): told after the summary, and the run fails for it.
QStringList OutputFailures(const TCliArgs& args, const std::vector<TUnitWork>& units, TProgressFile& progress)
{
    QStringList failures;
    for (const TUnitWork& unit : units)
        if (unit.trace.failure && !unit.trace.failure->isEmpty())
            failures << TerminalSafe(unit.port) + QStringLiteral(": ") + *unit.trace.failure;
    if (!progress.Failure().isEmpty())
        failures << progress.Failure();
    if (args.reportFile.isEmpty())
        return failures;
    if (const auto written = WriteReport(args, units); !written)
        failures << written.Reason();
    else
        progress.Remove();
    return failures;
}

void PrintSummary(const std::vector<TUnitWork>& units)
{
    PrintLine(QStringLiteral("Summary:"));
    for (const TUnitWork& unit : units)
        PrintLine(QStringLiteral("  ") + unit.summary);
}

} // namespace

int RunOnEachPort(const TCliArgs& args, const QStringList& ports, const TRunInputs& inputs, const TUnitJob& job,
                  const QStringList& closeFirst)
{
    const std::vector<TTraceTarget> traces = TraceTargetsFor(args, ports);
    const int threads = CheckRunBeforeAnyUnit(args, ports, traces, inputs);
    // Standard output carries the report, written whole at the end.
    if (IsStandardStream(args.reportFile))
        LinesToStandardError();
    const bool several = ports.size() > 1;
    TProgressFile progress(args.reportFile);
    std::vector<TUnitWork> units(static_cast<std::size_t>(ports.size()));
    for (std::size_t i = 0; i < units.size(); ++i) {
        TUnitWork& unit = units[i];
        unit.index = i;
        unit.port = ports[static_cast<int>(i)];
        unit.prefix = several ? TerminalSafe(unit.port) + QStringLiteral(": ") : QString();
        unit.showProgress = threads == 1;
        unit.trace = traces[i];
        unit.contact.closeFirst = closeFirst.contains(unit.port);
        unit.recordSoFar = [&progress, &unit] {
            unit.report.end = QDateTime::currentDateTime();
            progress.Add(unit.report);
        };
    }

    TInterruptGuard::AskFirst();
    RunInThreads(
        units.size(), threads, [&](std::size_t i) { RunUnit(job, units[i], several, progress); },
        [&](std::size_t i) { NotStarted(units[i]); });

    const QStringList outputFailures = OutputFailures(args, units, progress);
    if (several)
        PrintSummary(units);
    const auto failed = std::count_if(units.begin(), units.end(), [](const TUnitWork& unit) { return unit.error.has_value(); });
    // One error line: the unit's own with one unit, else the count, else
    // the last output that could not be written; the others before it as
    // warnings.
    QStringList warnings = outputFailures;
    if (failed == 0 && !warnings.isEmpty())
        warnings.removeLast();
    for (const QString& warning : warnings)
        PrintWarning(warning);
    if (!several && failed > 0)
        throw *units.front().error;
    const QString interrupted = TInterruptGuard::Asked() ? QStringLiteral("interrupted: ") : QString();
    if (failed > 0)
        Fail(ExitFailed, QStringLiteral("%1%2 of %3 units failed (see the summary)").arg(interrupted).arg(failed).arg(units.size()));
    if (!outputFailures.isEmpty())
        Fail(ExitFailed, outputFailures.back());
    return ExitOk;
}
