#include "Commands.h"

#include "CliError.h"
#include "FieldEdit.h"
#include "RecordFile.h"
#include "RecordText.h"
#include "UnitSession.h"

#include <cstdio>
#include <functional>

namespace {

void Print(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The work on one unit. Its output lines start with prefix: nothing with one
// port, "PORT: " with several. It returns what the summary line says of a
// success, and throws TCliError (naming the port) for a failure.
using TUnitJob = std::function<QString(const QString& port, const QString& prefix)>;

// Runs the job on each port in turn. With one port its failure is the
// command's error; with several every port is tried, a summary line per port
// ends the output and the failures are counted in one error line.
int RunOnEachPort(const TCliArgs& args, const TUnitJob& job)
{
    if (args.ports.size() == 1) {
        job(args.ports.front(), QString());
        return ExitOk;
    }
    QStringList summary;
    int failed = 0;
    for (const QString& port : args.ports) {
        const QString prefix = TerminalSafe(port) + QStringLiteral(": ");
        try {
            summary << prefix + QStringLiteral("ok, ") + job(port, prefix);
        } catch (const TCliError& error) {
            ++failed;
            // Errors name their port; the summary line names it already.
            QString reason = TerminalSafe(error.message);
            if (reason.startsWith(prefix))
                reason = reason.mid(prefix.size());
            summary << prefix + QStringLiteral("FAILED, ") + reason;
            // Seen as it happens, not only at the end of a long row of units.
            Print(summary.back());
        }
    }
    Print(QStringLiteral("Summary:"));
    for (const QString& line : summary)
        Print(QStringLiteral("  ") + line);
    if (failed > 0)
        Fail(ExitFailed, QStringLiteral("%1 of %2 units failed (see the summary)").arg(failed).arg(args.ports.size()));
    return ExitOk;
}

int Info(const TCliArgs& args)
{
    const bool several = args.ports.size() > 1;
    return RunOnEachPort(args, [&](const QString& port, const QString&) {
        TUnitSession session(port, args.line);
        const TDeviceInfo info = session.GetInfo();
        if (several)
            Print(QStringLiteral("[%1]").arg(TerminalSafe(port)));
        Print(QStringLiteral("firmware_version = %1").arg(TerminalSafe(session.Version())));
        for (const TFieldInfo& field : AllFields())
            if (field.block == TFieldBlock::DeviceInfo && field.kind != TFieldKind::Reserved)
                Print(QStringLiteral("%1 = %2").arg(QLatin1String(field.name), ShownValue(info, field)));
        return QStringLiteral("firmware %1, sn %2")
            .arg(TerminalSafe(session.Version()), ShownValue(info, Field("sn")));
    });
}

int Get(const TCliArgs& args)
{
    const QString& file = args.operands.at(0);
    CheckWritable(file);
    TParamRecord record{};
    {
        TUnitSession session(args.ports.front(), args.line);
        record = session.GetRecord();
        session.GetInfoAfterRecord();
    }
    WriteRecordFile(file, record);
    Print(QStringLiteral("%1 (%2 bytes written to %3)")
              .arg(QLatin1String(StatusGetSuccess)).arg(kParamRecordSize).arg(TerminalSafe(file)));
    return ExitOk;
}

int Set(const TCliArgs& args)
{
    const TParamRecord record = ReadRecordFile(args.operands.at(0));
    return RunOnEachPort(args, [&](const QString& port, const QString& prefix) {
        TUnitSession session(port, args.line);
        const TSetResult result = session.Set(record);
        const TSetVerdict verdict = result.Verdict;
        if (verdict != TSetVerdict::Accepted)
            Fail(ExitFailed, QStringLiteral("%1: %2 (%3)").arg(port, StatusText(verdict), ReasonText(result.Reason)));
        Print(prefix + StatusText(verdict));
        if (!args.verify)
            return StatusText(verdict);
        TParamRecord readBack{};
        try {
            readBack = session.GetRecord();
        } catch (const TCliError& error) {
            const QString head = port + QStringLiteral(": ");
            QString message = error.message;
            if (message.startsWith(head))
                message.insert(head.size(), QStringLiteral("verify: "));
            Fail(error.status, message);
        }
        const QStringList differences = DiffLines(record, readBack, args.showSecrets);
        for (const QString& line : differences)
            Print(prefix + QStringLiteral("verify: ") + line);
        if (!differences.isEmpty())
            Fail(ExitFailed, QStringLiteral("%1: verify: the unit holds %2 field%3 other than sent (sent -> unit)")
                                 .arg(port).arg(differences.size()).arg(differences.size() == 1 ? "" : "s"));
        Print(prefix + QStringLiteral("verify: the unit holds the record as sent"));
        return StatusText(verdict) + QStringLiteral(", verified");
    });
}

int Show(const TCliArgs& args)
{
    const TParamRecord record = ReadRecordFile(args.operands.at(0));
    if (args.json)
        Print(ShowJson(record, args.showSecrets));
    else
        for (const QString& line : ShowLines(record, args.showSecrets))
            Print(line);
    return ExitOk;
}

int Diff(const TCliArgs& args)
{
    const TParamRecord a = ReadRecordFile(args.operands.at(0));
    const TParamRecord b = ReadRecordFile(args.operands.at(1));
    const QStringList lines = DiffLines(a, b, args.showSecrets);
    for (const QString& line : lines)
        Print(line);
    return lines.isEmpty() ? ExitOk : ExitFailed;
}

int Edit(const TCliArgs& args)
{
    const QString& file = args.operands.at(0);
    TParamRecord record = ReadRecordFile(file);
    const QByteArray tail = ReadFileTail(file);
    const QStringList changes = ApplyEdits(record, args.operands.mid(1), args.showSecrets);
    if (changes.isEmpty()) {
        Print(QStringLiteral("%1: no field changed; the file is as it was").arg(TerminalSafe(file)));
        return ExitOk;
    }
    WriteRecordFile(file, record, tail);
    for (const QString& line : changes)
        Print(line);
    return ExitOk;
}

} // namespace

int RunCommand(const TCliArgs& args)
{
    static const std::vector<std::pair<const char*, int (*)(const TCliArgs&)>> commands = {
        {"info", Info}, {"get", Get}, {"set", Set}, {"show", Show}, {"diff", Diff}, {"edit", Edit},
    };
    for (const auto& [name, run] : commands)
        if (args.command == QLatin1String(name))
            return run(args);
    Fail(ExitBadInput, QStringLiteral("unknown command '%1'").arg(args.command));
}
