#pragma once

// A link over a serial port on Qt SerialPort. Its waits sleep in the thread's
// event dispatcher (TEventWait).

#include "link/ports/EventWait.h"
#include "link/Link.h"

#include <QSerialPort>

class TQtSerialPort : public TPort {
public:
    TQtSerialPort();
    ~TQtSerialPort() override;
    TQtSerialPort(const TQtSerialPort&) = delete;
    TQtSerialPort& operator=(const TQtSerialPort&) = delete;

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
    std::uint32_t LineBaud() override;
    qintptr NativeHandle() override;

private:
    // Bytes the system's driver holds for sending (0 where it cannot tell).
    std::uint32_t DriverOutputQueue();

    QSerialPort port_;
    // Set when the open port vanished (USB adapter pulled, the other end of
    // a pseudo-terminal gone). Qt then reports a read or resource error each
    // time the port wakes the event loop, so the port is closed at the next
    // call that uses it (not inside Qt's own notification) and reads as
    // closed from then on.
    bool lost_ = false;
    TEventWait events_{port_};
    TSystemClock clock_;
};
