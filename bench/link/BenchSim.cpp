/*
 * Provides the link benchmarks' shared simulated unit and timing helpers. The constructor starts
 * kestro-sim in configuration mode with a timing log, then opens the link to its port, and exits
 * the program if either step fails. The destructor closes the link, stops the simulator and
 * removes the log. Timings re-reads that log. The free functions give monotonic and CPU clocks,
 * line times and medians.
 */
#include "BenchSim.h"


#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

TBenchUnit::TBenchUnit(std::uint32_t baud, const QStringList& extraOptions)
    : timingLog_(TempFilePath("timing.log"))
{
    sim_ = std::make_unique<TSimProcess>(
        QStringList {"--config-mode", "--baud", QString::number(baud), "--timing-log", timingLog_} + extraOptions);
    if (!sim_->Started()) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(SimExecutablePath()));
        std::exit(1);
    }
    TLineSettings line;
    line.PortText = sim_->PortPath();
    line.Baud = baud;
    line.StopBits = TStopBits::One;
    line.Parity = TParity::None;
    if (!link_.Open(line)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(line.PortText));
        std::exit(1);
    }
}

TBenchUnit::~TBenchUnit()
{
    link_.Close();
    sim_->Stop();
    QFile::remove(timingLog_);
}

std::vector<TReplyTiming> TBenchUnit::Timings() const
{
    return ReadTimingLog(timingLog_);
}

std::vector<TReplyTiming> ReadTimingLog(const QString& path)
{
    std::vector<TReplyTiming> timings;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return timings;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        TReplyTiming t;
        long long request = 0, queued = 0, first = 0, last = 0;
        // Lines without all six fields are skipped, so only complete reply lines become timings.
        if (std::sscanf(line.constData(), "reply %d length %d request_end %lld queued %lld first_written %lld last_written %lld",
                        &t.command, &t.length, &request, &queued, &first, &last) == 6) {
            t.requestEndNs = request;
            t.queuedNs = queued;
            t.firstWrittenNs = first;
            t.lastWrittenNs = last;
            timings.push_back(t);
        }
    }
    return timings;
}

std::int64_t NowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widening tv_sec to 64 bits before multiplying keeps the nanosecond total from overflowing
    // where time_t is 32-bit.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double CpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double LineMs(int bytes, std::uint32_t baud)
{
    // For example, 106 bytes at 115200 baud take 106 * 10 * 1000 / 115200 ≈ 9.20 ms.
    return bytes * 10.0 * 1000.0 / baud;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // For an even count this is the upper middle value: with four values it is the one at index 2,
    // not an average.
    return values[values.size() / 2];
}
