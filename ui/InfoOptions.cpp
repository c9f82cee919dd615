#include "ui/InfoOptions.h"

#include "dist/BuildRevision.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kHelp[] =
    "Usage: kestro [--help | --version] [Qt options]\n"
    "Opens the Kestro window, which configures a cellular serial data unit (DTU) connected to a\n"
    "serial port: connect to the unit, get its parameters onto seven pages, edit them, set them\n"
    "back, and keep parameter sets in files.\n"
    "\n"
    "The port field also takes a serial device server's port: rfc2217://HOST:PORT sets the line\n"
    "speed and format there (RFC 2217); socket://HOST:PORT is a raw port whose settings stay as\n"
    "the server has them, and the speed chosen in the window is taken as the remote line's.\n"
    "\n"
    "The serial panel's settings are kept in kestro.ini in the current folder.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "\n"
    "Qt's own options, such as -platform offscreen, are accepted as well.\n";

// The options Qt's application objects take, with one dash or two; a value
// follows as the next argument, or after '=' where Qt reads it so.
struct TQtOption {
    const char* name;
    bool takesValue;
    bool valueAfterEquals = false;
};

const TQtOption kQtOptions[] = {
    {"platform", true},   {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qmljsdebugger", true}, {"qwindowgeometry", true}, {"qwindowicon", true},   {"qwindowtitle", true},
    {"session", true},    {"display", true},            {"geometry", true},      {"name", true},
    {"title", true},      {"visual", true},             {"style", true, true},   {"stylesheet", true, true},
    {"reverse", false},   {"widgetcount", false},       {"nograb", false},       {"dograb", false},
    {"sync", false},
};

// Whether argv[i] is one of Qt's options; moves i past its value when the value
// is the next argument.
bool SkipQtOption(int argc, char** argv, int& i)
{
    const char* arg = argv[i];
    if (arg[0] != '-')
        return false;
    arg += (arg[1] == '-') ? 2 : 1;
    const char* equals = std::strchr(arg, '=');
    const std::string name = equals ? std::string(arg, equals) : std::string(arg);
    for (const TQtOption& option : kQtOptions) {
        if (name != option.name)
            continue;
        if (equals)
            return option.valueAfterEquals;
        if (option.takesValue) {
            if (i + 1 >= argc)
                return false;
            ++i;
        }
        return true;
    }
    return false;
}

}  // namespace

std::optional<int> AnswerInfoOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(VersionText("kestro").c_str(), stdout);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (SkipQtOption(argc, argv, i))
            continue;
        std::fprintf(stderr, "kestro: unknown option %s (see --help)\n", argv[i]);
        std::fputs(kHelp, stderr);
        return 2;
    }
    return std::nullopt;
}
