#pragma once

// kestro-sim units for the command-line tests: a unit with a log of every
// byte it received, the record it starts from, and the frames it hears.

#include "SimProcess.h"

#include "params/ParamRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

inline const QByteArray SwitchCommand("++++++");

// The factory record with a device ID, an APN and a center port of its own.
TParamRecord SampleRecord();

QByteArray Frame(std::uint8_t command, const QByteArray& body = QByteArray());

// Before a set frame goes out the unit's record and serial number are read
// for its backup.
QByteArray BackupReads();

// One simulated unit with a log of every byte it received.
struct TUnit {
    explicit TUnit(const QStringList& options = {});
    const QString& Port() const { return sim->PortPath(); }
    // What the unit received once it holds at least `size` bytes.
    QByteArray Received(qint64 size) const { return WaitForFileSize(rxLog, size); }
    // Whether the switch command has reached it (a connect has begun).
    bool HeardSwitchCommand() const { return WaitForFileSize(rxLog, SwitchCommand.size(), 0).size() >= SwitchCommand.size(); }
    // What it received, for a unit that should hear nothing: whatever a run
    // that has ended put on the line arrives within this short while.
    QByteArray ReceivedAfterRun() const { return WaitForFileSize(rxLog, 1, 300); }

    QString rxLog;
    std::unique_ptr<TSimProcess> sim;
};

// A state file for a unit: the record it starts from, rewritten by the unit
// after each set it accepts.
QString StateFile(const TParamRecord& record);
// A parameter file to send.
QString RecordFile(const TParamRecord& record);
// A units file for provision holding the text.
QString UnitsFileWith(const QString& text);
