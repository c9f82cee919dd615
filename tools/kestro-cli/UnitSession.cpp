#include "UnitSession.h"

#include "CliError.h"
#include "InterruptGuard.h"
#include "ProgressLine.h"

#include "link/WireFrame.h"

#include <QFileInfo>

namespace {

void IgnoreStatus(const QString&) {}

// Why the port could not be opened, in plain words.
QString OpenFailureText(const TOpenResult& open, const QString& portText)
{
    if (open.Outcome == TOpenOutcome::SettingRefused)
        return QStringLiteral("the port refused the line settings (system error %1)").arg(open.SystemError);
    const QFileInfo device(PortDeviceName(portText));
    QString reason;
    if (device.exists() && (device.isFile() || device.isDir()))
        reason = QStringLiteral("not a serial port");
    else if (open.Outcome == TOpenOutcome::NoSuchPort)
        reason = QStringLiteral("no such port");
    else if (open.Outcome == TOpenOutcome::NoPermission)
        reason = QStringLiteral("no permission to open it, or another program holds it");
    else if (open.Outcome == TOpenOutcome::Busy)
        reason = QStringLiteral("another program holds it");
    else
        reason = QStringLiteral("not a serial port the system can open");
    return QStringLiteral("%1 (%2)").arg(StatusText(open), reason);
}

} // namespace

TUnitSession::TUnitSession(const QString& portText, const TLineSettings& line, bool showProgress,
                           const TTraceTarget& trace)
    : portText_(portText), line_(line), showProgress_(showProgress), trace_(trace, link_)
{
    line_.PortText = portText;
    const TOpenResult open = OpenPort(link_, line_, IgnoreStatus);
    if (!open)
        FailHere(OpenFailureText(open, portText_));
    // From the switch command on, a signal must still send the close request.
    interruptGuard_ = TInterruptGuard::ForPort(link_.Port().handle(), portText_);
    const TConnectResult result = ConnectOnOpenPort(link_, line_.SwitchText, IgnoreStatus);
    if (result.Outcome != TConnectOutcome::Connected) {
        interruptGuard_.reset();
        FailHere(QStringLiteral("%1 (no answer to the switch command within %2 s)")
                     .arg(StatusText(result.Outcome)).arg(ConnectReplySeconds));
    }
    version_ = result.Version;
}

TUnitSession::~TUnitSession()
{
    // Close serial, with the guard gone after the close request and before
    // the port closes: its handle may be another port's a moment later.
    SendCloseRequest(link_);
    interruptGuard_.reset();
    link_.PortOpen = 0;
    link_.Close();
}

void TUnitSession::FailHere(const QString& message) const
{
    Fail(ExitFailed, QStringLiteral("%1: %2").arg(portText_, message));
}

std::unique_ptr<TProgressLine> TUnitSession::Progress(const QString& what, std::size_t lineBytes) const
{
    if (!showProgress_)
        return nullptr;
    return std::make_unique<TProgressLine>(portText_ + QStringLiteral(": ") + what, lineBytes, line_);
}

TParamRecord TUnitSession::GetRecord()
{
    const auto progress = Progress(QStringLiteral("reading the parameter record"),
                                   TWireFrame::Overhead * 2 + kParamRecordSize);
    const TGetParamsResult result = GetParamsStep(link_, IgnoreStatus);
    if (result.Ok)
        return result.Record;
    if (result.ReplyBodyLength >= 0)
        FailHere(QStringLiteral("%1 (the unit sent %2 of the record's %3 bytes)")
                     .arg(QLatin1String(StatusGetFailed)).arg(result.ReplyBodyLength).arg(kParamRecordSize));
    FailHere(QStringLiteral("%1 (no parameter record within %2 s)").arg(QLatin1String(StatusGetFailed)).arg(ReplySeconds));
}

TDeviceInfo TUnitSession::GetInfoAfterRecord()
{
    const auto progress = Progress(QStringLiteral("reading the device information"),
                                   TWireFrame::Overhead * 2 + kDeviceInfoSize);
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
    const TGetInfoResult result = GetInfoStep(link_);
    if (!result.Ok)
        FailHere(QStringLiteral("the unit sent no device information within %1 s").arg(ReplySeconds));
    return result.Info;
}

TSetVerdict TUnitSession::Set(const TParamRecord& record)
{
    const auto progress = Progress(QStringLiteral("writing the parameter record"),
                                   TWireFrame::Overhead * 2 + kParamRecordSize);
    return SetParamsStep(link_, record, IgnoreStatus);
}
