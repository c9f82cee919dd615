#include "ui/exchange/ExchangeController.h"

#include "ui/exchange/ExchangeStatus.h"
#include "ui/exchange/SetJournal.h"
#include "link/Exchanges.h"
#include "link/SetTransaction.h"

#include <QCoreApplication>
#include <QScopedValueRollback>

#include <utility>

namespace {

// Bytes each exchange puts on the line, both ways, for its progress.
constexpr std::uint32_t ConnectLineBytes = SwitchCommandLength + TWireFrame::Overhead + VersionMaxLength;
constexpr std::uint32_t GetLineBytes = 3 * TWireFrame::Overhead + kParamRecordSize + kDeviceInfoSize + TWireFrame::Overhead;
constexpr std::uint32_t SetLineBytes = 2 * TWireFrame::Overhead + kParamRecordSize + 1;

// What the status line says a Set came to, where the unit's verdict alone
// would mislead: a record read back otherwise is no success, and a Set that
// sent nothing says so rather than keep the text of an earlier one.
constexpr char StatusSetDiffers[] = QT_TRANSLATE_NOOP("Status", "Set parameter failed cause by read-back");
constexpr char StatusSetNotSent[] = QT_TRANSLATE_NOOP("Status", "Set parameter not sent");

QString SetStatus(const TSetReport& report)
{
    if (report.Outcome == TSetOutcome::NotSent)
        return StatusShown(StatusSetNotSent);
    if (report.Outcome == TSetOutcome::Differs && report.Verdict == TSetVerdict::Accepted)
        return StatusShown(StatusSetDiffers);
    return report.Status;
}

// The exchange's progress and Cancel, shown for as long as it runs: they go
// however it ends, a conversion error included.
class TStatusShown {
public:
    TStatusShown(TExchangeStatus& status, std::uint32_t lineBytes) : status_(status) { status_.Begin(lineBytes); }
    ~TStatusShown() { status_.End(); }
    TStatusShown(const TStatusShown&) = delete;
    TStatusShown& operator=(const TStatusShown&) = delete;

private:
    TExchangeStatus& status_;
};

}  // namespace

TExchangeController::TExchangeController(TLink& link, const TExchangeButtons& buttons, TView view,
                                         TExchangeStatus* status, QObject* parent)
    : QObject(parent), link_(link), buttons_(buttons), view_(std::move(view)), status_(status)
{
    link_.SetOnPortLost([this] { PortLost(); });
}

TExchangeController::~TExchangeController()
{
    // The link may outlive the window: it is left closed and disconnected.
    link_.SetOnPortLost(nullptr);
    ClosePortOnExit();
    link_.SetUnitInConfigMode(false);
}

template <class TBody>
void TExchangeController::Run(TExchangeLock::TPointer pointer, std::uint32_t lineBytes, TBody body)
{
    lostWhileConnected_ = false;
    outcomeStays_ = false;
    {
        TExchangeLock lock(buttons_, pointer, link_, running_);
        const TStatusShown shown(*status_, lineBytes);
        body(lock);
    }
    // A port found gone at the exchange's end may not have told yet (it
    // tells from the event loop): it is lost all the same.
    if (link_.UnitInConfigMode() && !link_.IsOpen()) {
        link_.SetUnitInConfigMode(false);
        link_.Close();
        lostWhileConnected_ = true;
    }
    if (lostWhileConnected_)
        ShowLost();
    outcomeStays_ = false;
}

void TExchangeController::ShowOutcome(const QString& statusText, const TReason& reason)
{
    view_.ShowStatus(statusText);
    status_->ShowReason(reason);
}

void TExchangeController::ShowOutcome(const QString& statusText, const TSetReason& reason)
{
    view_.ShowStatus(statusText);
    status_->ShowReason(reason);
}

void TExchangeController::Connect(const TLineSettings& settings)
{
    Run(TExchangeLock::TPointer::Keep, ConnectLineBytes, [&](TExchangeLock& lock) {
        const TOpenResult open = OpenPort(link_, settings, view_.ShowStatus);
        if (!open) {
            status_->ShowReason(ReasonOf(open));
            return;
        }
        lock.ShowHourglass();
        const TConnectResult result = ConnectOnOpenPort(link_, settings.SwitchText, view_.ShowStatus);
        ShowOutcome(StatusText(OutcomeOf(result)), ReasonOf(result));
        if (result)
            view_.ShowVersion(result->Version);
        else if (result.Reason().Kind == TReasonKind::NoSwitchAnswer)
            status_->OfferCloseRequest([this, settings] { SendCloseRequestAlone(settings); });
    });
}

void TExchangeController::SendCloseRequestAlone(const TLineSettings& settings)
{
    Run(TExchangeLock::TPointer::Keep, 0, [&](TExchangeLock&) {
        const TOpenResult open = OpenPort(link_, settings, view_.ShowStatus);
        if (!open) {
            status_->ShowReason(ReasonOf(open));
            return;
        }
        ::CloseSerial(link_);
        view_.ShowStatus(StatusShown(StatusSerialClosed));
        status_->AddNote(QCoreApplication::translate("TExchangeController", "the close request was sent (%1)")
                             .arg(CloseRequestText()));
    });
}

void TExchangeController::CloseSerial()
{
    Run(TExchangeLock::TPointer::Keep, 0, [&](TExchangeLock&) {
        ::CloseSerial(link_);
        view_.ShowStatus(StatusShown(StatusSerialClosed));
    });
}

bool TExchangeController::Get()
{
    bool got = false;
    Run(TExchangeLock::TPointer::Hourglass, GetLineBytes, [&](TExchangeLock&) {
        const TGetParamsResult params = GetParamsStep(link_, view_.ShowStatus);
        if (!params) {
            ShowOutcome(StatusShown(StatusGetFailed), params.Reason());
            return;
        }
        view_.ShowRecord(params.Value());
        const TGetInfoResult info = GetInfoStep(link_);
        if (!info) {
            ShowOutcome(StatusShown(StatusGetFailed), info.Reason());
            return;
        }
        view_.ShowInfo(info.Value());
        view_.ShowStatus(StatusShown(StatusGetSuccess));
        got = true;
    });
    return got;
}

void TExchangeController::Set(TSetJournal& journal, bool verify)
{
    {
        const QScopedValueRollback<bool> running(setRunning_, true);
        closeWaiting_ = false;
        RunSet(journal, verify);
    }
    if (closeWaiting_) {
        closeWaiting_ = false;
        view_.CloseWindow();
    }
}

void TExchangeController::RunSet(TSetJournal& journal, bool verify)
{
    Run(TExchangeLock::TPointer::Hourglass, SetLineBytes, [&](TExchangeLock&) {
        // A refused or unconvertible field has been reported already; nothing is sent.
        const TBuildResult built = view_.BuildRecord();
        if (!built)
            return;
        const TParamRecord& record = built.Value();
        TSetHooks hooks;
        hooks.ShowStatus = view_.ShowStatus;
        hooks.AskGuard = [&journal](const TGuardQuestion& question) { return journal.AskGuard(question); };
        // From the frame's first byte the unit may be storing the record:
        // Cancel waits for its verdict, and may end the read-back again.
        hooks.PhaseBegins = [this](TSetPhase phase) { status_->HoldCancel(phase == TSetPhase::Sending); };
        const TSetReport report =
            RunSetTransaction(link_, journal.Knowledge(), journal.Request(record, verify), journal.Files(), hooks);
        ShowOutcome(SetStatus(report), report.Reason);
        if (!report.LogNote.isEmpty())
            status_->AddNote(report.LogNote);
        // What the unit holds is known (or known to be unknown) only from
        // the Set: a port lost during it leaves that on the line.
        outcomeStays_ = true;
        journal.SetDone(record, report);
    });
}

TCloseRequest TExchangeController::CloseRequested()
{
    if (!setRunning_)
        return TCloseRequest::Ask;
    if (closeWaiting_)
        return TCloseRequest::AtOnce;
    closeWaiting_ = true;
    status_->AddNote(QCoreApplication::translate("TExchangeController", "the window closes when the Set has ended"));
    return TCloseRequest::Wait;
}

void TExchangeController::SetStartValues()
{
    link_.Buffer().Reset();
    link_.SetUnitInConfigMode(false);
    link_.Buffer().MaxFrameLen = DefaultMaxFrameLen;
}

void TExchangeController::ClosePortOnExit()
{
    // During an exchange the port is open before the unit is known to be in
    // configuration mode (Connect's wait); it is closed under the waiting exchange, which ends
    // at once as by its time-out and sends nothing more.
    if (running_ > 0)
        link_.RequestStop();
    if (link_.UnitInConfigMode() || running_ > 0) {
        link_.Close();
        // Closed on purpose: no port lost under the exchange.
        link_.SetUnitInConfigMode(false);
    }
}

void TExchangeController::PortLost()
{
    const bool connected = link_.UnitInConfigMode();
    if (!connected && running_ == 0)
        return;
    // Nothing can be sent any more: back to the disconnected state, as after
    // Close serial. An exchange under way ends at once with its failure text.
    link_.RequestStop();
    link_.SetUnitInConfigMode(false);
    link_.Close();
    if (running_ > 0)
        lostWhileConnected_ = connected;
    else
        ShowLost();
}

void TExchangeController::ShowLost()
{
    ShowConnectionState(buttons_, false);
    if (outcomeStays_) {
        status_->AddLoss(link_.LostReason());
        return;
    }
    view_.ShowStatus(StatusShown(StatusSerialClosed));
    status_->ShowReason(link_.LostReason());
}
