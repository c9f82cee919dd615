/*
 * Every write goes through one mutex-guarded path, so bytes from different threads never
 * interleave. PrintLine and PrintText go to standard output, or to standard error once
 * LinesToStandardError has been called, while WriteStandardOutput always uses standard output. A
 * failed write or flush throws through Fail (ExitFailed). PrintWarning takes the same lock but
 * ignores its own failures.
 */
#include "Output.h"

#include "CliError.h"

#include "params/RecordDiff.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// A function-local static exists before its first use from any thread, whatever order static
// objects are built in.
std::mutex& OutputMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Set once, before any unit is worked on.
std::atomic<bool> LinesOnStandardError{false};

void WriteStream(std::FILE* stream, const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(OutputMutex());
    // Cleared so that a failure which sets no errno is reported as EIO, not as a stale code.
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream)
                             == static_cast<std::size_t>(bytes.size())
                         && std::fflush(stream) == 0;
    if (written)
        return;
    // Read at once, before clearerr and the message building can change errno.
    const int error = errno;
    // What could not be written must not go out later, after another line.
    std::clearerr(stream);
    // Fail throws with the lock held; the lock_guard releases it as the exception leaves.
    Fail(ExitFailed, QStringLiteral("standard %1 cannot be written (%2)")
                         .arg(stream == stdout ? QStringLiteral("output") : QStringLiteral("error"),
                              QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO))));
}

} // namespace

void PrintText(const QString& text)
{
    // The flag is read on every call, so a switch takes effect from the next write.
    WriteStream(LinesOnStandardError ? stderr : stdout, text.toUtf8());
}

void LinesToStandardError()
{
    LinesOnStandardError = true;
}

void WriteStandardOutput(const QByteArray& bytes)
{
    WriteStream(stdout, bytes);
}

void PrintLine(const QString& line)
{
    PrintText(line + QLatin1Char('\n'));
}

void PrintWarning(const QString& text)
{
    const QByteArray line = "kestro-cli: warning: " + TerminalSafe(text).toUtf8() + '\n';
    // The same lock as WriteStream, so a warning never lands inside another line; fwrite and
    // fflush results are ignored.
    std::lock_guard<std::mutex> lock(OutputMutex());
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}
