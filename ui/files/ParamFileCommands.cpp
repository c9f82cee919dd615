/*
 * Carries out the window's two file commands, each starting with a path from the shared dialog.
 * Save builds the record from the fields, asks before replacing a file and writes it. Read parses
 * the file, checks that its values fit and that unsent edits may be replaced, then shows it. Both
 * end by making the record the baseline through the view callbacks: Save keeps the current
 * baseline's unit, and Read takes the unit whose backup the file is.
 */
#include "ui/files/ParamFileCommands.h"

#include "ui/controls/DialogFolderWatch.h"
#include "ui/look/ErrorBox.h"
#include "params/ParamFile.h"
#include "params/RecordCheck.h"

#include <QFileDialog>
#include <QFileInfo>

TParamFileCommands::TParamFileCommands(QWidget& window, TErrorBox& errorBox, TView view)
    : window_(window), errorBox_(errorBox), view_(std::move(view))
{
}

void TParamFileCommands::Save()
{
    QString path;
    if (!ChooseParamFile(path, TFileCommand::Save))
        return;
    // Built before any file is touched: a refused or failed build leaves none behind.
    const TBuildResult built = view_.BuildRecord();
    if (!built)
        return;
    const TParamRecord& record = built.Value();
    const QFileInfo target(path);
    // The dialog is set not to confirm overwriting, so this is the one question before an existing
    // file is replaced.
    if (target.exists() && !target.isDir()
        && !errorBox_.Ask(tr("%1 already exists. Replace it?").arg(target.fileName())))
        return;
    if (!WriteParamFile(path, record)) {
        view_.ShowStatus(tr("Save parameter file failed"));
        return;
    }
    view_.ShowStatus(tr("Current parameter has saved to file"));
    // Saving does not change which unit the values belong to, so the current baseline unit is
    // passed on.
    view_.TakeAsBaseline(record, path, view_.BaselineUnit());
}

void TParamFileCommands::Read()
{
    QString path;
    if (!ChooseParamFile(path, TFileCommand::Read))
        return;
    const auto read = ReadParamFile(path);
    if (!read) {
        switch (read.Reason().Kind) {
        // A missing file ends silently, with no status; a file that is too short has its own
        // message; the rest fall through to the general one.
        case TFileFailure::NotFound:
            return;
        case TFileFailure::TooShort:
            view_.ShowStatus(tr("Read parameter file failed, file too short"));
            return;
        case TFileFailure::NotReadable:
        case TFileFailure::NotWritten:
            break;
        }
        view_.ShowStatus(tr("Read parameter file failed"));
        return;
    }
    if (!AcceptUnfitFile(read.Value(), path) || !view_.ConfirmReplace(tr("Replace them with the file's values?")))
        return;
    // buffer_ changes only after both questions are answered yes, so a refused or failed read
    // keeps the last file read.
    buffer_ = read.Value();
    view_.ShowRecord(buffer_);
    view_.ShowStatus(tr("Reading Parameter file has completed"));
    view_.TakeAsBaseline(buffer_, path, view_.BackupOwner(path));
}

bool TParamFileCommands::AcceptUnfitFile(const TParamRecord& record, const QString& path)
{
    const std::vector<TUnfitValue> unfit = UnfitValues(record);
    if (unfit.empty())
        return true;
    const QString file = QFileInfo(path).fileName();
    // Singular and plural are whole separate sentences; with three unfit fields the second one
    // reads "3 fields hold values".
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

bool TParamFileCommands::ChooseParamFile(QString& path, TFileCommand command)
{
    // One dialog serves both file commands and keeps the last chosen name; it
    // is made when first opened (DialogFolderWatch.h). It is titled after the
    // command and its button says what it does; Save to file asks itself
    // before it replaces a file.
    if (OpenDialog1 == nullptr) {
        OpenDialog1 = new QFileDialog(&window_);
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
    // A dialog accepted with no file selected counts as cancelled.
    const bool chosen = OpenDialog1->exec() == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty();
    WatchDialogFolder(*OpenDialog1, false);
    if (!chosen)
        return false;
    // The path is remembered only when one is chosen, and selectFile offers it next time.
    path = lastParamFile_ = OpenDialog1->selectedFiles().constFirst();
    return true;
}
