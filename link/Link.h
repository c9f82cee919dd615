#pragma once

// One link to one unit: a port, its receive buffer and whether the unit is
// connected. The exchange steps run on a link; reading goes through the
// byte-source seam and the link's clock, writing through Write, so the same
// steps run on a serial port (TSerialLink) and on a scripted line in tests.

#include "link/ByteSource.h"
#include "link/FailureReason.h"
#include "link/RxBuffer.h"
#include "link/SerialLine.h"

#include <cstdint>
#include <functional>

// The frame on the line now: bytes done of its length; Total 0 when none.
struct TLinkProgress {
    std::uint32_t Done = 0;
    std::uint32_t Total = 0;
};

class TLink : public TByteSource, public TClock {
public:
    // Opens the port exclusively with the line settings (8 data bits; both
    // queues emptied). Nothing is opened anew while the port is open.
    virtual TOpenResult Open(const TLineSettings& settings) = 0;
    // Closes the port; nothing happens when it is closed.
    virtual void Close() = 0;
    // Whether the port is open and usable; a port found lost is closed here.
    virtual bool IsOpen() = 0;
    // One synchronous write of n bytes; a closed port takes nothing. What
    // could not be sent in time is dropped, never sent later.
    virtual void Write(const std::uint8_t* bytes, std::uint16_t n) = 0;
    // Drops every received byte waiting at the port.
    virtual void DiscardWaiting() = 0;
    // Why the open port went (IsOpen turned false by itself): "the port
    // disappeared"; a link to a server names its connection.
    virtual TReason LostReason() const;
    // A fault of the link's own protocol under the frames since the last
    // DiscardWaiting that can keep a reply from arriving; None by default.
    virtual TReason ProtocolFault() const { return {}; }
    // The system handle of the open port or connection (a file descriptor
    // on POSIX), -1 when closed.
    virtual qintptr NativeHandle() { return -1; }

    // Ends the exchange under way as a time-out would, at once; the next
    // exchange starts afresh (ClearStop).
    void RequestStop() { stopRequested_ = true; }
    void ClearStop() { stopRequested_ = false; }
    // While stops are held (a set frame on its way and its verdict awaited:
    // the unit may be storing the record) a stop request waits until they
    // are released; only a port gone ends the exchange at once then.
    void HoldStops(bool hold) { stopsHeld_ = hold; }
    bool StopsHeld() const { return stopsHeld_; }
    bool StopRequested() override
    {
        const bool asked = stopRequested_ || (stopsWith_ != nullptr && stopsWith_->StopRequested());
        return asked && (!stopsHeld_ || !IsOpen());
    }
    bool SourceGone() override { return !IsOpen(); }
    // Stops also whenever that link is told to stop (a link working for another).
    void StopWith(TLink& other) { stopsWith_ = &other; }

    // The request being written (bytes that have left the port), else the
    // reply arriving at the front of the buffer.
    TLinkProgress Progress() const;
    // The request being written: bytes that have left of its length (Total 0
    // when none).
    virtual TLinkProgress WriteProgress() const { return writing_; }

    // The received bytes not yet taken by an exchange, and the scanner's limit.
    TRxBuffer RxBuffer;
    // 1 while connected to the unit: set by Connect, cleared by Close serial.
    std::uint8_t PortOpen = 0;
    // Called when the open port is found lost (it reported an error or
    // closed), from the event loop, not from inside a port operation.
    std::function<void()> OnPortLost;

protected:
    // Set by Write while a request drains out of the port.
    TLinkProgress writing_;

private:
    bool stopRequested_ = false;
    TLink* stopsWith_ = nullptr;
    bool stopsHeld_ = false;
};
