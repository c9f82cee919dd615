#pragma once

// One Set, from what the unit holds now to the line in the log, the same for
// the window and kestro-cli; they differ only in how they ask (the unit
// guard's question, a cancel request on the link) and how they show (the
// status sink, the phases, the report). In order:
//
//  1. What the unit holds now: the record of the last Get in this connection
//     when nothing was sent since (TUnitKnowledge), else read afresh, with
//     its device information when that was not read in this connection.
//  2. The unit guard: values that came from another unit (the serial number
//     they came from differs from this unit's) are sent only when the
//     question is answered yes. Values from a file or typed by hand ask
//     nothing.
//  3. The backup of what the unit holds now: a new file, written whole and
//     flushed, before anything is sent.
//  4. The set frame and the unit's verdict. A cancel request works until the
//     frame's first byte leaves; from then on it waits for the verdict
//     (bounded as every wait), and only a port gone ends the Set early.
//  5. The read-back (Verify): after a verdict, and after a missing verdict
//     while the port is usable; it tells verified from differs, and a unit
//     that stored the record without a verdict from one that did not.
//  6. One line in the log of what was set, whatever became of the Set.
//
// Nothing that fails here is thrown: every failure is one of the outcomes,
// with its reason in plain words.
//
//     TSetHooks hooks;
//     hooks.ShowStatus = [&](const QString& text) { ShowStatus(text); };
//     hooks.AskGuard = [&](const TGuardQuestion& q) { return AskYesNo(...); };
//     TSetRequest request{record, baselineSerial, verify};
//     const TSetReport report = RunSetTransaction(link, knowledge, request, files, hooks);
//     if (!report.Status.isEmpty()) ShowStatus(report.Status);
//     ShowReason(ReasonText(report.Reason));

#include "link/Exchanges.h"
#include "link/FailureReason.h"
#include "link/Link.h"
#include "link/UnitKnowledge.h"
#include "params/ParamBackup.h"
#include "params/ParamRecord.h"
#include "params/SetLog.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What became of a Set.
enum class TSetOutcome {
    NotSent,    // nothing left the port: the unit could not be read, the guard was
                // declined, the backup failed, a cancel or a lost port before the first byte
    Refused,    // a verdict other than 1
    Accepted,   // verdict 1, not read back
    Verified,   // read back equal to what was sent
    Differs,    // read back other than what was sent
    Unknown,    // some or all of the frame left and no verdict came, nor a read-back
};

// "not sent", "refused", "accepted", "verified", "differs", "unknown".
QString OutcomeName(TSetOutcome outcome);

// How far the Set has come; the window's Cancel and Esc follow it.
enum class TSetPhase {
    ReadingUnit,   // reading what the unit holds now: a cancel sends nothing
    Asking,        // the unit guard's question is open
    BackingUp,
    Sending,       // the frame is leaving, the verdict awaited: a cancel waits for the verdict
    ReadingBack,   // a cancel ends the read-back; the verdict stands
};

// The unit guard's question: the unit on Port is SN UnitSerial; the values to
// set came from SN ValuesSerial. Set them anyway?
struct TGuardQuestion {
    QString Port;
    QString UnitSerial;
    QString ValuesSerial;
};

struct TSetRequest {
    TParamRecord Record{};
    // The serial number of the unit the values came from (the window's
    // baseline, a backup's name); empty when they came from a file or were typed.
    QString ValuesFromSerial;
    bool Verify = true;
};

// Where the Set's files go, who the log says set, and the clock they are
// stamped with.
struct TSetFiles {
    QString BackupFolder;
    QString LogPath;
    QString Program;   // kSetLogWindow or kSetLogCommandLine
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
};

struct TSetReport;

// How the caller asks and shows.
struct TSetHooks {
    // The Set's status text when its frame starts to leave ("Set parameter...").
    TStatusSink ShowStatus = [](const QString&) {};
    // The unit guard's question; true sets anyway. None declines.
    std::function<bool(const TGuardQuestion&)> AskGuard;
    // Each phase as it begins; may be empty.
    std::function<void(TSetPhase)> PhaseBegins;
    // Right before the set frame leaves, with the report so far (the unit's
    // serial number, the backup): the moment to record that a verdict is
    // pending. May be empty.
    std::function<void(const TSetReport&)> FrameLeaving;
};

// Why a Set ended as it did, in plain words through ReasonText.
enum class TSetReasonKind {
    None,                 // verified, or accepted without a read-back asked for
    NotRead,              // Link: what the unit holds could not be read
    GuardDeclined,        // the values came from another unit
    BackupFailed,         // Backup
    Cancelled,            // before the first byte
    PortGoneBeforeSend,
    Refused,
    StoredWithoutVerdict, // no verdict; the read-back equals what was sent
    KeptWithoutVerdict,   // no verdict; the read-back equals what the unit held before
    HoldsOther,           // Differences (after a verdict, or none: NoVerdict)
    NotReadBack,          // accepted; Link: why the read-back failed
    MayHaveStored,        // unknown; Link: why no verdict came
};
struct TSetReason {
    TSetReasonKind Kind = TSetReasonKind::None;
    TReason Link;               // the exchange's own reason where one failed
    TBackupReason Backup;
    TGuardQuestion Guard;       // GuardDeclined: who is who
    bool NoVerdict = false;     // HoldsOther: no verdict came
    QStringList Differences;    // HoldsOther: "ping_interval 1 (sent 0)" per field
};
// "nothing was sent: cancelled", "the unit holds other values: ping_interval 1
// (sent 0)", "the port disappeared; the unit may have stored the record: Get
// to check", ...; empty for None.
QString ReasonText(const TSetReason& reason);

struct TSetReport {
    TSetOutcome Outcome = TSetOutcome::NotSent;
    // The status text to show: "Set parameter success", "... failed cause by
    // device checksum" or "... by timeout"; empty when nothing was sent (the
    // status line keeps its text).
    QString Status;
    TSetReason Reason;
    // The unit's verdict; none when nothing was sent.
    std::optional<TSetVerdict> Verdict;
    QString UnitSerial;          // empty when the unit could not be read
    QString BackupPath;          // empty: no backup made
    // The record read back: what the unit holds now (the window's baseline).
    std::optional<TParamRecord> ReadBack;
    QStringList DifferingFields; // Differs: the names of the fields, in record order
    // The log line: where it went and what to say once about it, or why it
    // could not be written.
    QString LogPath;
    QString LogNote;
    std::optional<TSetLogReason> LogFailure;
    // The log line as it was written (or was to be): the inventory's row
    // says the same.
    TSetLogEntry LogEntry;
};

// The log's result column: the outcome's name, for differs followed by ": "
// and the fields ("differs: ping_interval, apn"); an accepted record whose
// read-back was asked for and failed is "accepted, not read back".
QString LogResult(const TSetReport& report);

// The verdict as the log and a report keep it: the status text, and where
// no verdict came but reading back showed the record stored, that too
// ("Set parameter success (no verdict came; read back as sent)").
QString RecordedVerdict(const TSetReport& report);

// Runs the Set on a connected link. knowledge is this connection's, and is
// kept up to date: what was read goes in, a frame sent takes the record out.
TSetReport RunSetTransaction(TLink& link, TUnitKnowledge& knowledge, const TSetRequest& request,
                             const TSetFiles& files, const TSetHooks& hooks);
