/*
 * Forwards every port operation of a TLink to its current port. It makes one port per port kind on
 * first use and keeps each one for the link's lifetime; a link built with one port uses that port
 * for every name.
 */
#include "link/Link.h"

#include "link/ports/PortKinds.h"
#include "link/ports/PortName.h"

// current_ starts at the port for an empty name, so the forwarding methods have a port even before
// the first Open.
TLink::TLink() { current_ = &PortFor(QString()); }

TLink::TLink(std::unique_ptr<TPort> port) : fixedPort_(true)
{
    Adopt(*port);
    current_ = port.get();
    // The fixed port is stored under a null kind; PortFor never searches, because fixedPort_ makes
    // it return current_ first.
    ports_.emplace_back(nullptr, std::move(port));
}

TLink::~TLink() = default;

void TLink::Adopt(TPort& port) { port.AttachHost(*this); }

TPort& TLink::PortFor(const QString& portName)
{
    if (fixedPort_)
        return *current_;
    // A name that is refused still goes to its kind's port, which says why.
    const TPortKind* kind = &PortKindOf(portName);
    for (auto& [madeFor, port] : ports_)
        if (madeFor == kind)
            return *port;
    // A kind met for the first time gets a new port, attached to this link as host so it can
    // report a loss and reach the tap.
    std::unique_ptr<TPort> port = kind->Make();
    Adopt(*port);
    ports_.emplace_back(kind, std::move(port));
    return *ports_.back().second;
}

TOpenResult TLink::Open(const TLineSettings& settings)
{
    // A second Open on an open port fails with PortBusy and leaves current_ and that port
    // untouched.
    if (IsOpen())
        return Failure(TReason{TReasonKind::PortBusy});
    // Opening starts afresh: a stop asked of an earlier exchange (a port
    // lost, Cancel) must not end a connection under way to a server.
    ClearStop();
    // current_ moves before the open is tried, so after a failed Open it points at the new, closed
    // port.
    current_ = &PortFor(settings.PortText);
    return current_->Open(settings);
}

void TLink::Close()
{
    current_->Close();
}

bool TLink::IsOpen() { return current_->IsOpen(); }

void TLink::Write(const std::uint8_t* bytes, std::uint16_t n)
{
    current_->Write(bytes, n);
}

void TLink::DiscardWaiting()
{
    current_->DiscardWaiting();
}

TReason TLink::LostReason() const { return current_->LostReason(); }

TReason TLink::ProtocolFault() const { return current_->ProtocolFault(); }

qintptr TLink::NativeHandle() { return current_->NativeHandle(); }

TLinkProgress TLink::Progress() const
{
    // A write under way wins; only when nothing is being written does progress come from the
    // arriving frame.
    if (const TLinkProgress writing = current_->WriteProgress(); writing.Total > 0)
        return writing;
    const TArrivingFrame arriving = ArrivingFrame(buffer_);
    return {arriving.Got, arriving.Length};
}

bool TLink::StopRequested()
{
    const bool asked = stopRequested_ || (stopsWith_ != nullptr && stopsWith_->StopRequested());
    // A held stop counts only once the port is closed: held and open gives false, held and closed
    // gives true.
    return asked && (!stopsHeld_ || !IsOpen());
}

void TLink::PortLost()
{
    if (onPortLost_)
        onPortLost_();
}

std::uint16_t TLink::BytesWaiting() { return current_->BytesWaiting(); }

std::uint16_t TLink::Read(std::uint8_t* dest, std::uint16_t n) { return current_->Read(dest, n); }

void TLink::WaitForBytes(std::uint32_t ms) { current_->WaitForBytes(ms); }
void TLink::HandleEvents(std::uint32_t ms) { current_->HandleEvents(ms); }
std::uint32_t TLink::FrameGapLimitMs() { return current_->FrameGapLimitMs(); }
std::uint32_t TLink::LineBaud() { return current_->LineBaud(); }
std::uint32_t TLink::NowMs() { return current_->NowMs(); }
