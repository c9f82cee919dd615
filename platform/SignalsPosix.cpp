// The interrupts on POSIX systems: the handler over the slot table
// (SignalSlots.h) and the guarded new files.
#include "platform/SignalsPosix.h"

#include "platform/SignalSlots.h"
#include "platform/System.h"

#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using namespace signal_slots;

namespace {

// These four signals are the ones the handler takes over, and the ones CreateGuardedFile holds
// back while it makes a file and arms its slot.
const int CaughtSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the handler may use: plain bytes prepared in advance, write() and
// unlink().
extern "C" void OnInterrupt(int)
{
    // The exchange lets only one interrupt ask: that one writes the notice and returns. Every
    // later interrupt finds AskedToEnd already true and serves the armed slots.
    if (AskingFirst.load() && !AskedToEnd.exchange(true)) {
        ssize_t ignored = write(STDERR_FILENO, AskNotice, AskNoticeLength);
        static_cast<void>(ignored);
        return;
    }
    // Each armed slot is served in table order. A port slot gets the prepared bytes and then its
    // message on standard error; a file slot has its zero-ended path removed.
    for (TSlot& slot : Slots) {
        if (slot.state.load() != Armed)
            continue;
        ssize_t ignored = 0;
        if (slot.kind == PortSlot) {
            ignored = write(static_cast<int>(slot.port), PortBytes, PortBytesLength);
            ignored = write(STDERR_FILENO, slot.text, slot.length);
        } else {
            unlink(slot.text);
        }
        static_cast<void>(ignored);
    }
    // _exit rather than exit, so no destructors or atexit handlers run inside the handler.
    _exit(ExitStatus);
}

sigset_t CaughtSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signo : CaughtSignals)
        sigaddset(&set, signo);
    return set;
}

}  // namespace

int CreateGuardedFile(const QByteArray& path, int mode, int* fd)
{
    const int index = ClaimSlot();
    // The path and its closing zero must fit in the slot's text. Without a free slot this fails
    // with EMFILE; with a path of 4096 bytes or more it frees the claimed slot and fails with
    // ENAMETOOLONG.
    if (index < 0 || static_cast<std::size_t>(path.size()) >= sizeof Slots[0].text) {
        if (index >= 0)
            Slots[index].state.store(Free);
        errno = index < 0 ? EMFILE : ENAMETOOLONG;
        return -1;
    }
    const sigset_t caught = CaughtSet();
    sigset_t before;
    // Holding the caught signals back from the open until Armed keeps an interrupt from leaving a
    // created file that no slot removes.
    pthread_sigmask(SIG_BLOCK, &caught, &before);
    *fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    const int error = errno;
    TSlot& slot = Slots[index];
    if (*fd >= 0) {
        std::memcpy(slot.text, path.constData(), static_cast<std::size_t>(path.size()) + 1);
        slot.kind = FileSlot;
        slot.state.store(Armed);
    } else {
        slot.state.store(Free);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return *fd >= 0 ? index : -1;
}

void TSignalGuard::InstallHandlers(const QByteArray& portBytes, int exitStatus)
{
    PrepareInterrupt(portBytes, exitStatus);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (const int signo : CaughtSignals)
        sigaction(signo, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

std::unique_ptr<TSignalGuard> TSignalGuard::ForNewTempFile(QByteArray& pathTemplate, int* fd, int mode)
{
    static const char kNameChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    if (!pathTemplate.endsWith("XXXXXX")) {
        errno = EINVAL;
        return nullptr;
    }
    // Each attempt draws six new characters from the 62 letters and digits. Only a taken name
    // (EEXIST) leads to another try, up to 100; any other failure ends at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (qsizetype i = pathTemplate.size() - 6; i < pathTemplate.size(); ++i)
            pathTemplate[i] = kNameChars[QRandomGenerator::global()->bounded(int{sizeof kNameChars - 1})];
        const int slot = CreateGuardedFile(pathTemplate, mode, fd);
        if (slot >= 0)
            return std::unique_ptr<TSignalGuard>(new TSignalGuard(slot));
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}
