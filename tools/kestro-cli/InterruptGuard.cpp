#include "InterruptGuard.h"

#include "CliError.h"

#include "link/WireFrame.h"
#include "params/RecordDiff.h"

#ifdef Q_OS_UNIX
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// What the handler may use: plain bytes prepared in advance, write() and
// unlink(). A slot is claimed (Filling), filled, then published (Armed).
enum TSlotState : int { Free, Filling, Armed };
enum TSlotKind : int { PortSlot, TempFileSlot };

struct TSlot {
    std::atomic<int> state{Free};
    int kind = PortSlot;
    int fd = -1;
    char text[4096];   // the message (port) or the path (temporary file)
    std::size_t length = 0;
};

constexpr int SlotCount = 256;
TSlot Slots[SlotCount];
char CloseFrame[16];
std::size_t CloseFrameLength = 0;

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");

extern "C" void OnInterrupt(int)
{
    for (TSlot& slot : Slots) {
        if (slot.state.load() != Armed)
            continue;
        ssize_t ignored = 0;
        if (slot.kind == PortSlot) {
            ignored = write(slot.fd, CloseFrame, CloseFrameLength);
            ignored = write(STDERR_FILENO, slot.text, slot.length);
        } else {
            unlink(slot.text);
        }
        static_cast<void>(ignored);
    }
    _exit(ExitFailed);
}

const int CaughtSignals[] = {SIGINT, SIGTERM, SIGHUP};

int ClaimSlot()
{
    for (int i = 0; i < SlotCount; ++i) {
        int expected = Free;
        if (Slots[i].state.compare_exchange_strong(expected, Filling))
            return i;
    }
    return -1;
}

sigset_t CaughtSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signo : CaughtSignals)
        sigaddset(&set, signo);
    return set;
}

} // namespace

void TInterruptGuard::InstallHandlers()
{
    const QByteArray frame = BuildWireFrame(CmdClose);
    std::memcpy(CloseFrame, frame.constData(), static_cast<std::size_t>(frame.size()));
    CloseFrameLength = static_cast<std::size_t>(frame.size());

    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (const int signo : CaughtSignals)
        sigaction(signo, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

std::unique_ptr<TInterruptGuard> TInterruptGuard::ForPort(qintptr portHandle, const QString& portText)
{
    const int index = ClaimSlot();
    if (index >= 0) {
        TSlot& slot = Slots[index];
        // On a terminal a progress line may stand where the message goes.
        const QByteArray text = (isatty(STDERR_FILENO) ? QByteArray("\r\033[K") : QByteArray())
            + QStringLiteral("kestro-cli: %1: interrupted; the close request was sent\n")
                  .arg(TerminalSafe(portText)).toUtf8().left(sizeof slot.text - 8);
        std::memcpy(slot.text, text.constData(), static_cast<std::size_t>(text.size()));
        slot.length = static_cast<std::size_t>(text.size());
        slot.kind = PortSlot;
        slot.fd = static_cast<int>(portHandle);
        slot.state.store(Armed);
    }
    return std::unique_ptr<TInterruptGuard>(new TInterruptGuard(index));
}

std::unique_ptr<TInterruptGuard> TInterruptGuard::ForNewTempFile(QByteArray& pathTemplate, int* fd)
{
    const int index = ClaimSlot();
    if (index < 0 || static_cast<std::size_t>(pathTemplate.size()) >= sizeof Slots[0].text) {
        if (index >= 0)
            Slots[index].state.store(Free);
        errno = index < 0 ? EMFILE : ENAMETOOLONG;
        return nullptr;
    }
    const sigset_t caught = CaughtSet();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &caught, &before);
    *fd = mkstemp(pathTemplate.data());
    const int error = errno;
    TSlot& slot = Slots[index];
    if (*fd >= 0) {
        std::memcpy(slot.text, pathTemplate.constData(), static_cast<std::size_t>(pathTemplate.size()) + 1);
        slot.kind = TempFileSlot;
        slot.state.store(Armed);
    } else {
        slot.state.store(Free);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return *fd >= 0 ? std::unique_ptr<TInterruptGuard>(new TInterruptGuard(index)) : nullptr;
}

TInterruptGuard::~TInterruptGuard()
{
    if (slot_ >= 0)
        Slots[slot_].state.store(Free);
}

#else

void TInterruptGuard::InstallHandlers() {}
std::unique_ptr<TInterruptGuard> TInterruptGuard::ForPort(qintptr, const QString&)
{
    return std::unique_ptr<TInterruptGuard>(new TInterruptGuard(-1));
}
std::unique_ptr<TInterruptGuard> TInterruptGuard::ForNewTempFile(QByteArray&, int*)
{
    return nullptr;
}
TInterruptGuard::~TInterruptGuard() {}

#endif
