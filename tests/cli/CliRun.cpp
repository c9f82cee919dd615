/*
 * Runs the CLI as a forked child with its arguments, started in a work folder shared by every run
 * of this process, with standard input on /dev/null and standard output and error captured on
 * pipes, or error on a pseudo-terminal, or output into a file. Run forks and execs, then Drain
 * polls the read ends until each closes, calling back on every quiet poll so that a signal can be
 * sent once. Once draining ends Run reaps the child and keeps its exit status or ending signal.
 * Each public RunCli function only fills a TRunWay for Run, and the line helpers split what was
 * captured.
 */
#include "CliRun.h"

#include <QDir>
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

// Counts only time in which poll found nothing to read, in 50 ms steps: 1200 quiet polls make 60
// s, and time spent reading adds nothing.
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
        // Walks backwards so that erasing sources[i] leaves the indexes still to be visited
        // unchanged; fds and sources share indexes because fds is rebuilt from sources in order.
        for (std::size_t i = fds.size(); i-- > 0;) {
            if (fds[i].revents == 0)
                continue;
            char chunk[4096];
            const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            // A pipe's end reads 0; a pseudo-terminal's end is a read error once the child has
            // gone, and both take the else branch.
            if (n > 0) {
                sources[i].second->append(chunk, static_cast<int>(n));
            } else {
                close(fds[i].fd);
                sources.erase(sources.begin() + static_cast<long>(i));
            }
        }
    }
    // After the time budget, whatever is still open is closed; the bytes read so far stay in the
    // run.
    for (const auto& source : sources)
        close(source.first);
}

// Left at its defaults it is a plain run: pipes for both streams, no signal, no limits.
struct TRunWay {
    bool terminalStderr = false;
    int signal = 0;              // sent once the run has been quiet signalAfterMs in all,
    int signalAfterMs = -1;
    std::function<bool()> signalWhen;   // or once this holds (checked while it is quiet)
    bool closedStdout = false;   // standard output a pipe nobody reads
    QByteArray stdoutFile;       // standard output this file instead of a pipe
    rlim_t openFiles = 0;        // the open-file limit, soft and hard; 0: as it is
    rlim_t fileBytes = 0;        // the largest file it may write; 0: as it is
};

TCliRun Run(const QStringList& arguments, const TRunWay& way)
{
    // execv does not search PATH, so argv[0] must be the executable's full path; args keeps the
    // strings that argv points into alive.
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
    // The descriptors are close-on-exec so they do not pass into the program; dup2's copies on 1
    // and 2 lack that flag and survive execv.
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    if (way.terminalStderr) {
        if (openpty(&err[0], &err[1], nullptr, nullptr, nullptr) != 0)
            return run;
        // openpty takes no such flag, so close-on-exec is set afterwards.
        fcntl(err[0], F_SETFD, FD_CLOEXEC);
        fcntl(err[1], F_SETFD, FD_CLOEXEC);
    } else if (pipe2(err, O_CLOEXEC) != 0) {
        return run;
    }
    // Worked out before fork, so the child only makes plain system calls.
    const QByteArray workFolder = QFile::encodeName(CliWorkFolder());
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workFolder.constData()) != 0)
            _exit(126);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        if (!way.stdoutFile.isEmpty()) {
            // O_WRONLY without O_CREAT: the file must already exist, as /dev/full does.
            const int file = open(way.stdoutFile.constData(), O_WRONLY);
            dup2(file, STDOUT_FILENO);
        }
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        if (way.openFiles != 0) {
            // Soft and hard limits alike, so the program cannot raise the soft one.
            const rlimit limit {way.openFiles, way.openFiles};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        if (way.fileBytes != 0) {
            // A write past the limit fails (as on a full disk) instead of
            // ending the program.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit {way.fileBytes, way.fileBytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must drop its write ends, or a read would never see the end of a stream.
    close(out[1]);
    close(err[1]);
    std::vector<std::pair<int, QByteArray*>> sources = {{err[0], &run.err}};
    // A read end nobody reads is closed; with closedStdout the child's writes then find no reader.
    if (way.closedStdout || !way.stdoutFile.isEmpty())
        close(out[0]);
    else
        sources.insert(sources.begin(), {out[0], &run.out});
    bool signalled = false;
    Drain(sources, [&](int waitedMs) {
        // signalWhen, when set, overrides the time; with neither set, signalAfterMs stays -1 and
        // no signal is sent.
        const bool due = way.signalWhen ? way.signalWhen()
                                        : way.signalAfterMs >= 0 && waitedMs >= way.signalAfterMs;
        if (due && !signalled) {
            kill(pid, way.signal);
            signalled = true;
        }
    });
    int status = 0;
    waitpid(pid, &status, 0);
    // E.g. ended by SIGINT: status -1, signal SIGINT; a normal exit leaves signal 0.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

} // namespace

namespace {

// "a\nb\n" gives {"a","b"}, both "" and "\n" give none, and "a\n\n" gives {"a",""}.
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
    return Run(arguments, {});
}

TCliRun RunCliOnTerminal(const QStringList& arguments)
{
    TRunWay way;
    way.terminalStderr = true;
    return Run(arguments, way);
}

// The quiet time adds up over the whole run and need not be in one stretch.
TCliRun RunCliInterrupted(const QStringList& arguments, int afterQuietMs, int signal)
{
    TRunWay way;
    way.signal = signal;
    way.signalAfterMs = afterQuietMs;
    return Run(arguments, way);
}


TCliRun RunCliLimited(const QStringList& arguments, rlim_t openFiles, rlim_t fileBytes)
{
    TRunWay way;
    way.openFiles = openFiles;
    way.fileBytes = fileBytes;
    return Run(arguments, way);
}

TCliRun RunCliIntoFile(const QString& path, const QStringList& arguments)
{
    TRunWay way;
    way.stdoutFile = QFile::encodeName(path);
    return Run(arguments, way);
}

TCliRun RunCliSignalledWhen(const QStringList& arguments, int signal, const std::function<bool()>& when,
                            bool closedStdout)
{
    TRunWay way;
    way.closedStdout = closedStdout;
    way.signal = signal;
    way.signalWhen = when;
    return Run(arguments, way);
}

QString CliWorkFolder()
{
    // Made once per process; the pid in the name keeps test programs running side by side out of
    // each other's folder.
    static const QString folder = [] {
        const QString path = QDir::temp().filePath(QStringLiteral("kestro-cli-work-%1").arg(getpid()));
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

QString CliExecutablePath()
{
    return QStringLiteral(KESTRO_CLI_PATH);
}
