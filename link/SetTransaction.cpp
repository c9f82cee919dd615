/*
 * Runs one Set as a chain of steps in TSetRun, which keeps references to the caller's link,
 * knowledge, request, files and hooks and fills one TSetReport as it goes. Reading the unit, the
 * guard, the backup and sending each return false after marking the report NotSent, which ends the
 * chain. Once the frame is sent, the read-back and the verdict decide the outcome, and the log
 * line is written in every case. The free functions turn a finished report into the log's texts
 * and the reason in plain words.
 */
#include "link/SetTransaction.h"

#include "link/Exchanges.h"
#include "params/RecordDiff.h"

#include <QCoreApplication>

namespace {

// The context of these texts in the window's translations.
struct SetReason {
    // Gives SetReason::tr, so the texts below share the "SetReason" translation context.
    Q_DECLARE_TR_FUNCTIONS(SetReason)
};

void IgnoreStatus(const QString&) {}

// Compared in their byte form, so every field counts, each as RecordToBytes writes it.
bool SameRecord(const TParamRecord& a, const TParamRecord& b)
{
    return RecordToBytes(a) == RecordToBytes(b);
}

// "ping_interval 1 (sent 0)" for each field the unit holds otherwise.
QStringList HeldOtherwise(const TParamRecord& sent, const TParamRecord& held)
{
    QStringList lines;
    // Held value first, then the sent one: a unit holding 1 where 0 was sent gives "ping_interval
    // 1 (sent 0)".
    for (const TFieldInfo* field : DifferingFields(sent, held))
        lines << SetReason::tr("%1 %2 (sent %3)")
                     .arg(QLatin1String(field->name), ShownValue(held, *field, false), ShownValue(sent, *field, false));
    return lines;
}

// The steps in order, each ending the Set early where it must.
class TSetRun {
public:
    // Only references are kept: link, knowledge, request, files and hooks must outlive Run.
    TSetRun(TLink& link, TUnitKnowledge& knowledge, const TSetRequest& request, const TSetFiles& files,
            const TSetHooks& hooks)
        : link_(link), knowledge_(knowledge), request_(request), files_(files), hooks_(hooks)
    {
    }

    TSetReport Run()
    {
        // A cancel asked for before this Set began is no cancel of it.
        link_.ClearStop();
        // The && stops at the first step that returns false; only a frame that was sent reaches
        // the read-back and the judgement.
        if (ReadUnit() && Guard() && BackUp() && Send())
            ReadBackAndJudge();
        // Runs whether or not anything was sent.
        Log();
        return report_;
    }

private:
    void Begin(TSetPhase phase)
    {
        if (hooks_.PhaseBegins)
            hooks_.PhaseBegins(phase);
    }

    // Returns false so a step can end the chain with return NotSent(...).
    bool NotSent(TSetReasonKind kind)
    {
        report_.Outcome = TSetOutcome::NotSent;
        report_.Reason.Kind = kind;
        return false;
    }

    // A cancel and a lost port get their own kinds; any other failure keeps the exchange's reason
    // in Reason.Link under NotRead.
    bool NotRead(const TReason& why)
    {
        if (why.Kind == TReasonKind::Cancelled)
            return NotSent(TSetReasonKind::Cancelled);
        if (why.Kind == TReasonKind::PortDisappeared)
            return NotSent(TSetReasonKind::PortGoneBeforeSend);
        report_.Reason.Link = why;
        return NotSent(TSetReasonKind::NotRead);
    }

    bool ReadUnit()
    {
        Begin(TSetPhase::ReadingUnit);
        // A record already known is not read again; only the device information may still be
        // missing.
        const bool recordKnown = knowledge_.Held().has_value();
        if (!recordKnown) {
            const TGetParamsResult read = GetParamsStep(link_, IgnoreStatus);
            if (!read)
                return NotRead(read.Reason());
            knowledge_.RecordRead(*read);
        }
        if (!knowledge_.Info()) {
            // Right behind the record, or alone from an empty buffer.
            const TGetInfoResult info = recordKnown ? GetInfoAloneStep(link_) : GetInfoStep(link_);
            if (!info)
                return NotRead(info.Reason());
            knowledge_.InfoRead(*info);
        }
        // held_ is what the backup, the kept-record check and the log's changes compare against.
        held_ = knowledge_.Held();
        report_.UnitSerial = knowledge_.Serial();
        return true;
    }

    bool Guard()
    {
        const QString& from = request_.ValuesFromSerial;
        // Values from a file or typed by hand (empty serial), or from this very unit, ask nothing.
        if (from.isEmpty() || from == report_.UnitSerial)
            return true;
        Begin(TSetPhase::Asking);
        report_.Reason.Guard = {knowledge_.Port(), report_.UnitSerial, from};
        // No AskGuard hook counts as a no.
        if (hooks_.AskGuard && hooks_.AskGuard(report_.Reason.Guard))
            return true;
        return NotSent(TSetReasonKind::GuardDeclined);
    }

    bool BackUp()
    {
        Begin(TSetPhase::BackingUp);
        // Written from held_, the record before the Set, and stamped with the files' clock.
        const TBackupResult backup =
            WriteBackup(files_.BackupFolder, report_.UnitSerial, knowledge_.Port(), *held_, files_.Now());
        if (!backup) {
            report_.Reason.Backup = backup.Reason();
            return NotSent(TSetReasonKind::BackupFailed);
        }
        report_.BackupPath = *backup;
        return true;
    }

    bool Send()
    {
        // The question and the backup let the window handle its events: a
        // cancel or a lost port meanwhile sends nothing.
        if (!link_.IsOpen())
            return NotSent(TSetReasonKind::PortGoneBeforeSend);
        if (link_.StopRequested())
            return NotSent(TSetReasonKind::Cancelled);
        Begin(TSetPhase::Sending);
        if (hooks_.FrameLeaving)
            hooks_.FrameLeaving(report_);
        // The knowledge gives up its record before the frame leaves, so a later Set reads the unit
        // afresh whatever the verdict.
        knowledge_.RecordSent();
        // Stops are held only around the set exchange, matching the Sending phase: a cancel now
        // waits for the verdict.
        link_.HoldStops(true);
        const TSetResult set = SetParamsStep(link_, request_.Record, hooks_.ShowStatus);
        link_.HoldStops(false);
        verdict_ = VerdictOf(set);
        report_.Verdict = verdict_;
        if (!set)
            report_.Reason.Link = set.Reason();
        // True even when the exchange failed: once sent, the read-back and the verdict decide the
        // outcome.
        return true;
    }

    void ReadBackAndJudge()
    {
        std::optional<TReason> readBackFailure;
        // A port gone after sending makes the read-back fail with PortDisappeared without trying
        // it.
        if (request_.Verify && !link_.IsOpen()) {
            readBackFailure = TReason{};
            readBackFailure->Kind = TReasonKind::PortDisappeared;
        } else if (request_.Verify) {
            Begin(TSetPhase::ReadingBack);
            const TGetParamsResult read = GetParamsStep(link_, IgnoreStatus);
            if (read) {
                report_.ReadBack = *read;
                knowledge_.RecordRead(*read);
            } else {
                readBackFailure = read.Reason();
            }
        }
        // A refusal stands even when a read-back was made; that read-back still updates the
        // knowledge and the report.
        switch (verdict_) {
        case TSetVerdict::Refused:
            Judge(TSetOutcome::Refused, TSetReasonKind::Refused, verdict_);
            return;
        case TSetVerdict::Accepted:
            // The read-back decides verified or differs; a failed read-back stays Accepted with
            // NotReadBack and its reason; without Verify it is plainly Accepted.
            if (report_.ReadBack)
                JudgeReadBack(false);
            else if (readBackFailure)
                Judge(TSetOutcome::Accepted, TSetReasonKind::NotReadBack, verdict_, *readBackFailure);
            else
                Judge(TSetOutcome::Accepted, TSetReasonKind::None, verdict_);
            return;
        case TSetVerdict::NoReply:
            // Without a verdict only a read-back tells; otherwise Unknown, and any reason Send
            // stored in Reason.Link goes into the text.
            if (report_.ReadBack)
                JudgeReadBack(true);
            else
                Judge(TSetOutcome::Unknown, TSetReasonKind::MayHaveStored, verdict_);
            return;
        }
    }

    // With the record read back, after the verdict or without one.
    void JudgeReadBack(bool noVerdict)
    {
        const TParamRecord& back = *report_.ReadBack;
        // Equal to what was sent counts as verified and is shown as an accepted verdict, even when
        // none came.
        if (SameRecord(back, request_.Record)) {
            // Stored although no verdict came: a success, not a time-out.
            Judge(TSetOutcome::Verified, noVerdict ? TSetReasonKind::StoredWithoutVerdict : TSetReasonKind::None,
                  TSetVerdict::Accepted);
            return;
        }
        // Names collected in record order for the log's "differs: ..." column.
        for (const TFieldInfo* field : DifferingFields(request_.Record, back))
            report_.DifferingFields << QLatin1String(field->name);
        // With no verdict, a read-back equal to the earlier record means the unit kept it rather
        // than took other values.
        if (noVerdict && SameRecord(back, *held_)) {
            Judge(TSetOutcome::Differs, TSetReasonKind::KeptWithoutVerdict, verdict_);
            return;
        }
        // Other values: whether a verdict came and each differing field go to the reason text.
        report_.Reason.NoVerdict = noVerdict;
        report_.Reason.Differences = HeldOtherwise(request_.Record, back);
        Judge(TSetOutcome::Differs, TSetReasonKind::HoldsOther, verdict_);
    }

    void Judge(TSetOutcome outcome, TSetReasonKind kind, TSetVerdict shownVerdict,
               const std::optional<TReason>& link = std::nullopt)
    {
        report_.Outcome = outcome;
        report_.Reason.Kind = kind;
        if (link)
            report_.Reason.Link = *link;
        // The status follows the shown verdict, which JudgeReadBack sets to Accepted for a
        // verified record.
        report_.Status = StatusText(shownVerdict);
    }

    void Log()
    {
        TSetLogEntry entry;
        // Filled from the report as it stands, so a Set ended early logs its empty serial or
        // backup path.
        entry.time = files_.Now();
        entry.program = files_.Program;
        entry.port = knowledge_.Port();
        entry.serial = report_.UnitSerial;
        entry.firmware = knowledge_.Firmware();
        entry.outcome = RecordedVerdict(report_);
        entry.result = LogResult(report_);
        entry.backup = report_.BackupPath;
        // No earlier record, no changes: a Set that could not read the unit logs none.
        if (held_)
            entry.changes = DiffLines(*held_, request_.Record, false);
        report_.LogEntry = entry;
        // A failed write is kept in LogFailure; the report is returned either way.
        const TSetLogResult logged = AppendSetLog(files_.LogPath, entry);
        if (logged) {
            report_.LogPath = logged->Path;
            report_.LogNote = logged->Note;
        } else {
            report_.LogFailure = logged.Reason();
        }
    }

    TLink& link_;
    TUnitKnowledge& knowledge_;
    const TSetRequest& request_;
    const TSetFiles& files_;
    const TSetHooks& hooks_;
    TSetReport report_;
    std::optional<TParamRecord> held_;   // what the unit held before the Set, once read
    TSetVerdict verdict_ = TSetVerdict::NoReply;
};

}  // namespace

QString OutcomeName(TSetOutcome outcome)
{
    // Unknown falls through to the return after the switch, as would a value outside these cases.
    switch (outcome) {
    case TSetOutcome::NotSent:
        return QStringLiteral("not sent");
    case TSetOutcome::Refused:
        return QStringLiteral("refused");
    case TSetOutcome::Accepted:
        return QStringLiteral("accepted");
    case TSetOutcome::Verified:
        return QStringLiteral("verified");
    case TSetOutcome::Differs:
        return QStringLiteral("differs");
    case TSetOutcome::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString LogResult(const TSetReport& report)
{
    QString result = OutcomeName(report.Outcome);
    if (report.Outcome == TSetOutcome::Accepted && report.Reason.Kind == TSetReasonKind::NotReadBack)
        result += QStringLiteral(", not read back");
    if (report.Outcome == TSetOutcome::Differs && !report.DifferingFields.isEmpty())
        result += QStringLiteral(": ") + report.DifferingFields.join(QStringLiteral(", "));
    return result;
}

QString RecordedVerdict(const TSetReport& report)
{
    // Only a verified record without a verdict gets the note; every other report keeps its status
    // as is.
    if (report.Verdict == TSetVerdict::NoReply && report.Outcome == TSetOutcome::Verified)
        return report.Status + QStringLiteral(" (no verdict came; read back as sent)");
    return report.Status;
}

QString ReasonText(const TSetReason& reason)
{
    const QString nothingSent = SetReason::tr("nothing was sent: ");
    const QString mayHaveStored = SetReason::tr("the unit may have stored the record: Get to check");
    // Each kind that ends before sending starts with "nothing was sent: "; nested reasons go
    // through ReasonText's overloads for the link and backup reasons.
    switch (reason.Kind) {
    case TSetReasonKind::None:
        return QString();
    case TSetReasonKind::NotRead:
        return nothingSent + SetReason::tr("what the unit holds could not be read first (%1)").arg(ReasonText(reason.Link));
    case TSetReasonKind::GuardDeclined:
        return nothingSent + SetReason::tr("the unit on %1 is SN %2; the values came from SN %3")
                                 .arg(reason.Guard.Port, reason.Guard.UnitSerial, reason.Guard.ValuesSerial);
    case TSetReasonKind::BackupFailed:
        return nothingSent + SetReason::tr("the backup failed: %1").arg(ReasonText(reason.Backup));
    case TSetReasonKind::Cancelled:
        return nothingSent + SetReason::tr("cancelled");
    case TSetReasonKind::PortGoneBeforeSend:
        return nothingSent + SetReason::tr("the port disappeared");
    case TSetReasonKind::Refused:
        return ReasonText(reason.Link);
    case TSetReasonKind::StoredWithoutVerdict:
        return SetReason::tr("no verdict came; reading back shows the unit stored the record");
    case TSetReasonKind::KeptWithoutVerdict:
        return SetReason::tr("no verdict came; reading back shows the unit kept its earlier record");
    case TSetReasonKind::HoldsOther: {
        const QString holds = SetReason::tr("the unit holds other values: ") + reason.Differences.join(QStringLiteral(", "));
        // With NoVerdict: "no verdict came; the unit holds other values: ping_interval 1 (sent
        // 0)".
        return reason.NoVerdict ? SetReason::tr("no verdict came; ") + holds : holds;
    }
    case TSetReasonKind::NotReadBack:
        return SetReason::tr("the record could not be read back (%1)").arg(ReasonText(reason.Link));
    case TSetReasonKind::MayHaveStored:
        // A time-out with no link reason gives the advice alone; otherwise the link's reason comes
        // first, joined by "; ".
        if (reason.Link.Kind == TReasonKind::None)
            return mayHaveStored;
        return SetReason::tr("%1; %2").arg(ReasonText(reason.Link), mayHaveStored);
    }
    return QString();
}

TSetReport RunSetTransaction(TLink& link, TUnitKnowledge& knowledge, const TSetRequest& request,
                             const TSetFiles& files, const TSetHooks& hooks)
{
    // A fresh TSetRun per Set, so no report or held record carries over.
    return TSetRun(link, knowledge, request, files, hooks).Run();
}
