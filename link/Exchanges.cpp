/*
 * Runs each exchange with the unit over a TLink. A step empties the buffer and port queue, writes
 * its request through Send so the link's tap sees it, shows its status text, and then waits with
 * WaitReply for a frame with the same command code. When no frame comes, WaitFailure turns the
 * state of the buffer and port into a TReason. Each step returns its decoded reply or that reason
 * in a TResult, which OutcomeOf and VerdictOf reduce for StatusText. Among the steps, only Connect
 * opens the port and closes it again on failure.
 */
#include "link/Exchanges.h"

#include "link/LinkTap.h"
#include "link/WireFrame.h"
#include "params/Latin1Text.h"

#include <algorithm>
#include <cstring>

namespace {

// Every exchange starts from an empty buffer and an empty port queue, so a
// reply that came too late for an earlier exchange is never taken as its own.
void StartExchange(TLink& link)
{
    // ClearStop comes first, so a stop left over from an earlier Cancel does not end this
    // exchange's wait at once.
    link.ClearStop();
    link.Buffer().Reset();
    // Dropped is zeroed here, so WaitFailure's NoiseDropped counts only bytes dropped during this
    // exchange.
    link.Buffer().Dropped = 0;
    link.DiscardWaiting();
}

// A reply too short for what the step reads from it.
TReason ShortReply(const TReplyFrame& reply, int bodyWanted)
{
    TReason reason;
    reason.Kind = TReasonKind::ShortBody;
    reason.Got = reply.BodyLength();
    reason.Expected = static_cast<std::uint32_t>(bodyWanted);
    return reason;
}

void Show(const TStatusSink& showStatus, const char* text)
{
    showStatus(StatusShown(text));
}

// Every request goes out here, so the link's tap sees each write.
void Send(TLink& link, const std::uint8_t* bytes, std::uint16_t n)
{
    // The tap sees the bytes, stamped with the link's clock, before the write, whether or not the
    // write takes them.
    if (link.Tap()) link.Tap()->Written(link.NowMs(), bytes, n);
    link.Write(bytes, n);
}

void SendEmptyRequest(TLink& link, std::uint8_t command)
{
    // With an empty body the frame is Overhead bytes long; BuildWireFrameInto returns the count it
    // filled, and that count is what is sent.
    std::uint8_t frame[TWireFrame::Overhead];
    Send(link, frame, BuildWireFrameInto(frame, command, nullptr, 0));
}

} // namespace

TOpenResult OpenPort(TLink& link, const TLineSettings& settings, const TStatusSink& showStatus)
{
    const TOpenResult result = link.Open(settings);
    showStatus(StatusText(result));
    return result;
}

TConnectResult Connect(TLink& link, const TLineSettings& settings, const TStatusSink& showStatus)
{
    const TOpenResult open = OpenPort(link, settings, showStatus);
    // The port's own reason is returned unchanged, so IsOpenFailure recognises it and OutcomeOf
    // gives PortNotOpened.
    if (!open)
        return Failure(ReasonOf(open));
    return ConnectOnOpenPort(link, settings.SwitchText, showStatus);
}

TConnectResult ConnectOnOpenPort(TLink& link, const QString& switchText, const TStatusSink& showStatus)
{
    StartExchange(link);
    SendSwitchCommand(link, switchText);
    Show(showStatus, StatusConnecting);
    const TReplyFrame reply = WaitReply(link, CmdConnect, ConnectReplySeconds);
    if (!reply) {
        TReason reason = WaitFailure(link, ConnectReplySeconds, TReasonKind::NoSwitchAnswer);
        // A unit that never answered gets nothing: it would pass the close
        // request on as data. Nor does one whose Connect was cancelled or
        // whose port is gone.
        const bool listen = reason.Kind != TReasonKind::Cancelled && reason.Kind != TReasonKind::PortDisappeared;
        // The second wait takes up the buffer as the first left it. A reply found then means the
        // unit switched anyway, so it gets the close request, and LateSwitchAnswer replaces the
        // first reason.
        if (listen && WaitReply(link, CmdConnect, LateConnectReplySeconds)) {
            SendCloseRequest(link);
            reason = TReason{};
            reason.Kind = TReasonKind::LateSwitchAnswer;
            reason.Seconds = ConnectReplySeconds;
        }
        // Every failure after the open closes the port again, so a failed Connect leaves it
        // closed.
        link.Close();
        return Failure(reason);
    }
    // The version never reads past the body or past 8 bytes. For example, a 12-byte body holding
    // 'V2.1' and then zeros gives 'V2.1', and a 3-byte body with no zero gives all 3 bytes.
    const int available = std::min<int>(reply.BodyLength(), VersionMaxLength);
    const auto* body = reinterpret_cast<const char*>(reply.Body());
    const int length = static_cast<int>(std::find(body, body + available, '\0') - body);
    link.SetUnitInConfigMode(true);
    return TConnected{Latin1ToText(QByteArray(body, length))};
}

TConnectOutcome OutcomeOf(const TConnectResult& result)
{
    if (result)
        return TConnectOutcome::Connected;
    // A link that is already open also counts as PortNotOpened, because TLink::Open answers it
    // with PortBusy.
    return IsOpenFailure(result.Reason()) ? TConnectOutcome::PortNotOpened : TConnectOutcome::NoReply;
}

bool IsOpenFailure(const TReason& reason)
{
    switch (reason.Kind) {
    case TReasonKind::NoSuchPort:
    case TReasonKind::NoPermission:
    case TReasonKind::PortBusy:
    case TReasonKind::SettingRefused:
    case TReasonKind::OpenFailed:
        return true;
    default:
        return false;
    }
}

void CloseSerial(TLink& link)
{
    // Nothing waits for an answer; the mark is cleared and Close is called whether or not the
    // write went out.
    SendCloseRequest(link);
    link.SetUnitInConfigMode(false);
    link.Close();
}

TGetParamsResult GetParamsStep(TLink& link, const TStatusSink& showStatus)
{
    StartExchange(link);
    SendGetParams(link);
    Show(showStatus, StatusGetting);
    const TReplyFrame reply = WaitReply(link, CmdGetParams, ReplySeconds);
    if (!reply)
        return Failure(WaitFailure(link, ReplySeconds));
    if (reply.BodyLength() < kParamRecordSize)
        return Failure(ShortReply(reply, kParamRecordSize));
    TParamRecord record{};
    // Only the record's size is copied; the tail of a longer body is ignored.
    std::memcpy(BlockBytes(record), reply.Body(), kParamRecordSize);
    return record;
}

TGetInfoResult GetInfoStep(TLink& link)
{
    // StartExchange is not called here: bytes that followed the parameters reply stay in the
    // buffer. Only the dropped count restarts, so noise from the first step is not blamed on this
    // one.
    link.Buffer().Dropped = 0;
    SendGetInfo(link);
    const TReplyFrame reply = WaitReply(link, CmdGetInfo, ReplySeconds);
    if (!reply)
        return Failure(WaitFailure(link, ReplySeconds));
    if (reply.BodyLength() < DeviceInfoShownBytes)
        return Failure(ShortReply(reply, DeviceInfoShownBytes));
    TDeviceInfo info{};
    // info starts zeroed, and the copy stops at the body or the record, whichever is shorter. A
    // body between 49 and kDeviceInfoSize bytes leaves the rest zero; a longer one is cut.
    std::memcpy(BlockBytes(info), reply.Body(), std::min<std::size_t>(reply.BodyLength(), kDeviceInfoSize));
    return info;
}

TGetInfoResult GetInfoAloneStep(TLink& link)
{
    StartExchange(link);
    return GetInfoStep(link);
}

TSetResult SetParamsStep(TLink& link, const TParamRecord& record, const TStatusSink& showStatus)
{
    StartExchange(link);
    Show(showStatus, StatusSetting);
    SendSetParams(link, record);
    const TReplyFrame reply = WaitReply(link, CmdSetParams, ReplySeconds);
    if (!reply)
        return Failure(WaitFailure(link, ReplySeconds));
    // Any reply with this command is a verdict: an empty body or a first byte other than 1 gives
    // UnitRefused, never ShortBody.
    constexpr std::uint8_t Accepted = 1;
    if (reply.BodyLength() < 1 || reply.Body()[0] != Accepted) {
        TReason refused;
        refused.Kind = TReasonKind::UnitRefused;
        return Failure(refused);
    }
    return {};
}

TSetVerdict VerdictOf(const TSetResult& result)
{
    if (result)
        return TSetVerdict::Accepted;
    // Every other failure, a cancel or a lost port included, maps to NoReply and so to the timeout
    // text.
    return result.Reason().Kind == TReasonKind::UnitRefused ? TSetVerdict::Refused : TSetVerdict::NoReply;
}

QString StatusText(TConnectOutcome outcome)
{
    switch (outcome) {
    case TConnectOutcome::Connected:
        return StatusShown(StatusConnected);
    case TConnectOutcome::NoReply:
        return StatusShown(StatusConnectFailed);
    case TConnectOutcome::PortNotOpened:
        // The text is empty because OpenPort has already shown the port's own status.
        break;
    }
    return QString();
}

QString StatusText(TSetVerdict verdict)
{
    switch (verdict) {
    case TSetVerdict::Accepted:
        return StatusShown(StatusSetSuccess);
    case TSetVerdict::Refused:
        return StatusShown(StatusSetRefused);
    case TSetVerdict::NoReply:
        break;
    }
    return StatusShown(StatusSetTimeout);
}

TReplyFrame WaitReply(TLink& link, std::uint8_t command, std::uint32_t seconds)
{
    return WaitReply(link.Buffer(), link, link, command, seconds);
}

TReason WaitFailure(TLink& link, std::uint32_t seconds, TReasonKind silenceKind)
{
    TReason reason;
    const TArrivingFrame arriving = ArrivingFrame(link.Buffer());
    // The checks run in order and the first match wins. For example, a port that closed in
    // mid-reply reports its loss rather than ReplyStopped, and a half-arrived frame outranks
    // dropped noise.
    if (!link.IsOpen()) {
        reason = link.LostReason();
    } else if (link.StopRequested()) {
        reason.Kind = TReasonKind::Cancelled;
    } else if (link.ProtocolFault().Kind != TReasonKind::None) {
        reason = link.ProtocolFault();
    } else if (arriving.Got < arriving.Length) {
        reason.Kind = TReasonKind::ReplyStopped;
        reason.Got = arriving.Got;
        reason.Expected = arriving.Length;
    } else if (link.Buffer().Dropped > 0) {
        reason.Kind = TReasonKind::NoiseDropped;
        reason.Dropped = link.Buffer().Dropped;
    } else {
        reason.Kind = silenceKind;
        reason.Seconds = seconds;
    }
    return reason;
}

void SendCloseRequest(TLink& link) { SendEmptyRequest(link, CmdClose); }

QString CloseRequestText()
{
    return QString::fromLatin1(BuildWireFrame(CmdClose).toHex(' ').toUpper());
}
void SendGetParams(TLink& link) { SendEmptyRequest(link, CmdGetParams); }
void SendGetInfo(TLink& link) { SendEmptyRequest(link, CmdGetInfo); }

void SendSetParams(TLink& link, const TParamRecord& record)
{
    std::uint8_t frame[kParamRecordSize + TWireFrame::Overhead];
    Send(link, frame, BuildWireFrameInto(frame, CmdSetParams, BlockBytes(record),
                                         static_cast<std::uint16_t>(kParamRecordSize)));
}

void SendSwitchCommand(TLink& link, const QString& switchText)
{
    // The padding appends SwitchCommandLength minus size plus one zeros, but only
    // SwitchCommandLength bytes are sent. With a length of 6, a 3-character text gets 4 zeros, and
    // 3 characters plus 3 zeros go out.
    QByteArray command = TextToLatin1(switchText, SwitchCommandLength);
    command.append(QByteArray(SwitchCommandLength - command.size() + 1, '\0'));
    Send(link, reinterpret_cast<const std::uint8_t*>(command.constData()), SwitchCommandLength);
}
