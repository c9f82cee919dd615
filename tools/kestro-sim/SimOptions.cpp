/*
 * Parses kestro-sim's command line and builds its usage text from one table. Each row pairs an
 * option name and argument kind with help text and a setter; the setter stores the value into
 * TSimOptions and says whether it is in range. ParseSimOptions walks argv from left to right,
 * looks each argument up in the table, reads and checks a value where the row wants one, and stops
 * at the first error, help or version. SimUsageText lays the same rows out in two columns.
 */
#include "SimOptions.h"

#include "params/ParamRecord.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// What follows an option: nothing, any text, or a whole number checked by ParseNumber.
enum class TArg { None, Text, Number };

struct TSimOption {
    const char* name;
    TArg arg;
    std::string help;
    // Stores the value and returns false when it is out of range; the parser then reports the
    // error.
    std::function<bool(TSimOptions&, const std::string&, long)> apply;
};

TSimOption Text(const char* name, std::string TSimOptions::*field, std::size_t width, const std::string& help)
{
    return {name, TArg::Text, help, [field, width](TSimOptions& o, const std::string& v, long) {
                o.*field = v;
                // The value is stored before the length check, which only decides whether parsing
                // goes on.
                return v.size() <= width;
            }};
}

// A text the simulated unit keeps in a field of its record or device
// information: at most as long as the field is wide. Its help names the
// width where it says "{width}".
TSimOption FieldText(const char* name, std::string TSimOptions::*member, const char* field, std::string help)
{
    // The limit comes from the record field's width as Field gives it, looked up once when the
    // table is built.
    const std::size_t width = static_cast<std::size_t>(Field(field).width);
    const std::string mark = "{width}";
    // Replaces the first "{width}" in the help with the number: a width of 16 reads "up to 16
    // characters".
    help.replace(help.find(mark), mark.size(), std::to_string(width));
    return Text(name, member, width, help);
}

TSimOption Number(const char* name, int TSimOptions::*field, long lowest, long highest, const char* help)
{
    return {name, TArg::Number, help, [field, lowest, highest](TSimOptions& o, const std::string&, long n) {
                o.*field = static_cast<int>(n);
                // Bounds are inclusive: --baud 50 is accepted and 49 refused. ParseNumber has
                // already kept n within 0..INT_MAX, so the cast to int keeps its value.
                return n >= lowest && n <= highest;
            }};
}

TSimOption Flag(const char* name, bool TSimOptions::*field, const char* help)
{
    return {name, TArg::None, help, [field](TSimOptions& o, const std::string&, long) {
                // A flag can only be switched on; giving it twice changes nothing.
                o.*field = true;
                return true;
            }};
}

// Length limit for paths and other texts that no record field holds.
constexpr std::size_t kAnyLength = 4096;

const std::vector<TSimOption>& OptionTable()
{
    using O = TSimOptions;
    // Built once, on first use; its order is the order of the usage text.
    static const std::vector<TSimOption> table = {
        Text("--link", &O::linkPath, kAnyLength, "PATH  also make a symbolic link PATH to the port (removed on exit)"),
        Number("--baud", &O::baud, 50, 4000000, "N  line speed the unit's replies are paced at, 10 bit times per byte (default 115200)"),
        Text("--state", &O::statePath, kAnyLength, "FILE  load the 690-byte record from FILE at start (if present), save it after every accepted set"),
        FieldText("--device-id", &O::deviceId, "device_id", "TEXT  device ID in the factory record (default 13812345678, up to {width} characters)"),
        Text("--version-text", &O::versionText, 32, "TEXT  firmware version sent in the connect reply (default V2.6.3; the tool shows 8 characters)"),
        FieldText("--product-type", &O::productType, "product_type", "TEXT  device information: product type (default DTU, up to {width})"),
        FieldText("--product-model", &O::productModel, "product_model", "TEXT  device information: product model (default KS-G200, up to {width})"),
        FieldText("--serial-type", &O::serialType, "serial_type", "TEXT  device information: serial type (default 232, up to {width})"),
        FieldText("--sale-channel", &O::saleChannel, "sale_channel", "TEXT  device information: sales channel (default 01, up to {width})"),
        FieldText("--customer-no", &O::customerNo, "customer_no", "TEXT  device information: customer number (default 0000000001, up to {width})"),
        FieldText("--sn", &O::serialNumber, "sn", "TEXT  device information: serial number (default KS20260001234, up to {width})"),
        Number("--chunk", &O::chunk, 1, 4096, "N  hand the replies' bytes over N at a time, each chunk once its last byte is due (default 1)"),
        Flag("--read-at-line-speed", &O::readAtLineSpeed, "read the tool's requests no faster than the line speed, as a unit's serial port receives them"),
        Flag("--config-mode", &O::startInConfigMode, "start in configuration mode instead of transmit mode"),
        Flag("--mute", &O::mute, "never answer anything (the unit is off or on another port)"),
        Number("--set-verdict", &O::setVerdict, 0, 255, "N  verdict byte for set-parameters; anything but 1 refuses and keeps the old record"),
        Flag("--store-other", &O::storeOther, "accept sets (verdict 1) but store something else: ping_interval one higher than sent"),
        Flag("--no-verdict", &O::noVerdict, "store every set as --set-verdict says, but never answer it (the verdict is lost on the way)"),
        Flag("--no-info", &O::noInfo, "give no answer to get-device-information"),
        Flag("--noise", &O::noise, "send line noise (stray and broken frames, a frame of command 5) before and after every reply"),
        Number("--split", &O::splitMs, 0, 60000, "MS  send every reply in four pieces with MS milliseconds of silence between them"),
        Flag("--bad-checksum", &O::badChecksum, "send every reply with a wrong checksum"),
        Flag("--bad-tail", &O::badTail, "send every reply with a wrong tail byte"),
        Flag("--stop-mid-reply", &O::stopMidReply, "send only the first half of every reply; the rest never comes"),
        Number("--late", &O::lateMs, 0, 600000, "MS  start every reply MS milliseconds after the request (e.g. after the tool's wait)"),
        Number("--late-connect", &O::lateConnectMs, 0, 600000, "MS  answer the switch command MS milliseconds late (on top of --late): past the tool's wait, the unit is left in configuration mode"),
        Flag("--deaf-in-config-mode", &O::deafInConfigMode, "ignore the switch command while in configuration mode, as some units do: only the close request brings such a unit back"),
        Flag("--silent-after-set", &O::silentAfterSet, "answer a set's verdict, then nothing more (the unit restarts to take the record)"),
        Number("--unplug-on", &O::unplugOnCommand, 1, 255, "CMD  when request CMD arrives (1 = the switch command), close the port instead of answering"),
        Number("--record-bytes", &O::recordBytes, 0, static_cast<long>(kParamRecordSize), "N  answer get-parameters with a whole frame holding only the record's first N bytes"),
        Text("--rx-log", &O::rxLogPath, kAnyLength, "FILE  append every byte received from the tool, raw, to FILE"),
        Text("--trace", &O::tracePath, kAnyLength, "FILE  append the unit's side of the traffic to FILE in the trace format of kestro-cli --trace: reads, requests taken, bytes dropped (in configuration mode) and replies sent"),
        Text("--timing-log", &O::timingLogPath, kAnyLength, "FILE  append a line per reply: command, length, request end, queued, first and last byte written (monotonic ns)"),
        Text("--line-report", &O::lineReportPath, kAnyLength, "FILE  append the port's line settings as whoever opened it set them ('9600 8E2': speed, data bits, parity, stop bits) to FILE at the start and whenever they change (a serial device server sets what a tool asks over RFC 2217)"),
        Flag("--quiet", &O::quiet, "do not report what the unit does on standard error"),
    };
    return table;
}

bool ParseNumber(const std::string& text, long& value)
{
    // Base ten, the whole text consumed, within 0..INT_MAX: "12x" and "-3" fail; strtol skips
    // leading blanks and accepts a plus sign, so " 5" and "+5" pass.
    if (text.empty())
        return false;
    // Cleared first because strtol sets errno only on overflow.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= 0 && value <= INT_MAX;
}

} // namespace

TParseOutcome ParseSimOptions(int argc, char** argv, TSimOptions& options, std::string& error)
{
    // Options are applied in order, so a text or number given twice keeps the last value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help and version win as soon as they are reached, but only if no earlier argument
        // failed.
        if (arg == "--help" || arg == "-h")
            return TParseOutcome::ShowHelp;
        if (arg == "--version")
            return TParseOutcome::ShowVersion;
        const TSimOption* option = nullptr;
        // Exact match only: "--baud=9600" is an unknown option.
        for (const TSimOption& candidate : OptionTable())
            if (arg == candidate.name)
                option = &candidate;
        if (!option) {
            error = "unknown option " + arg;
            return TParseOutcome::Error;
        }
        std::string value;
        long number = 0;
        // An option that takes a value, given as the last argument, is an error.
        if (option->arg != TArg::None) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return TParseOutcome::Error;
            }
            // The next argument is taken as the value even when it starts with "--".
            value = argv[++i];
            if (option->arg == TArg::Number && !ParseNumber(value, number)) {
                error = arg + " needs a whole number, not '" + value + "'";
                return TParseOutcome::Error;
            }
        }
        // Text options reach here with number 0, and flags with an empty value.
        if (!option->apply(options, value, number)) {
            error = "value out of range for " + arg + ": '" + value + "'";
            return TParseOutcome::Error;
        }
    }
    // An empty command line runs the unit with the defaults TSimOptions holds.
    return TParseOutcome::Run;
}

std::string SimUsageText()
{
    // Intro paragraph; the option lines follow, one per table row, in table order.
    std::string text =
        "Usage: kestro-sim [OPTION]...\n"
        "A simulated serial data unit on a pseudo-terminal. The first line on standard output is the\n"
        "port to open. The unit starts in transmit mode and answers its switch command (the record's\n"
        "switch_command, \"++++++\" by default) with a connect frame; in configuration mode it answers\n"
        "get-parameters, set-parameters, get-device-information and close. SIGTERM/SIGINT end it;\n"
        "SIGUSR1 unplugs the port, SIGUSR2 plugs in a new one (its path is printed as a new line).\n"
        "It speaks English whatever the system's language, as scripts read what it writes.\n\n";
    auto line = [&text](std::string left, const std::string& help) {
        // Pads the left column to 26 characters, or to one space past a longer entry.
        left.resize(std::max<std::size_t>(left.size() + 1, 26), ' ');
        text += "  " + left + help + "\n";
    };
    for (const TSimOption& option : OptionTable()) {
        // Options that take a value name it first in their help: "FILE  append ...".
        const std::string help = option.help;
        // Only options that take a value are split, at the first double space: "--baud" with "N
        // line speed..." gives the left column "--baud N" and the help "line speed...".
        const std::size_t gap = option.arg == TArg::None ? std::string::npos : help.find("  ");
        if (gap == std::string::npos)
            line(option.name, help);
        else
            line(std::string(option.name) + " " + help.substr(0, gap), help.substr(gap + 2));
    }
    // Help and version are handled in ParseSimOptions before the table lookup, so they are added
    // here by hand.
    line("--help", "show this text");
    line("--version", "show the version");
    return text;
}
