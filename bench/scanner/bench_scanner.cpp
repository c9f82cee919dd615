// Prints how fast the reply scanner goes through received bytes, in MB/s:
// pure noise (dropped a byte at a time) and frames back to back; with no tap
// on the link (as always but while tracing), with a tap that does nothing
// (the cost of the calls), and with the traffic trace writing its lines.
//
//     build/bench/scanner/bench_scanner [megabytes]

#include "link/RxBuffer.h"
#include "link/TraceLog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

// All bytes are waiting at once; the scanner takes them as fast as it can.
class TMemorySource : public TByteSource, public TClock {
public:
    explicit TMemorySource(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool AllRead() const { return read_ == bytes_.size(); }

    std::uint16_t BytesWaiting() override
    {
        return static_cast<std::uint16_t>(std::min<std::size_t>(bytes_.size() - read_, 0xFFFF));
    }
    std::uint16_t Read(std::uint8_t* dest, std::uint16_t n) override
    {
        const std::size_t count = std::min<std::size_t>(n, bytes_.size() - read_);
        std::memcpy(dest, bytes_.data() + read_, count);
        read_ += count;
        return static_cast<std::uint16_t>(count);
    }
    void WaitForBytes(std::uint32_t ms) override { now_ += ms; }
    void HandleEvents(std::uint32_t ms) override { now_ += ms; }
    std::uint32_t FrameGapLimitMs() override { return 50; }
    std::uint32_t NowMs() override { return now_; }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t read_ = 0;
    std::uint32_t now_ = 0;
};

// Counts the events, as a tap that costs no more than its calls.
class TCountingTap : public TLinkTap {
public:
    void Written(std::uint32_t, const std::uint8_t*, std::uint16_t) override { ++events; }
    void Received(std::uint32_t, const std::uint8_t*, std::uint16_t) override { ++events; }
    void FrameTaken(std::uint32_t, const std::uint8_t*, std::uint16_t) override { ++events; }
    void Dropped(std::uint32_t, const std::uint8_t*, std::uint16_t, std::uint16_t, TDropReason) override { ++events; }
    void WaitStarted(std::uint32_t, std::uint8_t, std::uint32_t) override { ++events; }
    void WaitEnded(std::uint32_t, std::uint8_t, TWaitEnd) override { ++events; }
    std::size_t events = 0;
};

struct TResult {
    double mbPerSecond;
    std::size_t frames;
};

TResult Measure(const std::vector<std::uint8_t>& bytes, TLinkTap* tap = nullptr)
{
    TMemorySource source(bytes);
    source.SetTap(tap);
    TRxBuffer rx;
    std::size_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    while (!source.AllRead() || rx.RxCount >= TWireFrame::MinLength) {
        if (ScanReply(rx, source, source))
            ++frames;
        else if (rx.RxFree == 0)
            rx.Reset();   // a length that never fits
        else if (source.AllRead())
            break;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    return {static_cast<double>(bytes.size()) / 1e6 / seconds.count(), frames};
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const std::size_t size = megabytes * 1000 * 1000;
    std::mt19937 random(42);
    std::uniform_int_distribution<int> byte(0, 255);

    std::vector<std::uint8_t> noise(size);
    for (auto& b : noise) {
        do
            b = static_cast<std::uint8_t>(byte(random));
        while (b == TWireFrame::Head);   // every byte a plain drop
    }

    std::vector<std::uint8_t> frames;
    frames.reserve(size + 1024);
    std::uniform_int_distribution<int> bodyLength(0, 1024 - TWireFrame::Overhead);
    std::uniform_int_distribution<int> command(1, 8);
    std::uint8_t frame[1024];
    std::vector<std::uint8_t> body(1024);
    while (frames.size() < size) {
        const auto length = static_cast<std::uint16_t>(bodyLength(random));
        for (std::uint16_t i = 0; i < length; ++i)
            body[i] = static_cast<std::uint8_t>(byte(random));
        const std::uint16_t n = BuildWireFrameInto(
            frame, static_cast<std::uint8_t>(command(random)), body.data(), length);
        frames.insert(frames.end(), frame, frame + n);
    }

    const TResult onNoise = Measure(noise);
    const TResult onFrames = Measure(frames);
    std::printf("no tap (as without tracing)\n");
    std::printf("  scanner on noise:   %8.1f MB/s (%zu MB)\n", onNoise.mbPerSecond, megabytes);
    std::printf("  scanner on frames:  %8.1f MB/s (%zu frames of 6..1024 bytes)\n",
                onFrames.mbPerSecond, onFrames.frames);

    TCountingTap counting;
    std::printf("a tap that only counts its calls\n");
    std::printf("  scanner on noise:   %8.1f MB/s\n", Measure(noise, &counting).mbPerSecond);
    std::printf("  scanner on frames:  %8.1f MB/s (%zu events in all)\n", Measure(frames, &counting).mbPerSecond,
                counting.events);

    // The trace makes a line of every event: a sixteenth of the bytes will do.
    std::size_t lines = 0;
    TTraceLog trace(0, QTime(0, 0), [&lines](const QStringList& event) { lines += static_cast<std::size_t>(event.size()); });
    const std::vector<std::uint8_t> someNoise(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(size / 16));
    const std::vector<std::uint8_t> someFrames(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(size / 16));
    std::printf("the traffic trace, its lines thrown away (%zu MB)\n", megabytes / 16);
    std::printf("  scanner on noise:   %8.1f MB/s\n", Measure(someNoise, &trace).mbPerSecond);
    std::printf("  scanner on frames:  %8.1f MB/s (%zu lines in all)\n", Measure(someFrames, &trace).mbPerSecond, lines);
    return 0;
}
