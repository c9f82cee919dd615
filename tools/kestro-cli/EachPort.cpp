#include "EachPort.h"

#include "Output.h"
#include "RecordFile.h"
#include "RecordText.h"

#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

namespace {

// The reason of an error without its port, which the summary line names.
QString ReasonWithoutPort(const TCliError& error, const QString& port)
{
    QString reason = TerminalSafe(error.message);
    const QString head = TerminalSafe(port) + QStringLiteral(": ");
    return reason.startsWith(head) ? reason.mid(head.size()) : reason;
}

// The job on one unit, its outcome kept in the unit: nothing may leave a
// unit's thread but its result.
void RunUnit(const TUnitJob& job, TUnitWork& unit, bool several)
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
    } catch (const TCliError& error) {
        unit.error = error;
        unit.report.reason = ReasonWithoutPort(error, unit.port);
        unit.summary = unit.prefix + QStringLiteral("FAILED, ") + unit.report.reason;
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
}

// Runs run(i) for each i below count, on `threads` threads taking the next
// one as they finish; on this thread alone when threads is 1.
void RunInThreads(std::size_t count, int threads, const std::function<void(std::size_t)>& run)
{
    if (threads == 1) {
        for (std::size_t i = 0; i < count; ++i)
            run(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(QThread::create([&] {
            for (std::size_t i = next++; i < count; i = next++)
                run(i);
        }));
        workers.back()->start();
    }
    for (const auto& worker : workers)
        worker->wait();
}

void WriteReport(const TCliArgs& args, const std::vector<TUnitWork>& units)
{
    if (args.reportFile.isEmpty())
        return;
    std::vector<TUnitReport> reports;
    for (const TUnitWork& unit : units)
        reports.push_back(unit.report);
    WriteFileOrFail(args.reportFile, UnitReportJson(args.command, reports));
}

// The summary of a run on several units, and its one error line when any failed.
int EndWithSummary(const std::vector<TUnitWork>& units)
{
    PrintLine(QStringLiteral("Summary:"));
    for (const TUnitWork& unit : units)
        PrintLine(QStringLiteral("  ") + unit.summary);
    const auto failed = std::count_if(units.begin(), units.end(), [](const TUnitWork& unit) { return unit.error.has_value(); });
    if (failed > 0)
        Fail(ExitFailed, QStringLiteral("%1 of %2 units failed (see the summary)").arg(failed).arg(units.size()));
    return ExitOk;
}

} // namespace

int RunOnEachPort(const TCliArgs& args, const QStringList& ports, const TUnitJob& job)
{
    // A report that could not be written is known before any unit is asked.
    if (!args.reportFile.isEmpty())
        CheckWritable(args.reportFile);
    const bool several = ports.size() > 1;
    const int threads = std::min<int>(args.jobs > 0 ? args.jobs : static_cast<int>(ports.size()),
                                      static_cast<int>(ports.size()));
    std::vector<TUnitWork> units;
    for (const QString& port : ports)
        units.push_back({port, several ? TerminalSafe(port) + QStringLiteral(": ") : QString(), threads == 1,
                         TraceTargetFor(args, port, several), {}, {}, std::nullopt});

    RunInThreads(units.size(), threads, [&](std::size_t i) { RunUnit(job, units[i], several); });

    WriteReport(args, units);
    if (several)
        return EndWithSummary(units);
    if (units.front().error)
        throw *units.front().error;
    return ExitOk;
}
