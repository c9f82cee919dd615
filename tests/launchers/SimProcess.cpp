#include "SimProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A hang limit, not a timing: the sim prints its port at once, but a fully
// loaded machine may take seconds to start it.
constexpr int kStartTimeoutMs = 60000;

QString ReadFirstLine(int fd)
{
    QByteArray line;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kStartTimeoutMs) {
        pollfd pfd {fd, POLLIN, 0};
        if (poll(&pfd, 1, 100) <= 0)
            continue;
        char c = 0;
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return QString::fromLocal8Bit(line);
        line.append(c);
    }
    return QString();
}

} // namespace

QString SimExecutablePath()
{
    // KESTRO_SIM runs the same tests against another build of the sim
    // (a sanitized one, for instance).
    const QString chosen = qEnvironmentVariable("KESTRO_SIM");
    return chosen.isEmpty() ? QStringLiteral(KESTRO_SIM_PATH) : chosen;
}

QString TempFilePath(const QString& name)
{
    static int counter = 0;
    // One folder per test process, removed when it ends: a file a program
    // puts beside a named one (the inventory beside a log) stays this
    // process's own, never shared with the tests running beside it.
    static const QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("kestro-tools-XXXXXX")));
    return folder.filePath(QStringLiteral("%1-%2").arg(++counter).arg(name));
}

QByteArray WaitForFileSize(const QString& path, qint64 size, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray content;
    do {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            content = file.readAll();
        if (content.size() >= size)
            break;
        QThread::msleep(5);
    } while (timer.elapsed() < timeoutMs);
    return content;
}

TSimProcess::TSimProcess(const QStringList& options)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> args = {SimExecutablePath().toStdString(), "--quiet"};
    for (const QString& option : options)
        args.push_back(option.toStdString());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    stdoutFd_ = out[0];
    if (pid_ > 0)
        portPath_ = ReadFirstLine(stdoutFd_);
}

TSimProcess::~TSimProcess()
{
    Stop();
}

bool TSimProcess::Stop()
{
    bool clean = false;
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        pid_ = -1;
    }
    if (stdoutFd_ >= 0)
        close(stdoutFd_);
    stdoutFd_ = -1;
    return clean;
}

void TSimProcess::Signal(int signo) const
{
    if (pid_ > 0)
        kill(pid_, signo);
}
