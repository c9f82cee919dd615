// Serial ports on POSIX systems: their devices' names, the driver's output
// queue, and why a port can or cannot be opened.
#include "platform/System.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Opens the device the way a port layer does, without waiting for a carrier
// and without making it the controlling terminal.
int OpenDeviceToLook(const QString& device)
{
    return open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Whether another opener set the port for exclusive use (Linux tells;
// elsewhere the exclusive use shows as EBUSY at the open).
bool HeldExclusively(int fd)
{
#ifdef TIOCGEXCL
    int exclusive = 0;
    return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
#else
    static_cast<void>(fd);
    return false;
#endif
}

bool InGroup(gid_t group)
{
    if (getegid() == group)
        return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

}  // namespace

QString NumberedPortDevice(int index) { return QStringLiteral("/dev/ttyS%1").arg(index); }

QString PortListName(const QString&, const QString& location) { return location; }

QString PortDevicePath(const QString& portName)
{
    if (portName.startsWith(QLatin1Char('/')) || portName.startsWith(QLatin1String("./"))
        || portName.startsWith(QLatin1String("../")))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

std::uint32_t DriverOutputQueue(qintptr portHandle)
{
    int queued = 0;
    if (ioctl(static_cast<int>(portHandle), TIOCOUTQ, &queued) == 0 && queued > 0)
        return static_cast<std::uint32_t>(queued);
    return 0;
}

TPortAccess PortHeldElsewhere(const QString& device)
{
    // Anyone else is kept out by the system itself (EBUSY at the open).
    if (geteuid() != 0)
        return TPortAccess::Usable;
    const int fd = OpenDeviceToLook(device);
    if (fd < 0)
        return TPortAccess::Usable;   // the open itself tells why
    const bool held = HeldExclusively(fd);
    close(fd);
    return held ? TPortAccess::Busy : TPortAccess::Usable;
}

TPortAccess PortOpenFailure(const QString& device)
{
    const int fd = OpenDeviceToLook(device);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
            return TPortAccess::NoSuchPort;
        case EACCES:
        case EPERM:
        case EROFS:
            return TPortAccess::NoPermission;
        case EBUSY:
            return TPortAccess::Busy;
        default:
            return TPortAccess::Unknown;
        }
    }
    // The device opens here: what kept the port layer out is another
    // program's exclusive use or its lock file on the port.
    const bool terminal = isatty(fd) != 0;
    close(fd);
    return terminal ? TPortAccess::Busy : TPortAccess::Unknown;
}

QString PortGroupToJoin(const QString& device)
{
    struct stat port {};
    if (geteuid() == 0 || stat(QFile::encodeName(device).constData(), &port) != 0 || port.st_gid == 0)
        return QString();
    // Joining helps only where the group may read and write the port.
    if ((port.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP) || InGroup(port.st_gid))
        return QString();
    struct group entry {};
    struct group* found = nullptr;
    char buffer[4096];
    if (getgrgid_r(port.st_gid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr)
        return QString();
    return QString::fromLocal8Bit(found->gr_name);
}
