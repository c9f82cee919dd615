#pragma once

// The two seams through which the reply scanner meets the outside world: where
// received bytes come from, and what time it is. The program uses the serial
// port (TSerialLink) and the system clock; tests drive the same scanner
// with a scripted line and a fake clock.

#include <cstdint>

class TLinkTap;

class TByteSource {
public:
    virtual ~TByteSource() = default;

    // Watches the bytes, frames and waits that pass; none by default.
    TLinkTap* Tap = nullptr;

    // Received bytes waiting to be read; 0 when none or when asking fails.
    virtual std::uint16_t BytesWaiting() = 0;
    // Reads up to n waiting bytes into dest; the count read, 0 on failure.
    virtual std::uint16_t Read(std::uint8_t* dest, std::uint16_t n) = 0;
    // Sleeps until more bytes may have arrived or ms have passed, whichever
    // comes first. The window keeps repainting meanwhile, but takes no user
    // input: the scan is in the middle of a frame.
    virtual void WaitForBytes(std::uint32_t ms) = 0;
    // Lets the window handle its events. With ms = 0 only the pending ones;
    // otherwise first sleeps until an event or a byte arrives, at most ms.
    virtual void HandleEvents(std::uint32_t ms) = 0;
    // How long a frame that has begun may go without a new byte before the
    // scan gives it up for now.
    virtual std::uint32_t FrameGapLimitMs() = 0;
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
