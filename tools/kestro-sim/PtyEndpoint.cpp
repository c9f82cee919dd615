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
    raw.c_cflag |= CLOCAL | CREAD;
    if (openpty(&masterFd_, &keepSlaveFd_, name, &raw, nullptr) != 0) {
        error = std::string("openpty: ") + std::strerror(errno);
        masterFd_ = keepSlaveFd_ = -1;
        return false;
    }
    // The master side must never block the unit's event loop.
    fcntl(masterFd_, F_SETFL, fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
    fcntl(masterFd_, F_SETFD, FD_CLOEXEC);
    fcntl(keepSlaveFd_, F_SETFD, FD_CLOEXEC);
    portPath_ = name;

    if (!linkPath.empty()) {
        struct stat st {};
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
    const ssize_t n = readlink(linkPath_.c_str(), target, sizeof target - 1);
    if (n > 0 && portPath_ == std::string(target, static_cast<std::size_t>(n)))
        unlink(linkPath_.c_str());
    linkPath_.clear();
}
