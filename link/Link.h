#pragma once

// One link to one unit: the port that the name opens, its receive buffer,
// the tap watching it, stop requests and whether the unit is in
// configuration mode. The exchange steps run on a link; reading goes
// through the byte-source seam and the link's clock, writing through Write.
// Whatever kind of port a name opens (link/ports/PortKinds.h), the link is
// the same; tests give it a fake port instead.
//
// The ports a link has made live as long as it does (one of each kind), so
// a wait still running in one when another port is opened never meets a
// destroyed port.

#include "link/ByteSource.h"
#include "link/FailureReason.h"
#include "link/RxBuffer.h"
#include "link/SerialLine.h"
#include "link/ports/Port.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct TPortKind;

class TLink : public TByteSource, public TClock, private TPortHost {
public:
    // The port is chosen by the name at each Open.
    TLink();
    // This port, whatever the name (a fake port in tests).
    explicit TLink(std::unique_ptr<TPort> port);
    ~TLink() override;
    TLink(const TLink&) = delete;
    TLink& operator=(const TLink&) = delete;

    // Opens the port the settings name exclusively with the line settings
    // (8 data bits; both queues emptied). Nothing is opened anew while the
    // port is open.
    TOpenResult Open(const TLineSettings& settings);
    // Closes the port; nothing happens when it is closed.
    void Close();
    // Whether the port is open and usable; a port found lost is closed here.
    bool IsOpen();
    // One synchronous write of n bytes; a closed port takes
    // nothing. What could not be sent in time is dropped, never sent later.
    void Write(const std::uint8_t* bytes, std::uint16_t n);
    // Drops every received byte waiting at the port.
    void DiscardWaiting();
    // Why the open port went (IsOpen turned false by itself): "the port
    // disappeared"; a link to a server names its connection.
    TReason LostReason() const;
    // A fault of the port's own protocol that can keep a reply from arriving.
    TReason ProtocolFault() const;
    // The system handle of the open port or connection, -1 when closed.
    qintptr NativeHandle();

    // The received bytes not yet taken by an exchange, and the scanner's limit.
    TRxBuffer& Buffer() { return buffer_; }
    const TRxBuffer& Buffer() const { return buffer_; }

    // Whether the unit is in configuration mode: set by Connect, cleared by
    // Close serial (and wherever the unit is known to have left it).
    bool UnitInConfigMode() const { return unitInConfigMode_; }
    void SetUnitInConfigMode(bool inConfigMode) { unitInConfigMode_ = inConfigMode; }

    // Called when the open port is found lost (it reported an error or
    // closed), from the event loop, not from inside a port operation.
    void SetOnPortLost(std::function<void()> onPortLost) { onPortLost_ = std::move(onPortLost); }

    // Ends the exchange under way as a time-out would, at once; the next
    // exchange starts afresh (ClearStop).
    void RequestStop() { stopRequested_ = true; }
    void ClearStop() { stopRequested_ = false; }
    // While stops are held (a set frame on its way and its verdict awaited:
    // the unit may be storing the record) a stop request waits until they
    // are released; only a port gone ends the exchange at once then.
    void HoldStops(bool hold) { stopsHeld_ = hold; }
    // Stops also whenever that link is told to stop (a link working for another).
    void StopWith(TLink& other) { stopsWith_ = &other; }

    // The request being written (bytes that have left the port), else the
    // reply arriving at the front of the buffer.
    TLinkProgress Progress() const;

    bool StopRequested() override;
    bool SourceGone() override { return !IsOpen(); }
    std::uint16_t BytesWaiting() override;
    std::uint16_t Read(std::uint8_t* dest, std::uint16_t n) override;
    void WaitForBytes(std::uint32_t ms) override;
    void HandleEvents(std::uint32_t ms) override;
    std::uint32_t FrameGapLimitMs() override;
    std::uint32_t LineBaud() override;
    std::uint32_t NowMs() override;

private:
    // TPortHost: what the ports ask of the link.
    void PortLost() override;
    TLinkTap* PortTap() override { return Tap(); }

    // The port for the name, made at its first use.
    TPort& PortFor(const QString& portName);
    void Adopt(TPort& port);

    std::vector<std::pair<const TPortKind*, std::unique_ptr<TPort>>> ports_;
    TPort* current_ = nullptr;
    // Set for a link made with one port: that port serves every name.
    bool fixedPort_ = false;

    TRxBuffer buffer_;
    bool unitInConfigMode_ = false;
    std::function<void()> onPortLost_;
    bool stopRequested_ = false;
    TLink* stopsWith_ = nullptr;
    bool stopsHeld_ = false;
};
