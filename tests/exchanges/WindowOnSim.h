#pragma once

// The real window driven by its controls' names against kestro-sim on a
// pseudo-terminal. Each fixture runs in a fresh temporary current directory
// (the window reads and writes kestro.ini there).

#include "SimProcess.h"
#include "TForm1.h"

#include "params/ParamRecord.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStatusBar>
#include <QStringList>
#include <QTemporaryDir>
#include <QToolButton>

#include <csignal>
#include <memory>
#include <vector>

// One status text and when it was shown (ms since the fixture began).
struct TShownStatus {
    QString Text;
    qint64 AtMs;
};

class TWindowOnSim {
public:
    // Starts the sim with the options and a window whose serial panel points
    // at it, at that line speed; the sim logs what it receives.
    explicit TWindowOnSim(const QStringList& simOptions = {}, int baud = 115200);
    ~TWindowOnSim();

    bool Ready() const { return sim_ && sim_->Started() && exposed_; }
    TForm1& Window() { return *window_; }
    TSimProcess& Sim() { return *sim_; }
    QString RxLogPath() const { return rxLog_; }
    QString TimingLogPath() const { return timingLog_; }
    QString CurrentDir() const { return dir_.path(); }

    template <class T = QWidget>
    T* Control(const char* name) const
    {
        return window_->findChild<T*>(QLatin1String(name));
    }
    QToolButton* Button(const char* name) const { return Control<QToolButton>(name); }
    QString Status() const { return window_->StatusText(); }
    const std::vector<TShownStatus>& Statuses() const { return statuses_; }
    QStringList StatusTexts() const;

    // Presses a button; returns once its handler has returned.
    void Press(const char* name);
    void PressConnect() { Press("sb_com_open"); }
    void PressClose() { Press("sb_com_close"); }
    void PressGet() { Press("sb_getpar"); }
    void PressSet() { Press("sb_setpar"); }

    // Enabled buttons among the seven that an exchange locks, by name.
    QStringList EnabledExchangeButtons() const;

    // Waits until the sim has received at least size bytes; what it received.
    QByteArray Received(qint64 size, int timeoutMs = 2000) const;

    // Puts a mark into every field the parameter record fills, so a field the
    // record did not reach shows.
    void MarkParamFields();
    void MarkDeviceInfoFields();
    // Field names whose control does not show the record's value.
    QStringList ParamFieldsDiffering(const TParamRecord& record) const;

private:
    QTemporaryDir dir_;
    QString previousDir_;
    QString rxLog_;
    QString timingLog_;
    std::unique_ptr<TSimProcess> sim_;
    std::unique_ptr<TForm1> window_;
    QElapsedTimer clock_;
    std::vector<TShownStatus> statuses_;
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
