#include "ui/exchange/SetJournal.h"

#include "ui/changes/ChangeTracker.h"
#include "ui/look/ErrorBox.h"

#include "params/ParamBackup.h"
#include "params/SetLog.h"

TSetJournal::TSetJournal(TChangeTracker& changes, const TErrorBox& errorBox)
    : changes_(changes), errorBox_(errorBox)
{
}

void TSetJournal::Connected(const QString& port, const QString& firmware)
{
    knowledge_.Connected(port, firmware);
}

void TSetJournal::RecordRead(const TParamRecord& record)
{
    knowledge_.RecordRead(record);
    TakeAsBaseline(record);
}

void TSetJournal::InfoRead(const TDeviceInfo& info)
{
    knowledge_.InfoRead(info);
    changes_.SetDescription(UnitDescription(), knowledge_.Serial());
}

TSetRequest TSetJournal::Request(const TParamRecord& record, bool verify) const
{
    TSetRequest request;
    request.Record = record;
    request.ValuesFromSerial = changes_.HasBaseline() ? changes_.BaselineUnit() : QString();
    request.Verify = verify;
    return request;
}

TSetFiles TSetJournal::Files() const
{
    TSetFiles files;
    files.BackupFolder = QString::fromLatin1(kBackupFolderName);
    files.LogPath = QString::fromLatin1(kSetLogFileName);
    files.Program = QString::fromLatin1(kSetLogWindow);
    files.Now = Now;
    return files;
}

TUnitHistory TSetJournal::History() const
{
    const QString serial = knowledge_.Serial().isEmpty() ? changes_.BaselineUnit() : knowledge_.Serial();
    const TSetFiles files = Files();
    return ReadUnitHistory(files.BackupFolder, files.LogPath, serial);
}

QString TSetJournal::BackupOwner(const QString& path) const
{
    return ::BackupOwner(path, Files().LogPath);
}

bool TSetJournal::AskGuard(const TGuardQuestion& question) const
{
    return errorBox_.Ask(tr("The unit on %1 is SN %2; the window's values came from SN %3. Set them anyway?")
                             .arg(question.Port, question.UnitSerial, question.ValuesSerial));
}

void TSetJournal::SetDone(const TParamRecord& sent, const TSetReport& report)
{
    if (report.Reason.Kind == TSetReasonKind::BackupFailed)
        errorBox_.Show(tr("The unit's parameters could not be backed up: %1. Nothing was sent.")
                           .arg(ReasonText(report.Reason.Backup)));
    if (report.LogFailure)
        errorBox_.Show(tr("Unable to write to %1: %2")
                           .arg(QLatin1String(kSetLogFileName), report.LogFailure->SystemText));
    // What the unit holds from now on: the record read back, or the one it accepted.
    if (report.ReadBack) {
        TakeAsBaseline(*report.ReadBack);
        if (report.Outcome == TSetOutcome::Differs)
            changes_.KeepSent(sent);
    } else if (report.Outcome == TSetOutcome::Accepted) {
        TakeAsBaseline(sent);
    } else if (report.Outcome == TSetOutcome::Unknown) {
        changes_.MayHoldSent();
    }
}

void TSetJournal::TakeAsBaseline(const TParamRecord& record)
{
    takenAt_ = Now().toString(QStringLiteral("HH:mm"));
    changes_.SetBaseline(record, UnitDescription(), knowledge_.Serial());
}

QString TSetJournal::UnitDescription() const
{
    // The port is named beside it while connected.
    const QString serial = knowledge_.Serial();
    return serial.isEmpty() ? tr("unit, %1").arg(takenAt_) : tr("unit SN %1, %2").arg(serial, takenAt_);
}
