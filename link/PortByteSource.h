#pragma once

// The serial port as the reply scanner's byte source. Its waits sleep in the
// thread's event dispatcher until the port has news, an event arrives or the
// time is up: no polling without pause. A program without an event
// dispatcher (no QCoreApplication) sleeps on the port itself instead.

#include "link/ByteSource.h"

class TPortByteSource : public TByteSource {
public:
    std::uint16_t BytesWaiting() override;
    std::uint16_t Read(std::uint8_t* dest, std::uint16_t n) override;
    void WaitForBytes(std::uint32_t ms) override;
    void HandleEvents(std::uint32_t ms) override;
    std::uint32_t FrameGapLimitMs() override;
};

// The one port source of the program, on hComm.
TPortByteSource& PortByteSource();
