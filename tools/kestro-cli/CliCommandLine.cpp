#include "CliCommandLine.h"

#include "CliError.h"

#include "link/WireFrame.h"

#include <vector>

namespace {

enum TFlag : unsigned {
    FlagVerify = 1,
    FlagJson = 2,
    FlagShowSecrets = 4,
};

struct TCommandEntry {
    const char* name;
    const char* synopsis;   // what follows the command's name
    int minOperands;
    int maxOperands;        // -1: no upper bound
    unsigned flags;         // TFlag values the command takes
    bool talksToUnit;
    bool manyPorts;         // runs on each of several --port in turn
    const char* summary;
    const char* details;
};

const std::vector<TCommandEntry>& Commands()
{
    static const std::vector<TCommandEntry> commands = {
        {"info", "", 0, 0, 0, true, true,
         "connect, print the firmware version and the device information, close",
         "Connects to the unit (switch command, connect reply), asks for its device\n"
         "information and prints one 'name = value' line each for the firmware version\n"
         "and the device information fields, then sends the close request so the unit\n"
         "goes back to transmit mode. With several --port options every unit is asked in\n"
         "turn and a one-line summary per port ends the output.\n"},
        {"get", "FILE", 1, 1, 0, true, false,
         "read the unit's parameter record into a parameter file",
         "Connects, reads the unit's 690-byte parameter record and its device information\n"
         "(the window's Get), closes, and writes the record to FILE: 690 bytes, the whole\n"
         "file or nothing (an existing FILE is only replaced once the new one is complete).\n"
         "Takes one --port.\n"},
        {"set", "FILE [--verify] [--show-secrets]", 1, 1, FlagVerify | FlagShowSecrets, true, true,
         "write a parameter file into the unit and print its verdict",
         "Reads FILE (its first 690 bytes; a shorter file is refused before anything is\n"
         "sent), connects, sends the record as it stands in the file (the window's Set),\n"
         "prints the unit's verdict and closes. With --verify the record is read back\n"
         "after an accepted set and every field that differs is printed as\n"
         "'name: sent -> unit'. With several --port options every unit gets the file in\n"
         "turn and a one-line summary per port ends the output.\n"},
        {"show", "FILE [--json] [--show-secrets]", 1, 1, FlagJson | FlagShowSecrets, false, false,
         "print a parameter file, one 'name = value' line per field",
         "Prints every field of the record in record order, as the window shows it:\n"
         "numbers in decimal, addresses dotted, list choices by their item text, flags\n"
         "as 1 or 0, patterns as hex text. ppp_password and sim_pin are shown as\n"
         "asterisks unless --show-secrets is given. Control characters in texts are\n"
         "written as \\xNN. --json prints one JSON object instead.\n"},
        {"diff", "A B [--show-secrets]", 2, 2, FlagShowSecrets, false, false,
         "print the fields that differ between two parameter files",
         "Prints 'name: value-in-A -> value-in-B' for every field whose bytes differ;\n"
         "where the shown values are equal the differing bytes are added in hex.\n"
         "Exit status 0 when the files hold the same record, 1 when they differ.\n"},
        {"edit", "FILE NAME=VALUE... [--show-secrets]", 2, -1, FlagShowSecrets, false, false,
         "change fields of a parameter file with the window's checks",
         "Sets each named field to VALUE with the checks the window makes: the ranges of\n"
         "its exit checks, the address test, text lengths and characters as the window's\n"
         "fields take them, and the fit of a number in its field (a start interval of\n"
         "99999 passes the range check but not the 2-byte field). Lists take an item\n"
         "text or a position, flags 1/0 or on/off, patterns hex text. If any value is\n"
         "refused nothing is written and the first refused value is named with the\n"
         "reason; otherwise FILE is rewritten whole (bytes after the first 690 kept).\n"},
        {"help", "[COMMAND]", 0, 1, 0, false, false, "show the help of the program or of a command", ""},
    };
    return commands;
}

const TCommandEntry* FindCommand(const QString& name)
{
    for (const TCommandEntry& entry : Commands())
        if (name == QLatin1String(entry.name))
            return &entry;
    return nullptr;
}

[[noreturn]] void UsageError(const QString& message)
{
    Fail(ExitBadInput, message + QStringLiteral(" (see kestro-cli --help)"));
}

TStopBits StopBitsOf(const QString& value)
{
    if (value == QLatin1String("1"))
        return TStopBits::One;
    if (value == QLatin1String("2"))
        return TStopBits::Two;
    UsageError(QStringLiteral("--stopbits takes 1 or 2, not '%1'").arg(value));
}

TParity ParityOf(const QString& value)
{
    static const QStringList names = {"none", "odd", "even"};
    static const TParity parities[] = {TParity::None, TParity::Odd, TParity::Even};
    const auto index = names.indexOf(value.toLower());
    if (index < 0)
        UsageError(QStringLiteral("--parity takes none, odd or even, not '%1'").arg(value));
    return parities[index];
}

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
    if (value.size() > SwitchCommandLength)
        UsageError(QStringLiteral("--switch takes at most %1 characters, not %2").arg(SwitchCommandLength).arg(value.size()));
    for (const QChar c : value)
        if (c.unicode() > 0xFF)
            UsageError(QStringLiteral("--switch takes only single-byte characters"));
    return value;
}

struct TValueOption {
    const char* name;
    void (*apply)(TCliArgs&, const QString&);
};

const std::vector<TValueOption>& ValueOptions()
{
    static const std::vector<TValueOption> options = {
        {"--port", [](TCliArgs& a, const QString& v) {
             if (v.isEmpty())
                 UsageError(QStringLiteral("--port needs a port name"));
             if (a.ports.contains(v))
                 UsageError(QStringLiteral("port %1 is given twice").arg(v));
             a.ports << v;
         }},
        {"--baud", [](TCliArgs& a, const QString& v) { a.line.Baud = BaudOf(v); }},
        {"--stopbits", [](TCliArgs& a, const QString& v) { a.line.StopBits = StopBitsOf(v); }},
        {"--parity", [](TCliArgs& a, const QString& v) { a.line.Parity = ParityOf(v); }},
        {"--switch", [](TCliArgs& a, const QString& v) { a.line.SwitchText = SwitchTextOf(v); }},
    };
    return options;
}

struct TFlagOption {
    const char* name;
    TFlag flag;
    bool TCliArgs::*member;
};

const std::vector<TFlagOption>& FlagOptions()
{
    static const std::vector<TFlagOption> options = {
        {"--verify", FlagVerify, &TCliArgs::verify},
        {"--json", FlagJson, &TCliArgs::json},
        {"--show-secrets", FlagShowSecrets, &TCliArgs::showSecrets},
    };
    return options;
}

} // namespace

TCliArgs ParseCommandLine(const QStringList& arguments)
{
    TCliArgs args;
    // The window's designed serial panel: 115200, one stop bit, no parity.
    args.line.Baud = 115200;
    args.line.StopBits = TStopBits::One;
    args.line.Parity = TParity::None;
    bool lineOptionGiven = false;
    QStringList flagsGiven;
    QStringList positional;
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            args.help = true;
            continue;
        }
        if (arg == QLatin1String("--version")) {
            args.version = true;
            continue;
        }
        const int eq = static_cast<int>(arg.indexOf(QLatin1Char('=')));
        const QString name = eq < 0 ? arg : arg.left(eq);
        bool known = false;
        for (const TValueOption& option : ValueOptions()) {
            if (name != QLatin1String(option.name))
                continue;
            QString value;
            if (eq >= 0)
                value = arg.mid(eq + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                UsageError(QStringLiteral("%1 needs a value").arg(name));
            option.apply(args, value);
            lineOptionGiven = true;
            known = true;
        }
        for (const TFlagOption& option : FlagOptions()) {
            if (arg != QLatin1String(option.name))
                continue;
            args.*option.member = true;
            flagsGiven << arg;
            known = true;
        }
        if (!known)
            UsageError(QStringLiteral("unknown option %1").arg(arg));
    }

    if (args.version)
        return args;
    if (positional.isEmpty()) {
        if (args.help)
            return args;
        UsageError(QStringLiteral("no command given"));
    }
    args.command = positional.takeFirst();
    args.operands = positional;
    const TCommandEntry* entry = FindCommand(args.command);
    if (!entry)
        UsageError(QStringLiteral("unknown command '%1'").arg(args.command));
    if (args.command == QLatin1String("help")) {
        if (args.operands.size() > 1)
            UsageError(QStringLiteral("help takes at most one command"));
        args.help = true;
        args.command = args.operands.value(0);
        args.operands.clear();
        if (!args.command.isEmpty() && !FindCommand(args.command))
            UsageError(QStringLiteral("unknown command '%1'").arg(args.command));
        return args;
    }
    if (args.help)
        return args;

    for (const TFlagOption& option : FlagOptions())
        if (args.*option.member && !(entry->flags & option.flag))
            UsageError(QStringLiteral("%1 does not take %2").arg(args.command, QLatin1String(option.name)));
    if (!entry->talksToUnit && lineOptionGiven)
        UsageError(QStringLiteral("%1 works on files and takes no port or line options").arg(args.command));
    if (entry->talksToUnit && args.ports.isEmpty())
        args.ports << QString::fromLatin1(DefaultPortText);
    if (entry->talksToUnit && !entry->manyPorts && args.ports.size() > 1)
        UsageError(QStringLiteral("%1 takes one --port").arg(args.command));

    const int count = static_cast<int>(args.operands.size());
    if (count < entry->minOperands)
        UsageError(QStringLiteral("%1 needs %2").arg(args.command, QString::fromLatin1(entry->synopsis).section(QStringLiteral(" ["), 0, 0)));
    if (entry->maxOperands >= 0 && count > entry->maxOperands)
        UsageError(QStringLiteral("%1 takes %2 operand%3, not %4")
                       .arg(args.command).arg(entry->maxOperands).arg(entry->maxOperands == 1 ? "" : "s").arg(count));
    return args;
}

QString ProgramHelp()
{
    QString text = QStringLiteral(
        "Usage: kestro-cli [--port NAME]... [LINE OPTION]... COMMAND ...\n"
        "Configures a cellular serial data unit (DTU) from the command line, with the same\n"
        "link and parameter files as the Kestro window.\n\n"
        "Commands:\n");
    for (const TCommandEntry& entry : Commands()) {
        const QString synopsis = QString::fromLatin1(entry.synopsis).remove(QStringLiteral(" [--show-secrets]"));
        const QString left = QStringLiteral("%1 %2").arg(QLatin1String(entry.name), synopsis).trimmed();
        text += QStringLiteral("  %1%2\n").arg(left.leftJustified(28), QLatin1String(entry.summary));
    }
    text += QStringLiteral(
        "\nLine options for info, get and set, as the window's serial panel (no settings file is read):\n"
        "  --port NAME           port to use: com1..com4 name the first four serial ports,\n"
        "                        anything else is the port's own name or path (default com1);\n"
        "                        give it several times to run info or set on each unit in turn\n"
        "  --baud N              115200 (default), 57600, 38400, 19200, 9600, 4800, 2400, 1200,\n"
        "                        600 or 300\n"
        "  --stopbits 1|2        stop bits (default 1)\n"
        "  --parity none|odd|even  parity (default none)\n"
        "  --switch TEXT         switch command, at most 6 characters (default ++++++)\n"
        "\nOther options:\n"
        "  --verify              set: read the record back and list the fields that differ\n"
        "  --json                show: print one JSON object\n"
        "  --show-secrets        show ppp_password and sim_pin in clear (show, diff, edit, set\n"
        "                        --verify); otherwise they read ********\n"
        "  -h, --help            show this text; 'kestro-cli help COMMAND' or\n"
        "                        'kestro-cli COMMAND --help' shows a command's\n"
        "  --version             show the version\n\n"
        "Exit status: 0 success; 1 a port cannot be opened, a unit does not answer or refuses,\n"
        "--verify or diff find a difference; 2 bad usage or bad input (unreadable or short\n"
        "file, refused value). Errors are one line on standard error.\n");
    return text;
}

QString CommandHelp(const QString& command)
{
    const TCommandEntry* entry = FindCommand(command);
    if (!entry)
        UsageError(QStringLiteral("unknown command '%1'").arg(command));
    QString summary = QString::fromLatin1(entry->summary);
    summary[0] = summary[0].toUpper();
    QString text = QStringLiteral("Usage: kestro-cli %1%2 %3\n%4.\n\n%5")
                       .arg(entry->talksToUnit ? QStringLiteral("[line options] ") : QString(),
                            QLatin1String(entry->name), QLatin1String(entry->synopsis), summary,
                            QLatin1String(entry->details));
    if (entry->talksToUnit)
        text += QStringLiteral("\nLine options: --port NAME, --baud N, --stopbits 1|2, --parity none|odd|even,\n"
                               "--switch TEXT (see kestro-cli --help).\n");
    return text.trimmed() + QLatin1Char('\n');
}
