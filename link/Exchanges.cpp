#include "link/Exchanges.h"

#include "link/RxBuffer.h"
#include "link/WireFrame.h"
#include "params/Latin1Text.h"

#include <algorithm>
#include <cstring>

namespace {

// Every exchange starts from an empty buffer and an empty port queue, so a
// reply that came too late for an earlier exchange is never taken as its own.
void StartExchange()
{
    ResetRxBuffer();
    DiscardWaitingBytes();
}

void Show(const TStatusSink& showStatus, const char* text)
{
    showStatus(QString::fromLatin1(text));
}

} // namespace

TConnectResult Connect(const TLineSettings& settings, const TStatusSink& showStatus)
{
    if (!OpenPort(settings, showStatus))
        return {};
    return ConnectOnOpenPort(settings.SwitchText, showStatus);
}

TConnectResult ConnectOnOpenPort(const QString& switchText, const TStatusSink& showStatus)
{
    StartExchange();
    SendSwitchCommand(switchText);
    Show(showStatus, StatusConnecting);
    const TReplyFrame reply = WaitReply(CmdConnect, ConnectReplySeconds);
    TConnectResult result;
    if (!reply) {
        ClosePort();
        result.Outcome = TConnectOutcome::NoReply;
        return result;
    }
    const int available = std::min<int>(reply.BodyLength(), VersionMaxLength);
    const auto* body = reinterpret_cast<const char*>(reply.Body());
    const int length = static_cast<int>(std::find(body, body + available, '\0') - body);
    result.Version = Latin1ToText(QByteArray(body, length));
    result.Outcome = TConnectOutcome::Connected;
    PortOpen = 1;
    return result;
}

void CloseSerial()
{
    SendCloseRequest();
    PortOpen = 0;
    ClosePort();
}

TGetParamsResult GetParamsStep(const TStatusSink& showStatus)
{
    StartExchange();
    SendGetParams();
    Show(showStatus, StatusGetting);
    const TReplyFrame reply = WaitReply(CmdGetParams, ReplySeconds);
    TGetParamsResult result;
    if (!reply || reply.BodyLength() < kParamRecordSize)
        return result;
    std::memcpy(BlockBytes(result.Record), reply.Body(), kParamRecordSize);
    result.Ok = true;
    return result;
}

TGetInfoResult GetInfoStep()
{
    SendGetInfo();
    const TReplyFrame reply = WaitReply(CmdGetInfo, ReplySeconds);
    TGetInfoResult result;
    if (!reply || reply.BodyLength() < DeviceInfoShownBytes)
        return result;
    std::memcpy(BlockBytes(result.Info), reply.Body(),
                std::min<std::size_t>(reply.BodyLength(), kDeviceInfoSize));
    result.Ok = true;
    return result;
}

TSetVerdict SetParamsStep(const TParamRecord& record, const TStatusSink& showStatus)
{
    StartExchange();
    SendSetParams(record);
    Show(showStatus, StatusSetting);
    const TReplyFrame reply = WaitReply(CmdSetParams, ReplySeconds);
    if (!reply)
        return TSetVerdict::NoReply;
    constexpr std::uint8_t Accepted = 1;
    return reply.BodyLength() >= 1 && reply.Body()[0] == Accepted ? TSetVerdict::Accepted
                                                                    : TSetVerdict::Refused;
}

QString StatusText(TConnectOutcome outcome)
{
    switch (outcome) {
    case TConnectOutcome::Connected:
        return QString::fromLatin1(StatusConnected);
    case TConnectOutcome::NoReply:
        return QString::fromLatin1(StatusConnectFailed);
    case TConnectOutcome::PortNotOpened:
        break;
    }
    return QString();
}

QString StatusText(TSetVerdict verdict)
{
    switch (verdict) {
    case TSetVerdict::Accepted:
        return QString::fromLatin1(StatusSetSuccess);
    case TSetVerdict::Refused:
        return QString::fromLatin1(StatusSetRefused);
    case TSetVerdict::NoReply:
        break;
    }
    return QString::fromLatin1(StatusSetTimeout);
}
