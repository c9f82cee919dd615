#include "UnitSession.h"

#include "CliError.h"
#include "InterruptGuard.h"
#include "ProgressLine.h"

#include "link/Link.h"
#include "link/WireFrame.h"
#include "platform/System.h"

#include <QFileInfo>
#include <QTimer>

namespace {

void IgnoreStatus(const QString&) {}

// Why the port could not be opened, in plain words: the link's reason, unless
// the name is a plain file or folder, which no serial port is.
QString OpenFailureText(const TOpenResult& open, const QString& portText)
{
    const QFileInfo device(PortDeviceName(portText));
    if (device.exists() && (device.isFile() || device.isDir()))
        return QStringLiteral("%1 (not a serial port)").arg(StatusText(open));
    QString reason = ReasonText(ReasonOf(open));
    if (!open && open.Reason().Kind == TReasonKind::SettingRefused)
        return reason;
    // "lnk2" is /dev/lnk2: the name looked for is said.
    const QString looked = PortDevicePath(PortDeviceName(portText));
    if (!open && open.Reason().Kind == TReasonKind::NoSuchPort && looked != portText)
        reason += QStringLiteral(": %1").arg(looked);
    return QStringLiteral("%1 (%2)").arg(StatusText(open), reason);
}

// How often a session looks whether a signal asked the program to end: the
// waits handle events at least this often.
constexpr int InterruptLookMs = 20;

const char* const kInterrupted = "interrupted; the close request was sent";

} // namespace

void SendCloseRequestAlone(const QString& portText, const TLineSettings& line, const TTraceTarget& trace)
{
    TLink link;
    const TCliTrace traced(trace, link);
    TLineSettings settings = line;
    settings.PortText = portText;
    const TOpenResult open = OpenPort(link, settings, IgnoreStatus);
    if (!open)
        Fail(ExitFailed, QStringLiteral("%1: %2").arg(portText, OpenFailureText(open, portText)));
    CloseSerial(link);
}

TUnitSession::TUnitSession(const QString& portText, const TLineSettings& line, bool showProgress,
                           const TTraceTarget& trace, int retries, TUnitContact* contact)
    : portText_(portText), line_(line), showProgress_(showProgress), trace_(trace, link_),
      contact_(contact ? *contact : ownContact_)
{
    line_.PortText = portText;
    // A pulled adapter ends the exchange under way at once, as in the
    // window, not when its wait runs out.
    link_.SetOnPortLost([this] { link_.RequestStop(); });
    WatchForInterrupt();
    for (int attempt = 0;; ++attempt) {
        if (TInterruptGuard::Asked())
            FailHere(QStringLiteral("interrupted before this unit was connected; nothing was sent"));
        const TOpenResult open = OpenPort(link_, line_, IgnoreStatus);
        if (!open)
            FailHere(OpenFailureText(open, portText_));
        // From the switch command on, a signal must still send the close
        // request: a second one at once (the guard), the first by ending the
        // exchange.
        interruptGuard_ = TInterruptGuard::ForPort(link_.NativeHandle(), portText_);
        if (contact_.closeFirst && attempt == 0)
            SendCloseRequest(link_);
        contact_.mayBeInConfigMode = true;
        const TConnectResult result = ConnectOnOpenPort(link_, line_.SwitchText, IgnoreStatus);
        if (result) {
            connected_ = true;
            version_ = result->Version;
            knowledge_.Connected(portText_, version_);
            return;
        }
        // The port is closed again; a late answer and an interrupt had the
        // close request sent, a unit that never answered got nothing.
        interruptGuard_.reset();
        const TReasonKind why = result.Reason().Kind;
        contact_.mayBeInConfigMode = !closeSentOnInterrupt_ && why != TReasonKind::LateSwitchAnswer;
        if (closeSentOnInterrupt_)
            FailHere(QLatin1String(kInterrupted));
        const bool unanswered = why == TReasonKind::NoSwitchAnswer || why == TReasonKind::LateSwitchAnswer;
        if (!unanswered || attempt >= retries)
            FailHere(QStringLiteral("%1 (%2)").arg(StatusText(OutcomeOf(result)), ReasonText(result.Reason()))
                     + (attempt > 0 ? QStringLiteral(" after %1 tries").arg(attempt + 1) : QString()));
    }
}

TUnitSession::~TUnitSession()
{
    // Close serial, with the guard gone after the close request and before
    // the port closes: its handle may be another port's a moment later.
    interruptWatch_.reset();
    // Written on a link that is still there, it reaches the unit.
    contact_.mayBeInConfigMode = !link_.IsOpen();
    SendCloseRequest(link_);
    interruptGuard_.reset();
    link_.SetUnitInConfigMode(false);
    link_.Close();
}

void TUnitSession::WatchForInterrupt()
{
    interruptWatch_ = std::make_unique<QTimer>();
    QObject::connect(interruptWatch_.get(), &QTimer::timeout, [this] {
        if (!TInterruptGuard::Asked())
            return;
        // While the connect wait runs the unit may be switching over: it
        // gets the close request now, as the port is closed when the wait ends.
        if (!connected_ && !closeSentOnInterrupt_) {
            closeSentOnInterrupt_ = true;
            SendCloseRequest(link_);
        }
        link_.RequestStop();
    });
    interruptWatch_->start(InterruptLookMs);
}

void TUnitSession::FailHere(const QString& message) const
{
    Fail(ExitFailed, QStringLiteral("%1: %2").arg(portText_, message));
}

void TUnitSession::FailStep(const QString& message) const
{
    FailHere(TInterruptGuard::Asked() ? QString::fromLatin1(kInterrupted) : message);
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
    if (!result)
        FailStep(QStringLiteral("%1 (%2)").arg(QLatin1String(StatusGetFailed), ReasonText(result.Reason())));
    return result.Value();
}

TDeviceInfo TUnitSession::GetInfoAfterRecord()
{
    const auto progress = Progress(QStringLiteral("reading the device information"),
                                   TWireFrame::Overhead * 2 + kDeviceInfoSize);
    const TGetInfoResult result = GetInfoStep(link_);
    if (!result)
        FailStep(QStringLiteral("%1 (%2)").arg(QLatin1String(StatusGetFailed), ReasonText(result.Reason())));
    return result.Value();
}

TDeviceInfo TUnitSession::GetInfo()
{
    const TGetInfoResult result = GetInfoAloneStep(link_);
    if (result)
        return result.Value();
    if (TInterruptGuard::Asked())
        FailStep(QString());
    if (result.Reason().Kind == TReasonKind::NoReply)
        FailHere(QStringLiteral("the unit sent no device information within %1 s").arg(ReplySeconds));
    FailHere(QStringLiteral("no device information (%1)").arg(ReasonText(result.Reason())));
}

TSetReport TUnitSession::Set(const TSetRequest& request, const TSetFiles& files, const TSetHooks& hooks)
{
    // What goes over the line: the reads of what the unit holds, the set
    // frame and its verdict, the read-back.
    constexpr std::size_t Reads = 4 * TWireFrame::Overhead + kParamRecordSize + kDeviceInfoSize;
    constexpr std::size_t Frame = 2 * TWireFrame::Overhead + kParamRecordSize + 1;
    constexpr std::size_t ReadBack = 2 * TWireFrame::Overhead + kParamRecordSize;
    const auto progress = Progress(QStringLiteral("setting the parameter record"),
                                   Reads + Frame + (request.Verify ? ReadBack : 0));
    return RunSetTransaction(link_, knowledge_, request, files, hooks);
}
