// Parameter files and the binding between the window's fields and the records.
#include "ui/TForm1.h"

#include "ui/changes/ChangeTracker.h"
#include "ui/exchange/SetJournal.h"
#include "ui/binding/ExitCheckGuard.h"
#include "ui/binding/FieldControls.h"
#include "ui/binding/ParamBinding.h"
#include "ui/controls/DialogFolderWatch.h"
#include "params/ParamFile.h"
#include "params/RecordCheck.h"
#include "ui_TForm1.h"

#include <QFileDialog>
#include <QFileInfo>

void TForm1::SpeedButton1Click()
{
    QString path;
    if (!ChooseParamFile(path, TFileCommand::Save))
        return;
    // Built before any file is touched: a refused or failed build leaves none behind.
    const TBuildResult built = BuildParamRecord();
    if (!built)
        return;
    const TParamRecord& record = built.Value();
    const QFileInfo target(path);
    if (target.exists() && !target.isDir()
        && !errorBox_.Ask(tr("%1 already exists. Replace it?").arg(target.fileName())))
        return;
    if (!WriteParamFile(path, record)) {
        ShowStatus(tr("Save parameter file failed"));
        return;
    }
    ShowStatus(tr("Current parameter has saved to file"));
    TakeFileAsBaseline(record, path, changes_->BaselineUnit());
}

void TForm1::SpeedButton2Click()
{
    QString path;
    if (!ChooseParamFile(path, TFileCommand::Read))
        return;
    const auto read = ReadParamFile(path);
    if (!read) {
        switch (read.Reason().Kind) {
        case TFileFailure::NotFound:
            return;
        case TFileFailure::TooShort:
            ShowStatus(tr("Read parameter file failed, file too short"));
            return;
        case TFileFailure::NotReadable:
        case TFileFailure::NotWritten:
            break;
        }
        ShowStatus(tr("Read parameter file failed"));
        return;
    }
    if (!AcceptUnfitFile(read.Value(), path) || !ConfirmReplace(tr("Replace them with the file's values?")))
        return;
    paramFileBuffer_ = read.Value();
    ShowParamRecord(paramFileBuffer_);
    ShowStatus(tr("Reading Parameter file has completed"));
    TakeFileAsBaseline(paramFileBuffer_, path, journal_->BackupOwner(path));
}

bool TForm1::AcceptUnfitFile(const TParamRecord& record, const QString& path)
{
    const std::vector<TUnfitValue> unfit = UnfitValues(record);
    if (unfit.empty())
        return true;
    const QString file = QFileInfo(path).fileName();
    if (unfit.size() == 1)
        return errorBox_.Ask(tr("%1 does not look like a parameter file: 1 field holds values the window cannot "
                                "show (%2). Read it anyway?")
                                 .arg(file, UnfitValuesText(unfit)));
    return errorBox_.Ask(tr("%1 does not look like a parameter file: %2 fields hold values the window cannot "
                            "show (%3). Read it anyway?")
                             .arg(file)
                             .arg(unfit.size())
                             .arg(UnfitValuesText(unfit)));
}

bool TForm1::ChooseParamFile(QString& path, TFileCommand command)
{
    // One dialog serves both file commands and keeps the last chosen name; it
    // is made when first opened (DialogFolderWatch.h). It is titled after the
    // command and its button says what it does; Save to file asks itself
    // before it replaces a file.
    if (OpenDialog1 == nullptr) {
        OpenDialog1 = new QFileDialog(this);
        OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
        OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
        OpenDialog1->setOption(QFileDialog::DontConfirmOverwrite);
        OpenDialog1->setFileMode(QFileDialog::AnyFile);
    }
    const bool saving = command == TFileCommand::Save;
    OpenDialog1->setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    OpenDialog1->setWindowTitle(saving ? tr("Save to file") : tr("Read from file"));
    WatchDialogFolder(*OpenDialog1, true);
    if (!lastParamFile_.isEmpty())
        OpenDialog1->selectFile(lastParamFile_);
    const bool chosen = OpenDialog1->exec() == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty();
    WatchDialogFolder(*OpenDialog1, false);
    if (!chosen)
        return false;
    path = lastParamFile_ = OpenDialog1->selectedFiles().constFirst();
    return true;
}

void TForm1::ShowParamRecord(const TParamRecord& record)
{
    ParamBinding(*fields_).Show(record, [this](TListRule rule) { RunListRule(rule); });
}

void TForm1::ShowParamField(const TFieldInfo& field, const TParamRecord& record)
{
    ParamBinding(*fields_).ShowOne(field, record, [this](TListRule rule) { RunListRule(rule); });
}

TBuildResult TForm1::BuildParamRecord()
{
    TBuildResult built = ParamBinding(*fields_).Build();
    if (built)
        return built;
    const BindingRefusal& refusal = built.Reason();
    if (exitChecks_->CanTakeFocus(refusal.control))
        RefuseField(refusal.control);
    else
        ShowStatus(tr("Invalid values, pls retry: %1").arg(FieldCaption(*refusal.field)));
    return built;
}

void TForm1::ShowDeviceInfo(const TDeviceInfo& info)
{
    ParamBinding(*fields_).ShowDeviceInfo(info);
}
