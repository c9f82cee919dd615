/*
 * Shows one unit's backups, its set-log lines and its inventory rows in three read-only tables,
 * which are filled once from the history and inventory read handed to the constructor. Picking a
 * log line selects the backup that line names. The enabled state of the buttons follows the
 * selection in the backup and inventory tables. A button press builds a THistoryChoice, closes the
 * dialog with accept, and then sends the choice out through Chosen, so the receiver sees the
 * choice only after the dialog has closed.
 */
#include "ui/changes/HistoryDialog.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Each enumerator is the index of the column whose header sits at the same place in the list given
// to NewTable. Unscoped enumerators share the anonymous namespace, so the inventory columns carry
// different names from the log columns that have the same meaning.
enum TBackupColumn { kMade, kFile };
enum TLogColumn { kLogTime, kResult, kChanges, kPort, kBackup };
enum TInventoryColumn { kRowTime, kKind, kRowResult, kRowChanges, kHost, kRowPort };

// The column count comes from the header list. The cells cannot be edited, and a click selects one
// whole row at a time. Columns fit their contents, and the last one takes the width that is left.
QTableWidget* NewTable(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(QLatin1String(name));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Makes one new item per text, starting at column 0, so the number of cells a row gets is the
// number of texts passed.
void SetRow(QTableWidget& table, int row, const QStringList& texts)
{
    for (int column = 0; column < texts.size(); ++column)
        table.setItem(row, column, new QTableWidgetItem(texts[column]));
}

QString TimeText(const QDateTime& time)
{
    // Sortable local text to the second, for example "2024-03-05 07:09:11" for that time.
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    return button;
}

} // namespace

THistoryDialog::THistoryDialog(QWidget& window, TUnitHistory history, TInventoryRead inventory, bool unitConnected)
    : QDialog(&window), history_(std::move(history)), rows_(inventory ? inventory.Value() : TInventoryRows()),
      unitConnected_(unitConnected)
{
    setObjectName(QStringLiteral("HistoryDialog"));
    // Without a serial there is nothing to name in the title, so the plain title is used.
    setWindowTitle(history_.Serial.isEmpty() ? tr("History")
                                             : tr("History of SN %1").arg(history_.Serial));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(860, 640);

    auto* unit = new QLabel(this);
    unit->setObjectName(QStringLiteral("lb_history_unit"));
    unit->setWordWrap(true);
    // The label counts the entries of the lists it was handed; it does not read anything itself.
    unit->setText(history_.Serial.isEmpty()
                      ? tr("No unit is known yet: Get reads the unit's serial number, by which its "
                           "backups and Sets are found.")
                      : tr("Unit SN %1: %2 backups, %3 Sets in the log.")
                            .arg(history_.Serial)
                            .arg(history_.Backups.size())
                            .arg(history_.LogLines.size()));

    auto* backupsBox = new QGroupBox(tr("Backups: what the unit held before each Set, newest first"), this);
    backups_ = NewTable(backupsBox, "tw_history_backups", {tr("Made"), tr("File")});
    compareWindow_ = NewButton(backupsBox, "pb_history_compare_window", tr("Compare with window"),
                               tr("The fields where the backup differs from the window's values"));
    compareUnit_ = NewButton(backupsBox, "pb_history_compare_unit", tr("Compare with unit"),
                             tr("Gets the unit's values, then shows where the backup differs from them"));
    restore_ = NewButton(backupsBox, "pb_history_restore", tr("Restore"),
                         tr("Puts the backup's values into the window; Set then puts them on the unit"));
    auto* actions = new QHBoxLayout;
    actions->addWidget(compareWindow_);
    actions->addWidget(compareUnit_);
    actions->addWidget(restore_);
    actions->addStretch(1);
    auto* backupsLayout = new QVBoxLayout(backupsBox);
    backupsLayout->addWidget(backups_, 1);
    backupsLayout->addLayout(actions);

    auto* logBox = new QGroupBox(tr("Sets in the log, newest first"), this);
    log_ = NewTable(logBox, "tw_history_log",
                    {tr("Time"), tr("Result"), tr("Changes"), tr("Port"),
                     tr("Backup")});
    // The changes take the room that is left; all of them are in the row's tool tip.
    log_->horizontalHeader()->setStretchLastSection(false);
    // Only the Changes column stretches, so the Backup column after it keeps the width of its
    // contents.
    log_->horizontalHeader()->setSectionResizeMode(kChanges, QHeaderView::Stretch);
    auto* logLayout = new QVBoxLayout(logBox);
    logLayout->addWidget(log_);

    auto* inventoryBox = new QGroupBox(tr("Gets and Sets in the inventory, newest first"), this);
    inventory_ = NewTable(inventoryBox, "tw_history_inventory",
                          {tr("Time"), tr("Get or Set"), tr("Result"), tr("Changes"), tr("PC"), tr("Port")});
    inventory_->horizontalHeader()->setStretchLastSection(false);
    inventory_->horizontalHeader()->setSectionResizeMode(kRowChanges, QHeaderView::Stretch);
    restoreRecord_ = NewButton(inventoryBox, "pb_history_restore_record", tr("Restore record"),
                               tr("Puts the record read or sent in this row into the window; Set then puts it on the unit"));
    auto* inventoryNote = new QLabel(inventoryBox);
    inventoryNote->setObjectName(QStringLiteral("lb_history_inventory"));
    inventoryNote->setWordWrap(true);
    // A failed inventory read leaves rows_ empty, and this note gives the reason in place of a
    // count.
    inventoryNote->setText(inventory ? tr("%n rows", nullptr, static_cast<int>(rows_.size()))
                                     : tr("The inventory cannot be read: %1").arg(inventory.Reason()));
    auto* inventoryActions = new QHBoxLayout;
    inventoryActions->addWidget(restoreRecord_);
    inventoryActions->addWidget(inventoryNote, 1);
    auto* inventoryLayout = new QVBoxLayout(inventoryBox);
    inventoryLayout->addWidget(inventory_, 1);
    inventoryLayout->addLayout(inventoryActions);

    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("pb_history_close"));
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(unit);
    layout->addWidget(backupsBox, 1);
    layout->addWidget(logBox, 1);
    layout->addWidget(inventoryBox, 1);
    layout->addLayout(closeRow);

    // The tables are filled before the signals are connected, so filling them triggers no
    // selection handlers.
    FillBackups();
    FillLog();
    FillInventory();
    connect(backups_, &QTableWidget::itemSelectionChanged, this, &THistoryDialog::EnableActions);
    // Only the new current row is used: a log line picks its backup.
    connect(log_, &QTableWidget::currentCellChanged, this, [this](int row) { ChooseBackupOfLogLine(row); });
    connect(compareWindow_, &QPushButton::clicked, this, [this] { Choose(THistoryAction::CompareWithWindow); });
    connect(compareUnit_, &QPushButton::clicked, this, [this] { Choose(THistoryAction::CompareWithUnit); });
    connect(restore_, &QPushButton::clicked, this, [this] { Choose(THistoryAction::Restore); });
    connect(inventory_, &QTableWidget::itemSelectionChanged, this, &THistoryDialog::EnableActions);
    connect(restoreRecord_, &QPushButton::clicked, this, &THistoryDialog::RestoreRecord);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Selects the newest backup when there is one; otherwise the selection is cleared.
    // EnableActions is then called directly so that the buttons are right even when no selection
    // signal fires, as with an empty list.
    ChooseBackup(history_.Backups.empty() ? -1 : 0);
    EnableActions();
}

void THistoryDialog::FillBackups()
{
    backups_->setRowCount(static_cast<int>(history_.Backups.size()));
    for (int row = 0; row < backups_->rowCount(); ++row) {
        const TBackupListing& backup = history_.Backups[static_cast<std::size_t>(row)];
        // Rows follow the order of history_.Backups, so a row number is also an index into it.
        SetRow(*backups_, row, {TimeText(backup.Time), backup.FileName});
    }
}

void THistoryDialog::FillLog()
{
    log_->setRowCount(static_cast<int>(history_.LogLines.size()));
    for (int row = 0; row < log_->rowCount(); ++row) {
        const TSetLogEntry& line = history_.LogLines[static_cast<std::size_t>(row)];
        // These five texts fill every log column, which is why item(row, column) below always
        // returns an item.
        SetRow(*log_, row,
               {TimeText(line.time.toLocalTime()), line.result, line.changes.join(QStringLiteral("; ")), line.port,
                QFileInfo(line.backup).fileName()});
        // Outcome, program and firmware appear only in the tool tip. The changes are listed one
        // per line there, whereas the cell joins them with "; ".
        const QString tip = QStringLiteral("%1 (%2, firmware %3)\n%4")
                                .arg(line.outcome.isEmpty() ? tr("nothing sent") : line.outcome, line.program,
                                     line.firmware, line.changes.join(QLatin1Char('\n')));
        for (int column = 0; column < log_->columnCount(); ++column)
            log_->item(row, column)->setToolTip(tip);
    }
}

void THistoryDialog::FillInventory()
{
    inventory_->setRowCount(static_cast<int>(rows_.size()));
    for (int row = 0; row < inventory_->rowCount(); ++row) {
        const TInventoryRow& line = rows_[static_cast<std::size_t>(row)];
        // Any kind other than the Get marker is shown as a Set.
        const bool get = line.Kind == QLatin1String(kInventoryGet);
        SetRow(*inventory_, row,
               {TimeText(line.Time.toLocalTime()), get ? tr("Get") : tr("Set"), line.Result,
                line.Changes.join(QStringLiteral("; ")), line.Host, line.Port});
        const QString tip = QStringLiteral("%1 (%2, firmware %3)\n%4")
                                .arg(line.Host, line.Program, line.Firmware, line.Changes.join(QLatin1Char('\n')));
        for (int column = 0; column < inventory_->columnCount(); ++column)
            inventory_->item(row, column)->setToolTip(tip);
    }
}

int THistoryDialog::ChosenBackup() const
{
    const QList<QTableWidgetItem*> selected = backups_->selectedItems();
    // The table allows a single selection, and selectedItems holds that row's cells, so the first
    // item's row is the chosen one.
    return selected.isEmpty() ? -1 : selected.first()->row();
}

void THistoryDialog::ChooseBackup(int row)
{
    // An index outside the table, -1 for example, means no choice, so the selection is cleared.
    if (row < 0 || row >= backups_->rowCount()) {
        backups_->clearSelection();
        return;
    }
    backups_->selectRow(row);
    // Scrolls so that a backup picked from a log line is visible.
    backups_->scrollToItem(backups_->item(row, kMade));
}

void THistoryDialog::ChooseBackupOfLogLine(int row)
{
    // The row can be -1 when the log loses its current cell.
    if (row < 0 || static_cast<std::size_t>(row) >= history_.LogLines.size())
        return;
    // Backups are matched by file name alone, because the log stores a path. An empty name matches
    // nothing. When no backup matches, the selection stays as it was; when several match, the last
    // one stays selected.
    const QString name = QFileInfo(history_.LogLines[static_cast<std::size_t>(row)].backup).fileName();
    for (std::size_t i = 0; i < history_.Backups.size(); ++i)
        if (!name.isEmpty() && history_.Backups[i].FileName == name)
            ChooseBackup(static_cast<int>(i));
}

void THistoryDialog::EnableActions()
{
    // The current row can remain set after the selection has been cleared, so the button needs
    // both a selection and a record with bytes.
    const int row = inventory_->currentRow();
    restoreRecord_->setEnabled(!inventory_->selectedItems().isEmpty() && row >= 0
                               && !rows_[static_cast<std::size_t>(row)].Record.isEmpty());
    const bool chosen = ChosenBackup() >= 0;
    compareWindow_->setEnabled(chosen);
    restore_->setEnabled(chosen);
    // Comparing with the unit also needs a connection, known only as it was when the dialog
    // opened. The tool tip says why the button is disabled.
    compareUnit_->setEnabled(chosen && unitConnected_);
    compareUnit_->setToolTip(unitConnected_
                                 ? tr("Gets the unit's values, then shows where the backup differs from them")
                                 : tr("Connect to the unit first"));
}

void THistoryDialog::Choose(THistoryAction action)
{
    const int row = ChosenBackup();
    // With no backup chosen the buttons are disabled, so this guard only covers a call made
    // without a selection.
    if (row < 0)
        return;
    THistoryChoice choice;
    choice.Action = action;
    // The full path is handed back, not the file name shown in the table.
    choice.BackupPath = history_.Backups[static_cast<std::size_t>(row)].Path;
    accept();
    emit Chosen(choice);
}

void THistoryDialog::RestoreRecord()
{
    const int row = inventory_->currentRow();
    // Repeats the conditions that EnableActions checks for the button, so that an empty or
    // unselected row never yields a choice.
    if (row < 0 || inventory_->selectedItems().isEmpty() || rows_[static_cast<std::size_t>(row)].Record.isEmpty())
        return;
    const TInventoryRow& line = rows_[static_cast<std::size_t>(row)];
    THistoryChoice choice;
    choice.Action = THistoryAction::RestoreRecord;
    choice.Record = line.Record;
    // The name combines the Kind cell's text, "Get" or "Set", with the row's local time as
    // TimeText writes it.
    choice.RecordName = tr("%1 of %2").arg(inventory_->item(row, kKind)->text(), TimeText(line.Time.toLocalTime()));
    accept();
    emit Chosen(choice);
}
