#pragma once

// The History window: the unit's backups and its lines in the set log, both
// newest first (UnitHistory.h). For the backup chosen the technician asks to
// compare it with the window's values or with the unit's, or to restore it:
// the dialog closes and hands back what was chosen.

#include "params/UnitHistory.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QTableWidget;

// What the technician chose in History.
enum class THistoryAction {
    None,                // closed without a choice
    CompareWithWindow,   // the backup against the window's values
    CompareWithUnit,     // the backup against what the unit holds (read by Get)
    Restore,             // the backup into the window, as the values to set
};
struct THistoryChoice {
    THistoryAction Action = THistoryAction::None;
    QString BackupPath;
};

class THistoryDialog : public QDialog {
    Q_OBJECT

public:
    // unitConnected: whether the unit can be read now (Compare with unit).
    THistoryDialog(QWidget& window, TUnitHistory history, bool unitConnected);

    const TUnitHistory& History() const { return history_; }
    // The backup row chosen (0: the newest), -1 when there is none.
    int ChosenBackup() const;
    void ChooseBackup(int row);

signals:
    // The dialog has closed with a choice.
    void Chosen(const THistoryChoice& choice);

private:
    void FillBackups();
    void FillLog();
    void ChooseBackupOfLogLine(int row);
    void Choose(THistoryAction action);
    void EnableActions();

    TUnitHistory history_;
    bool unitConnected_;
    QTableWidget* backups_ = nullptr;
    QTableWidget* log_ = nullptr;
    QPushButton* compareWindow_ = nullptr;
    QPushButton* compareUnit_ = nullptr;
    QPushButton* restore_ = nullptr;
};
