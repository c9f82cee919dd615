#pragma once

// The window driver against kestro-sim on a pseudo-terminal: the serial panel
// points at the sim's port, and the sim logs what it receives into the
// driver's folder.

#include "SimProcess.h"
#include "WindowDriver.h"

#include "params/ParamRecord.h"

#include <QStringList>

#include <csignal>
#include <memory>

class TWindowOnSim : public TWindowDriver {
public:
    // Starts the sim with the options and a window whose serial panel points
    // at it, at that line speed.
    explicit TWindowOnSim(const QStringList& simOptions = {}, int baud = 115200);
    ~TWindowOnSim();

    bool Ready() const { return sim_ && sim_->Started() && exposed_; }
    TSimProcess& Sim() { return *sim_; }
    QString RxLogPath() const { return rxLog_; }
    QString TimingLogPath() const { return timingLog_; }

    // A fresh window in place of this one (TWindowDriver::NewWindow), pointed at the sim.
    void NewWindow(TLinkOwner owner = TLinkOwner::Test);

    void PressConnect() { Press("sb_com_open"); }
    void PressClose() { Press("sb_com_close"); }
    void PressGet() { Press("sb_getpar"); }
    void PressSet() { Press("sb_setpar"); }

    // Enabled buttons among the seven that an exchange locks, by name.
    QStringList EnabledExchangeButtons() const;

    // Waits until the sim has received at least size bytes; what it received.
    QByteArray Received(qint64 size, int timeoutMs = 2000) const;

private:
    void PointAtSim();

    int baud_;
    QString rxLog_;
    QString timingLog_;
    std::unique_ptr<TSimProcess> sim_;
    bool exposed_ = false;
};

// Stops the sim for the lifetime of the object: requests wait in the line.
class TSimPaused {
public:
    explicit TSimPaused(TWindowOnSim& w) : w_(w) { w_.Sim().Signal(SIGSTOP); }
    ~TSimPaused() { w_.Sim().Signal(SIGCONT); }

private:
    TWindowOnSim& w_;
};

// The record a fresh kestro-sim holds.
TParamRecord SimFactoryRecord();

// The seven button names: connect, close serial, get, set, read from file, save to file, default.
extern const char* const kExchangeButtonNames[7];
QStringList ConnectedButtons();
QStringList DisconnectedButtons();
