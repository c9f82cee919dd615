// Latency from the simulated unit writing the last byte of a reply to
// WaitReply returning it, on a pseudo-terminal. Goal: at most 1 ms.
// With "trace" the link carries the traffic trace (its lines thrown away).
//
//     build/bench/link/bench_reply_latency [trace]

#include "BenchSim.h"

#include "link/Exchanges.h"
#include "link/TraceLog.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int Rounds = 100;

void Measure(const char* name, std::uint8_t command, void (*send)(TLink&), bool traced)
{
    // Made first, so that it outlives the unit's link and all it sends.
    TTraceLog trace(0, QTime(0, 0), [](const QStringList&) {});
    TBenchUnit unit(115200);
    if (traced)
        unit.Link().SetTap(&trace);
    std::vector<std::int64_t> returned;
    int missing = 0;
    for (int i = 0; i < Rounds; ++i) {
        unit.Link().Buffer().Reset();
        send(unit.Link());
        const bool got = static_cast<bool>(WaitReply(unit.Link(), command, 3));
        returned.push_back(NowNs());
        missing += got ? 0 : 1;
    }
    const std::vector<TReplyTiming> timings = unit.Timings();
    std::vector<double> latencyMs;
    for (std::size_t i = 0; i < timings.size() && i < returned.size(); ++i)
        latencyMs.push_back(static_cast<double>(returned[i] - timings[i].lastWrittenNs) / 1e6);
    std::sort(latencyMs.begin(), latencyMs.end());
    if (latencyMs.empty() || missing > 0) {
        std::printf("%-28s %d of %d replies missing\n", name, missing, Rounds);
        return;
    }
    std::printf("%-28s n=%zu  min %.3f ms  median %.3f ms  90%% %.3f ms  max %.3f ms  (goal <= 1 ms)\n", name,
                latencyMs.size(), latencyMs.front(), Median(latencyMs), latencyMs[latencyMs.size() * 9 / 10],
                latencyMs.back());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool traced = argc > 1 && QLatin1String(argv[1]) == QLatin1String("trace");
    std::printf("Last reply byte written by kestro-sim -> WaitReply returns (115200 baud, pseudo-terminal%s)\n",
                traced ? ", traced" : "");
    Measure("device information (106 B)", CmdGetInfo, SendGetInfo, traced);
    Measure("parameters (696 B)", CmdGetParams, SendGetParams, traced);
    return 0;
}
