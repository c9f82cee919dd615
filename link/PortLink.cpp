/*
 * Forwards every link call to the link at work, one of two links kept for this object's lifetime,
 * one serial and one remote. Open picks that link by the port name's kind, making it on first use.
 * Calls through Current copy this object's tap onto the link first.
 */
#include "link/PortLink.h"

#include "link/LinkFactory.h"
#include "link/PortName.h"

TPortLink::TPortLink() : serial_(MakeLink(QString())), current_(serial_.get())
{
    Adopt(*serial_);
}

void TPortLink::Adopt(TLink& link)
{
    link.StopWith(*this);
    // Relays a lost port through this object's OnPortLost, tested at each call, so a handler set
    // later still applies.
    link.OnPortLost = [this] {
        if (OnPortLost)
            OnPortLost();
    };
}

TPortLink::~TPortLink() = default;

TLink& TPortLink::Current()
{
    current_->Tap = Tap;
    return *current_;
}

TOpenResult TPortLink::Open(const TLineSettings& settings)
{
    // Refused while the link at work is open, before current_ can switch away from it.
    if (IsOpen())
        return {TOpenOutcome::Busy};
    // One link per kind: a later name of the same kind reuses the same object, opened with the new
    // settings.
    std::unique_ptr<TLink>& link = ParsePortName(settings.PortText).IsRemote() ? remote_ : serial_;
    if (!link) {
        link = MakeLink(settings.PortText);
        Adopt(*link);
    }
    current_ = link.get();
    return Current().Open(settings);
}

void TPortLink::Close() { Current().Close(); }
bool TPortLink::IsOpen() { return Current().IsOpen(); }
void TPortLink::Write(const std::uint8_t* bytes, std::uint16_t n) { Current().Write(bytes, n); }
void TPortLink::DiscardWaiting() { Current().DiscardWaiting(); }
// The const methods read current_ directly, since Current() assigns the tap and is not const.
TReason TPortLink::LostReason() const { return current_->LostReason(); }
TReason TPortLink::ProtocolFault() const { return current_->ProtocolFault(); }
qintptr TPortLink::NativeHandle() { return Current().NativeHandle(); }
TLinkProgress TPortLink::WriteProgress() const { return current_->WriteProgress(); }
std::uint16_t TPortLink::BytesWaiting() { return Current().BytesWaiting(); }
std::uint16_t TPortLink::Read(std::uint8_t* dest, std::uint16_t n) { return Current().Read(dest, n); }
void TPortLink::WaitForBytes(std::uint32_t ms) { Current().WaitForBytes(ms); }
void TPortLink::HandleEvents(std::uint32_t ms) { Current().HandleEvents(ms); }
std::uint32_t TPortLink::FrameGapLimitMs() { return Current().FrameGapLimitMs(); }
std::uint32_t TPortLink::NowMs() { return Current().NowMs(); }
std::uint32_t TPortLink::LineBaud() { return Current().LineBaud(); }
