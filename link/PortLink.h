#pragma once

// The link of a port field: whatever port is named when it opens, a local
// serial port or a unit behind a serial device server, it works through the
// link the factory makes for that name (LinkFactory.h). The exchanges, the
// scanner, the tap and the window use it as any link; its buffer, connected
// flag, stop requests, tap and lost-port call are its own and reach the link
// at work. The links it has made live as long as it does (one of each kind),
// so a wait still running in one when another port is opened never meets a
// destroyed link.

#include "link/Link.h"

#include <memory>

class TPortLink : public TLink {
public:
    TPortLink();
    ~TPortLink() override;
    TPortLink(const TPortLink&) = delete;
    TPortLink& operator=(const TPortLink&) = delete;

    TOpenResult Open(const TLineSettings& settings) override;
    void Close() override;
    bool IsOpen() override;
    void Write(const std::uint8_t* bytes, std::uint16_t n) override;
    void DiscardWaiting() override;
    TReason LostReason() const override;
    TReason ProtocolFault() const override;
    qintptr NativeHandle() override;
    TLinkProgress WriteProgress() const override;

    std::uint16_t BytesWaiting() override;
    std::uint16_t Read(std::uint8_t* dest, std::uint16_t n) override;
    void WaitForBytes(std::uint32_t ms) override;
    void HandleEvents(std::uint32_t ms) override;
    std::uint32_t FrameGapLimitMs() override;
    std::uint32_t NowMs() override;
    std::uint32_t LineBaud() override;

private:
    // The link at work, with this one's tap.
    TLink& Current();
    // A link made here stops with this one and tells its lost port here.
    void Adopt(TLink& link);

    std::unique_ptr<TLink> serial_;
    std::unique_ptr<TLink> remote_;
    TLink* current_;
};
