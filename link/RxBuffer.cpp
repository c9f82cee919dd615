#include "link/RxBuffer.h"

#include "link/LinkTap.h"

#include <algorithm>
#include <cstring>

void TRxBuffer::Reset()
{
    RxCount = 0;
    RxStart = 0;
    RxWritePos = 0;
    RxFree = Size;
}

void TRxBuffer::Compact()
{
    if (RxStart != 0)
        std::memmove(RxData, RxData + RxStart, RxCount);
    RxStart = 0;
    RxWritePos = RxCount;
    RxFree = static_cast<std::uint16_t>(Size - RxCount);
}

void TRxBuffer::Skip(std::uint16_t k)
{
    k = std::min(k, RxCount);
    if (RxStart >= CompactAfter || k > CompactAfter)
        Compact();
    RxStart = static_cast<std::uint16_t>(RxStart + k);
    RxCount = static_cast<std::uint16_t>(RxCount - k);
}

namespace {

// What becomes of a candidate: one of the drops, each for its reason (in the
// order of TDropReason), or it is moved, waits for more bytes or is taken.
enum class TCandidate { NoHead, BadLength, UnknownCommand, BadChecksum, BadTail, Moved, NeedMore, Take, TooFew };

static_assert(static_cast<int>(TCandidate::BadTail) == static_cast<int>(TDropReason::BadTail));

TDropReason DropReason(TCandidate candidate)
{
    return static_cast<TDropReason>(candidate);
}

// Moves waiting bytes into the free space behind the unread ones; the count moved.
std::uint16_t ReadWaitingBytes(TRxBuffer& rx, TByteSource& source)
{
    // Fewer than six unread bytes right at the end of the buffer (left there
    // by a frame taken just before them) could never become a candidate:
    // move them to the front so that the bytes behind them fit.
    if (rx.RxCount + rx.RxFree < TWireFrame::MinLength)
        rx.Compact();
    if (rx.RxFree == 0)
        return 0;
    const std::uint16_t waiting = source.BytesWaiting();
    if (waiting == 0)
        return 0;
    const std::uint16_t wanted = std::min(waiting, rx.RxFree);
    const std::uint16_t got = std::min(source.Read(rx.RxData + rx.RxWritePos, wanted), wanted);
    rx.RxWritePos = static_cast<std::uint16_t>(rx.RxWritePos + got);
    rx.RxCount = static_cast<std::uint16_t>(rx.RxCount + got);
    rx.RxFree = static_cast<std::uint16_t>(rx.RxFree - got);
    return got;
}

// The tests on the candidate at the front of the unread bytes (at least six),
// in this order. Sets length for a frame to take. Inline: in the scan
// without a tap as in the scan with one, the counters stay in registers.
inline TCandidate ExamineCandidate(TRxBuffer& rx, std::uint16_t& length)
{
    const std::uint8_t* p = rx.RxData + rx.RxStart;
    if (p[0] != TWireFrame::Head)
        return TCandidate::NoHead;
    const std::uint16_t L = TWireFrame::LengthAt(p);
    if (L < TWireFrame::MinLength || L > rx.MaxFrameLen)
        return TCandidate::BadLength;
    if (L > rx.RxFree + rx.RxCount) {
        // At the front already, it can never fit (a length above 1024): only
        // a reset of the buffer ends the wait for it.
        if (rx.RxStart == 0)
            return TCandidate::NeedMore;
        rx.Compact();
        return TCandidate::Moved;
    }
    const std::uint8_t command = p[TWireFrame::CommandOffset];
    if (!TWireFrame::IsKnownCommand(command))
        return TCandidate::UnknownCommand;
    // The checksum is judged as soon as it is in, before the tail byte.
    if (rx.RxCount < L - 1)
        return TCandidate::NeedMore;
    if (FrameChecksum(p, static_cast<std::uint16_t>(L - 2)) != p[L - 2])
        return TCandidate::BadChecksum;
    if (rx.RxCount < L)
        return TCandidate::NeedMore;
    if (p[L - 1] != TWireFrame::Tail)
        return TCandidate::BadTail;
    length = L;
    return TCandidate::Take;
}

// Whether a comes before b on the wrapping millisecond clock.
bool Before(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

std::uint32_t Sooner(std::uint32_t now, std::uint32_t a, std::uint32_t b)
{
    return (a - now) < (b - now) ? a : b;
}

// The line time of the pending frame's missing bytes, at most a short
// while so that the window's events are handled without notable delay.
std::uint32_t MissingBytesSleepMs(const TRxBuffer& rx, TByteSource& source)
{
    constexpr std::uint32_t MaxSleepMs = 20;
    const std::uint16_t L = TWireFrame::LengthAt(rx.RxData + rx.RxStart);
    const std::uint32_t missing = L > rx.RxCount ? L - rx.RxCount : 1;
    return std::clamp<std::uint32_t>(LineTimeMs(missing, source.LineBaud()), 1, MaxSleepMs);
}

// How long the missing bytes of a frame may take to arrive: twice their line
// time, and the silence a burst-delivering adapter may leave on top.
std::uint32_t FrameArrivalMarginMs(std::uint32_t missingBytes, TByteSource& source)
{
    return 2 * LineTimeMs(missingBytes, source.LineBaud()) + source.FrameGapLimitMs();
}

// Whether a bounded scan must end now: past the wait's hard end, or past its
// limit with the frame it waits for overdue at the line speed.
bool PastFrameOrHardEnd(const TScanBound& bound, std::uint32_t now, bool haveFrameEnd, std::uint32_t frameEndMs)
{
    if (!Before(now, bound.HardEndMs()))
        return true;
    return haveFrameEnd && bound.PastLimit(now) && !Before(now, frameEndMs);
}

// How long the process was stopped (SIGSTOP, a suspended machine, a starved
// scheduler) during a sleep of sleptMs that began at before: time it did
// not look at the line, which is no silence on the line. 0 for a sleep that
// overran by less than a frame's gap limit.
std::uint32_t StalledMs(std::uint32_t before, std::uint32_t after, std::uint32_t sleptMs, TByteSource& source)
{
    const std::uint32_t overrun = after - before - std::min(after - before, sleptMs);
    return overrun > source.FrameGapLimitMs() ? overrun : 0;
}

TReplyFrame TakeFrame(TRxBuffer& rx, std::uint16_t length)
{
    const TReplyFrame frame{rx.RxData + rx.RxStart, length};
    rx.RxCount = static_cast<std::uint16_t>(rx.RxCount - length);
    if (rx.RxCount == 0)
        rx.Reset();
    else
        rx.RxStart = static_cast<std::uint16_t>(rx.RxStart + length);
    return frame;
}

// Drops head bytes one at a time, telling the tap when Traced, until a
// candidate is to be taken, moved or waited for, or fewer than six bytes are
// left (TooFew). Apart for a tap, so that a scan without one keeps the
// buffer's counters in registers over a run of noise.
template <bool Traced>
TCandidate DropToCandidate(TRxBuffer& rx, std::uint16_t& length, TLinkTap* tap, TClock& clock)
{
    while (rx.RxCount >= TWireFrame::MinLength) {
        const TCandidate candidate = ExamineCandidate(rx, length);
        if (candidate == TCandidate::Take || candidate == TCandidate::Moved || candidate == TCandidate::NeedMore)
            return candidate;
        if constexpr (Traced)
            tap->Dropped(clock.NowMs(), rx.RxData + rx.RxStart, 1, rx.RxCount, DropReason(candidate));
        rx.Skip(1);
        ++rx.Dropped;
    }
    return TCandidate::TooFew;
}

// Ends a wait with its frame or with nothing. Bytes left unread by a wait
// that timed out are dropped by the next exchange: the tap learns it now.
TReplyFrame EndWait(TRxBuffer& rx, TByteSource& source, TClock& clock, std::uint8_t command,
                    const TReplyFrame& frame)
{
    if (source.Tap() == nullptr)
        return frame;
    const std::uint32_t now = clock.NowMs();
    if (!frame && rx.RxCount > 0)
        source.Tap()->Dropped(now, rx.RxData + rx.RxStart, rx.RxCount, rx.RxCount, TDropReason::Silence);
    TWaitEnd end = TWaitEnd::FrameTaken;
    if (!frame)
        end = !source.StopRequested() ? TWaitEnd::TimedOut : source.SourceGone() ? TWaitEnd::PortGone : TWaitEnd::Stopped;
    source.Tap()->WaitEnded(now, command, end);
    return frame;
}

} // namespace

TReplyFrame ScanReply(TRxBuffer& rx, TByteSource& source, TClock& clock, TScanBound* bound)
{
    // While a candidate waits for more of its bytes, the unread region it was
    // examined in; it is examined again once that region has changed.
    bool pending = false;
    std::uint16_t pendingStart = 0;
    std::uint16_t pendingCount = 0;
    // When the candidate being waited for could no longer arrive at the line
    // speed; set when it first needs more bytes, cleared when it is dropped.
    bool haveFrameEnd = false;
    std::uint32_t frameEndMs = 0;
    for (;;) {
        // Read anew after every sleep: a handler may have taken the tap away.
        TLinkTap* const tap = source.Tap();
        if (const std::uint16_t got = ReadWaitingBytes(rx, source)) {
            rx.RxLastByteMs = clock.NowMs();
            if (tap) tap->Received(rx.RxLastByteMs, rx.RxData + rx.RxWritePos - got, got);
        }
        if (rx.RxCount < TWireFrame::MinLength)
            return {};
        // A handler that runs while the scan sleeps may have changed the
        // buffer too: no position is held across a sleep.
        const bool unchanged = pending && rx.RxStart == pendingStart && rx.RxCount == pendingCount;
        // What has arrived is examined before any limit is judged: a process
        // stopped past the limit still finds the whole frame that came meanwhile.
        if (!unchanged) {
            pending = false;
            while (rx.RxCount >= TWireFrame::MinLength) {
                std::uint16_t length = 0;
                const auto droppedBefore = rx.Dropped;
                const TCandidate candidate = tap ? DropToCandidate<true>(rx, length, tap, clock)
                                                 : DropToCandidate<false>(rx, length, tap, clock);
                // A dropped byte ends the candidate whose arrival was being timed.
                if (rx.Dropped != droppedBefore)
                    haveFrameEnd = false;
                if (candidate == TCandidate::Take) {
                    const TReplyFrame frame = TakeFrame(rx, length);
                    if (tap) tap->FrameTaken(clock.NowMs(), frame.Bytes, frame.Length);
                    return frame;
                }
                if (candidate == TCandidate::Moved)
                    break;   // read into the room made behind it, then examine again
                if (candidate == TCandidate::NeedMore) {
                    // With the buffer full no byte can be added.
                    if (rx.RxFree == 0)
                        return {};
                    if (!haveFrameEnd) {
                        haveFrameEnd = true;
                        const std::uint16_t L = TWireFrame::LengthAt(rx.RxData + rx.RxStart);
                        const std::uint32_t missing = L > rx.RxCount ? L - rx.RxCount : 0;
                        frameEndMs = clock.NowMs() + FrameArrivalMarginMs(missing, source);
                    }
                    pending = true;
                    pendingStart = rx.RxStart;
                    pendingCount = rx.RxCount;
                    break;
                }
            }
        }
        // Bytes that come faster than they are scanned (a loaded machine, a
        // line streaming frame heads) leave the scan no idle pass: the stop
        // request and the clock are asked on every pass, not only while the
        // scan waits for bytes.
        if (source.StopRequested())
            return {};
        if (bound != nullptr && PastFrameOrHardEnd(*bound, clock.NowMs(), haveFrameEnd, frameEndMs))
            return {};
        // Freshly examined: read what came meanwhile before sleeping.
        if (!unchanged)
            continue;
        const std::uint32_t now = clock.NowMs();
        const std::uint32_t quiet = now - rx.RxLastByteMs;
        std::uint32_t sleepMs = source.FrameGapLimitMs();
        if (quiet >= sleepMs)
            return {};
        sleepMs -= quiet;
        if (bound != nullptr && bound->PastLimit(now)) {
            const std::uint32_t end = Sooner(now, frameEndMs, bound->HardEndMs());
            if (!Before(now, end))
                return {};
            sleepMs = std::min(sleepMs, end - now);
        } else if (bound != nullptr) {
            sleepMs = std::min(sleepMs, bound->LimitEndMs() - now + 1);
        }
        // Sleep about as long as the missing bytes take on the line, not
        // byte by byte: a unit that hands bytes over one at a time would
        // wake the scan for each of them.
        sleepMs = std::min(sleepMs, MissingBytesSleepMs(rx, source));
        source.WaitForBytes(sleepMs);
        if (const std::uint32_t stalled = StalledMs(now, clock.NowMs(), sleepMs, source)) {
            rx.RxLastByteMs += stalled;
            frameEndMs += stalled;
            if (bound != nullptr)
                bound->Stalled(stalled);
        }
    }
}

bool TScanBound::PastLimit(std::uint32_t now) const { return now - StartMs > LimitMs; }

void TScanBound::Stalled(std::uint32_t ms) { StartMs += ms; }

std::uint32_t TScanBound::LimitEndMs() const { return StartMs + LimitMs; }

std::uint32_t TScanBound::HardEndMs() const
{
    // Past its limit a wait may still meet one frame that began just before
    // it and, after that frame turned out bad, another as long; never more.
    constexpr std::uint32_t SlackMs = 1000;
    return StartMs + LimitMs + 2 * LineTimeMs(TRxBuffer::Size, Baud) + SlackMs;
}

TReplyFrame WaitReply(TRxBuffer& rx, TByteSource& source, TClock& clock,
                      std::uint8_t command, std::uint32_t seconds)
{
    TScanBound bound{clock.NowMs(), seconds * 1000, source.LineBaud()};
    std::uint32_t sleepMs = 0;   // the first pass only handles pending events
    if (source.Tap()) source.Tap()->WaitStarted(bound.StartMs, command, seconds);
    for (;;) {
        const std::uint32_t before = clock.NowMs();
        source.HandleEvents(sleepMs);
        if (const std::uint32_t stalled = StalledMs(before, clock.NowMs(), sleepMs, source)) {
            rx.RxLastByteMs += stalled;
            bound.Stalled(stalled);
        }
        const TReplyFrame frame = ScanReply(rx, source, clock, &bound);
        if (frame && frame.Command() == command)
            return EndWait(rx, source, clock, command, frame);
        if (frame)
            rx.Dropped += frame.Length;
        if (source.StopRequested())
            return EndWait(rx, source, clock, command, {});
        const std::uint32_t now = clock.NowMs();
        if (bound.PastLimit(now))
            return EndWait(rx, source, clock, command, {});
        // After a frame of another command more may be buffered already: scan
        // again at once. Otherwise nothing is left to scan until a byte or an
        // event arrives, or until just past the limit.
        sleepMs = frame ? 0 : bound.LimitEndMs() - now + 1;
    }
}

TArrivingFrame ArrivingFrame(const TRxBuffer& rx)
{
    if (rx.RxCount < TWireFrame::BodyOffset)
        return {};
    const std::uint8_t* p = rx.RxData + rx.RxStart;
    const std::uint16_t length = TWireFrame::LengthAt(p);
    const std::uint8_t command = p[TWireFrame::CommandOffset];
    if (p[0] != TWireFrame::Head || length < TWireFrame::MinLength || length > rx.MaxFrameLen
        || !TWireFrame::IsKnownCommand(command))
        return {};
    // Bytes behind the frame are not its own.
    return {std::min<std::uint32_t>(rx.RxCount, length), length};
}
