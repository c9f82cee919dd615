#pragma once

// kestro-cli run as a child process, the way a technician's shell runs it:
// its exit status and everything it wrote on standard output and error.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/resource.h>
#include <functional>
#include <ostream>

struct TCliRun {
    int status = -1;   // exit status; -1 when it did not exit normally
    int signal = 0;    // the signal that ended it, if one did
    QByteArray out;
    QByteArray err;
    // The lines of standard output and error (a trailing newline ends the
    // last one).
    QStringList OutLines() const;
    QStringList ErrLines() const;
    QString Out() const { return QString::fromUtf8(out); }
    QString Err() const { return QString::fromUtf8(err); }
};

// Runs kestro-cli with the arguments, standard error on a pipe.
TCliRun RunCli(const QStringList& arguments);
// The same with standard error on a pseudo-terminal, as in a shell window.
TCliRun RunCliOnTerminal(const QStringList& arguments);
// The same, with a signal (Ctrl-C's SIGINT by default) sent once it has
// written nothing for afterQuietMs milliseconds in all.
TCliRun RunCliInterrupted(const QStringList& arguments, int afterQuietMs, int signal = SIGINT);
// The same with the signal sent once `when` holds (checked every 50 ms while
// the run is quiet), and standard output, if closedStdout, a pipe whose
// reader has gone, as in "kestro-cli info | true".
TCliRun RunCliSignalledWhen(const QStringList& arguments, int signal, const std::function<bool()>& when,
                            bool closedStdout = false);
// The same with the open-file limit (soft and hard) and the largest file it
// may write (a write past it fails as on a full disk) set; 0: as they are.
TCliRun RunCliLimited(const QStringList& arguments, rlim_t openFiles, rlim_t fileBytes = 0);
// The same with standard output the file (/dev/full: a full disk).
TCliRun RunCliIntoFile(const QString& path, const QStringList& arguments);

// The folder every run starts in (one per test program), where the set log
// and the backups go by default.
QString CliWorkFolder();

QString CliExecutablePath();

// The value in the "name = value" line of show's output, or "<missing>".
QString ValueOf(const QStringList& showLines, const QString& name);

// The whole content of a file; empty when it cannot be read.
QByteArray FileBytes(const QString& path);

// Test failures print texts as texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
