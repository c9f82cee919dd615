// What the window's values came from and what changed since: the baseline
// label, the marks of changed fields, the Compare window, the close question.
#include "ui/TForm1.h"

#include "ui/changes/ChangeMarks.h"
#include "ui/changes/ChangeTracker.h"
#include "ui/changes/CompareDialog.h"
#include "ui/changes/HistoryDialog.h"
#include "ui/exchange/SetJournal.h"
#include "ui/exchange/ExchangeController.h"
#include "ui/files/ParamFileCommands.h"
#include "ui/look/StatusLine.h"
#include "link/Link.h"
#include "params/ParamFile.h"
#include "ui_TForm1.h"

#include <QFileInfo>
#include <QLabel>

void TForm1::SetUpChangeTracking()
{
    // The tracker is made first, because the journal, the marks and both Changed connections below
    // all refer to it.
    changes_ = new TChangeTracker(*this, *fields_);
    journal_ = std::make_unique<TSetJournal>(*changes_, errorBox_);
    marks_ = std::make_unique<TChangeMarks>(*fields_, *ui->PageControl2);
    // Each Changed signal repaints the field marks from the tracker's latest list of changed
    // fields.
    connect(changes_, &TChangeTracker::Changed, this, [this] { marks_->Show(changes_->LastChanges()); });
    // The start values go in before AddBaselineLabel, whose first call to show reads the tracker
    // and so already reflects them.
    changes_->TakeStartValues();
    // The exchanges' reason, progress and Cancel (made with the controller)
    // come before the baseline label, which stays rightmost.
    Exchanges();
    AddBaselineLabel();
}

void TForm1::AddBaselineLabel()
{
    // Rightmost in the status bar: where the values came from and how many
    // changed since; short of room, the count alone.
    TStatusLine& line = TStatusLine::Of(*ui->StatusBar1);
    baselineLabel_ = line.AddLabel(QStringLiteral("lb_baseline"), TStatusLine::TShare::Next);
    const auto show = [this, &line] { line.SetText(baselineLabel_, changes_->LabelText(), changes_->CountText()); };
    show();
    // show runs once above and then on each Changed; the label is the connection's context, so the
    // connection ends when the label is destroyed.
    connect(changes_, &TChangeTracker::Changed, baselineLabel_, show);
}

void TForm1::sb_compareClick()
{
    OpenCompare();
}

TCompareDialog* TForm1::OpenCompare()
{
    TCompareDialog::TWindowActions actions;
    actions.showField = [this](const TFieldInfo& field, const TParamRecord& record) { ShowParamField(field, record); };
    actions.showRecord = [this](const TParamRecord& record) { ShowParamRecord(record); };
    // The dialog gets callbacks rather than the window, so putting one field or a whole record
    // back runs each list's rule just as loading a record does.
    auto* dialog = new TCompareDialog(*this, *fields_, *ui->PageControl2, *changes_, actions);
    // open() shows the dialog window-modal and returns at once, so callers can set its sides on
    // the returned pointer afterwards.
    dialog->open();
    return dialog;
}

void TForm1::bt_historyClick()
{
    // Besides the journal's backups and inventory rows, the dialog is told whether the unit is in
    // configuration mode at this moment.
    auto* dialog = new THistoryDialog(*this, journal_->History(), journal_->InventoryRows(), link_.UnitInConfigMode());
    // Once the dialog's button has returned: what follows may wait for the unit.
    connect(dialog, &THistoryDialog::Chosen, this,
            [this](const THistoryChoice& choice) { RunGuarded([&] { TakeHistoryChoice(choice); }); },
            Qt::QueuedConnection);
    dialog->open();
}

void TForm1::TakeHistoryChoice(const THistoryChoice& choice)
{
    using TSides = TCompareDialog::TSides;
    switch (choice.Action) {
    case THistoryAction::CompareWithWindow:
        // Compares the backup with what the window shows now, with no exchange with the unit.
        OpenCompare()->CompareSides(TSides::FileAndWindow, choice.BackupPath);
        break;
    case THistoryAction::CompareWithUnit:
        // Comparing with the unit needs its current values as the baseline, so a Get runs first;
        // if the technician keeps unsent changes or the Get does not bring the values in, no
        // Compare opens.
        if (GetAfterAsking())
            OpenCompare()->CompareSides(TSides::BaselineAndFile, choice.BackupPath);
        break;
    case THistoryAction::Restore:
        RestoreBackup(choice.BackupPath);
        break;
    case THistoryAction::RestoreRecord:
        RestoreStoredRecord(choice.Record, choice.RecordName);
        break;
    // The dialog closed without a choice: nothing happens.
    case THistoryAction::None:
        break;
    }
}

void TForm1::RestoreBackup(const QString& path)
{
    const auto read = ReadParamFile(path);
    if (!read) {
        ShowStatus(tr("Read parameter file failed"));
        return;
    }
    // Both checks come before any field changes, so an unfit file or a "no" answer leaves the
    // window as it was. The baseline is not touched, so the restored values count as changes still
    // to set.
    if (!files_->AcceptUnfitFile(read.Value(), path) || !ConfirmReplace(tr("Replace them with the backup's values?")))
        return;
    ShowParamRecord(read.Value());
    ShowStatus(tr("Backup restored into the window: Set puts it on the unit"));
}

void TForm1::RestoreStoredRecord(const QByteArray& bytes, const QString& name)
{
    TParamRecord record{};
    // The record starts zeroed; a false return stops here, before anything reaches the window.
    if (!RecordFromBytes(bytes, record)) {
        ShowStatus(tr("Read parameter file failed"));
        return;
    }
    if (!files_->AcceptUnfitFile(record, name) || !ConfirmReplace(tr("Replace them with the stored record's values?")))
        return;
    ShowParamRecord(record);
    ShowStatus(tr("Stored record restored into the window: Set puts it on the unit"));
}

bool TForm1::ConfirmReplace(const QString& then)
{
    // With no unsent changes there is nothing to lose, so no question is asked and the caller goes
    // on.
    if (changes_->UnsentChanges().empty())
        return true;
    // For example, with no baseline yet and then "Close anyway?", the question reads "Parameters
    // changed since the window opened have not been set or saved. Close anyway?".
    const QString since = changes_->HasBaseline() ? changes_->Description() : tr("the window opened");
    // A baseline in doubt gets the "may not have been set" wording; in both cases the technician's
    // answer is the return value.
    if (changes_->BaselineInDoubt())
        return errorBox_.Ask(tr("Parameters changed since %1 may not have been set, and have not been saved. %2")
                                 .arg(since, then));
    return errorBox_.Ask(
        tr("Parameters changed since %1 have not been set or saved. %2").arg(since, then));
}

void TForm1::TakeFileAsBaseline(const TParamRecord& record, const QString& path, const QString& unit)
{
    // The baseline is described by the file name alone, such as "file a.par" for any path ending
    // in a.par; unit is passed on so that a later Set on another unit asks first.
    changes_->SetBaseline(record, tr("file %1").arg(QFileInfo(path).fileName()), unit);
}

