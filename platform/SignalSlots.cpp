/*
 * Holds the interrupt table and the calls that fill it from ordinary code. A guard moves a slot
 * from Free to Filling with a compare-exchange, so two threads never take the same slot. It then
 * writes the slot's fields and stores Armed last, so the handler never reads a half-filled slot.
 * The port bytes, the exit status and the ask-first notice are copied into fixed buffers before
 * any handler is installed, and input longer than a buffer is cut to fit.
 */
#include "platform/SignalSlots.h"

#include "platform/System.h"

#include <algorithm>
#include <cstring>

namespace signal_slots {

TSlot Slots[SlotCount];
char PortBytes[64];
std::size_t PortBytesLength = 0;
int ExitStatus = 1;
std::atomic<bool> AskingFirst{false};
std::atomic<bool> AskedToEnd{false};
char AskNotice[256];
std::size_t AskNoticeLength = 0;

namespace {

// As many of bytes as the buffer holds; the count copied.
template <std::size_t N>
std::size_t CopyInto(char (&buffer)[N], const QByteArray& bytes)
{
    const std::size_t length = std::min(static_cast<std::size_t>(bytes.size()), N);
    std::memcpy(buffer, bytes.constData(), length);
    return length;
}

}  // namespace

int ClaimSlot()
{
    for (int i = 0; i < SlotCount; ++i) {
        int expected = Free;
        if (Slots[i].state.compare_exchange_strong(expected, Filling))
            return i;
    }
    return -1;
}

void Disarm(int slot)
{
    if (slot >= 0)
        Slots[slot].state.store(Free);
}

void PrepareInterrupt(const QByteArray& portBytes, int exitStatus)
{
    PortBytesLength = CopyInto(PortBytes, portBytes);
    ExitStatus = exitStatus;
}

}  // namespace signal_slots

using namespace signal_slots;

void TSignalGuard::AskFirst(const QByteArray& notice)
{
    AskNoticeLength = CopyInto(AskNotice, notice);
    AskingFirst.store(true);
}

bool TSignalGuard::Asked()
{
    return AskedToEnd.load();
}

std::unique_ptr<TSignalGuard> TSignalGuard::ForPort(qintptr portHandle, const QByteArray& message)
{
    const int index = ClaimSlot();
    if (index >= 0) {
        TSlot& slot = Slots[index];
        slot.length = CopyInto(slot.text, message);
        slot.kind = PortSlot;
        slot.port = portHandle;
        slot.state.store(Armed);
    }
    // A guard comes back even when all 256 slots are taken; its index is then -1, so it arms
    // nothing and its destructor frees nothing.
    return std::unique_ptr<TSignalGuard>(new TSignalGuard(index));
}

TSignalGuard::~TSignalGuard() { Disarm(slot_); }
