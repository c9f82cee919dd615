#pragma once

// The window's parameter files: "Save to file" and "Read from file" through
// one file dialog, OpenDialog1, made on its first use, which keeps the name
// chosen last; a file whose values the window cannot hold is read only when
// the technician says so.

#include "ui/binding/ParamBinding.h"

#include "params/ParamRecord.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;
class TErrorBox;

class TParamFileCommands {
    Q_DECLARE_TR_FUNCTIONS(TParamFileCommands)

public:
    // What the commands ask of the window.
    struct TView {
        std::function<void(const QString& text)> ShowStatus;
        // The record the fields make; a refusal is shown before it is given.
        std::function<TBuildResult()> BuildRecord;
        std::function<void(const TParamRecord& record)> ShowRecord;
        // True when nothing unsent is replaced, or the technician answers the
        // question about it, ending in then, yes.
        std::function<bool(const QString& then)> ConfirmReplace;
        // The record just read from or saved to path becomes the baseline,
        // the values of the unit with that serial number.
        std::function<void(const TParamRecord& record, const QString& path, const QString& unit)> TakeAsBaseline;
        // The serial number of the unit the baseline came from.
        std::function<QString()> BaselineUnit;
        // The serial number of the unit whose backup the file at path is; empty when it is none.
        std::function<QString(const QString& path)> BackupOwner;
    };

    TParamFileCommands(QWidget& window, TErrorBox& errorBox, TView view);

    // The "Save to file" and "Read from file" buttons.
    void Save();
    void Read();
    // Whether a file read is taken: at once when the window can hold all its
    // values, else when the technician says so.
    bool AcceptUnfitFile(const TParamRecord& record, const QString& path);
    // The record Read from file reads into: all zero at start, it keeps the
    // last file read whole until the next one is read whole.
    const TParamRecord& Buffer() const { return buffer_; }

private:
    enum class TFileCommand { Read, Save };
    // Runs OpenDialog1, offering the name chosen last; false when cancelled.
    bool ChooseParamFile(QString& path, TFileCommand command);

    QWidget& window_;
    TErrorBox& errorBox_;
    TView view_;
    QFileDialog* OpenDialog1 = nullptr;
    QString lastParamFile_;
    TParamRecord buffer_{};
};
