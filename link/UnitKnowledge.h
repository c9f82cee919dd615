#pragma once

// What one connection has learnt of the unit on its port: its firmware
// version (Connect), its device information, and its parameter record as
// last read, for as long as nothing has been sent that may have changed it.
// A Set asks it what the unit holds now before it sends anything, and keeps
// it up to date; a new connection starts it afresh, so nothing learnt of one
// unit is ever taken for another's.

#include "params/ParamRecord.h"

#include <QString>

#include <optional>

class TUnitKnowledge {
public:
    // A new connection: nothing is known of the unit on it yet.
    void Connected(const QString& port, const QString& firmware);
    // The unit's record or device information, read in this connection.
    void RecordRead(const TParamRecord& record);
    void InfoRead(const TDeviceInfo& info);
    // A set frame is on its way: the record last read may no longer be what
    // the unit holds.
    void RecordSent();

    const QString& Port() const { return port_; }
    const QString& Firmware() const { return firmware_; }
    // The record last read, if nothing was sent since.
    const std::optional<TParamRecord>& Held() const { return held_; }
    const std::optional<TDeviceInfo>& Info() const { return info_; }
    // The unit's serial number from its device information; empty until read.
    QString Serial() const;

private:
    QString port_;
    QString firmware_;
    std::optional<TParamRecord> held_;
    std::optional<TDeviceInfo> info_;
};
