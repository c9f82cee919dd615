#include "SimOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

enum class TArg { None, Text, Number };

struct TOptionSpec {
    const char* name;
    TArg arg;
    const char* help;
    std::function<bool(TSimOptions&, const std::string&, long)> apply;
};

bool TextFits(const std::string& text, std::size_t width) { return text.size() <= width; }

const std::vector<TOptionSpec>& OptionTable()
{
    static const std::vector<TOptionSpec> table = {
        {"--link", TArg::Text, "PATH  also make a symbolic link PATH to the port (removed on exit)",
         [](TSimOptions& o, const std::string& v, long) { o.linkPath = v; return true; }},
        {"--baud", TArg::Number, "N  line speed the unit's replies are paced at, 10 bit times per byte (default 115200)",
         [](TSimOptions& o, const std::string&, long n) { o.baud = static_cast<unsigned>(n); return n >= 50 && n <= 4000000; }},
        {"--state", TArg::Text, "FILE  load the 690-byte record from FILE at start (if present), save it after every accepted set",
         [](TSimOptions& o, const std::string& v, long) { o.statePath = v; return true; }},
        {"--device-id", TArg::Text, "TEXT  device ID in the factory record (default 13812345678, up to 16 characters)",
         [](TSimOptions& o, const std::string& v, long) { o.deviceId = v; return TextFits(v, 16); }},
        {"--version-text", TArg::Text, "TEXT  firmware version sent in the connect reply (default V2.6.3; the tool shows 8 characters)",
         [](TSimOptions& o, const std::string& v, long) { o.versionText = v; return TextFits(v, 32); }},
        {"--product-type", TArg::Text, "TEXT  device information: product type (default DTU, up to 4)",
         [](TSimOptions& o, const std::string& v, long) { o.productType = v; return TextFits(v, 4); }},
        {"--product-model", TArg::Text, "TEXT  device information: product model (default KS-G200, up to 12)",
         [](TSimOptions& o, const std::string& v, long) { o.productModel = v; return TextFits(v, 12); }},
        {"--serial-type", TArg::Text, "TEXT  device information: serial type (default 232, up to 4)",
         [](TSimOptions& o, const std::string& v, long) { o.serialType = v; return TextFits(v, 4); }},
        {"--sale-channel", TArg::Text, "TEXT  device information: sales channel (default 01, up to 3)",
         [](TSimOptions& o, const std::string& v, long) { o.saleChannel = v; return TextFits(v, 3); }},
        {"--customer-no", TArg::Text, "TEXT  device information: customer number (default 0000000001, up to 10)",
         [](TSimOptions& o, const std::string& v, long) { o.customerNo = v; return TextFits(v, 10); }},
        {"--sn", TArg::Text, "TEXT  device information: serial number (default KS20260001234, up to 16)",
         [](TSimOptions& o, const std::string& v, long) { o.serialNumber = v; return TextFits(v, 16); }},
        {"--config-mode", TArg::None, "start in configuration mode instead of transmit mode",
         [](TSimOptions& o, const std::string&, long) { o.startInConfigMode = true; return true; }},
        {"--mute", TArg::None, "never answer anything (the unit is off or on another port)",
         [](TSimOptions& o, const std::string&, long) { o.mute = true; return true; }},
        {"--set-verdict", TArg::Number, "N  verdict byte for set-parameters; anything but 1 refuses and keeps the old record",
         [](TSimOptions& o, const std::string&, long n) { o.setVerdict = static_cast<int>(n); return n >= 0 && n <= 255; }},
        {"--store-other", TArg::None, "accept sets (verdict 1) but store a record that differs from the one sent",
         [](TSimOptions& o, const std::string&, long) { o.storeOther = true; return true; }},
        {"--no-info", TArg::None, "give no answer to get-device-information",
         [](TSimOptions& o, const std::string&, long) { o.noInfo = true; return true; }},
        {"--noise", TArg::None, "send line noise (stray and broken frames) before and after every reply",
         [](TSimOptions& o, const std::string&, long) { o.noise = true; return true; }},
        {"--split", TArg::Number, "MS  send every reply in four pieces with MS milliseconds between them",
         [](TSimOptions& o, const std::string&, long n) { o.splitMs = static_cast<int>(n); return n >= 0 && n <= 60000; }},
        {"--bad-checksum", TArg::None, "send every reply with a wrong checksum",
         [](TSimOptions& o, const std::string&, long) { o.badChecksum = true; return true; }},
        {"--bad-tail", TArg::None, "send every reply with a wrong tail byte",
         [](TSimOptions& o, const std::string&, long) { o.badTail = true; return true; }},
        {"--stop-mid-reply", TArg::None, "send only the first half of every reply; the rest never comes",
         [](TSimOptions& o, const std::string&, long) { o.stopMidReply = true; return true; }},
        {"--late", TArg::Number, "MS  start every reply MS milliseconds after the request (e.g. after the tool's wait)",
         [](TSimOptions& o, const std::string&, long n) { o.lateMs = static_cast<int>(n); return n >= 0 && n <= 600000; }},
        {"--unplug-on", TArg::Number, "CMD  when a request of command CMD arrives, close the port instead of answering",
         [](TSimOptions& o, const std::string&, long n) { o.unplugOnCommand = static_cast<int>(n); return n >= 1 && n <= 255; }},
        {"--rx-log", TArg::Text, "FILE  append every byte received from the tool, raw, to FILE",
         [](TSimOptions& o, const std::string& v, long) { o.rxLogPath = v; return true; }},
        {"--timing-log", TArg::Text, "FILE  append one line per reply: command, request end, first and last byte times (monotonic ns)",
         [](TSimOptions& o, const std::string& v, long) { o.timingLogPath = v; return true; }},
        {"--quiet", TArg::None, "do not report what the unit does on standard error",
         [](TSimOptions& o, const std::string&, long) { o.quiet = true; return true; }},
    };
    return table;
}

bool ParseNumber(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= 0 && value <= INT_MAX;
}

} // namespace

TParseOutcome ParseSimOptions(int argc, char** argv, TSimOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return TParseOutcome::ShowHelp;
        const TOptionSpec* spec = nullptr;
        for (const TOptionSpec& candidate : OptionTable())
            if (arg == candidate.name)
                spec = &candidate;
        if (!spec) {
            error = "unknown option " + arg;
            return TParseOutcome::Error;
        }
        std::string value;
        long number = 0;
        if (spec->arg != TArg::None) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return TParseOutcome::Error;
            }
            value = argv[++i];
            if (spec->arg == TArg::Number && !ParseNumber(value, number)) {
                error = arg + " needs a whole number, not '" + value + "'";
                return TParseOutcome::Error;
            }
        }
        if (!spec->apply(options, value, number)) {
            error = "value out of range for " + arg + ": '" + value + "'";
            return TParseOutcome::Error;
        }
    }
    return TParseOutcome::Run;
}

std::string SimUsageText()
{
    std::string text =
        "Usage: kestro-sim [OPTION]...\n"
        "A simulated serial data unit on a pseudo-terminal. The first line on standard output is the\n"
        "port to open. The unit starts in transmit mode and answers its switch command (the record's\n"
        "switch_command, \"++++++\" by default) with a connect frame; in configuration mode it answers\n"
        "get-parameters, set-parameters, get-device-information and close. SIGTERM/SIGINT end it;\n"
        "SIGUSR1 unplugs the port, SIGUSR2 plugs in a new one (its path is printed as a new line).\n\n";
    for (const TOptionSpec& spec : OptionTable())
        text += std::string("  ") + spec.name + " " + spec.help + "\n";
    text += "  --help  show this text\n";
    return text;
}
