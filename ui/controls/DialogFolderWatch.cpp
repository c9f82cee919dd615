/*
 * Switches a file dialog's folder watch through the file system model found among the dialog's
 * children; a dialog without such a model is left untouched.
 */
#include "ui/controls/DialogFolderWatch.h"

#include <QFileDialog>
#include <QFileSystemModel>

void WatchDialogFolder(QFileDialog& dialog, bool watch)
{
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (model == nullptr)
        return;
    model->setOption(QFileSystemModel::DontWatchForChanges, !watch);
    if (watch)
        dialog.setDirectory(dialog.directory());
}
