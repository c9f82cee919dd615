#include "Commands.h"

#include "CliError.h"
#include "EachPort.h"
#include "FieldEdit.h"
#include "Output.h"
#include "RecordFile.h"
#include "RecordText.h"
#include "UnitReport.h"
#include "UnitSession.h"
#include "UnitsFile.h"

#include "params/BuildRules.h"
#include "params/ParamBackup.h"
#include "params/RecordCheck.h"
#include "params/SetLog.h"

#include <cstdio>

namespace {

int Info(const TCliArgs& args)
{
    return RunOnEachPort(args, args.ports, [&](TUnitWork& unit) {
        TUnitSession session(unit.port, args.line, unit.showProgress, unit.trace);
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
    CheckWritable(file);
    return RunOnEachPort(args, args.ports, [&](TUnitWork& unit) {
        TParamRecord record{};
        {
            TUnitSession session(unit.port, args.line, unit.showProgress, unit.trace);
            unit.report.firmware = session.Version();
            record = session.GetRecord();
            unit.report.serial = ShownValue(session.GetInfoAfterRecord(), Field("sn"));
        }
        WriteRecordFile(file, record);
        PrintLine(QStringLiteral("%1 (%2 bytes written to %3)")
                      .arg(QLatin1String(StatusGetSuccess)).arg(kParamRecordSize).arg(TerminalSafe(file)));
        return QString::fromLatin1(StatusGetSuccess);
    });
}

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

// Connects, keeps the unit's record in a backup file, sets the record as
// the window builds it from the same values (--force: as given), logs the
// set, verifies when asked, closes.
QString SetUnit(const TCliArgs& args, TUnitWork& unit, const TParamRecord& given)
{
    TParamRecord record = given;
    if (!args.force)
        ApplyBuildRules(record);
    const QString& prefix = unit.prefix;
    TUnitSession session(unit.port, args.line, unit.showProgress, unit.trace);
    unit.report.firmware = session.Version();
    const TParamRecord before = session.GetRecord();
    unit.report.serial = ShownValue(session.GetInfoAfterRecord(), Field("sn"));
    const TBackupResult backup =
        WriteBackup(args.backupDir, unit.report.serial, unit.port, before, QDateTime::currentDateTime());
    if (!backup)
        Fail(ExitFailed, QStringLiteral("%1: the unit's record cannot be kept: %2; nothing was sent")
                             .arg(unit.port, ReasonText(backup.Reason())));
    unit.report.backup = *backup;

    const TSetResult set = session.Set(record);
    const TSetVerdict verdict = VerdictOf(set);
    unit.report.verdict = StatusText(verdict);
    TSetLogEntry entry;
    entry.time = QDateTime::currentDateTime();
    entry.program = QString::fromLatin1(kSetLogCommandLine);
    entry.port = unit.port;
    entry.serial = unit.report.serial;
    entry.firmware = unit.report.firmware;
    entry.outcome = unit.report.verdict;
    entry.backup = *backup;
    entry.changes = DiffLines(before, record, false);
    const TSetLogResult logged = AppendSetLog(args.logFile, entry);
    if (verdict != TSetVerdict::Accepted)
        Fail(ExitFailed, QStringLiteral("%1: %2 (%3)").arg(unit.port, StatusText(verdict), ReasonText(set.Reason())));
    if (!logged)
        Fail(ExitFailed, QStringLiteral("%1: %2, but the set log %3 cannot be written (%4)")
                             .arg(unit.port, StatusText(verdict), args.logFile, logged.Reason().SystemText));
    PrintLine(prefix + StatusText(verdict));
    if (!args.verify)
        return StatusText(verdict);
    unit.report.verifyAsked = true;
    TParamRecord readBack{};
    try {
        readBack = session.GetRecord();
    } catch (const TCliError& error) {
        unit.report.verifyResult = QStringLiteral("not read");
        const QString head = unit.port + QStringLiteral(": ");
        QString message = error.message;
        if (message.startsWith(head))
            message.insert(head.size(), QStringLiteral("verify: "));
        Fail(error.status, message);
    }
    const QStringList differences = DiffLines(record, readBack, args.showSecrets);
    unit.report.differences = differences;
    unit.report.verifyResult = differences.isEmpty() ? QStringLiteral("same") : QStringLiteral("differs");
    QStringList lines;
    for (const QString& line : differences)
        lines << prefix + QStringLiteral("verify: ") + line;
    if (!lines.isEmpty())
        PrintText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (!differences.isEmpty())
        Fail(ExitFailed, QStringLiteral("%1: verify: the unit holds %2 field%3 other than sent (sent -> unit)")
                             .arg(unit.port).arg(differences.size()).arg(differences.size() == 1 ? "" : "s"));
    PrintLine(prefix + QStringLiteral("verify: the unit holds the record as sent"));
    return StatusText(verdict) + QStringLiteral(", verified");
}

int Set(const TCliArgs& args)
{
    const QString& file = args.operands.at(0);
    const TParamRecord record = ReadRecordFile(file);
    CheckFitToSend(args, record, file);
    return RunOnEachPort(args, args.ports, [&](TUnitWork& unit) { return SetUnit(args, unit, record); });
}

int Provision(const TCliArgs& args)
{
    const QString& file = args.operands.at(0);
    const TParamRecord base = ReadRecordFile(file);
    const std::vector<TUnitRow> rows = ReadUnitsFile(args.unitsFile);
    QStringList ports;
    for (const TUnitRow& row : rows)
        ports << row.port;
    return RunOnEachPort(args, ports, [&](TUnitWork& unit) {
        const TUnitRow& row = rows.at(static_cast<std::size_t>(ports.indexOf(unit.port)));
        TParamRecord record = base;
        // Judged before the port is opened: nothing goes to the unit.
        try {
            ApplyEdits(record, row.assignments, args.showSecrets);
        } catch (const TCliError& error) {
            Fail(error.status, QStringLiteral("%1: %2; nothing was sent").arg(unit.port, error.message));
        }
        CheckFitToSend(args, record, unit.port + QStringLiteral(": the record for this unit"));
        return SetUnit(args, unit, record);
    });
}

int Show(const TCliArgs& args)
{
    const QString& file = args.operands.at(0);
    const TParamRecord record = ReadRecordFile(file);
    const std::vector<TUnfitValue> unfit = UnfitValues(record);
    if (!unfit.empty())
        std::fprintf(stderr, "kestro-cli: warning: %s holds values the window cannot hold: %s\n",
                     TerminalSafe(file).toUtf8().constData(), UnfitValuesText(unfit).toUtf8().constData());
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

} // namespace

int RunCommand(const TCliArgs& args)
{
    static const std::vector<std::pair<const char*, int (*)(const TCliArgs&)>> commands = {
        {"info", Info}, {"get", Get},   {"set", Set},   {"provision", Provision},
        {"show", Show}, {"diff", Diff}, {"edit", Edit},
    };
    for (const auto& [name, run] : commands)
        if (args.command == QLatin1String(name))
            return run(args);
    Fail(ExitBadInput, QStringLiteral("unknown command '%1'").arg(args.command));
}
