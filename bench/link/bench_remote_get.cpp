// Get over a serial device server: the window's Get (parameters, then the
// device information) through ser2net's telnet(rfc2217) accepter on the
// loopback, against the same Get on a simulated unit's pseudo-terminal
// directly, at 115200 and 9600 baud, rounds of the two taken in turn.
// Goal: at most 1.05 times the local time at 9600 and 1.25 times at 115200.

#include "Ser2netProcess.h"
#include "SimProcess.h"

#include "link/Exchanges.h"
#include "link/Link.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct TUnit {
    std::unique_ptr<TSimProcess> sim;
    std::unique_ptr<TLink> link;
};

TLineSettings Line(const QString& port, std::uint32_t baud)
{
    TLineSettings line;
    line.PortText = port;
    line.Baud = baud;
    line.StopBits = TStopBits::One;
    line.Parity = TParity::None;
    return line;
}

// A Get as the window makes it; its time in ms, or -1 when it failed.
double TimedGet(TLink& link)
{
    QElapsedTimer timer;
    timer.start();
    const auto ignore = [](const QString&) {};
    if (!GetParamsStep(link, ignore).Ok() || !GetInfoStep(link).Ok())
        return -1;
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

bool Measure(std::uint32_t baud, int rounds, double goal)
{
    const QStringList options = {"--config-mode", "--baud", QString::number(baud)};
    TUnit local{std::make_unique<TSimProcess>(options), nullptr};
    TUnit remote{std::make_unique<TSimProcess>(options), nullptr};
    if (!local.sim->Started() || !remote.sim->Started()) {
        std::printf("kestro-sim did not start\n");
        return false;
    }
    TSer2netProcess server({remote.sim->PortPath()});
    if (!server.Started()) {
        std::printf("ser2net did not start: %s\n", qPrintable(server.Error()));
        return false;
    }
    local.link = std::make_unique<TLink>();
    remote.link = std::make_unique<TLink>();
    const TOpenResult localOpen = local.link->Open(Line(local.sim->PortPath(), baud));
    const TOpenResult remoteOpen = remote.link->Open(Line(server.Rfc2217Name(), baud));
    if (!localOpen || !remoteOpen) {
        std::printf("cannot open: %s %s\n", qPrintable(ReasonText(ReasonOf(localOpen))),
                    qPrintable(ReasonText(ReasonOf(remoteOpen))));
        return false;
    }
    std::vector<double> localMs, remoteMs;
    for (int i = 0; i < rounds; ++i) {
        localMs.push_back(TimedGet(*local.link));
        remoteMs.push_back(TimedGet(*remote.link));
        if (localMs.back() < 0 || remoteMs.back() < 0) {
            std::printf("%u baud: a Get failed\n", baud);
            return false;
        }
    }
    const double l = Median(localMs);
    const double r = Median(remoteMs);
    std::printf("Get %6u baud: pty %8.1f ms, rfc2217 via ser2net %8.1f ms (min %.1f, max %.1f): ratio %.3f (goal <= %.2f) %s\n",
                baud, l, r, *std::min_element(remoteMs.begin(), remoteMs.end()),
                *std::max_element(remoteMs.begin(), remoteMs.end()), r / l, goal, r / l <= goal ? "met" : "NOT MET");
    local.link->Close();
    remote.link->Close();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("Get (parameters and device information) against kestro-sim, median of the rounds\n");
    const bool ok = Measure(115200, 20, 1.25) && Measure(9600, 6, 1.05);
    return ok ? 0 : 1;
}
