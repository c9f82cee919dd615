// Parameter files (ParamFileCommands.h) and the binding between the window's
// fields and the records.
#include "ui/TForm1.h"

#include "ui/binding/ExitCheckGuard.h"
#include "ui/binding/FieldControls.h"
#include "ui/binding/ParamBinding.h"
#include "ui/changes/ChangeTracker.h"
#include "ui/exchange/SetJournal.h"
#include "ui/files/ParamFileCommands.h"
#include "ui_TForm1.h"

void TForm1::SpeedButton1Click()
{
    files_->Save();
}

void TForm1::SpeedButton2Click()
{
    files_->Read();
}

void TForm1::SetUpParamFiles()
{
    // The file commands reach the window's status line, field binding, change tracker and journal
    // only through these callbacks.
    TParamFileCommands::TView view;
    view.ShowStatus = [this](const QString& text) { ShowStatus(text); };
    view.BuildRecord = [this] { return BuildParamRecord(); };
    view.ShowRecord = [this](const TParamRecord& record) { ShowParamRecord(record); };
    view.ConfirmReplace = [this](const QString& then) { return ConfirmReplace(then); };
    view.TakeAsBaseline = [this](const TParamRecord& record, const QString& path, const QString& unit) {
        TakeFileAsBaseline(record, path, unit);
    };
    view.BaselineUnit = [this] { return changes_->BaselineUnit(); };
    view.BackupOwner = [this](const QString& path) { return journal_->BackupOwner(path); };
    files_ = std::make_unique<TParamFileCommands>(*this, errorBox_, view);
}

const TParamRecord& TForm1::ParamFileBuffer() const
{
    // The buffer lives in the file commands, so this is only valid once SetUpParamFiles has run in
    // the constructor.
    return files_->Buffer();
}

void TForm1::ShowParamRecord(const TParamRecord& record)
{
    // Each list field's rule runs after its value is shown, so the controls that depend on it
    // follow the way a user's choice would set them.
    ParamBinding(*fields_).Show(record, [this](TListRule rule) { RunListRule(rule); });
}

void TForm1::ShowParamField(const TFieldInfo& field, const TParamRecord& record)
{
    ParamBinding(*fields_).ShowOne(field, record, [this](TListRule rule) { RunListRule(rule); });
}

TBuildResult TForm1::BuildParamRecord()
{
    TBuildResult built = ParamBinding(*fields_).Build();
    // A record that built goes straight back; only a refusal needs showing.
    if (built)
        return built;
    const BindingRefusal& refusal = built.Reason();
    // A refused field that can take focus is brought to the front with its text selected;
    // otherwise its caption is named in the status line.
    if (exitChecks_->CanTakeFocus(refusal.control))
        RefuseField(refusal.control);
    else
        ShowStatus(tr("Invalid values, pls retry: %1").arg(FieldCaption(*refusal.field)));
    // The refusal is still returned, already shown, so the caller stops without saying it again.
    return built;
}

void TForm1::ShowDeviceInfo(const TDeviceInfo& info)
{
    ParamBinding(*fields_).ShowDeviceInfo(info);
}
