/*
 * Answers --help and --version before the application object exists, checks every other argument,
 * and extracts the --lang value. AnswerInfoOption makes two passes. The first looks anywhere on
 * the line for help or version and prints to standard output. The second refuses the first
 * argument that is neither a Qt option nor --lang with a known language, with the help on standard
 * error. The two Skip helpers move the loop index past a value given as the next argument, so that
 * value is never checked as an option itself.
 */
#include "ui/InfoOptions.h"

#include "ui/look/WindowLanguage.h"
#include "dist/BuildRevision.h"
#include "link/ports/PortKinds.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The help; the languages are the window's (WindowLanguage.h), the ports a
// line for each remote kind (PortKinds.h).
std::string HelpText()
{
    const QStringList languages = LanguageNames();
    // For language names A and B, choices is "A|B" and lines is "language=A or language=B".
    const std::string choices = languages.join(QLatin1Char('|')).toStdString();
    const std::string lines = (QStringLiteral("language=") + languages.join(QStringLiteral(" or language="))).toStdString();
    std::string ports;
    for (const TPortKind& kind : PortKinds())
        if (kind.IsRemote())
            ports += "  " + kind.Prefix().toStdString() + "HOST:PORT  " + kind.Description + "\n";
    return "Usage: kestro [--help | --version] [--lang " + choices + "] [Qt options]\n"
           "Opens the Kestro window, which configures a cellular serial data unit (DTU) connected to a\n"
           "serial port: connect to the unit, get its parameters onto seven pages, edit them, set them\n"
           "back, and keep parameter sets in files.\n"
           "\n"
           "The port field also takes the ports of a serial device server:\n"
           + ports +
           "\n"
           "The serial panel's settings are kept in kestro.ini in the current folder.\n"
           "\n"
           "The window speaks English or Simplified Chinese: the system's language (LANGUAGE, LC_ALL,\n"
           "LC_MESSAGES, LANG), unless a line " + lines + " in the [window] section of\n"
           "kestro.ini or the --lang option says otherwise.\n"
           "\n"
           "Options:\n"
           "  -h, --help       show this text\n"
           "  --version        show the version\n"
           "  --lang " + choices + "  the window's language\n"
           "\n"
           "Qt's own options, such as -platform offscreen, are accepted as well.\n";
}

// The options Qt's application objects take, with one dash or two; a value
// follows as the next argument, or after '=' where Qt reads it so.
struct TQtOption {
    const char* name;
    bool takesValue;
    // Only style and stylesheet set this. For any other option, the "name=value" form makes
    // SkipQtOption return false, so the argument is refused as unknown.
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
    // "-platform" and "--platform" give the same name. A lone "-" gives an empty name, which
    // matches nothing.
    arg += (arg[1] == '-') ? 2 : 1;
    const char* equals = std::strchr(arg, '=');
    const std::string name = equals ? std::string(arg, equals) : std::string(arg);
    for (const TQtOption& option : kQtOptions) {
        if (name != option.name)
            continue;
        if (equals)
            return option.valueAfterEquals;
        if (option.takesValue) {
            // A value-taking option given last, with nothing after it, is not accepted as a Qt
            // option.
            if (i + 1 >= argc)
                return false;
            ++i;
        }
        return true;
    }
    return false;
}

// Whether argv[i] is --lang; moves i past its value when that is the next
// argument. value is the value, or null when none was given.
bool SkipLanguageOption(int argc, char** argv, int& i, const char** value)
{
    const char* arg = argv[i];
    const std::size_t length = std::strlen("--lang");
    // The prefix test also matches words such as "--language"; the checks below accept only
    // "--lang" and "--lang=value".
    if (std::strncmp(arg, "--lang", length) != 0)
        return false;
    if (arg[length] == '=') {
        *value = arg + length + 1;
        return true;
    }
    if (arg[length] != '\0')
        return false;
    *value = i + 1 < argc ? argv[++i] : nullptr;
    return true;
}

bool KnownLanguage(const char* value)
{
    return value != nullptr && LanguageNamed(QString::fromLocal8Bit(value)).has_value();
}

}  // namespace

std::string LanguageOption(int argc, char** argv)
{
    std::string language;
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        // The last --lang with a value wins, so "--lang A --lang=B" gives "B".
        if (SkipLanguageOption(argc, argv, i, &value) && value != nullptr)
            language = value;
    }
    return language;
}

std::optional<int> AnswerInfoOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        // Help and version are found before anything is validated, so "--bogus --help" still
        // prints the help and returns 0.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(HelpText().c_str(), stdout);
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
        const char* language = nullptr;
        if (SkipLanguageOption(argc, argv, i, &language)) {
            if (KnownLanguage(language))
                continue;
            const std::string names = LanguageNames().join(QStringLiteral(" or ")).toStdString();
            std::fprintf(stderr, "kestro: --lang takes %s, not '%s'\n", names.c_str(), language ? language : "");
            std::fputs(HelpText().c_str(), stderr);
            return 2;
        }
        std::fprintf(stderr, "kestro: unknown option %s (see --help)\n", argv[i]);
        std::fputs(HelpText().c_str(), stderr);
        return 2;
    }
    return std::nullopt;
}
