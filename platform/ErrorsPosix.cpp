// The system's errors on POSIX systems.
#include "platform/System.h"

#include <cerrno>
#include <cstring>

long LastSystemError() { return errno; }

void ClearSystemError() { errno = 0; }

QString SystemErrorText(long error)
{
    return QString::fromLocal8Bit(std::strerror(static_cast<int>(error)));
}
