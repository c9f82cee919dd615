/*
 * Keeps, for each connection, the port, firmware and serial of the unit, and the record last read
 * or accepted, which Backup writes and Log names.
 */
#include "SetJournal.h"

#include "params/SetLog.h"

void TSetJournal::Connected(const QString& port, const QString& firmware)
{
    port_ = port;
    firmware_ = firmware;
    // A new connection forgets the previous unit's serial and record, so a Backup before the next
    // Get writes nothing and sets the note.
    serial_.clear();
    lastRead_.reset();
}

void TSetJournal::RecordRead(const TParamRecord& record)
{
    lastRead_ = record;
}

void TSetJournal::InfoRead(const TDeviceInfo& info)
{
    serial_ = QString::fromLatin1(GetText(info, Field("sn")));
}

void TSetJournal::SetAccepted(const TParamRecord& record)
{
    lastRead_ = record;
}

TBackupResult TSetJournal::Backup()
{
    lastBackup_.clear();
    // The note is set or cleared on every Backup, so BackupNote only ever describes the latest
    // Set.
    note_ = lastRead_ ? QString() : QStringLiteral("no backup: no Get since Connect");
    if (!lastRead_) {
        TBackupResult nothing;
        nothing.ok = true;
        return nothing;
    }
    TBackupResult result =
        WriteBackup(QString::fromLatin1(kBackupFolderName), serial_, port_, *lastRead_, Now());
    // Only a written backup is named in the log line; a failed one leaves lastBackup_ empty as
    // cleared above.
    if (result.ok)
        lastBackup_ = result.path;
    return result;
}

QString TSetJournal::BackupNote() const
{
    return note_;
}

bool TSetJournal::Log(const QString& outcome, const QStringList& changes, QString* error)
{
    TSetLogEntry entry;
    entry.time = Now();
    entry.program = QString::fromLatin1(kSetLogWindow);
    entry.port = port_;
    entry.serial = serial_;
    entry.firmware = firmware_;
    entry.outcome = outcome;
    entry.backup = lastBackup_;
    entry.changes = changes;
    return AppendSetLog(QString::fromLatin1(kSetLogFileName), entry, error);
}
