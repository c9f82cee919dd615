#include "params/WriteThrough.h"

#include <cerrno>
#include <cstring>

namespace {

// The system's reason for the call that failed just now; Qt's where the
// system gave none (Qt may keep an error without its words).
QString FailureOf(const QFileDevice& file, int error)
{
    if (error == 0 && file.error() != QFileDevice::NoError)
        return file.errorString();
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}

} // namespace

std::optional<QString> WriteThrough(QFileDevice& file, const QByteArray& bytes)
{
    // Each try writes some more or fails with the reason; a few suffice.
    constexpr int Tries = 16;
    qint64 done = 0;
    for (int i = 0; i < Tries && done < bytes.size(); ++i) {
        errno = 0;
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written < 0)
            return FailureOf(file, errno);
        done += written;
    }
    for (int i = 0; done == bytes.size() && i < Tries; ++i) {
        errno = 0;
        if (file.flush())
            return std::nullopt;
        const int error = errno;
        if (file.error() != QFileDevice::NoError || error != 0)
            return FailureOf(file, error);
    }
    return FailureOf(file, errno);
}
