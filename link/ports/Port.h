#pragma once

// One kind of port under a link: a local serial port, or a connection to a
// unit behind a serial device server. A port moves bytes, waits for them and
// tells when it is gone; the link above it (link/Link.h) keeps the receive
// buffer, the tap, the stop requests and whether the unit is in
// configuration mode, and knows no port kind. Each kind is one file that
// fills one row of the table in PortKinds.cpp.

#include "link/ByteSource.h"
#include "link/FailureReason.h"
#include "link/SerialLine.h"

#include <QtGlobal>

#include <cstdint>
#include <functional>

class TLinkTap;

// The frame on the line now: bytes done of its length; Total 0 when none.
struct TLinkProgress {
    std::uint32_t Done = 0;
    std::uint32_t Total = 0;
};

// What a port asks of the link it works for.
class TPortHost {
public:
    virtual ~TPortHost() = default;
    // True once the exchange under way has been told to stop: a write or a
    // connection under way gives up then.
    virtual bool StopRequested() = 0;
    // The open port went by itself (it reported an error, or the server
    // closed the connection). Called from the event loop, never from inside
    // a port operation, so the one told may close the port.
    virtual void PortLost() = 0;
    // The tap watching the link; none when nullptr.
    virtual TLinkTap* PortTap() = 0;
};

class TPort : public TClock {
public:
    ~TPort() override = default;

    // Set once by the link that owns the port, before the port is used.
    void AttachHost(TPortHost& host) { host_ = &host; }

    // Opens the port exclusively with the line settings (8 data bits; both
    // queues emptied); Busy while it is open already.
    virtual TOpenResult Open(const TLineSettings& settings) = 0;
    // Closes the port; nothing happens when it is closed.
    virtual void Close() = 0;
    // Whether the port is open and usable; a port found lost is closed here.
    virtual bool IsOpen() = 0;
    // One synchronous write of n bytes; returns once they have left the
    // port, or at a stop request, a lost port or the write's time limit.
    // What could not be sent in time is dropped, never sent later.
    virtual void Write(const std::uint8_t* bytes, std::uint16_t n) = 0;
    // Drops every received byte waiting at the port.
    virtual void DiscardWaiting() = 0;

    // Received bytes waiting; 0 when closed, 65535 when more are waiting.
    virtual std::uint16_t BytesWaiting() = 0;
    // Reads up to n waiting bytes; the count read, 0 when closed or on failure.
    virtual std::uint16_t Read(std::uint8_t* dest, std::uint16_t n) = 0;
    // TByteSource's waits: asleep until the port has news, never polling.
    virtual void WaitForBytes(std::uint32_t ms) = 0;
    virtual void HandleEvents(std::uint32_t ms) = 0;
    virtual std::uint32_t FrameGapLimitMs() = 0;
    // The line speed in baud; 0 when closed.
    virtual std::uint32_t LineBaud() = 0;

    // Why the open port went (IsOpen turned false by itself).
    virtual TReason LostReason() const;
    // A fault of the port's own protocol under the frames since the last
    // DiscardWaiting that can keep a reply from arriving; None by default.
    virtual TReason ProtocolFault() const { return {}; }
    // The system handle of the open port or connection (a file descriptor on
    // POSIX, a HANDLE or SOCKET on Windows), -1 when closed.
    virtual qintptr NativeHandle() { return -1; }

    // The request being written: bytes that have left of its length.
    TLinkProgress WriteProgress() const { return writing_; }

protected:
    // Tells the link that the open port went; from the event loop only.
    void TellLost()
    {
        if (host_ != nullptr)
            host_->PortLost();
    }
    bool StopRequested() { return host_ != nullptr && host_->StopRequested(); }
    // Follows a request of n bytes, just handed to the port, until it has
    // left: the reply wait must not run while a long request is still on a
    // slow line (the set frame takes 5.8 s at 1200 baud). Left means the
    // port's queues are empty (queued() gives the bytes they hold; an
    // adapter's own buffer, and a pseudo-terminal, show none) and the
    // request's line time has passed. Meanwhile sleep(ms) lets the thread
    // handle its events. Gives up at a stop request, a closed port, or after
    // 100 ms a byte plus 100 ms. Keeps WriteProgress up to date; the bytes
    // still queued when it ended.
    std::uint32_t FollowWrite(std::uint16_t n, const std::function<std::uint32_t()>& queued,
                              const std::function<void(std::uint32_t ms)>& sleep);
    TLinkTap* Tap() { return host_ != nullptr ? host_->PortTap() : nullptr; }

    // Set by Write while a request drains out of the port.
    TLinkProgress writing_;

private:
    TPortHost* host_ = nullptr;
};
