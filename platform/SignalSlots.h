#pragma once

// The table an interrupt handler works from, the same on every system. A
// guard claims a slot (Filling), fills it, then publishes it (Armed); the
// handler uses only what the armed slots and the bytes here hold, prepared
// in advance. Each system's file installs its handler over this table
// (SignalsPosix.cpp, SystemWindows.cpp) and makes its guarded files.

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <cstddef>

namespace signal_slots {

enum TSlotState : int { Free, Filling, Armed };
enum TSlotKind : int { PortSlot, FileSlot };

struct TSlot {
    std::atomic<int> state{Free};
    int kind = PortSlot;
    qintptr port = -1;   // the port's native handle (PortHandleValue)
    char text[4096];     // the message (port) or the path (file), the path zero-ended
    std::size_t length = 0;
};

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");
static_assert(std::atomic<bool>::is_always_lock_free, "the handler sets the request");

constexpr int SlotCount = 256;
extern TSlot Slots[SlotCount];

// What goes out on every guarded port, and the status the program ends with.
extern char PortBytes[64];
extern std::size_t PortBytesLength;
extern int ExitStatus;

// The first interrupt only asks (TSignalGuard::AskFirst).
extern std::atomic<bool> AskingFirst;
extern std::atomic<bool> AskedToEnd;
extern char AskNotice[256];
extern std::size_t AskNoticeLength;

// A free slot, claimed (Filling); -1 when none is free.
int ClaimSlot();
// Frees the slot; -1 is none.
void Disarm(int slot);
// The port bytes and the exit status, before a system installs its handler.
void PrepareInterrupt(const QByteArray& portBytes, int exitStatus);

}  // namespace signal_slots
