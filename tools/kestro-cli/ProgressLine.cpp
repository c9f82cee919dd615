/*
 * Estimates a transfer's duration from the line settings and, only when it exceeds a second and
 * standard error is a terminal, draws a progress line from its own thread. The thread redraws
 * under mutex_ and sleeps on wake_ until the next redraw or until stop_ is set. The destructor
 * sets stop_, wakes the thread and joins it, so the line is erased before the object is gone.
 * Without a thread the destructor does nothing.
 */
#include "ProgressLine.h"

#include "platform/System.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr double ShowAboveSeconds = 1.0;
constexpr auto RedrawEvery = std::chrono::milliseconds(500);

void WriteToTerminal(const std::string& text)
{
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace

double TransferSeconds(std::size_t bytes, const TLineSettings& line)
{
    // A baud rate of 0 gives 0 seconds instead of a division by zero, so no progress line is
    // shown.
    if (line.Baud == 0)
        return 0;
    const double baud = line.Baud;
    const int parityBits = line.Parity == TParity::Odd || line.Parity == TParity::Even ? 1 : 0;
    const int stopBits = line.StopBits == TStopBits::One ? 1 : 2;
    // Example: 690 bytes at 4800 baud, no parity, one stop bit: 690 × 10 / 4800 ≈ 1.44 s, above
    // ShowAboveSeconds. At 9600 baud it is 0.72 s, and no line is drawn.
    return static_cast<double>(bytes) * (1 + 8 + parityBits + stopBits) / baud;
}

TProgressLine::TProgressLine(const QString& what, std::size_t lineBytes, const TLineSettings& line)
{
    const double expected = TransferSeconds(lineBytes, line);
    if (expected <= ShowAboveSeconds || !StandardErrorIsTerminal())
        return;
    // The thread keeps this pointer, which is why copying is deleted. mutex_, wake_ and stop_ are
    // declared before thread_, so they are ready when it starts.
    thread_ = std::thread(&TProgressLine::Run, this, what.toStdString(), expected);
}

TProgressLine::~TProgressLine()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TProgressLine::Run(std::string what, double expectedSeconds)
{
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // snprintf cuts an overlong text at 159 characters instead of overrunning the buffer.
        char text[160];
        std::snprintf(text, sizeof text, "\rkestro-cli: %s: %.0f s of about %.0f s\033[K", what.c_str(), elapsed,
                      expectedSeconds);
        WriteToTerminal(text);
        // The predicate keeps a notify sent before the wait from being lost and ignores spurious
        // wake-ups; the lock is released while waiting.
        wake_.wait_for(lock, RedrawEvery, [this] { return stop_; });
    }
    WriteToTerminal("\r\033[K");
}
