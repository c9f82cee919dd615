/*
 * Owns both ends of a pseudo-terminal. Open creates it in raw mode at 115200, makes the master
 * non-blocking and can point a symbolic link at the slave's path; Close removes that link and
 * closes both descriptors. LineSettingsText reads back, through the kept slave descriptor,
 * whatever settings the tool applied.
 */
#include "PtyEndpoint.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

TPtyEndpoint::~TPtyEndpoint()
{
    Close();
}

bool TPtyEndpoint::Open(const std::string& linkPath, std::string& error)
{
    Close();
    char name[PATH_MAX] = {};
    termios raw {};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B115200);
    cfsetospeed(&raw, B115200);
    // CLOCAL ignores the modem control lines and CREAD enables receiving.
    raw.c_cflag |= CLOCAL | CREAD;
    if (openpty(&masterFd_, &keepSlaveFd_, name, &raw, nullptr) != 0) {
        error = std::string("openpty: ") + std::strerror(errno);
        // Reset so that a later Close finds nothing to close.
        masterFd_ = keepSlaveFd_ = -1;
        return false;
    }
    // The master side must never block the unit's event loop.
    fcntl(masterFd_, F_SETFL, fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
    // Close-on-exec keeps both descriptors out of any process started later.
    fcntl(masterFd_, F_SETFD, FD_CLOEXEC);
    fcntl(keepSlaveFd_, F_SETFD, FD_CLOEXEC);
    portPath_ = name;

    if (!linkPath.empty()) {
        struct stat st {};
        // lstat looks at the link itself, not at what it points to, so a link to a vanished port
        // is still replaced.
        if (lstat(linkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                error = linkPath + " exists and is not a symbolic link; not replacing it";
                Close();
                return false;
            }
            unlink(linkPath.c_str());
        }
        if (symlink(portPath_.c_str(), linkPath.c_str()) != 0) {
            error = "symlink " + linkPath + ": " + std::strerror(errno);
            Close();
            return false;
        }
        linkPath_ = linkPath;
    }
    return true;
}

void TPtyEndpoint::Close()
{
    // Runs before portPath_ is cleared, because RemoveLink compares the link's target with it.
    RemoveLink();
    if (keepSlaveFd_ >= 0)
        close(keepSlaveFd_);
    if (masterFd_ >= 0)
        close(masterFd_);
    keepSlaveFd_ = masterFd_ = -1;
    portPath_.clear();
}

void TPtyEndpoint::RemoveLink()
{
    if (linkPath_.empty())
        return;
    // Only our own link is removed: another run may have taken the name since.
    char target[PATH_MAX] = {};
    // readlink does not terminate the text; the length n bounds the comparison.
    const ssize_t n = readlink(linkPath_.c_str(), target, sizeof target - 1);
    if (n > 0 && portPath_ == std::string(target, static_cast<std::size_t>(n)))
        unlink(linkPath_.c_str());
    linkPath_.clear();
}

std::string TPtyEndpoint::LineSettingsText() const
{
    termios line {};
    // Read through the slave descriptor, where the tool's settings apply.
    if (keepSlaveFd_ < 0 || tcgetattr(keepSlaveFd_, &line) != 0)
        return std::string();
    struct TSpeed {
        speed_t code;
        int baud;
    };
    static const TSpeed speeds[] = {{B50, 50},       {B75, 75},       {B110, 110},       {B134, 134},
                                    {B150, 150},     {B200, 200},     {B300, 300},       {B600, 600},
                                    {B1200, 1200},   {B1800, 1800},   {B2400, 2400},     {B4800, 4800},
                                    {B9600, 9600},   {B19200, 19200}, {B38400, 38400},   {B57600, 57600},
                                    {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
    int baud = 0;
    // A speed missing from the table is reported as 0.
    for (const TSpeed& speed : speeds)
        if (cfgetospeed(&line) == speed.code)
            baud = speed.baud;
    int dataBits = 8;
    // CS8 and any value not listed stay at 8 data bits.
    switch (line.c_cflag & CSIZE) {
    case CS5:
        dataBits = 5;
        break;
    case CS6:
        dataBits = 6;
        break;
    case CS7:
        dataBits = 7;
        break;
    default:
        break;
    }
    const char parity = (line.c_cflag & PARENB) == 0 ? 'N' : (line.c_cflag & PARODD) != 0 ? 'O' : 'E';
    const int stopBits = (line.c_cflag & CSTOPB) != 0 ? 2 : 1;
    // Even parity with CSTOPB at 9600 baud and CS8 gives "9600 8E2".
    return std::to_string(baud) + " " + std::to_string(dataBits) + parity + std::to_string(stopBits);
}
