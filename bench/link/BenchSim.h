#pragma once

// What the link benchmarks share: a simulated unit in configuration mode with
// the port open to it, and the unit's own record of when it wrote each reply.

#include "SimProcess.h"

#include "link/Link.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// One line of kestro-sim's --timing-log (monotonic nanoseconds).
struct TReplyTiming {
    int command = 0;
    int length = 0;
    std::int64_t requestEndNs = 0;   // the unit read the last request byte
    std::int64_t queuedNs = 0;       // the unit had its reply ready
    std::int64_t firstWrittenNs = 0; // first reply byte handed to the line
    std::int64_t lastWrittenNs = 0;  // last reply byte handed to the line
};

// Every reply line of a kestro-sim timing log, in the order written.
std::vector<TReplyTiming> ReadTimingLog(const QString& path);

class TBenchUnit {
public:
    // Starts kestro-sim in configuration mode at that speed (with a timing
    // log) and opens the port to it; exits the program when that fails.
    TBenchUnit(std::uint32_t baud, const QStringList& extraOptions = {});
    ~TBenchUnit();

    std::vector<TReplyTiming> Timings() const;
    // The link with the port open to the unit.
    TLink& Link() { return link_; }

private:
    QString timingLog_;
    std::unique_ptr<TSimProcess> sim_;
    TLink link_;
};

std::int64_t NowNs();
double CpuSeconds();
// Line time of that many bytes at 10 bit times per byte, in milliseconds.
double LineMs(int bytes, std::uint32_t baud);
double Median(std::vector<double> values);
