#include "UnitSession.h"

#include "CliError.h"
#include "InterruptGuard.h"
#include "ProgressLine.h"

#include "link/RxBuffer.h"
#include "link/WireFrame.h"

#include <QSerialPort>

namespace {

// Frame bytes around a body: head, command, two length bytes, checksum, tail.
constexpr std::size_t FrameOverhead = 6;

void IgnoreStatus(const QString&) {}

bool IsDigitsOnly(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

TUnitSession::TUnitSession(const QString& portText, const TLineSettings& line) : portText_(portText), line_(line)
{
    line_.PortText = portText;
    QString lastStatus;
    const TConnectResult result = Connect(line_, [&lastStatus](const QString& text) { lastStatus = text; });
    switch (result.Outcome) {
    case TConnectOutcome::Connected:
        version_ = result.Version;
        interruptGuard_ = std::make_unique<TInterruptGuard>(hComm().handle(), portText_);
        return;
    case TConnectOutcome::NoReply:
        FailHere(QStringLiteral("%1 (no answer to the switch command within %2 s)")
                     .arg(StatusText(result.Outcome)).arg(ConnectReplySeconds));
    case TConnectOutcome::PortNotOpened:
        break;
    }
    if (IsDigitsOnly(lastStatus))
        FailHere(QStringLiteral("the port refused the line settings (system error %1)").arg(lastStatus));
    FailHere(QStringLiteral("%1 (no such port, or another program holds it)").arg(QLatin1String(StatusOpenFailed)));
}

TUnitSession::~TUnitSession()
{
    CloseSerial();
    interruptGuard_.reset();
}

void TUnitSession::FailHere(const QString& message) const
{
    Fail(ExitFailed, QStringLiteral("%1: %2").arg(portText_, message));
}

TParamRecord TUnitSession::GetRecord()
{
    const TProgressLine progress(portText_ + QStringLiteral(": reading the parameter record"),
                                 FrameOverhead * 2 + kParamRecordSize, line_);
    const TGetParamsResult result = GetParamsStep(IgnoreStatus);
    if (!result.Ok)
        FailHere(QStringLiteral("%1 (no parameter record within %2 s)").arg(QLatin1String(StatusGetFailed)).arg(ReplySeconds));
    return result.Record;
}

TDeviceInfo TUnitSession::GetInfoAfterRecord()
{
    const TProgressLine progress(portText_ + QStringLiteral(": reading the device information"),
                                 FrameOverhead * 2 + kDeviceInfoSize, line_);
    const TGetInfoResult result = GetInfoStep();
    if (!result.Ok)
        FailHere(QStringLiteral("%1 (no device information within %2 s)").arg(QLatin1String(StatusGetFailed)).arg(ReplySeconds));
    return result.Info;
}

TDeviceInfo TUnitSession::GetInfo()
{
    // What the connect left behind is no answer to this request.
    ResetRxBuffer();
    DiscardWaitingBytes();
    return GetInfoAfterRecord();
}

TSetVerdict TUnitSession::Set(const TParamRecord& record)
{
    const TProgressLine progress(portText_ + QStringLiteral(": writing the parameter record"),
                                 FrameOverhead * 2 + kParamRecordSize, line_);
    return SetParamsStep(record, IgnoreStatus);
}
