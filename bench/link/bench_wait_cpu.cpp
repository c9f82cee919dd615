// CPU time of a reply wait of 3 s that times out (the unit never answers):
// the program's sleeping wait against a wait that polls without pause, on the
// same port and scanner, in the same run. Goal: under 1% of one core.

#include "BenchSim.h"

#include "link/Exchanges.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <cstdio>

namespace {

// The port, polled without ever sleeping: each pass only handles the events
// already pending.
class TBusyPollSource : public TByteSource {
public:
    explicit TBusyPollSource(TLink& link) : link_(link) {}
    std::uint16_t BytesWaiting() override { return link_.BytesWaiting(); }
    std::uint16_t Read(std::uint8_t* dest, std::uint16_t n) override { return link_.Read(dest, n); }
    void WaitForBytes(std::uint32_t) override { HandleEvents(0); }
    void HandleEvents(std::uint32_t) override
    {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->processEvents(QEventLoop::AllEvents);
    }
    std::uint32_t FrameGapLimitMs() override { return link_.FrameGapLimitMs(); }

private:
    TLink& link_;
};

constexpr std::uint32_t WaitSeconds = 3;

void Measure(const char* name, TLink& link, TByteSource& source)
{
    TSystemClock clock;
    link.Buffer().Reset();
    SendGetParams(link);
    const double cpu0 = CpuSeconds();
    const std::int64_t wall0 = NowNs();
    const TReplyFrame reply = WaitReply(link.Buffer(), source, clock, CmdGetParams, WaitSeconds);
    const double wall = static_cast<double>(NowNs() - wall0) / 1e9;
    const double cpu = CpuSeconds() - cpu0;
    std::printf("%-22s wall %.3f s  cpu %.4f s  = %6.2f%% of one core%s\n", name, wall, cpu, 100.0 * cpu / wall,
                reply ? "  (unexpected reply)" : "");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TBenchUnit unit(115200, {"--mute"});
    std::printf("WaitReply of %u s that times out (goal: sleeping wait under 1%% of one core)\n", WaitSeconds);
    Measure("sleeping wait (link)", unit.Link(), unit.Link());
    TBusyPollSource busy(unit.Link());
    Measure("busy-polling wait", unit.Link(), busy);
    return 0;
}
