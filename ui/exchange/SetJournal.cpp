#include "ui/exchange/SetJournal.h"

#include "ui/changes/ChangeTracker.h"
#include "ui/look/ErrorBox.h"

#include "link/Exchanges.h"
#include "params/RecordDiff.h"
#include "params/SetLog.h"

#include <QDir>

TSetJournal::TSetJournal(TChangeTracker& changes, const TErrorBox& errorBox,
                         std::function<void(const QString&)> showNote)
    : changes_(changes), errorBox_(errorBox), showNote_(std::move(showNote))
{
}

void TSetJournal::Connected(const QString& port, const QString& firmware)
{
    port_ = port;
    firmware_ = firmware;
    serial_.clear();
    held_.reset();
}

void TSetJournal::RecordRead(const TParamRecord& record)
{
    held_ = record;
    TakeAsBaseline(record);
}

void TSetJournal::InfoRead(const TDeviceInfo& info)
{
    serial_ = QString::fromLatin1(GetText(info, Field("sn")));
    changes_.SetDescription(UnitDescription());
}

bool TSetJournal::BackUpBeforeSet()
{
    backup_.clear();
    if (!held_)
        return true;
    const TBackupResult result =
        WriteBackup(QString::fromLatin1(kBackupFolderName), serial_, port_, *held_, Now());
    if (!result) {
        errorBox_.Show(QStringLiteral("The unit's parameters could not be backed up: %1. Nothing was sent.")
                         .arg(ReasonText(result.Reason())));
        return false;
    }
    backup_ = *result;
    return true;
}

void TSetJournal::SetDone(const TParamRecord& record, const QString& outcome)
{
    const bool backedUp = held_.has_value();
    TSetLogEntry entry;
    entry.time = Now();
    entry.program = QString::fromLatin1(kSetLogWindow);
    entry.port = port_;
    entry.serial = serial_;
    entry.firmware = firmware_;
    entry.outcome = outcome;
    entry.backup = backup_;
    if (changes_.HasBaseline())
        entry.changes = DiffLines(changes_.Baseline(), record, false);
    const TSetLogResult logged = AppendSetLog(QString::fromLatin1(kSetLogFileName), entry);
    if (!logged)
        errorBox_.Show(QStringLiteral("Unable to write to %1: %2").arg(QLatin1String(kSetLogFileName), logged.Reason().SystemText));
    if (outcome == QLatin1String(StatusSetSuccess)) {
        held_ = record;
        TakeAsBaseline(record);
    }
    if (!backedUp)
        showNote_(QStringLiteral("no backup: no Get since Connect"));
}

void TSetJournal::TakeAsBaseline(const TParamRecord& record)
{
    takenAt_ = Now().toString(QStringLiteral("HH:mm"));
    changes_.SetBaseline(record, UnitDescription());
}

QString TSetJournal::UnitDescription() const
{
    const QString unit = serial_.isEmpty() ? QStringLiteral("unit") : QStringLiteral("unit SN %1").arg(serial_);
    return QStringLiteral("%1 on %2, %3").arg(unit, port_, takenAt_);
}
