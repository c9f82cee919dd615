#include "UnitSession.h"

#include "CliError.h"
#include "InterruptGuard.h"
#include "ProgressLine.h"

#include "link/WireFrame.h"

namespace {

void IgnoreStatus(const QString&) {}

} // namespace

TUnitSession::TUnitSession(const QString& portText, const TLineSettings& line) : portText_(portText), line_(line)
{
    line_.PortText = portText;
    const TConnectResult result = Connect(link_, line_, IgnoreStatus);
    switch (result.Outcome) {
    case TConnectOutcome::Connected:
        version_ = result.Version;
        interruptGuard_ = std::make_unique<TInterruptGuard>(link_.Port().handle(), portText_);
        return;
    case TConnectOutcome::NoReply:
        FailHere(QStringLiteral("%1 (no answer to the switch command within %2 s)")
                     .arg(StatusText(result.Outcome)).arg(ConnectReplySeconds));
    case TConnectOutcome::PortNotOpened:
        break;
    }
    if (result.Open.Outcome == TOpenOutcome::SettingRefused)
        FailHere(QStringLiteral("the port refused the line settings (system error %1)").arg(result.Open.SystemError));
    FailHere(QStringLiteral("%1 (no such port, or another program holds it)").arg(QLatin1String(StatusOpenFailed)));
}

TUnitSession::~TUnitSession()
{
    CloseSerial(link_);
    interruptGuard_.reset();
}

void TUnitSession::FailHere(const QString& message) const
{
    Fail(ExitFailed, QStringLiteral("%1: %2").arg(portText_, message));
}

TParamRecord TUnitSession::GetRecord()
{
    const TProgressLine progress(portText_ + QStringLiteral(": reading the parameter record"),
                                 TWireFrame::Overhead * 2 + kParamRecordSize, line_);
    const TGetParamsResult result = GetParamsStep(link_, IgnoreStatus);
    if (!result.Ok)
        FailHere(QStringLiteral("%1 (no parameter record within %2 s)").arg(QLatin1String(StatusGetFailed)).arg(ReplySeconds));
    return result.Record;
}

TDeviceInfo TUnitSession::GetInfoAfterRecord()
{
    const TProgressLine progress(portText_ + QStringLiteral(": reading the device information"),
                                 TWireFrame::Overhead * 2 + kDeviceInfoSize, line_);
    const TGetInfoResult result = GetInfoStep(link_);
    if (!result.Ok)
        FailHere(QStringLiteral("%1 (no device information within %2 s)").arg(QLatin1String(StatusGetFailed)).arg(ReplySeconds));
    return result.Info;
}

TDeviceInfo TUnitSession::GetInfo()
{
    // What the connect left behind is no answer to this request.
    link_.RxBuffer.Reset();
    link_.DiscardWaiting();
    return GetInfoAfterRecord();
}

TSetVerdict TUnitSession::Set(const TParamRecord& record)
{
    const TProgressLine progress(portText_ + QStringLiteral(": writing the parameter record"),
                                 TWireFrame::Overhead * 2 + kParamRecordSize, line_);
    return SetParamsStep(link_, record, IgnoreStatus);
}
