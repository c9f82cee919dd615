/*
 * Holds what one connection learnt of its unit. Connected forgets the record and information,
 * RecordSent forgets the record, and Serial reads the information's serial field.
 */
#include "link/UnitKnowledge.h"

#include "params/Latin1Text.h"

void TUnitKnowledge::Connected(const QString& port, const QString& firmware)
{
    port_ = port;
    firmware_ = firmware;
    held_.reset();
    info_.reset();
}

void TUnitKnowledge::RecordRead(const TParamRecord& record)
{
    held_ = record;
}

void TUnitKnowledge::InfoRead(const TDeviceInfo& info)
{
    info_ = info;
}

void TUnitKnowledge::RecordSent()
{
    held_.reset();
}

QString TUnitKnowledge::Serial() const
{
    // Empty until InfoRead, and again after each Connected.
    return info_ ? Latin1ToText(GetText(*info_, Field("sn"))) : QString();
}
