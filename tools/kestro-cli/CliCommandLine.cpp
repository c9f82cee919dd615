/*
 * Turns the program's arguments into a TCliArgs and builds its help texts, both driven by the
 * command table. Each command's entry gives the option groups it accepts, its operand counts,
 * whether it talks to a unit and on how many ports, its help text and the function that runs it.
 * ParseCommandLine sets the defaults and lets Scan split the arguments into operands and options,
 * applying each option as soon as it is read. It then handles --version and help, finds the
 * command and runs CheckOptions, CheckPorts and CheckOperands in that order. Any error goes
 * through UsageError, which does not return.
 */
#include "CliCommandLine.h"

#include "CliError.h"
#include "Commands.h"
#include "RunChecks.h"

#include "link/ports/PortName.h"
#include "link/WireFrame.h"
#include "params/ParamBackup.h"
#include "inventory/InventoryUrl.h"
#include "params/SetLog.h"

#include <vector>

namespace {

// Each value is a distinct bit, so a command's entry ORs the ones it accepts and CheckOptions
// tests them with &. TValueOption uses the zero value, TFlag{}, to mark the line options, which no
// command lists.
enum TFlag : unsigned {
    FlagVerify = 1,
    FlagJson = 2,
    FlagShowSecrets = 4,
    FlagForce = 8,
    FlagReport = 16,     // --report FILE
    FlagSetFiles = 32,   // --backup-dir DIR, --log FILE
    FlagUnits = 64,      // --units FILE
    FlagDryRun = 128,    // --dry-run
    FlagExpectSerial = 256,   // --expect-sn SN
    FlagInventory = 512,      // --inventory URL
};

// One row per command. Parsing reads the counts, flags and talksToUnit/manyPorts, ProgramHelp and
// CommandHelp read the texts, and CommandRun hands out run.
struct TCommandEntry {
    const char* name;
    // The part before " [" is used as the operands in the "needs" message, and the part before
    // "[--" is the short form in the program help. For "diff" ("A B [--show-secrets]") that gives
    // "A B" both times.
    const char* synopsis;   // what follows the command's name
    // CheckOperands refuses fewer operands than this. An entry with 0 never fails that check.
    int minOperands;
    int maxOperands;        // -1: no upper bound
    unsigned flags;         // TFlag values the command takes
    // When set, the command takes --port and the line options, gets the default port when none is
    // given, and shows "[line options]" in its usage line.
    bool talksToUnit;
    // Only counts when talksToUnit is set: without it, CheckPorts refuses more than one --port.
    bool manyPorts;         // runs on several --port at once
    // CommandHelp upper-cases its first letter and ends it with a full stop. ProgramHelp prints it
    // as it stands.
    const char* summary;
    // Printed verbatim after the usage line. Each text ends in a newline, or is empty for help,
    // and CommandHelp trims the end.
    const char* details;
    TCommandRun run;        // null: help, which the program answers itself
};

// The function-local static is built once, on first use, and lives until the program ends, so the
// pointers FindCommand returns stay valid. The order here is the order of the program help's
// command list.
const std::vector<TCommandEntry>& Commands()
{
    // Provision is the only entry with FlagUnits. CheckOptions therefore demands --units for it
    // alone, CheckPorts refuses --port for it, and --retry-failed, whose flag is FlagUnits, is
    // accepted only there.
    static const std::vector<TCommandEntry> commands = {
        {"info", "[--report FILE]", 0, 0, FlagReport, true, true,
         "connect, print the firmware version and the device information, close",
         "Connects to the unit (switch command, connect reply), asks for its device\n"
         "information and prints one 'name = value' line each for the firmware version\n"
         "and the device information fields, then sends the close request so the unit\n"
         "goes back to transmit mode. With several --port options the units are asked\n"
         "at the same time and a one-line summary per port ends the output.\n",
         cli_command::Info},
        {"get", "FILE [--report FILE] [--inventory URL]", 1, 1, FlagReport | FlagInventory, true, false,
         "read the unit's parameter record into a parameter file",
         "Connects, reads the unit's 690-byte parameter record and its device information\n"
         "(the window's Get), closes, and writes the record to FILE: 690 bytes, the whole\n"
         "file or nothing (an existing FILE is only replaced once the new one is complete;\n"
         "anything but a regular file there is refused). FILE - writes the record to\n"
         "standard output, and the lines go to standard error. Takes one --port.\n",
         cli_command::Get},
        {"set", "FILE [--expect-sn SN] [--no-verify] [--force] [--report FILE] [--show-secrets]", 1, 1,
         FlagVerify | FlagShowSecrets | FlagForce | FlagReport | FlagSetFiles | FlagExpectSerial | FlagInventory, true, true,
         "write a parameter file into the unit, read it back and print the outcome",
         "Reads FILE (its first 690 bytes; a shorter file, or one with values the\n"
         "window cannot hold, is refused before anything is sent unless --force),\n"
         "connects, reads what the unit holds and its device information, keeps that\n"
         "record in a new backup file (--backup-dir, default backups/; readable by you\n"
         "only, written whole before anything is sent: if it cannot be, nothing is\n"
         "sent), sends the record the window builds from the file (the window's Read\n"
         "from file and Set: with protocol QWIX the centres go as UDP and\n"
         "max_packet_len as at most 992), waits for the unit's verdict, reads the\n"
         "record back (not with --no-verify; also when no verdict came) and prints the\n"
         "outcome: verified, accepted (with --no-verify), accepted, not read back (the\n"
         "read-back failed: the unit may not hold the record), refused, differs (every\n"
         "field that differs as 'verify: name: sent -> unit'), unknown (the frame left\n"
         "and no verdict came) or not sent. Adds a line to the set log (--log, default\n"
         "kestro-log.csv) and closes. With several --port options the units get the\n"
         "file at the same time and a one-line summary per port ends the output.\n"
         "With --expect-sn SN a unit with another serial number gets nothing (its\n"
         "reason names both; --force sets it anyway).\n"
         "Exit status 0 for verified, and for accepted with --no-verify; 1 for the\n"
         "others, accepted, not read back among them.\n",
         cli_command::Set},
        {"restore", "BACKUP.par [--no-verify] [--force] [--report FILE]", 1, 1,
         FlagVerify | FlagShowSecrets | FlagForce | FlagReport | FlagSetFiles | FlagInventory, true, false,
         "set a backup back onto the unit it was taken from",
         "Sets the record of a backup file, byte for byte as the unit held it, as set\n"
         "does (a backup of what the unit holds now first, the verdict, the read-back,\n"
         "the log line). The backup's name says which unit it came from\n"
         "(SERIAL-YYYYMMDD-HHMMSS.par): on a unit with another serial number nothing is\n"
         "sent unless --force, and so for a file whose name names no unit.\n",
         cli_command::Restore},
        {"provision", "BASE --units UNITS.csv [--retry-failed REPORT] [--dry-run] [--no-verify] [--force] [--report FILE]", 1, 1,
         FlagVerify | FlagShowSecrets | FlagForce | FlagReport | FlagSetFiles | FlagUnits | FlagDryRun | FlagInventory,
         true, true,
         "set many units at once, each with BASE plus its own values",
         "UNITS.csv has a header line: a column 'port' and columns named after fields\n"
         "(device_id, sms_number, center1_port, ...); each further line is one unit: its\n"
         "port and its own values (an empty cell keeps BASE's value); a column 'sn' may\n"
         "give the serial number of the unit expected on the port: another unit there\n"
         "gets nothing (its reason names both; --force sets it anyway). Blanks around a\n"
         "cell are dropped (keep them inside quotes), lines of empty cells are skipped,\n"
         "and lines may end in CRLF, LF or CR. Every unit gets BASE with its values\n"
         "applied with the checks of edit. Everything is checked before any port is\n"
         "opened, and any problem stops the run with nothing sent (exit status 2): a\n"
         "column that names no field, a refused value (named with the file's line),\n"
         "a record the window cannot hold, an output that cannot be written or is one\n"
         "of the input files, two ports that are one device. Then, for the units, at\n"
         "most --jobs at a time, as set does: connect, back up the unit's record, set,\n"
         "read back, close. With --report each unit's entry is also added to\n"
         "REPORT.progress as it ends (one JSON object a line), until the whole report\n"
         "replaces it; before a set frame leaves, the unit's line there says 'sent,\n"
         "verdict pending', so a run killed outright leaves a line for every unit it\n"
         "may have changed. An existing REPORT.progress is never replaced: the run is\n"
         "refused. A first Ctrl-C, SIGTERM, SIGHUP or SIGQUIT ends the exchanges under way\n"
         "(a set frame on its way still gets its verdict), closes the units, starts no\n"
         "other, and still writes the log lines and the report; a second one closes\n"
         "the units at once. --dry-run checks all of it, opens no port and prints\n"
         "what each unit would get that BASE does not hold ('PORT: name: BASE's value\n"
         "-> the unit's') and names each port that does not exist; exit status 0, 1\n"
         "when a port does not exist, 2 for what a real run would refuse.\n"
         "--retry-failed REPORT works only on the units that failed in that earlier\n"
         "report (its entries with outcome 'failed'); REPORT may also be the\n"
         "REPORT.progress of a run that did not end: then its failed and pending units\n"
         "and those it does not name are run. A unit the earlier run may have left in\n"
         "configuration mode (its switch command went out and no close request is\n"
         "known to have reached it) gets the close request before its switch command.\n",
         cli_command::Provision},
        {"close", "[--report FILE]", 0, 0, FlagReport, true, true,
         "send the close request alone, to bring a unit back from configuration mode",
         "Opens the port, sends the close request (AA 02 06 00 B2 BB) without the switch\n"
         "command, closes the port and prints what it sent. A unit left in configuration\n"
         "mode (its connect answer came too late or was lost, or a run was killed while\n"
         "it was connected) goes back to transmit mode by it; some units answer no switch\n"
         "command while in configuration mode, and only this brings them back. The unit\n"
         "sends no reply to it, so nothing tells which mode it was in. A unit in\n"
         "transmit mode passes the six bytes on to its centres as data: send it only to\n"
         "a unit that may be in configuration mode. With several --port options each\n"
         "port gets it and a one-line summary per port ends the output.\n",
         cli_command::Close},
        {"show", "FILE [--json] [--show-secrets]", 1, 1, FlagJson | FlagShowSecrets, false, false,
         "print a parameter file, one 'name = value' line per field",
         "Prints every field of the record in record order, as the window shows it:\n"
         "numbers in decimal, addresses dotted, list choices by their item text, flags\n"
         "as 1 or 0, patterns as hex text. ppp_password and sim_pin are shown as\n"
         "asterisks unless --show-secrets is given. Control characters in texts are\n"
         "written as \\xNN. --json prints one JSON object instead. Values the window\n"
         "cannot hold are named in a warning on standard error.\n",
         cli_command::Show},
        {"diff", "A B [--show-secrets]", 2, 2, FlagShowSecrets, false, false,
         "print the fields that differ between two parameter files",
         "Prints 'name: value-in-A -> value-in-B' for every field whose bytes differ;\n"
         "where the shown values are equal the differing bytes are added in hex.\n"
         "Exit status 0 when the files hold the same record, 1 when they differ.\n",
         cli_command::Diff},
        {"edit", "FILE NAME=VALUE... [--show-secrets]", 2, -1, FlagShowSecrets, false, false,
         "change fields of a parameter file with the window's checks",
         "Sets each named field to VALUE with the checks the window makes: the ranges of\n"
         "its exit checks, the address test, text lengths and characters as the window's\n"
         "fields take them, and the fit of a number in its field (a start interval of\n"
         "99999 passes the range check but not the 2-byte field). Lists take an item\n"
         "text or a position, flags 1/0 or on/off, patterns hex text. If any value is\n"
         "refused nothing is written and the first refused value is named with the\n"
         "reason; otherwise FILE is rewritten whole (bytes after the first 690 kept)\n"
         "with the record the window builds from the values (protocol=QWIX also sets\n"
         "the centres to UDP and max_packet_len to at most 992).\n",
         cli_command::Edit},
        {"inventory", "[SN | find FIELD=VALUE] [--json] [--inventory URL]", 0, 2, FlagJson | FlagInventory, false, false,
         "list the units of the inventory, one unit's Gets and Sets, or the units holding a value",
         "The inventory holds a row for every Get and Set that get, set, restore,\n"
         "provision and the window made: the time (UTC), the PC's host name, the\n"
         "program, the port, the unit's serial number and firmware, the result (a Get's\n"
         "is 'read', a Set's the set log's result column), the fields the Set changed\n"
         "and the record read or sent. Without an operand it lists each unit with its\n"
         "newest row; with SN, that unit's rows, newest first, each with the fields it\n"
         "changed; 'find FIELD=VALUE' lists the units whose newest stored record holds\n"
         "VALUE in FIELD, as show prints it (ppp_password and sim_pin are not searched).\n"
         "--json prints one JSON object instead. The dial-up password and the SIM PIN\n"
         "are never shown. --inventory URL names the inventory: an SQLite file\n"
         "(sqlite:PATH or a plain path) or postgresql://USER@HOST:PORT/DATABASE (the\n"
         "password from PGPASSWORD or ~/.pgpass, never from the command line); by default\n"
         "kestro-inventory.sqlite in the current folder. Rows that wait in the local\n"
         "queue for a shared inventory are sent first.\n",
         cli_command::Inventory},
        {"help", "[COMMAND]", 0, 1, 0, false, false, "show the help of the program or of a command", "", nullptr},
    };
    return commands;
}

// A linear, case-sensitive match on the whole name. "Info" or "inf" finds nothing and gives
// nullptr.
const TCommandEntry* FindCommand(const QString& name)
{
    for (const TCommandEntry& entry : Commands())
        if (name == QLatin1String(entry.name))
            return &entry;
    return nullptr;
}

}  // namespace

// Returns nullptr both for an unknown name and for "help", whose entry has no run function. A
// caller cannot tell the two apart by the result alone.
TCommandRun CommandRun(const QString& command)
{
    const TCommandEntry* entry = FindCommand(command);
    return entry ? entry->run : nullptr;
}

namespace {

// Adds the hint to the message and hands it to Fail with ExitBadInput. Because this is
// [[noreturn]], the helpers below may end in it without returning a value.
[[noreturn]] void UsageError(const QString& message)
{
    Fail(ExitBadInput, message + QStringLiteral(" (see kestro-cli --help)"));
}

// Only the exact texts "1" and "2" are accepted, so " 2" or "2.0" is refused.
TStopBits StopBitsOf(const QString& value)
{
    if (value == QLatin1String("1"))
        return TStopBits::One;
    if (value == QLatin1String("2"))
        return TStopBits::Two;
    UsageError(QStringLiteral("--stopbits takes 1 or 2, not '%1'").arg(value));
}

// The comparison ignores case through toLower. names and parities are parallel, so "Even" gives
// index 2 and TParity::Even. An unknown text gives -1, and UsageError stops before parities is
// indexed with it.
TParity ParityOf(const QString& value)
{
    static const QStringList names = {"none", "odd", "even"};
    static const TParity parities[] = {TParity::None, TParity::Odd, TParity::Even};
    const auto index = names.indexOf(value.toLower());
    if (index < 0)
        UsageError(QStringLiteral("--parity takes none, odd or even, not '%1'").arg(value));
    return parities[index];
}

// Compares the value with the decimal text of each supported rate, so "09600" or "9600 " matches
// nothing. When nothing matches, the loop has collected every rate's text for the message.
std::uint32_t BaudOf(const QString& value)
{
    QStringList texts;
    for (const std::uint32_t baud : BaudRates()) {
        texts << QString::number(baud);
        if (value == texts.back())
            return baud;
    }
    UsageError(QStringLiteral("--baud takes one of %1, not '%2'").arg(texts.join(", "), value));
}

QString SwitchTextOf(const QString& value)
{
    // An empty switch command sends nothing and only waits out the connect.
    if (value.isEmpty())
        UsageError(QStringLiteral("--switch needs 1 to %1 characters").arg(SwitchCommandLength));
    // Length is counted in UTF-16 units, so the accepted range is 1 to SwitchCommandLength
    // characters.
    if (value.size() > SwitchCommandLength)
        UsageError(QStringLiteral("--switch takes at most %1 characters, not %2").arg(SwitchCommandLength).arg(value.size()));
    // Each character must have a code of at most 0xFF, so it fits in one byte.
    for (const QChar c : value)
        if (c.unicode() > 0xFF)
            UsageError(QStringLiteral("--switch takes only single-byte characters"));
    return value;
}

// An option that takes a value. apply checks the text, stores it into TCliArgs and calls
// UsageError on bad input. ScanOption counts a zero flag as a line option (lineOptionGiven). Any
// other flag is recorded in commandOptions for CheckOptions to test against the command.
struct TValueOption {
    const char* name;
    TFlag flag;   // 0: a line option
    void (*apply)(TCliArgs&, const QString&);
};

// toInt leaves ok false for an empty text or one that is not a number. Together with the bounds,
// this accepts 0 to 100 inclusive.
int RetriesOf(const QString& value)
{
    bool ok = false;
    const int retries = value.toInt(&ok);
    if (!ok || retries < 0 || retries > 100)
        UsageError(QStringLiteral("--retries takes a number from 0 to 100, not '%1'").arg(value));
    return retries;
}

// The accepted range is 1 to kMostJobs inclusive. 0 is refused just as text is.
int JobsOf(const QString& value)
{
    bool ok = false;
    const int jobs = value.toInt(&ok);
    if (!ok || jobs < 1 || jobs > kMostJobs)
        UsageError(QStringLiteral("--jobs takes a number of units from 1 to %1, not '%2'").arg(kMostJobs).arg(value));
    return jobs;
}

// Only an empty value is refused here, as "--report=" would give. Whether the path can be used is
// not checked at this point.
QString FileNameOf(const char* option, const QString& value)
{
    if (value.isEmpty())
        UsageError(QStringLiteral("%1 needs a file name").arg(QLatin1String(option)));
    return value;
}

// A static table like Commands(). The lambdas capture nothing, so they convert to the plain
// function pointer in TValueOption.
const std::vector<TValueOption>& ValueOptions()
{
    static const std::vector<TValueOption> options = {
        {"--port", TFlag{}, [](TCliArgs& a, const QString& v) {
             // ScanOption's "=" split can pass an empty value, which is refused here.
             if (v.isEmpty())
                 UsageError(QStringLiteral("--port needs a port name"));
             // Duplicates are found by comparing the exact text already stored in a.ports.
             if (a.ports.contains(v))
                 UsageError(QStringLiteral("port %1 is given twice").arg(v));
             // The parse result only decides whether the name is accepted, and its
             // Reason().Setting fills the message. The stored port is the text v as typed.
             if (const auto name = ParsePortName(v); !name)
                 UsageError(QStringLiteral("--port %1: %2").arg(v, name.Reason().Setting));
             a.ports << v;
         }},
        {"--baud", TFlag{}, [](TCliArgs& a, const QString& v) { a.line.Baud = BaudOf(v); }},
        {"--stopbits", TFlag{}, [](TCliArgs& a, const QString& v) { a.line.StopBits = StopBitsOf(v); }},
        {"--parity", TFlag{}, [](TCliArgs& a, const QString& v) { a.line.Parity = ParityOf(v); }},
        {"--switch", TFlag{}, [](TCliArgs& a, const QString& v) { a.line.SwitchText = SwitchTextOf(v); }},
        {"--jobs", TFlag{}, [](TCliArgs& a, const QString& v) { a.jobs = JobsOf(v); }},
        {"--retries", TFlag{}, [](TCliArgs& a, const QString& v) { a.retries = RetriesOf(v); }},
        {"--retry-failed", FlagUnits, [](TCliArgs& a, const QString& v) { a.retryFailed = FileNameOf("--retry-failed", v); }},
        {"--report", FlagReport, [](TCliArgs& a, const QString& v) { a.reportFile = FileNameOf("--report", v); }},
        {"--backup-dir", FlagSetFiles, [](TCliArgs& a, const QString& v) { a.backupDir = FileNameOf("--backup-dir", v); }},
        {"--log", FlagSetFiles, [](TCliArgs& a, const QString& v) { a.logFile = FileNameOf("--log", v); }},
        {"--inventory", FlagInventory, [](TCliArgs& a, const QString& v) {
             // As with --port, the URL is only checked here, and the text as given is what is
             // stored.
             if (const auto url = ParseInventoryUrl(v); !url)
                 UsageError(QStringLiteral("--inventory: %1").arg(url.Reason()));
             a.inventory = v;
         }},
        {"--units", FlagUnits, [](TCliArgs& a, const QString& v) { a.unitsFile = FileNameOf("--units", v); }},
        {"--expect-sn", FlagExpectSerial, [](TCliArgs& a, const QString& v) {
             // An empty value is refused here. CheckPorts later allows a serial number only with
             // at most one port.
             if (v.isEmpty())
                 UsageError(QStringLiteral("--expect-sn needs a serial number"));
             a.expectSerial = v;
         }},
        {"--trace", TFlag{}, [](TCliArgs& a, const QString& v) {
             // ScanOption takes the next argument as the value even when it starts with '-', so
             // "--trace -" reaches here with "-".
             if (v.isEmpty())
                 UsageError(QStringLiteral("--trace needs a file name, or - for standard error"));
             a.tracePath = v;
         }},
    };
    return options;
}

// A boolean option: finding its name sets the TCliArgs member it points to. Giving it twice only
// sets it true again. flag names the commands that may take it.
struct TFlagOption {
    const char* name;
    TFlag flag;
    bool TCliArgs::*member;
};

// --verify and --no-verify share FlagVerify but set separate members, so CheckOptions can see that
// both were given.
const std::vector<TFlagOption>& FlagOptions()
{
    static const std::vector<TFlagOption> options = {
        {"--verify", FlagVerify, &TCliArgs::verifyGiven},
        {"--no-verify", FlagVerify, &TCliArgs::noVerify},
        {"--json", FlagJson, &TCliArgs::json},
        {"--show-secrets", FlagShowSecrets, &TCliArgs::showSecrets},
        {"--force", FlagForce, &TCliArgs::force},
        {"--dry-run", FlagDryRun, &TCliArgs::dryRun},
    };
    return options;
}

// An exact match on the name part before any "=". No abbreviation matches.
const TValueOption* FindValueOption(const QString& name)
{
    for (const TValueOption& option : ValueOptions())
        if (name == QLatin1String(option.name))
            return &option;
    return nullptr;
}

// The whole argument is matched, "=" included, so "--json=1" finds nothing here and ends as an
// unknown option.
const TFlagOption* FindFlagOption(const QString& name)
{
    for (const TFlagOption& option : FlagOptions())
        if (name == QLatin1String(option.name))
            return &option;
    return nullptr;
}

// What the arguments name, before any command's rules are checked.
struct TScanned {
    QStringList positional;       // the command and its operands
    QStringList commandOptions;   // value options only some commands take (--report, ...)
    QStringList valueOptions;     // every value option given, to refuse one given twice
    bool lineOptionGiven = false; // --port, --baud, ...: only commands that talk to a unit take them
};

// Reads the option at arguments[i] into args, and its value, which moves i
// past it: "--opt VALUE" and "--opt=VALUE" are the same.
void ScanOption(const QStringList& arguments, int& i, TCliArgs& args, TScanned& scanned)
{
    const QString& arg = arguments[i];
    // Checked before the "=" split, so "--help=x" is not matched here. Its name part "--help" is
    // no value option, and "--help=x" is no flag option, so it is refused as unknown.
    if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
        args.help = true;
        return;
    }
    if (arg == QLatin1String("--version")) {
        args.version = true;
        return;
    }
    // "--baud=9600" splits at the first "=" into "--baud" and "9600". With no "=", the name is the
    // whole argument and the value comes from the next one.
    const int eq = static_cast<int>(arg.indexOf(QLatin1Char('=')));
    const QString name = eq < 0 ? arg : arg.left(eq);
    if (const TValueOption* option = FindValueOption(name)) {
        QString value;
        if (eq >= 0)
            value = arg.mid(eq + 1);
        else if (i + 1 < arguments.size())
            value = arguments[++i];
        else
            UsageError(QStringLiteral("%1 needs a value").arg(name));
        // Only --port names one of several; any other given twice would
        // silently keep the last.
        if (name != QLatin1String("--port") && scanned.valueOptions.contains(name))
            UsageError(QStringLiteral("%1 is given twice").arg(name));
        // Recorded before apply runs, so the duplicate check sees each name from its first
        // occurrence on.
        scanned.valueOptions << name;
        option->apply(args, value);
        // Line options are kept out of commandOptions, because their zero flag would make
        // CheckOptions refuse them for every command.
        if (option->flag == TFlag{})
            scanned.lineOptionGiven = true;
        else
            scanned.commandOptions << name;
        return;
    }
    if (const TFlagOption* option = FindFlagOption(arg)) {
        // Sets the member of args that the stored pointer-to-member names.
        args.*option->member = true;
        return;
    }
    // Any other argument that starts with '-', such as "-x" or "--json=1", ends here.
    UsageError(QStringLiteral("unknown option %1").arg(arg));
}

// Options may stand anywhere; "--" ends them, and "-" is an operand.
TScanned Scan(const QStringList& arguments, TCliArgs& args)
{
    // i is passed to ScanOption by reference, so a value taken from the next argument is skipped.
    // For "set --port com2 a.par", i goes from 1 to 2 inside ScanOption, and the operands are
    // "set" and "a.par".
    TScanned scanned;
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // "-" stays an operand, as in "get -". After "--", every argument, even "--help", is an
        // operand.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-"))
            scanned.positional << arg;
        else if (arg == QLatin1String("--"))
            optionsEnded = true;
        else
            ScanOption(arguments, i, args, scanned);
    }
    return scanned;
}

// "help [COMMAND]": the help of the program or of that command.
TCliArgs AsHelpRequest(TCliArgs args)
{
    // Takes a copy and rewrites it. "help set" gives command "set" with no operands and help set,
    // while a bare "help" leaves command empty, which asks for the program help.
    if (args.operands.size() > 1)
        UsageError(QStringLiteral("help takes at most one command"));
    args.help = true;
    // value(0) yields an empty string when there is no operand.
    args.command = args.operands.value(0);
    args.operands.clear();
    // An empty command is not looked up, so a bare "help" passes.
    if (!args.command.isEmpty() && !FindCommand(args.command))
        UsageError(QStringLiteral("unknown command '%1'").arg(args.command));
    return args;
}

// Flag options are tested by their member's value and value options by whether their name was
// scanned. Either one outside entry.flags is refused, naming the command.
void CheckOptions(const TCommandEntry& entry, const TCliArgs& args, const TScanned& scanned)
{
    for (const TFlagOption& option : FlagOptions())
        if (args.*option.member && !(entry.flags & option.flag))
            UsageError(QStringLiteral("%1 does not take %2").arg(args.command, QLatin1String(option.name)));
    for (const TValueOption& option : ValueOptions())
        if (scanned.commandOptions.contains(QLatin1String(option.name)) && !(entry.flags & option.flag))
            UsageError(QStringLiteral("%1 does not take %2").arg(args.command, QLatin1String(option.name)));
    // Only provision carries FlagUnits, so --units FILE is required for it alone.
    if ((entry.flags & FlagUnits) && args.unitsFile.isEmpty())
        UsageError(QStringLiteral("%1 needs --units FILE").arg(args.command));
    // Both members were set by separate options, which is how this contradiction can be seen.
    if (args.verifyGiven && args.noVerify)
        UsageError(QStringLiteral("--verify and --no-verify contradict each other"));
}

// A command that talks to a unit gets the default port when none is given.
void CheckPorts(const TCommandEntry& entry, TCliArgs& args, const TScanned& scanned)
{
    // Provision reads its ports from the units file, so any --port is refused for it.
    if ((entry.flags & FlagUnits) && !args.ports.isEmpty())
        UsageError(QStringLiteral("%1 takes its ports from the units file, not from --port").arg(args.command));
    // lineOptionGiven covers every zero-flag option, so a file command also refuses --jobs,
    // --retries and --trace.
    if (!entry.talksToUnit && scanned.lineOptionGiven)
        UsageError(QStringLiteral("%1 works on files and takes no port or line options").arg(args.command));
    // The default port is added only when no --port was given, and never for provision.
    if (entry.talksToUnit && !(entry.flags & FlagUnits) && args.ports.isEmpty())
        args.ports << DefaultLineSettings().PortText;
    // Runs after the default is added, so the count is final. "get --port a --port b" is refused,
    // while set may take both.
    if (entry.talksToUnit && !entry.manyPorts && args.ports.size() > 1)
        UsageError(QStringLiteral("%1 takes one --port").arg(args.command));
    // Applies to any command. Set is manyPorts, so this is what limits --expect-sn to one unit.
    // Provision has no ports here, so it passes.
    if (!args.expectSerial.isEmpty() && args.ports.size() > 1)
        UsageError(QStringLiteral("--expect-sn takes one --port"));
}

// For "diff a", count 1 is below 2, and the synopsis "A B [--show-secrets]" cut at " [" gives
// "diff needs A B". For "get a b", the message is "get takes 1 operand, not 2". maxOperands -1, as
// for edit, sets no upper limit.
void CheckOperands(const TCommandEntry& entry, const TCliArgs& args)
{
    const int count = static_cast<int>(args.operands.size());
    if (count < entry.minOperands)
        UsageError(QStringLiteral("%1 needs %2").arg(args.command, QString::fromLatin1(entry.synopsis).section(QStringLiteral(" ["), 0, 0)));
    if (entry.maxOperands >= 0 && count > entry.maxOperands)
        UsageError(QStringLiteral("%1 takes %2 operand%3, not %4")
                       .arg(args.command).arg(entry.maxOperands).arg(entry.maxOperands == 1 ? "" : "s").arg(count));
}

} // namespace

TCliArgs ParseCommandLine(const QStringList& arguments)
{
    // The defaults are set before Scan, so any option read from the arguments overrides them.
    TCliArgs args;
    args.line = DefaultLineSettings();
    args.backupDir = QString::fromLatin1(kBackupFolderName);
    args.logFile = QString::fromLatin1(kSetLogFileName);
    const TScanned scanned = Scan(arguments, args);
    // "get --version" shows the version as "--version" does; a stray word does not.
    if (args.version && !scanned.positional.isEmpty() && !FindCommand(scanned.positional.front()))
        UsageError(QStringLiteral("--version takes no operand, not '%1'").arg(scanned.positional.front()));
    if (args.version)
        return args;
    // Only --help or -h may stand without a command, which asks for the program help.
    if (scanned.positional.isEmpty()) {
        if (args.help)
            return args;
        UsageError(QStringLiteral("no command given"));
    }
    args.command = scanned.positional.front();
    args.operands = scanned.positional.mid(1);
    const TCommandEntry* entry = FindCommand(args.command);
    if (!entry)
        UsageError(QStringLiteral("unknown command '%1'").arg(args.command));
    // Checked before args.help, so "help" is turned into a help request even when --help is also
    // given.
    if (args.command == QLatin1String("help"))
        return AsHelpRequest(args);
    // "COMMAND --help" returns with the command set for its help, before any option, port or
    // operand check, so "set --help --json" is accepted.
    if (args.help)
        return args;
    CheckOptions(*entry, args, scanned);
    // Verification is on unless --no-verify was given. CheckOptions has already refused it for
    // commands without FlagVerify.
    args.verify = !args.noVerify;
    // Ports are checked after the option rules, and operands last, so a bad option is the error
    // reported first.
    CheckPorts(*entry, args, scanned);
    CheckOperands(*entry, args);
    return args;
}

// "  --baud N              115200 (default), ...": an option and its
// description, wrapped under the description column.
QString OptionHelp(const QString& option, const QString& description)
{
    // Descriptions start at column 24, and a line is broken before a word would take it past 88
    // characters.
    constexpr int kColumn = 24;
    constexpr int kWidth = 88;
    const QStringList words = description.split(QLatin1Char(' '));
    // The indented option is padded to 23 characters plus one space, so the text ends exactly at
    // the description column when the option fits.
    QString text = (QStringLiteral("  ") + option).leftJustified(kColumn - 1) + QLatin1Char(' ');
    int lineStart = 0;
    for (int i = 0; i < words.size(); ++i) {
        // fresh is true right after an indent, at the start of the text or after a break, so no
        // space goes before the first word of a line.
        const bool fresh = text.size() == lineStart + kColumn;
        // A single word longer than the width is still put on a line of its own, because a fresh
        // line never breaks.
        if (!fresh && text.size() + 1 + words[i].size() > lineStart + kWidth) {
            text += QLatin1Char('\n');
            lineStart = static_cast<int>(text.size());
            text += QString(kColumn, QLatin1Char(' '));
        } else if (!fresh) {
            text += QLatin1Char(' ');
        }
        text += words[i];
    }
    return text + QLatin1Char('\n');
}

// The line speeds, fastest first.
QString BaudOptionHelp()
{
    // The default rate gets " (default)". The last rate is joined with " or ", so rates x, y and z
    // read "x, y or z".
    QStringList speeds;
    for (const std::uint32_t baud : BaudRates())
        speeds << QString::number(baud) + (baud == DefaultLineSettings().Baud ? QStringLiteral(" (default)") : QString());
    const QString last = speeds.takeLast();
    return OptionHelp(QStringLiteral("--baud N"), speeds.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last);
}

// The port names, a kind of port each.
QString PortOptionHelp()
{
    // Lists one "PREFIXHOST:PORT description, " for each remote kind. The trailing ", " runs into
    // "anything else" in the sentence below.
    QString kinds;
    for (const TPortKind& kind : PortKinds())
        if (kind.IsRemote())
            kinds += QStringLiteral("%1HOST:PORT %2, ").arg(kind.Prefix(), QLatin1String(kind.Description));
    return OptionHelp(QStringLiteral("--port NAME"),
                      QStringLiteral("port to use: com1..com4 name the first four serial ports, %1anything else is "
                                     "the port's own name or path (default com1); give it several times to run info "
                                     "or set on several units at the same time")
                          .arg(kinds));
}

QString ProgramHelp()
{
    // Lists each command's name and operands, cut before the first "[--", with the summary at
    // column 28. Text of 28 characters or more gets the summary on its own line. For example,
    // "inventory [SN | find FIELD=VALUE]" has 33 characters and so takes two lines, while "info",
    // whose synopsis is only options, shows as its name alone.
    QString text = QStringLiteral(
        "Usage: kestro-cli [--port NAME]... [LINE OPTION]... COMMAND ...\n"
        "Configures a cellular serial data unit (DTU) from the command line, with the same\n"
        "link and parameter files as the Kestro window. It speaks English whatever the\n"
        "system's language, as scripts read what it writes.\n\n"
        "Commands:\n");
    for (const TCommandEntry& entry : Commands()) {
        // The options each command takes are in its own help.
        const QString synopsis = QString::fromLatin1(entry.synopsis).section(QStringLiteral("[--"), 0, 0).trimmed();
        const QString left = QStringLiteral("%1 %2").arg(QLatin1String(entry.name), synopsis).trimmed();
        if (left.size() >= 28)
            text += QStringLiteral("  %1\n  %2%3\n").arg(left, QString(28, QLatin1Char(' ')), QLatin1String(entry.summary));
        else
            text += QStringLiteral("  %1%2\n").arg(left.leftJustified(28), QLatin1String(entry.summary));
    }
    // The two-string arg fills %1 with the port help and %2 with the baud help in one pass, then
    // the number fills %3, the lowest marker left.
    text += QStringLiteral(
        "\nLine options for info, get, set, restore, provision and close, as the window's serial panel (no settings file is read):\n"
        "%1"
        "  --retries N           connect again, up to N more times, to a unit that did not\n"
        "                        answer the switch command (default 0)\n"
        "  --jobs N              work on at most N units at the same time, 1 to %3 (a signal\n"
        "                        closes at most that many at once); default: all, at most\n"
        "                        64, and fewer when the open-file limit, ulimit -n, allows\n"
        "                        fewer: about 8 open files a unit\n"
        "%2"
        "  --stopbits 1|2        stop bits (default 1)\n"
        "  --parity none|odd|even  parity (default none)\n"
        "  --switch TEXT         switch command, at most 6 characters (default ++++++)\n"
        "  --trace FILE          write every byte sent and received, every frame taken or\n"
        "                        dropped and every wait into FILE (- for standard error,\n"
        "                        which carries no data);\n"
        "                        with several --port, FILE.PORT each (on standard error\n"
        "                        each line starts with the port)\n"
        "\nOther options:\n"
        "  --no-verify           set, provision, restore: do not read the record back after\n"
        "                        the set (--verify, reading it back, is the default)\n"
        "  --force               set, provision: send a record with values the window cannot\n"
        "                        hold, as it stands in the file; restore: set a backup onto a\n"
        "                        unit whose serial number its name does not give\n"
        "  --report FILE         info, get, set, provision, restore, close: write a JSON report, one object\n"
        "                        per unit (- for standard output; the lines then go to\n"
        "                        standard error)\n"
        "  --backup-dir DIR      set, provision, restore: where each unit's record is kept before the\n"
        "                        set (default backups)\n"
        "  --log FILE            set, provision, restore: the CSV log a line per set is added to\n"
        "                        (default kestro-log.csv)\n"
        "  --inventory URL       get, set, provision, restore, inventory: where each Get and\n"
        "                        Set is recorded: an SQLite file (sqlite:PATH or a path), a\n"
        "                        shared postgresql://USER@HOST:PORT/DATABASE (password from\n"
        "                        PGPASSWORD or ~/.pgpass), or none (default\n"
        "                        kestro-inventory.sqlite beside the --log file)\n"
        "  --units FILE          provision: the units, one CSV line each\n"
        "  --expect-sn SN        set: the serial number of the unit on the port; another\n"
        "                        unit gets nothing (--force sets it anyway)\n"
        "  --retry-failed REPORT\n"
        "                        provision: only the units that failed in that earlier\n"
        "                        report or REPORT.progress; a unit it may have left in\n"
        "                        configuration mode gets the close request first\n"
        "  --dry-run             provision: check everything and print what each unit would\n"
        "                        get; no port is opened, nothing is written\n"
        "  --json                show: print one JSON object\n"
        "  --show-secrets        show ppp_password and sim_pin in clear (show, diff, edit, and\n"
        "                        set's read-back); otherwise they read ********\n"
        "  -h, --help            show this text; 'kestro-cli help COMMAND' or\n"
        "                        'kestro-cli COMMAND --help' shows a command's\n"
        "  --version             show the version\n\n"
        "Exit status: 0 success (a set verified, or accepted with --no-verify); 1 a port cannot\n"
        "be opened, a unit does not answer, a set is refused, differs, unknown, not sent or\n"
        "accepted and not read back, diff finds a difference, the output cannot be written;\n"
        "2 bad usage or bad input (unreadable, short or unfit file, refused value, a target\n"
        "that is no regular file). Errors are one line on standard error.\n")
                .arg(PortOptionHelp(), BaudOptionHelp())
                .arg(kMostJobs);
    return text;
}

// An unknown name goes to UsageError just as it does during parsing. The usage line shows "[line
// options]" only for commands that talk to a unit.
QString CommandHelp(const QString& command)
{
    const TCommandEntry* entry = FindCommand(command);
    if (!entry)
        UsageError(QStringLiteral("unknown command '%1'").arg(command));
    QString summary = QString::fromLatin1(entry->summary);
    // Every summary in the table is non-empty, so index 0 exists.
    summary[0] = summary[0].toUpper();
    QString text = QStringLiteral("Usage: kestro-cli %1%2 %3\n%4.\n\n%5")
                       .arg(entry->talksToUnit ? QStringLiteral("[line options] ") : QString(),
                            QLatin1String(entry->name), QLatin1String(entry->synopsis), summary,
                            QLatin1String(entry->details));
    if (entry->talksToUnit)
        text += QStringLiteral("\nLine options: --port NAME, --baud N, --stopbits 1|2, --parity none|odd|even,\n"
                               "--switch TEXT, --retries N, --jobs N, --trace FILE (see kestro-cli --help).\n");
    // Trimming drops the trailing blank lines that the empty details of help would leave, and
    // exactly one newline is put back.
    return text.trimmed() + QLatin1Char('\n');
}
