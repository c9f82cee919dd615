#pragma once

// A link over a serial port on Qt SerialPort. Its waits sleep in the thread's
// event dispatcher until the port has news, an event arrives or the time is
// up: no polling without pause. A program without an event dispatcher (no
// QCoreApplication) sleeps on the port itself instead.

#include "link/Link.h"

#include <QEventLoop>
#include <QSerialPort>

#include <memory>

class QTimer;

class TSerialLink : public TLink {
public:
    TSerialLink();
    ~TSerialLink() override;
    TSerialLink(const TSerialLink&) = delete;
    TSerialLink& operator=(const TSerialLink&) = delete;

    TOpenResult Open(const TLineSettings& settings) override;
    void Close() override;
    bool IsOpen() override;
    void Write(const std::uint8_t* bytes, std::uint16_t n) override;
    void DiscardWaiting() override;

    // Received bytes waiting; 0 when closed, 65535 when more are waiting.
    std::uint16_t BytesWaiting() override;
    // Reads up to n waiting bytes; the count read, 0 when closed or on failure.
    std::uint16_t Read(std::uint8_t* dest, std::uint16_t n) override;
    void WaitForBytes(std::uint32_t ms) override;
    void HandleEvents(std::uint32_t ms) override;
    std::uint32_t FrameGapLimitMs() override;
    std::uint32_t NowMs() override;

    // The port itself, for its system handle and state.
    QSerialPort& Port() { return port_; }

private:
    void SleepForEvents(std::uint32_t ms, QEventLoop::ProcessEventsFlags flags);

    QSerialPort port_;
    // Set when the open port vanished (USB adapter pulled, the other end of
    // a pseudo-terminal gone). Qt then reports a read or resource error each
    // time the port wakes the event loop, so the port is closed at the next
    // call that uses it (not inside Qt's own notification) and reads as
    // closed from then on.
    bool lost_ = false;
    // Ends a sleep in the event dispatcher; made at the first sleep. A wait
    // nested in another's handler reuses it: the outer wait's dispatcher call
    // has returned by the time it matters.
    std::unique_ptr<QTimer> wakeUp_;
    TSystemClock clock_;
};
