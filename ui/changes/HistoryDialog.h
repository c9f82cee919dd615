#pragma once

// The History window: the unit's backups and its lines in the set log, both
// newest first (UnitHistory.h), and its Gets and Sets in the inventory, from
// every PC that shares it. For the backup chosen the technician asks to
// compare it with the window's values or with the unit's, or to restore it;
// an inventory row's record can be restored too: the dialog closes and hands
// back what was chosen.

#include "inventory/Inventory.h"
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
    RestoreRecord,       // an inventory row's record into the window, as the values to set
};
struct THistoryChoice {
    THistoryAction Action = THistoryAction::None;
    QString BackupPath;
    QByteArray Record;    // RestoreRecord: the record's bytes
    QString RecordName;   // RestoreRecord: which row it is, "Set of 2026-12-14 19:02:33"
};

class THistoryDialog : public QDialog {
    Q_OBJECT

public:
    // unitConnected: whether the unit can be read now (Compare with unit).
    // inventory: the unit's rows, newest first, or why they cannot be read.
    THistoryDialog(QWidget& window, TUnitHistory history, TInventoryRead inventory, bool unitConnected);

    const TUnitHistory& History() const { return history_; }
    // The backup row chosen (0: the newest), -1 when there is none.
    int ChosenBackup() const;
    void ChooseBackup(int row);
    // The inventory's rows shown (none when they cannot be read).
    const TInventoryRows& InventoryRows() const { return rows_; }

signals:
    // The dialog has closed with a choice.
    void Chosen(const THistoryChoice& choice);

private:
    void FillBackups();
    void FillLog();
    void FillInventory();
    void RestoreRecord();
    void ChooseBackupOfLogLine(int row);
    void Choose(THistoryAction action);
    void EnableActions();

    TUnitHistory history_;
    TInventoryRows rows_;
    bool unitConnected_;
    QTableWidget* backups_ = nullptr;
    QTableWidget* log_ = nullptr;
    QPushButton* compareWindow_ = nullptr;
    QPushButton* compareUnit_ = nullptr;
    QPushButton* restore_ = nullptr;
    QTableWidget* inventory_ = nullptr;
    QPushButton* restoreRecord_ = nullptr;
};
