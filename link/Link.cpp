#include "link/Link.h"

TLinkProgress TLink::Progress() const
{
    if (const TLinkProgress writing = WriteProgress(); writing.Total > 0)
        return writing;
    const TArrivingFrame arriving = ArrivingFrame(RxBuffer);
    return {arriving.Got, arriving.Length};
}

TReason TLink::LostReason() const
{
    TReason reason;
    reason.Kind = TReasonKind::PortDisappeared;
    return reason;
}
