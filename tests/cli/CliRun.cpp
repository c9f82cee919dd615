#include "CliRun.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int RunTimeoutMs = 60000;

constexpr int PollMs = 50;

// Reads every open descriptor until each reports its end (a terminal's end
// is an error once the child has gone); onTick is told the time waited.
void Drain(std::vector<std::pair<int, QByteArray*>> sources, const std::function<void(int)>& onTick)
{
    int waitedMs = 0;
    while (!sources.empty() && waitedMs < RunTimeoutMs) {
        std::vector<pollfd> fds;
        for (const auto& source : sources)
            fds.push_back({source.first, POLLIN, 0});
        const int ready = poll(fds.data(), fds.size(), PollMs);
        if (ready == 0) {
            waitedMs += PollMs;
            onTick(waitedMs);
            continue;
        }
        for (std::size_t i = fds.size(); i-- > 0;) {
            if (fds[i].revents == 0)
                continue;
            char chunk[4096];
            const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                sources[i].second->append(chunk, static_cast<int>(n));
            } else {
                close(fds[i].fd);
                sources.erase(sources.begin() + static_cast<long>(i));
            }
        }
    }
    for (const auto& source : sources)
        close(source.first);
}

TCliRun Run(const QStringList& arguments, bool terminalStderr, int interruptAfterMs = -1)
{
    std::vector<std::string> args = {CliExecutablePath().toStdString()};
    for (const QString& argument : arguments)
        args.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    TCliRun run;
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    if (terminalStderr) {
        if (openpty(&err[0], &err[1], nullptr, nullptr, nullptr) != 0)
            return run;
        fcntl(err[0], F_SETFD, FD_CLOEXEC);
        fcntl(err[1], F_SETFD, FD_CLOEXEC);
    } else if (pipe2(err, O_CLOEXEC) != 0) {
        return run;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    bool interrupted = false;
    Drain({{out[0], &run.out}, {err[0], &run.err}}, [&](int waitedMs) {
        if (interruptAfterMs >= 0 && waitedMs >= interruptAfterMs && !interrupted) {
            kill(pid, SIGINT);
            interrupted = true;
        }
    });
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

namespace {

QStringList Lines(QString text)
{
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

QStringList TCliRun::OutLines() const
{
    return Lines(Out());
}

QStringList TCliRun::ErrLines() const
{
    return Lines(Err());
}

QString ValueOf(const QStringList& showLines, const QString& name)
{
    for (const QString& line : showLines)
        if (line.startsWith(name + QStringLiteral(" = ")))
            return line.mid(name.size() + 3);
    return QStringLiteral("<missing>");
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TCliRun RunCli(const QStringList& arguments)
{
    return Run(arguments, false);
}

TCliRun RunCliOnTerminal(const QStringList& arguments)
{
    return Run(arguments, true);
}

TCliRun RunCliInterrupted(const QStringList& arguments, int afterQuietMs)
{
    return Run(arguments, false, afterQuietMs);
}

QString CliExecutablePath()
{
    return QStringLiteral(KESTRO_CLI_PATH);
}
