// The window's exchanges end to end against kestro-sim: Get and Set pressed
// in the window at 115200 and 9600 baud, against the line time of the
// unit's replies plus its own turnaround (goal: at most 5 ms above); the
// program's CPU time during a Get and during a 3 s time-out (goal: under 1%
// of one core while waiting) with the longest stall of the window's thread
// seen by a 10 ms heartbeat timer (goal: never more than 50 ms); and peak
// memory. Set and Get at 1200 and 300 baud with a unit that reads at the
// line speed: the verdict, the time, the longest stall.
//
// A pseudo-terminal hands the window's requests over at once; only the
// unit's replies are paced at the line speed.

#include "BenchSim.h"
#include "WindowOnSim.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

// The longest gap between ticks of a 10 ms timer on the window's thread.
class THeartbeat {
public:
    THeartbeat()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const std::int64_t now = NowNs();
            longestNs_ = std::max(longestNs_, now - lastNs_);
            lastNs_ = now;
        });
    }
    void Start()
    {
        longestNs_ = 0;
        lastNs_ = NowNs();
        timer_.start();
    }
    double StopLongestMs()
    {
        timer_.stop();
        longestNs_ = std::max(longestNs_, NowNs() - lastNs_);
        return static_cast<double>(longestNs_) / 1e6;
    }

private:
    QTimer timer_;
    std::int64_t lastNs_ = 0;
    std::int64_t longestNs_ = 0;
};

struct TRound {
    double wallMs = 0;
    double cpuMs = 0;
    double waitWallMs = 0;   // from the announcing status text to the end
    double waitCpuMs = 0;
    double longestStallMs = 0;
};

// Presses the button; with a heartbeat the window thread's stalls are
// measured too (the heartbeat's own wake-ups cost CPU, so CPU is measured
// without it).
TRound Press(TWindowOnSim& w, const char* button, bool heartbeat)
{
    THeartbeat beat;
    if (heartbeat)
        beat.Start();
    double announcedCpu = 0;
    std::int64_t announcedNs = 0;
    const std::size_t before = w.Statuses().size();
    auto* status = w.Find<QStatusBar>("StatusBar1");
    const QMetaObject::Connection watch = QObject::connect(status, &QStatusBar::messageChanged, [&] {
        if (announcedNs == 0 && w.Statuses().size() > before) {
            announcedCpu = CpuSeconds();
            announcedNs = NowNs();
        }
    });
    const double cpu0 = CpuSeconds();
    const std::int64_t t0 = NowNs();
    w.Button(button)->click();
    const std::int64_t t1 = NowNs();
    const double cpu1 = CpuSeconds();
    QObject::disconnect(watch);
    TRound round;
    round.wallMs = static_cast<double>(t1 - t0) / 1e6;
    round.cpuMs = (cpu1 - cpu0) * 1e3;
    round.waitWallMs = static_cast<double>(t1 - announcedNs) / 1e6;
    round.waitCpuMs = (cpu1 - announcedCpu) * 1e3;
    if (heartbeat)
        round.longestStallMs = beat.StopLongestMs();
    return round;
}

bool Connect(TWindowOnSim& w)
{
    if (!w.Ready())
        return false;
    w.Button("sb_com_open")->click();
    return w.Status() == QStringLiteral("Connected DTU");
}

// Get (two replies) or Set (one) pressed rounds times.
// Each request counts as sent once its line time has passed, while the
// unit, which a pseudo-terminal hands it at once, may already be answering:
// a step takes the longer of the request's line time and the unit's
// turnaround with its reply's line time.
void MeasureTime(const char* name, const char* button, const char* success, std::uint32_t baud, int rounds,
                 int requestBytes)
{
    TWindowOnSim w({}, static_cast<int>(baud));
    if (!Connect(w)) {
        std::printf("%-4s %6u baud: could not connect to kestro-sim\n", name, baud);
        return;
    }
    std::vector<double> measured;
    for (int i = 0; i < rounds; ++i) {
        measured.push_back(Press(w, button, false).wallMs);
        if (w.Status() != QLatin1String(success)) {
            std::printf("%-4s %6u baud: round %d ended with \"%s\"\n", name, baud, i, qPrintable(w.Status()));
            return;
        }
    }
    std::vector<TReplyTiming> timings = ReadTimingLog(w.TimingLogPath());
    timings.erase(timings.begin());  // the connect reply
    const std::size_t perRound = timings.size() / static_cast<std::size_t>(rounds);
    std::vector<double> expected;
    int replyBytes = 0;
    for (int i = 0; i < rounds; ++i) {
        double roundMs = 0;
        replyBytes = 0;
        for (std::size_t k = 0; k < perRound; ++k) {
            const TReplyTiming& t = timings[i * perRound + k];
            roundMs += std::max(LineMs(requestBytes, baud),
                                LineMs(t.length, baud) + static_cast<double>(t.queuedNs - t.requestEndNs) / 1e6);
            replyBytes += t.length;
        }
        expected.push_back(roundMs);
    }
    const double m = Median(measured);
    const double e = Median(expected);
    std::printf("%-4s %6u baud: measured %8.2f ms | replies' %3d B on the line + unit turnaround, or the request's line time = %8.2f ms | "
                "excess %6.2f ms (goal <= 5)  ratio %.3f  (median of %d)\n",
                name, baud, m, replyBytes, e, m - e, m / e, rounds);
}

// The goal is on the waiting part: from the announcing text to the end.
void PrintCpu(const char* what, const TRound& round, const TRound& withHeartbeat, const QString& status,
              double goalPercent)
{
    const double waitingPercent = 100 * round.waitCpuMs / round.waitWallMs;
    std::printf("%s (%s):\n  whole handler %7.1f ms wall, %6.2f ms CPU = %5.2f%% of one core\n"
                "  waiting (announcing text to end) %7.1f ms wall, %6.2f ms CPU = %5.2f%% of one core (goal <= %.0f%%) %s\n"
                "  longest stall of the window's thread (10 ms heartbeat) %5.2f ms (goal <= 50) %s\n",
                what, qPrintable(status), round.wallMs, round.cpuMs, 100 * round.cpuMs / round.wallMs,
                round.waitWallMs, round.waitCpuMs, waitingPercent, goalPercent,
                waitingPercent <= goalPercent ? "met" : "NOT met", withHeartbeat.longestStallMs,
                withHeartbeat.longestStallMs <= 50 ? "met" : "NOT met");
}

void MeasureCpu()
{
    // The unit hands its bytes over one at a time, or in chunks as UART FIFOs
    // and USB adapters do.
    const struct {
        std::uint32_t baud;
        int chunk;
    } lines[] = {{115200, 1}, {115200, 14}, {115200, 62}, {9600, 1}};
    for (const auto& line : lines) {
        TWindowOnSim w({"--chunk", QString::number(line.chunk)}, static_cast<int>(line.baud));
        if (!Connect(w))
            return;
        Press(w, "sb_getpar", false);  // first Get fills the window: later ones measure the steady state
        const TRound round = Press(w, "sb_getpar", false);
        const TRound beat = Press(w, "sb_getpar", true);
        PrintCpu(qPrintable(QStringLiteral("Get at %1 baud, bytes handed over %2 at a time").arg(line.baud).arg(line.chunk)),
                 round, beat, w.Status(), 2);
    }
    TWindowOnSim w;
    if (!Connect(w))
        return;
    w.Sim().Signal(SIGSTOP);
    const TRound round = Press(w, "sb_setpar", false);
    const TRound beat = Press(w, "sb_setpar", true);
    w.Sim().Signal(SIGCONT);
    PrintCpu("Set with no reply (3 s time-out)", round, beat, w.Status(), 1);
}

// Slow lines with a unit that reads the requests at the line speed, as a
// real one does: Set gets its verdict (the reply wait begins once the set
// frame has left), in about the line time of the request and the reply; and
// the window's thread never stalls while requests drain and replies arrive.
void MeasureSlowLines()
{
    for (const std::uint32_t baud : {1200u, 300u}) {
        TWindowOnSim w({"--read-at-line-speed"}, static_cast<int>(baud));
        if (!Connect(w)) {
            std::printf("slow lines: could not connect to kestro-sim at %u baud\n", baud);
            return;
        }
        const double lineMs = LineMs(696 + 7, baud);
        const TRound set = Press(w, "sb_setpar", true);
        const bool verdict = w.Status() == QLatin1String("Set parameter success");
        std::printf("Set at %4u baud, unit reading at the line speed: \"%s\" (goal: the verdict) %s in %8.1f ms "
                    "against %8.1f ms of request and reply on the line; longest stall %5.2f ms (goal <= 50) %s\n",
                    baud, qPrintable(w.Status()), verdict ? "met" : "NOT met", set.wallMs, lineMs,
                    set.longestStallMs, set.longestStallMs <= 50 ? "met" : "NOT met");
        if (baud != 300)
            continue;
        const TRound get = Press(w, "sb_getpar", true);
        std::printf("Get at %4u baud: \"%s\" in %8.1f ms; longest stall of the window's thread %5.2f ms (goal <= 50) %s\n",
                    baud, qPrintable(w.Status()), get.wallMs, get.longestStallMs,
                    get.longestStallMs <= 50 ? "met" : "NOT met");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The window's file dialog watches the current directory and its parent
    // from the start: in a busy folder (a shared /tmp) its background
    // refreshes would be counted as the exchanges' CPU. The windows here run
    // in folders under a quiet one of their own.
    QTemporaryDir quiet(QDir::tempPath() + QStringLiteral("/kestro-bench-ui-XXXXXX"));
    qputenv("TMPDIR", quiet.path().toLocal8Bit());
    QApplication app(argc, argv);
    std::printf("Window exchanges against kestro-sim (%s platform)\n", qPrintable(QGuiApplication::platformName()));
    // "time", "cpu" or "slow" runs only that part.
    const QString part = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (part.isEmpty() || part == "time") {
        constexpr int GetRequestBytes = 6;
        constexpr int SetRequestBytes = 696;
        MeasureTime("Get", "sb_getpar", "Get parameter success", 115200, 20, GetRequestBytes);
        MeasureTime("Set", "sb_setpar", "Set parameter success", 115200, 20, SetRequestBytes);
        MeasureTime("Get", "sb_getpar", "Get parameter success", 9600, 5, GetRequestBytes);
        MeasureTime("Set", "sb_setpar", "Set parameter success", 9600, 5, SetRequestBytes);
    }
    if (part.isEmpty() || part == "cpu")
        MeasureCpu();
    if (part.isEmpty() || part == "slow")
        MeasureSlowLines();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("Peak memory of the window process (maxrss): %ld KiB\n", usage.ru_maxrss);
    return 0;
}
