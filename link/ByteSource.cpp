#include "link/ByteSource.h"

#include <algorithm>
#include <chrono>

std::uint32_t TSystemClock::NowMs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::uint32_t FrameGapLimitForBaud(std::uint32_t baud)
{
    // A frame that has begun is given up only when its next byte is surely not
    // just late. A USB serial adapter holds received bytes for up to its 16 ms
    // latency timer before passing them on, and the system may be late to
    // hand over two such packets in a row: three timers. A unit may pause a
    // few character times between bytes (five of them take 167 ms at 300
    // baud, 10 bit times a byte). And never below 50 ms, against scheduling
    // delays of the PC itself.
    constexpr std::uint32_t FloorMs = 50;
    constexpr std::uint32_t UsbLatencyTimerMs = 16;
    constexpr std::uint32_t BitsPerByte = 10;
    constexpr std::uint32_t CharacterTimes = 5;
    constexpr std::uint32_t SlowestBaud = 300;
    const std::uint32_t rate = baud == 0 ? SlowestBaud : baud;
    const std::uint32_t charactersMs = (CharacterTimes * BitsPerByte * 1000 + rate - 1) / rate;
    return std::max({FloorMs, 3 * UsbLatencyTimerMs, charactersMs});
}
