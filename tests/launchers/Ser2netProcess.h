#pragma once

// ser2net from the distribution as a child process, in front of kestro-sim's
// pseudo-terminals as a serial device server is in front of real units: for
// each port a telnet(rfc2217) accepter and a raw one, on free loopback TCP
// ports. Started with the object, stopped when it goes.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TSer2netProcess {
public:
    struct TAccepters {
        std::uint16_t Rfc2217 = 0;
        std::uint16_t Raw = 0;
    };

    // One pair of accepters per device path; check Started().
    explicit TSer2netProcess(const QStringList& devices);
    TSer2netProcess(const TSer2netProcess&) = delete;
    TSer2netProcess& operator=(const TSer2netProcess&) = delete;
    ~TSer2netProcess();

    bool Started() const { return started_; }
    // Why it did not start.
    const QString& Error() const { return error_; }
    // The port names that reach the i-th device.
    QString Rfc2217Name(std::size_t i = 0) const;
    QString SocketName(std::size_t i = 0) const;
    // Ends ser2net (SIGTERM): every connection through it closes.
    void Stop();

private:
    bool Start(const QStringList& devices);

    QProcess process_;
    std::vector<TAccepters> accepters_;
    QString pidFile_;
    bool started_ = false;
    QString error_;
};

// The ser2net program: $SER2NET when set, else ser2net on the PATH or in /usr/sbin.
QString Ser2netExecutablePath();
