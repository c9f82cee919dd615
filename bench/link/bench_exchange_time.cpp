// End-to-end Get and Set against kestro-sim: the time an exchange step takes
// against the line time of the bytes exchanged plus the unit's own
// turnaround. Goal: at most 5 ms above.
//
// A pseudo-terminal hands the tool's request over at once; only the unit's
// reply is paced at the line speed. So the expectation is the reply's line
// time plus the unit's turnaround; the request's line time is printed beside
// it for a real line.

#include "BenchSim.h"

#include "link/Exchanges.h"
#include "params/FactoryDefaults.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>

namespace {

constexpr int RequestBytesGet = TWireFrame::Overhead;
constexpr int RequestBytesSet = TWireFrame::Overhead + kParamRecordSize;

void Measure(const char* name, std::uint32_t baud, int rounds, int requestBytes,
             const std::function<bool(TLink&)>& step)
{
    TBenchUnit unit(baud);
    std::vector<double> measuredMs;
    std::vector<std::int64_t> startNs;
    std::vector<std::int64_t> endNs;
    int failed = 0;
    for (int i = 0; i < rounds; ++i) {
        startNs.push_back(NowNs());
        failed += step(unit.Link()) ? 0 : 1;
        endNs.push_back(NowNs());
        measuredMs.push_back(static_cast<double>(endNs.back() - startNs.back()) / 1e6);
    }
    const std::vector<TReplyTiming> timings = unit.Timings();
    if (failed > 0 || timings.size() != measuredMs.size()) {
        std::printf("%-4s %6u baud: %d of %d exchanges failed\n", name, baud, failed, rounds);
        return;
    }
    std::vector<double> turnaroundMs;
    std::vector<double> deliveredMs;
    std::vector<double> unitSlipMs;
    std::vector<double> toolTailMs;
    const int replyBytes = timings.front().length;
    const double replyLine = LineMs(replyBytes, baud);
    for (std::size_t i = 0; i < timings.size(); ++i) {
        const TReplyTiming& t = timings[i];
        turnaroundMs.push_back(static_cast<double>(t.queuedNs - t.requestEndNs) / 1e6);
        deliveredMs.push_back(static_cast<double>(t.requestEndNs - startNs[i]) / 1e6);
        unitSlipMs.push_back(static_cast<double>(t.lastWrittenNs - t.queuedNs) / 1e6 - replyLine);
        toolTailMs.push_back(static_cast<double>(endNs[i] - t.lastWrittenNs) / 1e6);
    }
    const double expected = replyLine + Median(turnaroundMs);
    const double measured = Median(measuredMs);
    std::printf("%-4s %6u baud: measured %8.2f ms | reply %3d B on the line %8.2f ms + unit turnaround %.3f ms = "
                "%8.2f ms | excess %6.2f ms (goal <= 5)  ratio %.3f | request %3d B reached the unit after %.2f ms "
                "(%.2f ms on a real line) | unit's last byte %.2f ms behind the line's pace, step returned %.2f ms after it\n",
                name, baud, measured, replyBytes, replyLine, Median(turnaroundMs), expected, measured - expected,
                measured / expected, requestBytes, Median(deliveredMs), LineMs(requestBytes, baud), Median(unitSlipMs),
                Median(toolTailMs));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TParamRecord record = FactoryDefaultRecord();
    SetText(record, Field("device_id"), QByteArray("13812345678"));
    const auto get = [](TLink& link) { return GetParamsStep(link, [](const QString&) {}).Ok(); };
    const auto set = [&record](TLink& link) {
        return SetParamsStep(link, record, [](const QString&) {}).Ok();
    };
    std::printf("Exchange steps against kestro-sim, median of several rounds\n");
    for (const auto& [baud, rounds] : {std::pair<std::uint32_t, int> {115200, 20}, {9600, 6}}) {
        Measure("Get", baud, rounds, RequestBytesGet, get);
        Measure("Set", baud, rounds, RequestBytesSet, set);
    }
    return 0;
}
