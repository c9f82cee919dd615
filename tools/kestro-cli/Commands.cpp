#include "Commands.h"

#include "CliError.h"
#include "CliInventory.h"
#include "EachPort.h"
#include "FieldEdit.h"
#include "InterruptGuard.h"
#include "Output.h"
#include "RecordFile.h"
#include "RecordText.h"
#include "RunChecks.h"
#include "UnitReport.h"
#include "UnitSession.h"
#include "UnitsFile.h"

#include "link/Exchanges.h"
#include "link/ports/PortName.h"
#include "link/SerialLine.h"
#include "params/BuildRules.h"
#include "params/ParamBackup.h"
#include "params/RecordCheck.h"
#include "params/SetLog.h"
#include "platform/System.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace cli_command {

int Info(const TCliArgs& args)
{
    return RunOnEachPort(args, args.ports, {}, [&](TUnitWork& unit) {
        TUnitSession session(unit.port, args.line, unit.showProgress, unit.trace, args.retries, &unit.contact);
        unit.report.firmware = session.Version();
        const TDeviceInfo info = session.GetInfo();
        unit.report.serial = ShownValue(info, Field("sn"));
        // One unit's lines stay together among those of the others.
        QStringList lines;
        if (!unit.prefix.isEmpty())
            lines << QStringLiteral("[%1]").arg(TerminalSafe(unit.port));
        lines << QStringLiteral("firmware_version = %1").arg(TerminalSafe(session.Version()));
        for (const TFieldInfo& field : AllFields())
            if (field.block == TFieldBlock::DeviceInfo && field.kind != TFieldKind::Reserved)
                lines << QStringLiteral("%1 = %2").arg(QLatin1String(field.name), ShownValue(info, field));
        PrintText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        return QStringLiteral("firmware %1, sn %2").arg(TerminalSafe(session.Version()), unit.report.serial);
    });
}

int Get(const TCliArgs& args)
{
    const QString& file = args.operands.at(0);
    const bool toOutput = IsStandardStream(file);
    if (toOutput && IsStandardStream(args.reportFile))
        Fail(ExitBadInput, QStringLiteral("get - and --report - would both write to standard output"));
    if (toOutput)
        LinesToStandardError();
    else
        CheckWritable(file);
    TInventory inventory(InventoryUrlOf(args), InventoryQueuePath(args));
    return RunOnEachPort(args, args.ports, {}, [&](TUnitWork& unit) {
        TParamRecord record{};
        {
            TUnitSession session(unit.port, args.line, unit.showProgress, unit.trace, args.retries, &unit.contact);
            unit.report.firmware = session.Version();
            record = session.GetRecord();
            unit.report.serial = ShownValue(session.GetInfoAfterRecord(), Field("sn"));
        }
        RecordGet(inventory, unit, record);
        if (toOutput)
            WriteStandardOutput(RecordToBytes(record));
        else
            WriteRecordFile(file, record);
        PrintLine(QStringLiteral("%1 (%2 bytes written to %3)")
                      .arg(QLatin1String(StatusGetSuccess))
                      .arg(kParamRecordSize)
                      .arg(toOutput ? QStringLiteral("standard output") : TerminalSafe(file)));
        return QString::fromLatin1(StatusGetSuccess);
    });
}

}  // namespace cli_command

namespace {

// Refuses a record with values the window cannot hold (a file that is no
// parameter record sets a unit's line speed and switch command to garbage)
// unless --force.
void CheckFitToSend(const TCliArgs& args, const TParamRecord& record, const QString& what)
{
    const std::vector<TUnfitValue> unfit = UnfitValues(record);
    if (unfit.empty() || args.force)
        return;
    Fail(ExitBadInput, QStringLiteral("%1 holds values the window cannot hold (%2); nothing was sent "
                                      "(--force sends it anyway)")
                           .arg(what, UnfitValuesText(unfit)));
}

// What the report says of the read-back; the fields the unit holds
// otherwise, as "verify: name: sent -> unit" lines.
void ReportReadBack(const TCliArgs& args, TUnitWork& unit, const TParamRecord& sent, const TSetReport& report)
{
    unit.report.verifyAsked = args.verify;
    if (!args.verify || report.Outcome == TSetOutcome::NotSent)
        return;
    if (!report.ReadBack) {
        unit.report.verifyResult = QStringLiteral("not read");
        return;
    }
    unit.report.differences = DiffLines(sent, *report.ReadBack, args.showSecrets);
    unit.report.verifyResult = unit.report.differences.isEmpty() ? QStringLiteral("same") : QStringLiteral("differs");
    if (report.Outcome != TSetOutcome::Differs)
        return;
    QStringList lines;
    for (const QString& line : unit.report.differences)
        lines << unit.prefix + QStringLiteral("verify: ") + line;
    PrintText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// What the serial number given with a record says: the unit the values came
// from (a backup's), or the unit expected on the port (a units file's sn
// column, --expect-sn).
enum class TValuesFrom { AnotherUnit, ExpectedUnit };

// Why a Set failed: its status text and reason, or for a unit that accepted
// the record and holds other values, how many.
QString FailureText(const TUnitWork& unit, const TSetReport& report, TValuesFrom from)
{
    if (report.Outcome == TSetOutcome::Differs && report.Verdict == TSetVerdict::Accepted) {
        const auto count = unit.report.differences.size();
        return QStringLiteral("verify: the unit holds %1 field%2 other than sent (sent -> unit)")
            .arg(count)
            .arg(count == 1 ? "" : "s");
    }
    if (report.Reason.Kind == TSetReasonKind::NotReadBack)
        return QStringLiteral("%1: %2").arg(LogResult(report), ReasonText(report.Reason.Link));
    const QString reason = ReasonText(report.Reason);
    // The status text says "timeout" also where the link went while the
    // verdict was awaited: the reason alone tells what happened.
    const TReasonKind linkKind = report.Reason.Link.Kind;
    if (report.Verdict == TSetVerdict::NoReply && report.Outcome == TSetOutcome::Unknown
        && (linkKind == TReasonKind::PortDisappeared || linkKind == TReasonKind::ConnectionClosed
            || linkKind == TReasonKind::NetworkError))
        return QStringLiteral("no verdict: %1").arg(reason);
    if (report.Reason.Kind == TSetReasonKind::Cancelled && TInterruptGuard::Asked())
        return QStringLiteral("interrupted; nothing was sent; the close request was sent");
    if (report.Reason.Kind == TSetReasonKind::GuardDeclined && from == TValuesFrom::ExpectedUnit)
        return QStringLiteral("nothing was sent: the unit on %1 is SN %2, not SN %3 as expected (--force sets it anyway)")
            .arg(report.Reason.Guard.Port, report.Reason.Guard.UnitSerial, report.Reason.Guard.ValuesSerial);
    if (report.Reason.Kind == TSetReasonKind::GuardDeclined)
        return reason + QStringLiteral(" (--force sets them anyway)");
    return report.Status.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(report.Status, reason);
}

// Connects and runs the Set transaction: what the unit holds read and kept in
// a new backup file before anything is sent, the unit guard (values from
// another unit go only with --force), the record, the verdict, the read-back
// (not with --no-verify), the log line; closes. Verified is a
// success, and accepted when no read-back was asked for; everything else
// (accepted, not read back among it) fails the unit. The inventory gets the
// Set's row, whatever became of it.
QString SetUnit(const TCliArgs& args, TInventory& inventory, TUnitWork& unit, const TParamRecord& record,
                const QString& valuesFrom = {}, TValuesFrom from = TValuesFrom::AnotherUnit)
{
    TUnitSession session(unit.port, args.line, unit.showProgress, unit.trace, args.retries, &unit.contact);
    unit.report.firmware = session.Version();
    TSetRequest request;
    request.Record = record;
    request.ValuesFromSerial = valuesFrom;
    request.Verify = args.verify;
    TSetFiles files;
    files.BackupFolder = args.backupDir;
    files.LogPath = args.logFile;
    files.Program = QString::fromLatin1(kSetLogCommandLine);
    TSetHooks hooks;
    hooks.AskGuard = [&args](const TGuardQuestion&) { return args.force; };
    // Written ahead: a run killed while the verdict is awaited leaves this
    // unit's line in REPORT.progress, naming its backup.
    hooks.FrameLeaving = [&unit](const TSetReport& sofar) {
        TUnitReport& entry = unit.report;
        entry.serial = TerminalSafe(sofar.UnitSerial);
        entry.backup = sofar.BackupPath;
        entry.result = QString::fromLatin1(kVerdictPending);
        entry.pending = entry.mayBeInConfigMode = true;
        unit.recordSoFar();
        entry.pending = entry.mayBeInConfigMode = false;
    };
    const TSetReport report = session.Set(request, files, hooks);

    unit.report.serial = TerminalSafe(report.UnitSerial);
    unit.report.backup = report.BackupPath;
    unit.report.verdict = RecordedVerdict(report);
    unit.report.result = LogResult(report);
    RecordSet(inventory, unit, report, record);
    if (!report.LogNote.isEmpty())
        PrintWarning(report.LogNote);
    // With the read-back asked for, only what was read back as sent is a
    // success: a unit that went silent after its verdict may not hold it.
    const bool success = report.Outcome == TSetOutcome::Verified
        || (report.Outcome == TSetOutcome::Accepted && !args.verify);
    // What the unit said comes first, then what the read-back found.
    if (success || report.Verdict == TSetVerdict::Accepted) {
        const QString reason = success ? ReasonText(report.Reason) : QString();
        PrintLine(unit.prefix + (reason.isEmpty() ? report.Status : QStringLiteral("%1 (%2)").arg(report.Status, reason)));
    }
    ReportReadBack(args, unit, record, report);
    if (!success)
        Fail(ExitFailed, QStringLiteral("%1: %2").arg(unit.port, FailureText(unit, report, from)));
    // The read-back's answer stands also when the log line could not be written.
    if (report.Outcome == TSetOutcome::Verified)
        PrintLine(unit.prefix + QStringLiteral("verify: the unit holds the record as sent"));
    if (report.LogFailure)
        Fail(ExitFailed, QStringLiteral("%1: %2, but %3").arg(unit.port, report.Status, ReasonText(*report.LogFailure)));
    return report.Status + QStringLiteral(", ") + unit.report.result;
}

// The record as the window builds it from the same values; --force: as given.
TParamRecord AsTheWindowBuildsIt(const TCliArgs& args, TParamRecord record)
{
    if (!args.force)
        ApplyBuildRules(record);
    return record;
}

}  // namespace

namespace cli_command {

int Set(const TCliArgs& args)
{
    const QString& file = args.operands.at(0);
    const TParamRecord record = ReadRecordFile(file);
    CheckFitToSend(args, record, file);
    const TParamRecord sent = AsTheWindowBuildsIt(args, record);
    TInventory inventory(InventoryUrlOf(args), InventoryQueuePath(args));
    return RunOnEachPort(args, args.ports, {{file}, true}, [&](TUnitWork& unit) {
        return SetUnit(args, inventory, unit, sent, args.expectSerial, TValuesFrom::ExpectedUnit);
    });
}

// A backup goes back to its unit byte for byte: the unit held it as it is.
int Restore(const TCliArgs& args)
{
    const QString& file = args.operands.at(0);
    const TParamRecord record = ReadRecordFile(file);
    const QString unit = UnitOfBackupName(QFileInfo(file).fileName());
    if (unit.isEmpty() && !args.force)
        Fail(ExitBadInput, QStringLiteral("%1: the name does not say which unit it came from "
                                          "(SERIAL-YYYYMMDD-HHMMSS.par); nothing was sent (--force sets it anyway)")
                               .arg(TerminalSafe(file)));
    TInventory inventory(InventoryUrlOf(args), InventoryQueuePath(args));
    return RunOnEachPort(args, args.ports, {{file}, true},
                         [&](TUnitWork& work) { return SetUnit(args, inventory, work, record, unit); });
}

}  // namespace cli_command

namespace {

// One unit of a provisioning run: the record it gets, and how that differs
// from BASE ("name: old -> new").
struct TUnitPlan {
    TParamRecord record;
    QStringList changes;
};

// Every unit's record, judged before any port is opened, so the same bad
// input is refused the same way with one unit or many: a column that names
// no field (a typo would set nothing where its cells are empty), a refused
// value, a record the window cannot hold.
std::vector<TUnitPlan> PlanUnits(const TCliArgs& args, const TParamRecord& base, const TUnitsFile& units)
{
    for (const QString& column : units.columns) {
        if (column == QLatin1String("port") || column == QLatin1String(kExpectedSerialColumn))
            continue;
        try {
            CheckRecordFieldName(column);
        } catch (const TCliError& error) {
            Fail(error.status, QStringLiteral("%1: column '%2': %3; nothing was sent").arg(args.unitsFile, column, error.message));
        }
    }
    std::vector<TUnitPlan> plans;
    for (const TUnitRow& row : units.rows) {
        const QString where = RowPlace(args.unitsFile, row);
        TUnitPlan plan{base, {}};
        try {
            ApplyEdits(plan.record, row.assignments, args.showSecrets);
        } catch (const TCliError& error) {
            Fail(error.status, QStringLiteral("%1 (%2): %3; nothing was sent").arg(where, row.port, error.message));
        }
        CheckFitToSend(args, plan.record, QStringLiteral("%1: the record for %2").arg(where, row.port));
        plan.record = AsTheWindowBuildsIt(args, plan.record);
        plan.changes = DiffLines(base, plan.record, args.showSecrets);
        plans.push_back(plan);
    }
    return plans;
}

// Whether a local port's device is there now (a path, or a port the system
// lists); a remote port is only known once connected to.
bool PortIsThere(const QString& port)
{
    if (PortKindOf(port).IsRemote())
        return true;
    const QString device = PortDeviceName(port);
    if (QFileInfo::exists(PortDevicePath(device)))
        return true;
    const auto listed = SystemSerialPorts();
    return std::any_of(listed.begin(), listed.end(), [&](const auto& entry) { return PortDeviceName(entry.first) == device; });
}

// --dry-run: what each unit would get, after every check a real run makes
// before its first port, and whether each port is there (exit status 1 when
// one is not: a real run would fail that unit).
int ShowPlans(const TCliArgs& args, const QStringList& ports, const std::vector<TUnitPlan>& plans, const TRunInputs& inputs)
{
    CheckRunBeforeAnyUnit(args, ports, TraceTargetsFor(args, ports), inputs);
    QStringList lines;
    int missing = 0;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const QString& port = ports.at(static_cast<int>(i));
        const QString prefix = TerminalSafe(port) + QStringLiteral(": ");
        if (!PortIsThere(port)) {
            lines << prefix + QStringLiteral("the port does not exist (%1)").arg(TerminalSafe(PortDevicePath(PortDeviceName(port))));
            ++missing;
        }
        if (plans[i].changes.isEmpty())
            lines << prefix + QStringLiteral("BASE as it is");
        for (const QString& change : plans[i].changes)
            lines << prefix + change;
    }
    lines << QStringLiteral("dry run: %1 unit%2 checked; no port was opened, nothing was sent or written")
                 .arg(plans.size()).arg(plans.size() == 1 ? "" : "s");
    PrintText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (missing > 0)
        Fail(ExitFailed, QStringLiteral("dry run: %1 of %2 ports do not exist").arg(missing).arg(plans.size()));
    return ExitOk;
}

// The rows to run: every row, or with --retry-failed those of the units
// the earlier report or progress file names as failed or pending (and with
// a progress file those it does not name: they never ended), with the ports
// that get the close request before their switch command.
struct TRowsToRun {
    std::vector<std::size_t> rows;
    QStringList closeFirst;
};

TRowsToRun RowsToRun(const TCliArgs& args, const TUnitsFile& units)
{
    TRowsToRun run;
    if (args.retryFailed.isEmpty()) {
        for (std::size_t i = 0; i < units.rows.size(); ++i)
            run.rows.push_back(i);
        return run;
    }
    QFile file(args.retryFailed);
    if (!file.open(QIODevice::ReadOnly))
        Fail(ExitBadInput, QStringLiteral("%1: cannot be read (%2)").arg(args.retryFailed, file.errorString()));
    const auto earlier = UnitsToRetry(file.readAll());
    if (!earlier)
        Fail(ExitBadInput, QStringLiteral("%1: %2").arg(args.retryFailed, earlier.Reason()));
    QStringList named;
    for (const TUnitToRetry& unit : earlier->units) {
        if (std::none_of(units.rows.begin(), units.rows.end(), [&](const TUnitRow& row) { return row.port == unit.port; }))
            Fail(ExitBadInput, QStringLiteral("%1 names port %2, which %3 does not; nothing was sent")
                                   .arg(args.retryFailed, unit.port, args.unitsFile));
        named << unit.port;
        if (unit.closeFirst)
            run.closeFirst << unit.port;
    }
    for (std::size_t i = 0; i < units.rows.size(); ++i) {
        const QString& port = units.rows[i].port;
        if (named.contains(port) || (earlier->unnamedToo && !earlier->named.contains(port)))
            run.rows.push_back(i);
    }
    return run;
}

}  // namespace

namespace cli_command {

int Provision(const TCliArgs& args)
{
    const QString& file = args.operands.at(0);
    const TParamRecord base = ReadRecordFile(file);
    const TUnitsFile units = ReadUnitsFile(args.unitsFile);
    const std::vector<TUnitPlan> plans = PlanUnits(args, base, units);
    const TRowsToRun toRun = RowsToRun(args, units);
    const std::vector<std::size_t>& rows = toRun.rows;
    if (rows.empty()) {
        PrintLine(QStringLiteral("%1: no unit failed; nothing to do").arg(TerminalSafe(args.retryFailed)));
        return ExitOk;
    }
    QStringList ports;
    std::vector<TUnitPlan> chosen;
    for (const std::size_t row : rows) {
        ports << units.rows[row].port;
        chosen.push_back(plans[row]);
    }
    TRunInputs inputs{{file, args.unitsFile}, true};
    if (!args.retryFailed.isEmpty())
        inputs.files << args.retryFailed;
    if (args.dryRun)
        return ShowPlans(args, ports, chosen, inputs);
    TInventory inventory(InventoryUrlOf(args), InventoryQueuePath(args));
    return RunOnEachPort(args, ports, inputs, [&](TUnitWork& unit) {
        return SetUnit(args, inventory, unit, chosen.at(unit.index).record, units.rows.at(rows.at(unit.index)).expectedSerial,
                       TValuesFrom::ExpectedUnit);
    }, toRun.closeFirst);
}

// The close request alone, for a unit left in configuration mode: no switch
// command, no reply awaited.
int Close(const TCliArgs& args)
{
    return RunOnEachPort(args, args.ports, {}, [&](TUnitWork& unit) {
        SendCloseRequestAlone(unit.port, args.line, unit.trace);
        const QString sent = QStringLiteral("close request sent (%1)").arg(CloseRequestText());
        PrintLine(unit.prefix + sent);
        return sent;
    });
}

int Show(const TCliArgs& args)
{
    const QString& file = args.operands.at(0);
    const TParamRecord record = ReadRecordFile(file);
    const std::vector<TUnfitValue> unfit = UnfitValues(record);
    if (!unfit.empty())
        PrintWarning(QStringLiteral("%1 holds values the window cannot hold: %2").arg(file, UnfitValuesText(unfit)));
    if (args.json)
        PrintLine(ShowJson(record, args.showSecrets));
    else
        PrintText(ShowLines(record, args.showSecrets).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return ExitOk;
}

int Diff(const TCliArgs& args)
{
    const TParamRecord a = ReadRecordFile(args.operands.at(0));
    const TParamRecord b = ReadRecordFile(args.operands.at(1));
    const QStringList lines = DiffLines(a, b, args.showSecrets);
    for (const QString& line : lines)
        PrintLine(line);
    return lines.isEmpty() ? ExitOk : ExitFailed;
}

int Edit(const TCliArgs& args)
{
    const QString& file = args.operands.at(0);
    CheckWritable(file);
    TParamRecord record = ReadRecordFile(file);
    const QByteArray tail = ReadFileTail(file);
    QStringList changes;
    try {
        changes = ApplyEdits(record, args.operands.mid(1), args.showSecrets);
    } catch (const TCliError& error) {
        Fail(error.status, error.message + QStringLiteral("; nothing was changed"));
    }
    if (changes.isEmpty()) {
        PrintLine(QStringLiteral("%1: no field changed; the file is as it was").arg(TerminalSafe(file)));
        return ExitOk;
    }
    WriteRecordFile(file, record, tail);
    for (const QString& line : changes)
        PrintLine(line);
    return ExitOk;
}

}  // namespace cli_command

int RunCommand(const TCliArgs& args)
{
    if (const TCommandRun run = CommandRun(args.command))
        return run(args);
    Fail(ExitBadInput, QStringLiteral("unknown command '%1'").arg(args.command));
}
