#include "Output.h"

#include "CliError.h"

#include "params/RecordDiff.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::mutex& OutputMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

void PrintText(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::lock_guard<std::mutex> lock(OutputMutex());
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout)
                             == static_cast<std::size_t>(bytes.size())
                         && std::fflush(stdout) == 0;
    if (written)
        return;
    const int error = errno;
    // What could not be written must not go out later, after another line.
    std::clearerr(stdout);
    Fail(ExitFailed, QStringLiteral("standard output cannot be written (%1)")
                         .arg(QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO))));
}

void PrintLine(const QString& line)
{
    PrintText(line + QLatin1Char('\n'));
}

void PrintWarning(const QString& text)
{
    const QByteArray line = "kestro-cli: warning: " + TerminalSafe(text).toUtf8() + '\n';
    std::lock_guard<std::mutex> lock(OutputMutex());
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}
