#include "InterruptGuard.h"

#include "CliError.h"
#include "RecordText.h"

#include "link/WireFrame.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// What the handler may use: plain bytes prepared in advance, and write().
volatile std::sig_atomic_t ArmedFd = -1;
char CloseFrame[16];
std::size_t CloseFrameLength = 0;
char Message[512];
std::size_t MessageLength = 0;

extern "C" void OnInterrupt(int)
{
    const int fd = ArmedFd;
    if (fd >= 0) {
        ssize_t ignored = write(fd, CloseFrame, CloseFrameLength);
        ignored = write(STDERR_FILENO, Message, MessageLength);
        static_cast<void>(ignored);
    }
    _exit(ExitFailed);
}

const int CaughtSignals[] = {SIGINT, SIGTERM, SIGHUP};

} // namespace

TInterruptGuard::TInterruptGuard(qintptr portHandle, const QString& portText)
{
    const QByteArray frame = BuildWireFrame(CmdClose);
    std::memcpy(CloseFrame, frame.constData(), static_cast<std::size_t>(frame.size()));
    CloseFrameLength = static_cast<std::size_t>(frame.size());
    // On a terminal a progress line may stand where the message goes.
    const QByteArray text = (isatty(STDERR_FILENO) ? QByteArray("\r\033[K") : QByteArray())
        + QStringLiteral("kestro-cli: %1: interrupted; the close request was sent\n")
              .arg(TerminalSafe(portText)).toUtf8().left(sizeof Message - 8);
    std::memcpy(Message, text.constData(), static_cast<std::size_t>(text.size()));
    MessageLength = static_cast<std::size_t>(text.size());
    ArmedFd = static_cast<int>(portHandle);

    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (const int signo : CaughtSignals)
        sigaction(signo, &action, nullptr);
}

TInterruptGuard::~TInterruptGuard()
{
    ArmedFd = -1;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signo : CaughtSignals)
        sigaction(signo, &action, nullptr);
}

#else

TInterruptGuard::TInterruptGuard(qintptr, const QString&) {}
TInterruptGuard::~TInterruptGuard() {}

#endif
