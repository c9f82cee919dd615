#pragma once

// The two seams through which the reply scanner meets the outside world: where
// received bytes come from, and what time it is. The program uses the serial
// port (TLink) and the system clock; tests drive the same scanner
// with a scripted line and a fake clock.

#include <cstdint>

class TLinkTap;

class TByteSource {
public:
    virtual ~TByteSource() = default;

    // Watches the bytes, frames and waits that pass; none by default.
    TLinkTap* Tap() const { return tap_; }
    void SetTap(TLinkTap* tap) { tap_ = tap; }

    // Received bytes waiting to be read; 0 when none or when asking fails.
    virtual std::uint16_t BytesWaiting() = 0;
    // Reads up to n waiting bytes into dest; the count read, 0 on failure.
    virtual std::uint16_t Read(std::uint8_t* dest, std::uint16_t n) = 0;
    // Sleeps ms (the scan asks for about the time its missing bytes take,
    // a few milliseconds at most), then lets the window handle all of its
    // events, input included: input left queued until the frame is complete
    // would reach buttons that the end of the exchange has made usable again.
    virtual void WaitForBytes(std::uint32_t ms) = 0;
    // Lets the window handle its events. With ms = 0 only the pending ones;
    // otherwise first sleeps until an event or a byte arrives, at most ms.
    virtual void HandleEvents(std::uint32_t ms) = 0;
    // How long a frame that has begun may go without a new byte before the
    // scan gives it up for now.
    virtual std::uint32_t FrameGapLimitMs() = 0;
    // True once the exchange under way has been told to stop (the window
    // closed, Cancel): the scan and the wait then end at once with nothing.
    virtual bool StopRequested() { return false; }
    // True once the bytes can no longer come: the port is gone.
    virtual bool SourceGone() { return false; }
    // The line speed in baud; 0 when closed or not known.
    virtual std::uint32_t LineBaud() { return 0; }

private:
    TLinkTap* tap_ = nullptr;
};

class TClock {
public:
    virtual ~TClock() = default;
    // A millisecond counter that wraps at 2^32; only differences count.
    virtual std::uint32_t NowMs() = 0;
};

// The system's monotonic millisecond counter.
class TSystemClock : public TClock {
public:
    std::uint32_t NowMs() override;
};

// The gap limit for a line speed in baud (10 bit times per byte).
std::uint32_t FrameGapLimitForBaud(std::uint32_t baud);
// The time n bytes take on a line of that speed (10 bit times per byte); a
// speed of 0 (not known) counts as the slowest, 300 baud.
std::uint32_t LineTimeMs(std::uint32_t bytes, std::uint32_t baud);
