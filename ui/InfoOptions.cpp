#include "ui/InfoOptions.h"

#include "dist/BuildRevision.h"

#include <cstdio>
#include <cstring>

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
    return std::nullopt;
}
