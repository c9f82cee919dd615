/*
 * Turns each unit's Get or Set outcome into an inventory row and writes it, and runs the inventory
 * command, which reads those rows back. Record writes a row, puts the kind of write into the
 * unit's report, and warns when the row was not written at once. The command opens the inventory
 * named by --inventory, or the default SQLite file beside the log, and refuses "none". It warns of
 * rows still queued, then picks its work from the operands: none lists every unit, "find
 * FIELD=VALUE" searches, one serial shows that unit. A failed read ends with ExitFailed, bad usage
 * with ExitBadInput.
 */
#include "CliInventory.h"

#include "CliError.h"
#include "Commands.h"
#include "FieldEdit.h"
#include "Output.h"

#include "params/RecordDiff.h"
#include "params/SetLog.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Fills only what the unit's work already knows; Time, Result, Changes and Record are left to the
// caller.
TInventoryRow RowOf(const TUnitWork& unit, const QString& kind)
{
    TInventoryRow row;
    row.Program = QString::fromLatin1(kSetLogCommandLine);
    row.Port = unit.port;
    row.Serial = unit.report.serial;
    row.Firmware = unit.report.firmware;
    row.Kind = kind;
    return row;
}

void Record(TInventory& inventory, TUnitWork& unit, const TInventoryRow& row)
{
    // An empty text means the write needs no warning.
    const TInventoryWritten written = inventory.Record(row);
    unit.report.inventory = InventoryWriteName(written.Kind);
    if (const QString text = InventoryWriteText(written); !text.isEmpty())
        PrintWarning(QStringLiteral("%1: %2").arg(unit.port, text));
}

QString TimeText(const QDateTime& time)
{
    // Converted to UTC, so the text ends in "Z" as in the example line.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// "2026-12-14T19:02:33.120Z  set: verified  (bench1, command line, /dev/ttyUSB0, firmware V2.6.3)"
QString RowLine(const TInventoryRow& row)
{
    // The whole line goes through TerminalSafe, because every field comes from a unit or from the
    // store.
    return TerminalSafe(QStringLiteral("%1  %2: %3  (%4, %5, %6, firmware %7)")
                            .arg(TimeText(row.Time), row.Kind, row.Result, row.Host, row.Program, row.Port, row.Firmware));
}

QJsonObject RowObject(const TInventoryRow& row)
{
    QJsonObject object;
    object[QStringLiteral("serial")] = row.Serial;
    object[QStringLiteral("time")] = TimeText(row.Time);
    object[QStringLiteral("host")] = row.Host;
    object[QStringLiteral("program")] = row.Program;
    object[QStringLiteral("port")] = row.Port;
    object[QStringLiteral("firmware")] = row.Firmware;
    object[QStringLiteral("kind")] = row.Kind;
    object[QStringLiteral("result")] = row.Result;
    object[QStringLiteral("changes")] = QJsonArray::fromStringList(row.Changes);
    // Only whether record bytes are stored is printed, never the bytes themselves.
    object[QStringLiteral("has_record")] = !row.Record.isEmpty();
    return object;
}

void PrintJson(const QJsonObject& object)
{
    // trimmed drops the newline that toJson ends its text with.
    PrintLine(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)).trimmed());
}

QJsonArray RowArray(const TInventoryRows& rows)
{
    QJsonArray list;
    for (const TInventoryRow& row : rows)
        list.append(RowObject(row));
    return list;
}

TInventoryRows Rows(const TInventory& inventory, const TInventoryRead& read)
{
    // Callers get rows only on success; a failed read ends the command here with the inventory's
    // URL and the reason.
    if (!read)
        Fail(ExitFailed, QStringLiteral("the inventory %1 cannot be read (%2)").arg(inventory.Url().Text(), read.Reason()));
    return read.Value();
}

// Each unit with its newest row.
int ListUnits(const TCliArgs& args, TInventory& inventory)
{
    const TInventoryRows rows = Rows(inventory, inventory.LastOfEachUnit());
    if (args.json) {
        PrintJson({{QStringLiteral("units"), RowArray(rows)}});
        return ExitOk;
    }
    QStringList lines;
    for (const TInventoryRow& row : rows)
        lines << TerminalSafe(row.Serial) + QStringLiteral("  ") + RowLine(row);
    // For example "1 unit" or "3 units"; an empty inventory still prints "0 units" and exits 0.
    lines << QStringLiteral("%1 unit%2").arg(rows.size()).arg(rows.size() == 1 ? "" : "s");
    PrintText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return ExitOk;
}

// One unit's rows, newest first, each with the fields it changed.
int ShowUnit(const TCliArgs& args, TInventory& inventory, const QString& serial)
{
    TInventoryRows rows = Rows(inventory, inventory.RowsOf(serial));
    // Unlike the list, no rows for a serial fails with exit status 1.
    if (rows.empty())
        Fail(ExitFailed, QStringLiteral("the inventory %1 has no row of SN %2").arg(inventory.Url().Text(), TerminalSafe(serial)));
    if (args.json) {
        PrintJson({{QStringLiteral("serial"), serial}, {QStringLiteral("rows"), RowArray(rows)}});
        return ExitOk;
    }
    QStringList lines;
    for (const TInventoryRow& row : rows) {
        lines << RowLine(row);
        for (const QString& change : row.Changes)
            lines << QStringLiteral("    ") + TerminalSafe(change);
    }
    PrintText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return ExitOk;
}

// The units whose newest stored record holds the value in the field, as
// show prints it. Secrets are not searched: the answer would tell them.
int FindUnits(const TCliArgs& args, TInventory& inventory, const QString& assignment)
{
    // eq <= 0 refuses both a missing '=' (indexOf gives -1) and an empty name ("=5" gives 0); an
    // empty value ("sn=") is allowed.
    const int eq = static_cast<int>(assignment.indexOf(QLatin1Char('=')));
    if (eq <= 0)
        Fail(ExitBadInput, QStringLiteral("inventory find needs FIELD=VALUE, not '%1'").arg(TerminalSafe(assignment)));
    const QString name = assignment.left(eq);
    const QString value = assignment.mid(eq + 1);
    CheckRecordFieldName(name);
    // CheckRecordFieldName throws for a name that is not a field, so FindField is only
    // dereferenced after that check.
    const TFieldInfo& field = *FindField(name);
    if (IsSecretField(field))
        Fail(ExitBadInput, QStringLiteral("%1 is a secret: inventory find does not search it").arg(name));
    TInventoryRows found;
    for (TInventoryRow& row : Rows(inventory, inventory.LastOfEachUnit(true))) {
        TParamRecord record{};
        // A stored record that does not parse is skipped without a word; a match needs VALUE
        // written exactly as PlainValue prints it.
        if (RecordFromBytes(row.Record, record) && PlainValue(record, field, false) == value)
            found.push_back(std::move(row));
    }
    if (args.json) {
        PrintJson({{QStringLiteral("field"), name}, {QStringLiteral("value"), value}, {QStringLiteral("units"), RowArray(found)}});
        return ExitOk;
    }
    QStringList lines;
    for (const TInventoryRow& row : found)
        lines << TerminalSafe(row.Serial) + QStringLiteral("  ") + RowLine(row);
    lines << QStringLiteral("%1 unit%2 with %3 = %4").arg(found.size()).arg(found.size() == 1 ? "" : "s").arg(name, TerminalSafe(value));
    PrintText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return ExitOk;
}

} // namespace

TInventoryUrl InventoryUrlOf(const TCliArgs& args)
{
    // With no --inventory, the inventory and the queue are the same file.
    if (args.inventory.isEmpty()) {
        TInventoryUrl url;
        url.Kind = TInventoryKind::Sqlite;
        url.Path = InventoryQueuePath(args);
        return url;
    }
    // The command line has refused a URL that does not parse.
    return ParseInventoryUrl(args.inventory).Value();
}

QString InventoryQueuePath(const TCliArgs& args)
{
    // For example, "--log /var/k/set.log" gives /var/k/ plus the inventory file name, and a bare
    // "set.log" gives the bare file name, since cleanPath removes "./".
    return QDir::cleanPath(QFileInfo(args.logFile).dir().filePath(QString::fromLatin1(kInventoryFileName)));
}

void RecordGet(TInventory& inventory, TUnitWork& unit, const TParamRecord& record)
{
    TInventoryRow row = RowOf(unit, QString::fromLatin1(kInventoryGet));
    row.Result = QString::fromLatin1(kInventoryRead);
    row.Record = RecordToBytes(record);
    Record(inventory, unit, row);
}

void RecordSet(TInventory& inventory, TUnitWork& unit, const TSetReport& report, const TParamRecord& sent)
{
    const TSetLogEntry& entry = report.LogEntry;
    TInventoryRow row = RowOf(unit, QString::fromLatin1(kInventorySet));
    // The log entry's serial and firmware replace what RowOf took from the unit's report; the
    // stored record is the one sent, not the one read back.
    row.Time = entry.time;
    row.Serial = entry.serial;
    row.Firmware = entry.firmware;
    row.Result = entry.result;
    row.Changes = entry.changes;
    row.Record = RecordToBytes(sent);
    Record(inventory, unit, row);
}

namespace cli_command {

int Inventory(const TCliArgs& args)
{
    TInventory inventory(InventoryUrlOf(args), InventoryQueuePath(args));
    // Kind None stores nothing, so there is nothing to read.
    if (inventory.Url().Kind == TInventoryKind::None)
        Fail(ExitBadInput, QStringLiteral("inventory needs an inventory to read, not --inventory none"));
    if (!inventory.OpenProblem().isEmpty())
        Fail(ExitFailed, QStringLiteral("the inventory %1 cannot be opened (%2)").arg(inventory.Url().Text(), inventory.OpenProblem()));
    // The warning names both the local queue file and the target URL.
    if (const int waiting = inventory.QueuedCount(); waiting > 0)
        PrintWarning(QStringLiteral("%1 row%2 still wait in %3 for %4")
                         .arg(waiting).arg(waiting == 1 ? "" : "s").arg(InventoryQueuePath(args), inventory.Url().Text()));
    const QStringList& operands = args.operands;
    if (operands.isEmpty())
        return ListUnits(args, inventory);
    // A first operand of "find" always means the search, never a serial.
    if (operands.first() == QLatin1String("find")) {
        if (operands.size() != 2)
            Fail(ExitBadInput, QStringLiteral("inventory find needs one FIELD=VALUE"));
        return FindUnits(args, inventory, operands.at(1));
    }
    // Anything other than exactly one operand is refused here.
    if (operands.size() != 1)
        Fail(ExitBadInput, QStringLiteral("inventory takes one serial number, or find FIELD=VALUE"));
    return ShowUnit(args, inventory, operands.first());
}

} // namespace cli_command
