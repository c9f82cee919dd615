/*
 * Simulates a serial line on a fake millisecond clock for the link tests. Deliver appends bytes
 * and their arrival times to parallel vectors, Arrived counts those due by now_, and BytesWaiting
 * and Read serve bytes from readPos_ up to that count. Sleep jumps now_ straight to the next
 * arrival, due handler or the wait's end, and runs the handlers set with At. Hex, Frame and Concat
 * build the byte scripts.
 */
#include "ScriptedLine.h"

#include "link/WireFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

TScriptedLine::TScriptedLine(std::uint32_t clockStart, std::uint32_t gapLimitMs)
    : clockStart_(clockStart), gapLimitMs_(gapLimitMs)
{
}

void TScriptedLine::Deliver(std::uint64_t atMs, const TBytes& bytes)
{
    // times_ must stay sorted, because Arrived finds the arrived count with a binary search.
    if (!times_.empty() && atMs < times_.back())
        throw std::logic_error("deliveries must come in time order");
    for (std::uint8_t b : bytes) {
        stream_.push_back(b);
        times_.push_back(atMs);
    }
}

void TScriptedLine::DeliverPaced(std::uint64_t atMs, const TBytes& bytes, double perByteMs)
{
    // Offsets round to whole ms: at 0.5 ms per byte, bytes 0 to 3 land at +0, +1, +1 and +2.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        Deliver(atMs + static_cast<std::uint64_t>(std::llround(perByteMs * static_cast<double>(i))),
                {bytes[i]});
}

void TScriptedLine::At(std::uint64_t atMs, std::function<void()> handler)
{
    handlers_.emplace(atMs, std::move(handler));
}

void TScriptedLine::StallAt(std::uint64_t atMs, std::uint32_t forMs)
{
    stallAt_ = atMs;
    stallFor_ = forMs;
}

void TScriptedLine::AdvanceTo(std::uint64_t atMs)
{
    now_ = std::max(now_, atMs);
}

void TScriptedLine::RunUntil(std::uint64_t atMs)
{
    while (!handlers_.empty() && handlers_.begin()->first <= atMs) {
        now_ = std::max(now_, handlers_.begin()->first);
        // The handler is moved out and erased before it runs, so it may schedule new handlers; any
        // due by atMs run in this same loop.
        auto handler = std::move(handlers_.begin()->second);
        handlers_.erase(handlers_.begin());
        handler();
    }
    AdvanceTo(atMs);
}

bool TScriptedLine::AllRead() const { return readPos_ == stream_.size(); }

void TScriptedLine::DropArrived()
{
    readPos_ = std::max(readPos_, Arrived());
}

std::size_t TScriptedLine::Arrived() const
{
    // Counts bytes whose time is at or before now_: times {10, 10, 20} at now_ 10 give 2.
    return static_cast<std::size_t>(std::upper_bound(times_.begin(), times_.end(), now_) - times_.begin());
}

bool TScriptedLine::FailThisCall()
{
    ++calls_;
    // One counter covers queries and reads, so with failEvery 3 the third call of either kind
    // fails.
    return failEvery > 0 && calls_ % failEvery == 0;
}

std::uint16_t TScriptedLine::BytesWaiting()
{
    ++queries_;
    if (closed_ || FailThisCall())
        return 0;
    return static_cast<std::uint16_t>(std::min<std::size_t>(Arrived() - readPos_, 0xFFFF));
}

std::uint16_t TScriptedLine::Read(std::uint8_t* dest, std::uint16_t n)
{
    if (closed_ || FailThisCall())
        return 0;
    const std::size_t count = std::min<std::size_t>(n, Arrived() - readPos_);
    std::memcpy(dest, stream_.data() + readPos_, count);
    readPos_ += count;
    if (count > 0)
        now_ += ReadCostMs;
    return static_cast<std::uint16_t>(count);
}

void TScriptedLine::Sleep(std::uint32_t ms, bool runHandlers)
{
    if (ms > 0)
        ++sleeps_;
    std::uint64_t until = now_ + ms;
    const std::size_t arrived = Arrived();
    // A closed line ignores pending arrivals, so the wait runs its full length.
    if (!closed_ && arrived < times_.size())
        until = std::min(until, times_[arrived]);
    if (runHandlers && !handlers_.empty())
        until = std::min(until, std::max(now_, handlers_.begin()->first));
    // A stall fires once: now_ 100, ms 50, next byte at 120, stall at 110 for 300 gives until 410,
    // with the byte at 120 waiting.
    if (stallFor_ > 0 && stallAt_ <= until) {
        until = std::max(until, std::max(now_, stallAt_) + stallFor_);
        stallFor_ = 0;
    }
    now_ = until;
    while (runHandlers && !handlers_.empty() && handlers_.begin()->first <= now_) {
        auto handler = std::move(handlers_.begin()->second);
        handlers_.erase(handlers_.begin());
        handler();
    }
}

void TScriptedLine::WaitForBytes(std::uint32_t ms) { Sleep(ms, true); }

void TScriptedLine::HandleEvents(std::uint32_t ms) { Sleep(ms, true); }

TBytes Hex(const char* text)
{
    TBytes bytes;
    char* end = nullptr;
    // strtol skips leading spaces; the loop stops at the first text that is not hex.
    for (const char* p = text; *p != '\0'; p = end) {
        const long value = std::strtol(p, &end, 16);
        if (end == p)
            break;
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

TBytes Frame(std::uint8_t command, const TBytes& body)
{
    TBytes frame(body.size() + TWireFrame::Overhead);
    BuildWireFrameInto(frame.data(), command, body.data(), static_cast<std::uint16_t>(body.size()));
    return frame;
}

TBytes Concat(std::initializer_list<TBytes> parts)
{
    TBytes all;
    for (const TBytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
