#pragma once

#include <cstdint>
#include <ctime>

// Monotonic time in nanoseconds; the same clock in every process of the
// machine, so tests and benchmarks can compare the unit's timestamps with
// their own.
inline std::int64_t MonotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
