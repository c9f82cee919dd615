#include "link/ByteSource.h"

#include <algorithm>
#include <chrono>

std::uint32_t TSystemClock::NowMs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace {

constexpr std::uint32_t BitsPerByte = 10;
constexpr std::uint32_t SlowestBaud = 300;

}  // namespace

std::uint32_t LineTimeMs(std::uint32_t bytes, std::uint32_t baud)
{
    const std::uint32_t rate = baud == 0 ? SlowestBaud : baud;
    return static_cast<std::uint32_t>((std::uint64_t{bytes} * BitsPerByte * 1000 + rate - 1) / rate);
}

std::uint32_t FrameGapLimitForBaud(std::uint32_t baud)
{
    // A frame that has begun is given up only when its next byte is surely not
    // just late. Network and Bluetooth serial adapters deliver in bursts with
    // pauses of a few hundred milliseconds, and a loaded PC may be as late to
    // hand bytes over: half a second at least. A unit may pause a few
    // character times between bytes (five of them take 167 ms at 300 baud).
    constexpr std::uint32_t FloorMs = 500;
    constexpr std::uint32_t CharacterTimes = 5;
    return std::max(FloorMs, LineTimeMs(CharacterTimes, baud));
}
