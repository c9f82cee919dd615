/*
 * Ties one connection's knowledge of the unit to the change tracker's baseline and to the
 * inventory. A Get's record becomes the baseline at once, but its inventory row waits until device
 * information has given the serial number. A Set's report decides the next baseline. Record stamps
 * each row with the connection's port, serial and firmware and hands it to the recorder; outcomes
 * come back through Written. When the url in kestro.ini cannot be parsed, each row is reported at
 * once as not written; when it names no inventory, rows go nowhere.
 */
#include "ui/exchange/SetJournal.h"

#include "ui/changes/ChangeTracker.h"
#include "ui/exchange/InventoryRecorder.h"
#include "ui/look/ErrorBox.h"
#include "ui/settings/IniFile.h"

#include "params/ParamBackup.h"
#include "params/SetLog.h"

TSetJournal::TSetJournal(TChangeTracker& changes, const TErrorBox& errorBox)
    : changes_(changes), errorBox_(errorBox)
{
    const QString file = QString::fromLatin1(kInventoryFileName);
    const QString text = IniFile(QString::fromLatin1(kSettingsFileName))
                             .ReadString(QStringLiteral("inventory"), QStringLiteral("url"), file);
    // A url= entry that is present but blank falls back to the default file, as a missing one
    // does.
    const auto url = ParseInventoryUrl(text.isEmpty() ? file : text);
    // A parse failure keeps the text as written and its reason, for InventoryRows and Record to
    // report; a Kind of None starts no recorder thread.
    if (!url)
        inventoryProblem_ = tr("kestro.ini, [inventory] url=%1: %2").arg(text, url.Reason());
    else if (url->Kind != TInventoryKind::None)
        inventory_ = std::make_unique<TInventoryRecorder>(url.Value(), file,
                                                          [this](const TInventoryWritten& written) { Written(written); });
}

TSetJournal::~TSetJournal() = default;

void TSetJournal::Connected(const QString& port, const QString& firmware)
{
    knowledge_.Connected(port, firmware);
}

void TSetJournal::RecordRead(const TParamRecord& record)
{
    knowledge_.RecordRead(record);
    TakeAsBaseline(record);
    // The Get's inventory row is made in InfoRead, once the serial number it is filed under is
    // known.
    getPending_ = true;
}

void TSetJournal::InfoRead(const TDeviceInfo& info)
{
    knowledge_.InfoRead(info);
    changes_.SetDescription(UnitDescription(), knowledge_.Serial());
    // The Get's row, now that it knows the unit's serial number.
    if (!getPending_ || !knowledge_.Held())
        return;
    getPending_ = false;
    TInventoryRow row;
    row.Time = Now();
    row.Kind = QString::fromLatin1(kInventoryGet);
    row.Result = QString::fromLatin1(kInventoryRead);
    row.Record = RecordToBytes(*knowledge_.Held());
    Record(row);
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

QString TSetJournal::HistorySerial() const
{
    // Prefers the serial read in this connection; before InfoRead it falls back to the unit the
    // baseline came from, which may be empty too.
    return knowledge_.Serial().isEmpty() ? changes_.BaselineUnit() : knowledge_.Serial();
}

TUnitHistory TSetJournal::History() const
{
    const TSetFiles files = Files();
    return ReadUnitHistory(files.BackupFolder, files.LogPath, HistorySerial());
}

TInventoryRead TSetJournal::InventoryRows() const
{
    if (!inventoryProblem_.isEmpty())
        return Failure(inventoryProblem_);
    if (!inventory_ || HistorySerial().isEmpty())
        return TInventoryRows();
    // RowsOf settles the recorder first, so this blocks until every row recorded so far is written
    // or queued.
    return inventory_->RowsOf(HistorySerial());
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
    TInventoryRow row;
    row.Time = report.LogEntry.time;
    row.Kind = QString::fromLatin1(kInventorySet);
    row.Result = report.LogEntry.result;
    row.Changes = report.LogEntry.changes;
    row.Record = RecordToBytes(sent);
    Record(row);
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

void TSetJournal::Record(TInventoryRow row)
{
    // Stamped here rather than by the callers, so Get and Set rows carry the same connection
    // fields.
    row.Program = QString::fromLatin1(kSetLogWindow);
    row.Port = knowledge_.Port();
    row.Serial = knowledge_.Serial();
    row.Firmware = knowledge_.Firmware();
    // Without a recorder but with a problem from kestro.ini, the failure goes straight to Written
    // and is shown like any unwritten row.
    if (inventory_)
        inventory_->Record(row);
    else if (!inventoryProblem_.isEmpty())
        Written({TInventoryWrite::NotWritten, inventoryProblem_, {}});
}

void TSetJournal::Written(const TInventoryWritten& written)
{
    // Off counts as fine: an inventory that is switched off is nothing to report.
    const bool fine = written.Kind == TInventoryWrite::Written || written.Kind == TInventoryWrite::Off;
    // Said once, not at every Get and Set while the inventory stays away.
    if (!fine && !problemShown_) {
        if (written.Kind == TInventoryWrite::Queued)
            errorBox_.Show(tr("The inventory cannot be reached (%1): its rows wait in %2 and are sent once it can be.")
                               .arg(written.Reason, written.QueuePath));
        else
            errorBox_.Show(tr("The inventory row was not written: %1").arg(written.Reason));
    }
    // Any fine outcome resets this, so the next failure is shown again: Queued, Queued, Written,
    // Queued shows two boxes.
    problemShown_ = !fine;
}

void TSetJournal::TakeAsBaseline(const TParamRecord& record)
{
    // Only hours and minutes are kept; they name the baseline in UnitDescription.
    takenAt_ = Now().toString(QStringLiteral("HH:mm"));
    changes_.SetBaseline(record, UnitDescription(), knowledge_.Serial());
}

QString TSetJournal::UnitDescription() const
{
    // The port is named beside it while connected.
    const QString serial = knowledge_.Serial();
    return serial.isEmpty() ? tr("unit, %1").arg(takenAt_) : tr("unit SN %1, %2").arg(serial, takenAt_);
}
