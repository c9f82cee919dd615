/*
 * Lets each port kind follow a request out of its queues the same way: FollowWrite samples the
 * queued count and the elapsed time against the line time, stores the estimate in writing_ for
 * WriteProgress, and sleeps through the caller's function between samples.
 */
#include "link/ports/Port.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace {

constexpr int WriteTimeoutPerByteMs = 100;
constexpr int WriteTimeoutConstantMs = 100;
// The longest the thread sleeps at a time while a request drains.
constexpr std::uint32_t WriteSleepMaxMs = 20;

} // namespace

TReason TPort::LostReason() const { return TReason{TReasonKind::PortDisappeared}; }

std::uint32_t TPort::FollowWrite(std::uint16_t n, const std::function<std::uint32_t()>& queued,
                                 const std::function<void(std::uint32_t ms)>& sleep)
{
    QDeadlineTimer deadline(WriteTimeoutPerByteMs * n + WriteTimeoutConstantMs);
    const std::uint32_t started = NowMs();
    const std::uint32_t lineMs = LineTimeMs(n, LineBaud());
    std::uint32_t left = n;
    for (;;) {
        left = queued();
        const std::uint32_t elapsed = NowMs() - started;
        // Bytes the line has carried so far: n = 100, lineMs = 1000, 250 ms elapsed give 25.
        const std::uint32_t onLine = lineMs == 0 ? n : std::min<std::uint32_t>(n, std::uint64_t{n} * elapsed / lineMs);
        // Done is the lower of that estimate and the bytes gone from the queues; the n > left test
        // keeps the subtraction from wrapping when queued() reports more than n.
        writing_ = {std::min(onLine, n > left ? n - left : 0u), n};
        if ((left == 0 && elapsed >= lineMs) || !IsOpen() || StopRequested() || deadline.hasExpired())
            break;
        const std::uint32_t lineLeft = elapsed < lineMs ? lineMs - elapsed : 1;
        sleep(std::min(lineLeft, WriteSleepMaxMs));
    }
    writing_ = {};
    return left;
}
