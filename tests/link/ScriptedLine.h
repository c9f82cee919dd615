#pragma once

// A serial line on a fake clock: bytes arrive at set milliseconds, and every
// wait of the scanner moves the clock on to the next arrival (or its own end)
// at once, so tests cover seconds of line time without sleeping.

#include "link/ByteSource.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

class TScriptedLine : public TByteSource, public TClock {
public:
    explicit TScriptedLine(std::uint32_t clockStart = 0, std::uint32_t gapLimitMs = 50);

    // Bytes that arrive atMs after the start.
    void Deliver(std::uint64_t atMs, const TBytes& bytes);
    // One byte every perByteMs from atMs on, as a line at that speed brings them.
    void DeliverPaced(std::uint64_t atMs, const TBytes& bytes, double perByteMs);
    // Something that runs inside the wait once the clock reaches atMs, as a
    // window handler would.
    void At(std::uint64_t atMs, std::function<void()> handler);
    // From now on nothing is waiting and reads give nothing, as on a closed port.
    void Close() { closed_ = true; }
    // Bytes flow again (a port opened anew).
    void Reopen() { closed_ = false; }
    // Drops every byte that has arrived and is not yet read.
    void DropArrived();
    // The process is stopped at atMs for forMs (SIGSTOP, a paused machine):
    // the sleep under way then ends no sooner than forMs later, with every
    // byte that came meanwhile waiting.
    void StallAt(std::uint64_t atMs, std::uint32_t forMs);
    // Moves the clock on, as time passing between calls.
    void AdvanceTo(std::uint64_t atMs);
    // Moves the clock on, running the handlers due on the way (a write that
    // lets the window handle its events while its bytes leave).
    void RunUntil(std::uint64_t atMs);

    std::uint64_t Elapsed() const { return now_; }
    bool AllRead() const;
    int Sleeps() const { return sleeps_; }
    int Queries() const { return queries_; }

    std::uint16_t BytesWaiting() override;
    std::uint16_t Read(std::uint8_t* dest, std::uint16_t n) override;
    void WaitForBytes(std::uint32_t ms) override;
    void HandleEvents(std::uint32_t ms) override;
    std::uint32_t FrameGapLimitMs() override { return gapLimitMs_; }
    std::uint32_t NowMs() override { return static_cast<std::uint32_t>(clockStart_ + now_); }
    std::uint32_t LineBaud() override { return Baud; }

    // The line speed the scanner is told (0: not known).
    std::uint32_t Baud = 0;

    // Fails the n-th and every later failEvery-th query or read (0 = never).
    int failEvery = 0;

    // Each read that brings bytes moves the clock on by this much, as on a
    // loaded machine: bytes go on arriving while the scan works on them.
    std::uint32_t ReadCostMs = 0;

private:
    std::size_t Arrived() const;
    bool FailThisCall();
    // Moves the clock to the next arrival or handler, at most ms on.
    void Sleep(std::uint32_t ms, bool runHandlers);

    std::uint32_t clockStart_;
    std::uint32_t gapLimitMs_;
    std::uint64_t now_ = 0;
    TBytes stream_;                                          // every byte, in arrival order
    std::vector<std::uint64_t> times_;
    std::size_t readPos_ = 0;
    std::multimap<std::uint64_t, std::function<void()>> handlers_;
    bool closed_ = false;
    std::uint64_t stallAt_ = 0;
    std::uint32_t stallFor_ = 0;
    int sleeps_ = 0;
    int queries_ = 0;
    int calls_ = 0;
};

// Hex text "AA 03 06 00" to bytes.
TBytes Hex(const char* text);
// A valid frame of that command and body.
TBytes Frame(std::uint8_t command, const TBytes& body);
TBytes Concat(std::initializer_list<TBytes> parts);
