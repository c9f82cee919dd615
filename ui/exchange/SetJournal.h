#pragma once

// What the window knows of the unit of this connection and what a Set
// leaves behind. Get's record becomes the window's baseline, named after the
// unit ("unit SN KS20260001234, 14:02") and tied to its
// serial number, so that a Set of those values onto another unit asks
// first. A Set runs the one Set transaction (link/SetTransaction.h) on what
// this connection has learnt of its unit: the backup of what the unit holds
// now and the log line go beside the settings file (the current folder):
// the folder "backups" and "kestro-log.csv". The record read back after a
// Set, or else the one the unit accepted, is the baseline from then on; where
// the read-back differs from what was sent, the record sent is kept beside it.
// After a Set whose outcome is unknown the baseline stays, marked as perhaps
// replaced by the record sent. Each Get and Set also goes into the inventory
// that kestro.ini names ([inventory] url=, by default the SQLite file
// kestro-inventory.sqlite beside it) on a thread of its own; a row that is
// queued or not written is said once, until the rows are written again.

#include "inventory/Inventory.h"
#include "link/SetTransaction.h"
#include "link/UnitKnowledge.h"
#include "params/ParamRecord.h"
#include "params/UnitHistory.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class TChangeTracker;
class TErrorBox;
class TInventoryRecorder;

class TSetJournal {
    Q_DECLARE_TR_FUNCTIONS(TSetJournal)

public:
    // errorBox asks the unit guard's question and says what could not be written.
    TSetJournal(TChangeTracker& changes, const TErrorBox& errorBox);
    ~TSetJournal();

    // A new connection: nothing has been read from the unit in it yet.
    void Connected(const QString& port, const QString& firmware);
    // Get's record (the baseline from now on) and device information.
    void RecordRead(const TParamRecord& record);
    void InfoRead(const TDeviceInfo& info);

    // What this connection has learnt of its unit; a Set keeps it up to date.
    TUnitKnowledge& Knowledge() { return knowledge_; }
    // A Set of record, with the serial number of the unit the window's
    // values came from (none when they came from a file or were typed).
    TSetRequest Request(const TParamRecord& record, bool verify) const;
    TSetFiles Files() const;
    // The unit guard's question; true: set anyway.
    bool AskGuard(const TGuardQuestion& question) const;
    // After the Set: the new baseline, and the boxes for what could not be written.
    void SetDone(const TParamRecord& sent, const TSetReport& report);

    // The serial number of the unit whose backup the parameter file is, as
    // its name and the log tell; empty for any other file.
    QString BackupOwner(const QString& path) const;

    // The backups and log lines of the unit: the one of this connection once
    // its serial number has been read, else the one the baseline came from.
    TUnitHistory History() const;
    // The same unit's rows in the inventory, from every PC that shares it,
    // newest first (the rows made so far in), or why they cannot be read.
    TInventoryRead InventoryRows() const;

    // The time backups, log lines and the baseline's name are stamped with.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

private:
    void TakeAsBaseline(const TParamRecord& record);
    QString UnitDescription() const;
    QString HistorySerial() const;
    void Record(TInventoryRow row);
    void Written(const TInventoryWritten& written);

    TChangeTracker& changes_;
    const TErrorBox& errorBox_;
    TUnitKnowledge knowledge_;
    QString takenAt_;   // when the baseline was taken from the unit, "14:02"
    std::unique_ptr<TInventoryRecorder> inventory_;   // none: no inventory
    QString inventoryProblem_;   // kestro.ini names no inventory it can use
    bool getPending_ = false;    // a Get's record is read, its device information not yet
    bool problemShown_ = false;  // a row was not written, and that was said
};
