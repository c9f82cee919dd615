#pragma once

// kestro-sim as a child process: started with the given options, the port it
// opened read from its first line of output, ended when the object goes.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class TSimProcess {
public:
    // Starts kestro-sim (quiet) with extra options; check Started().
    explicit TSimProcess(const QStringList& options = {});
    TSimProcess(const TSimProcess&) = delete;
    TSimProcess& operator=(const TSimProcess&) = delete;
    ~TSimProcess();

    bool Started() const { return !portPath_.isEmpty(); }
    // The pseudo-terminal to open, as the sim printed it.
    const QString& PortPath() const { return portPath_; }
    // Ends the sim (SIGTERM) and waits for it; true when it exited with 0.
    bool Stop();
    // Sends a signal (SIGUSR1 unplugs the port).
    void Signal(int signo) const;

private:
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    QString portPath_;
};

// The path of the kestro-sim executable under test: $KESTRO_SIM when set,
// otherwise the one built with the tests.
QString SimExecutablePath();

// A fresh file name in the test process's own temporary folder.
QString TempFilePath(const QString& name);

// Waits until the file holds at least size bytes (at most timeoutMs), and
// returns its content.
QByteArray WaitForFileSize(const QString& path, qint64 size, int timeoutMs = 3000);
