#pragma once

// What the window knows of the unit of this connection and what a Set
// leaves behind. Get's record becomes the window's baseline, named after the
// unit ("unit SN KS20260001234 on /dev/ttyUSB0, 14:02"). Before the set frame
// goes out, the record last read from the unit in this connection (or the
// one it last accepted) is backed up whole; after the unit's verdict, one
// line goes to the log of what was set. Both go beside the settings file
// (the current folder): the folder "backups" and "kestro-log.csv".

#include "params/ParamBackup.h"
#include "params/ParamRecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TChangeTracker;
class TErrorBox;

class TSetJournal {
public:
    // showNote shows a note about the Set just made ("no backup: no Get since
    // Connect"); errorBox says what could not be written.
    TSetJournal(TChangeTracker& changes, const TErrorBox& errorBox, std::function<void(const QString&)> showNote);

    // A new connection: nothing has been read from the unit in it yet.
    void Connected(const QString& port, const QString& firmware);
    // Get's record (the baseline from now on) and device information.
    void RecordRead(const TParamRecord& record);
    void InfoRead(const TDeviceInfo& info);

    // Right before the set frame: the backup. False when it cannot be
    // written (the error box says so): nothing may be sent.
    bool BackUpBeforeSet();
    // After the unit's verdict (its status text): the log line; a record the
    // unit accepted is what it holds from now on, and the new baseline.
    void SetDone(const TParamRecord& record, const QString& outcome);

    // The time backups, log lines and the baseline's name are stamped with.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

private:
    void TakeAsBaseline(const TParamRecord& record);
    QString UnitDescription() const;

    TChangeTracker& changes_;
    const TErrorBox& errorBox_;
    std::function<void(const QString&)> showNote_;
    QString port_;
    QString firmware_;
    QString serial_;                      // empty until Get has read the device information
    QString takenAt_;                     // when the baseline was taken from the unit, "14:02"
    std::optional<TParamRecord> held_;    // what the unit holds, as last read or accepted
    QString backup_;                      // the backup of the Set under way; empty: none
};
