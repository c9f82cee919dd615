#pragma once

// What a Set leaves behind: before the set frame goes out, a backup of the
// record last read from the unit in this connection; after the unit's
// verdict, one line in the log of what was set. Both go beside the settings
// file (the current folder): the folder "backups" and "kestro-log.csv".

#include "params/ParamBackup.h"
#include "params/ParamRecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TSetJournal {
public:
    // A new connection: nothing has been read from the unit in it yet.
    void Connected(const QString& port, const QString& firmware);
    // Get's record and device information.
    void RecordRead(const TParamRecord& record);
    void InfoRead(const TDeviceInfo& info);
    // The unit took the record: it holds it now, and the next backup is of it.
    void SetAccepted(const TParamRecord& record);

    QString Port() const { return port_; }
    QString Serial() const { return serial_; }  // empty until Get has read the device information

    // Writes the backup of the record last read in this connection, when
    // there is one. A backup that cannot be written gives !ok: the Set must
    // not go on. With nothing read there is nothing to back up: ok, no path.
    TBackupResult Backup();
    // "no backup: no Get since Connect" after a Set without a backup; empty otherwise.
    QString BackupNote() const;

    // The log line of a Set whose frame went out. False (and *error says
    // why) when the log cannot be written.
    bool Log(const QString& outcome, const QStringList& changes, QString* error);

    // The time backups and log lines are stamped with.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

private:
    QString port_;
    QString firmware_;
    QString serial_;
    std::optional<TParamRecord> lastRead_;
    QString lastBackup_;  // the backup of the Set under way; empty: none
    QString note_;        // why the Set under way has no backup
};
