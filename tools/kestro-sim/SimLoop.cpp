/*
 * Runs the simulated unit's single-threaded event loop. Run loads the state, opens the logs,
 * installs signal handling and plugs in the pseudo-terminal. It then repeats: WaitForWork sleeps
 * in ppoll until the next paced byte, the unit's stale deadline, a line check, a signal or tool
 * input; then due replies are written, due request bytes taken, the unit's quiet timeout run and
 * any unplug request honoured. Signals reach the loop through a pipe, so only the loop changes
 * state; SIGUSR1 and SIGUSR2 unplug and replug the port.
 */
#include "SimLoop.h"

#include "PacedReader.h"
#include "PacedWriter.h"
#include "PtyEndpoint.h"
#include "SimClock.h"
#include "SimOptions.h"
#include "SimUnit.h"
#include "UnitState.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Self-pipe: the handler writes the signal number into it and the loop reads it out.
int signalPipe[2] = {-1, -1};

void OnSignal(int signo)
{
    // errno is saved because the handler interrupts code that may still read it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    // The pipe is non-blocking, so when the pipe is full the byte is dropped instead of the
    // handler blocking.
    [[maybe_unused]] ssize_t ignored = write(signalPipe[1], &byte, 1);
    errno = saved;
}

bool InstallSignals()
{
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signo : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2})
        sigaction(signo, &action, nullptr);
    // Writes to a closed reader then fail with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

constexpr std::int64_t LineCheckNs = 20 * 1000000LL;

timespec Timeout(std::int64_t nowNs, std::int64_t deadlineNs)
{
    const std::int64_t wait = deadlineNs > nowNs ? deadlineNs - nowNs : 0;
    // A wait of 1.5 s becomes {1, 500000000}; a deadline already past gives a zero timeout, so
    // ppoll returns at once.
    return timespec {static_cast<time_t>(wait / 1000000000), static_cast<long>(wait % 1000000000)};
}

class TSimLoop {
public:
    // Members are built in declaration order, so state_ and writer_ exist before unit_ is given
    // them.
    explicit TSimLoop(const TSimOptions& options)
        : options_(options)
        , state_(options)
        , writer_(options.baud, options.chunk)
        , reader_(options.baud)
        , unit_(options, state_, writer_)
    {
    }

    int Run()
    {
        std::string error;
        if (!options_.statePath.empty() && !state_.Load(options_.statePath, error))
            return Fail(error);
        if (!options_.rxLogPath.empty()) {
            rxLogFd_ = open(options_.rxLogPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (rxLogFd_ < 0)
                return Fail("cannot open " + options_.rxLogPath + ": " + std::strerror(errno));
        }
        if (!options_.lineReportPath.empty()) {
            lineReportFd_ = open(options_.lineReportPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (lineReportFd_ < 0)
                return Fail("cannot open " + options_.lineReportPath + ": " + std::strerror(errno));
        }
        if (!InstallSignals())
            return Fail("cannot set up signal handling");
        // Wake-ups for paced bytes must be precise to the microsecond.
        prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
        if (!PlugIn(error))
            return Fail(error);

        while (!quit_) {
            WaitForWork();
            const std::int64_t now = MonotonicNs();
            if (pty_.IsOpen())
                writer_.WriteDue(pty_.MasterFd(), now);
            if (options_.readAtLineSpeed && pty_.IsOpen())
                TakeDueBytes(now);
            unit_.OnQuietTimeout(now);
            if (unit_.TakeUnplugRequest())
                Unplug();
            ReportLineSettings();
        }
        pty_.Close();
        if (rxLogFd_ >= 0)
            close(rxLogFd_);
        if (lineReportFd_ >= 0)
            close(lineReportFd_);
        return 0;
    }

private:
    int Fail(const std::string& error)
    {
        std::fprintf(stderr, "kestro-sim: %s\n", error.c_str());
        return 1;
    }

    bool PlugIn(std::string& error)
    {
        if (!pty_.Open(options_.linkPath, error))
            return false;
        // The first line on standard output is the port to open.
        std::printf("%s\n", pty_.PortPath().c_str());
        std::fflush(stdout);
        Report("unit on " + pty_.PortPath() + (unit_.InConfigMode() ? ", configuration mode" : ", transmit mode"));
        return true;
    }

    void Unplug()
    {
        // The pending replies, the pacing records and the unit's partly received input all belong
        // to the old port.
        writer_.Clear();
        reader_.Clear();
        unit_.ForgetReceived();
        pty_.Close();
        Report("port unplugged");
    }

    void WaitForWork()
    {
        const std::int64_t now = MonotonicNs();
        std::int64_t deadline = -1;
        // A port's line settings change without a byte to wake the unit: looked at a few times a second.
        const std::int64_t lineCheck = lineReportFd_ >= 0 ? now + LineCheckNs : -1;
        // The earliest non-negative candidate wins; if every candidate is -1, ppoll waits with no
        // timeout.
        for (std::int64_t candidate : {pty_.IsOpen() ? writer_.NextDueNs() : -1, unit_.StaleDeadlineNs(), lineCheck})
            if (candidate >= 0 && (deadline < 0 || candidate < deadline))
                deadline = candidate;
        // At the line speed, bytes found waiting are taken once the line has
        // brought them; the port is watched for more only while none waits.
        bool watchPort = pty_.IsOpen();
        if (options_.readAtLineSpeed && pty_.IsOpen()) {
            reader_.Seen(ToolBytesWaiting(), now);
            const std::int64_t due = reader_.NextDueNs();
            if (due >= 0) {
                // Watching the port would make ppoll return at once, since the unread bytes keep
                // POLLIN set.
                watchPort = false;
                if (deadline < 0 || due < deadline)
                    deadline = due;
            }
        }
        const timespec timeout = Timeout(now, deadline);

        pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {pty_.MasterFd(), POLLIN, 0}};
        const nfds_t count = watchPort ? 2 : 1;
        // On timeout, error or interruption, the loop still goes on to write and take due bytes.
        if (ppoll(fds, count, deadline < 0 ? nullptr : &timeout, nullptr) <= 0)
            return;
        if (fds[0].revents & POLLIN)
            HandleSignals();
        // IsOpen is checked again because a signal handled just before may have unplugged the
        // port.
        if (count == 2 && pty_.IsOpen() && (fds[1].revents & POLLIN)) {
            if (options_.readAtLineSpeed)
                reader_.Seen(ToolBytesWaiting(), MonotonicNs());
            else
                ReadFromTool(4096);
        }
    }

    void HandleSignals()
    {
        unsigned char signo = 0;
        // Drains every queued signal number; the read stops once the non-blocking pipe is empty.
        while (read(signalPipe[0], &signo, 1) == 1) {
            if (signo == SIGUSR1 && pty_.IsOpen()) {
                Unplug();
            } else if (signo == SIGUSR2 && !pty_.IsOpen()) {
                std::string error;
                if (!PlugIn(error))
                    Report(error);
            } else if (signo == SIGTERM || signo == SIGINT || signo == SIGHUP) {
                quit_ = true;
            }
        }
    }

    std::size_t ToolBytesWaiting() const
    {
        int waiting = 0;
        // FIONREAD gives the number of bytes the tool has written that the master has not yet
        // read.
        if (!pty_.IsOpen() || ioctl(pty_.MasterFd(), FIONREAD, &waiting) != 0 || waiting < 0)
            return 0;
        return static_cast<std::size_t>(waiting);
    }

    // With --read-at-line-speed: the bytes the line has brought by now.
    void TakeDueBytes(std::int64_t now)
    {
        const std::size_t due = reader_.DueBy(now);
        if (due > 0)
            reader_.Taken(ReadFromTool(due));
    }

    // Up to `wanted` bytes to the unit; how many there were.
    std::size_t ReadFromTool(std::size_t wanted)
    {
        std::uint8_t buffer[4096];
        // At most 4096 bytes per call, the buffer's size.
        const ssize_t n = read(pty_.MasterFd(), buffer, std::min(wanted, sizeof buffer));
        if (n <= 0)
            return 0;
        const std::int64_t now = MonotonicNs();
        if (rxLogFd_ >= 0 && write(rxLogFd_, buffer, static_cast<std::size_t>(n)) != n)
            Report("rx log write failed");
        unit_.OnReceived(buffer, static_cast<std::size_t>(n), now);
        return static_cast<std::size_t>(n);
    }

    void ReportLineSettings()
    {
        if (lineReportFd_ < 0 || !pty_.IsOpen())
            return;
        const std::string text = pty_.LineSettingsText();
        // Written only when the text changes, so the file holds one line per change.
        if (text.empty() || text == lineReported_)
            return;
        lineReported_ = text;
        const std::string line = text + "\n";
        if (write(lineReportFd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            Report("line report write failed");
        Report("line settings " + text);
    }

    void Report(const std::string& text) const
    {
        if (!options_.quiet)
            std::fprintf(stderr, "kestro-sim: %s\n", text.c_str());
    }

    // Held by reference, so the caller's options must outlive the loop.
    const TSimOptions& options_;
    TUnitState state_;
    TPacedWriter writer_;
    // With --read-at-line-speed: when the line has brought the bytes waiting.
    TPacedReader reader_;
    TSimUnit unit_;
    TPtyEndpoint pty_;
    int rxLogFd_ = -1;
    int lineReportFd_ = -1;
    std::string lineReported_;
    bool quit_ = false;
};

} // namespace

int RunSimulatedUnit(const TSimOptions& options)
{
    TSimLoop loop(options);
    return loop.Run();
}
