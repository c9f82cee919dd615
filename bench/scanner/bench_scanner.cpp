// Prints how fast the reply scanner goes through received bytes, in MB/s:
// pure noise (dropped a byte at a time) and frames back to back.
//
//     build/bench/scanner/bench_scanner [megabytes]

#include "link/RxBuffer.h"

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

struct TResult {
    double mbPerSecond;
    std::size_t frames;
};

TResult Measure(const std::vector<std::uint8_t>& bytes)
{
    TMemorySource source(bytes);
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
    std::printf("scanner on noise:   %8.1f MB/s (%zu MB)\n", onNoise.mbPerSecond, megabytes);
    std::printf("scanner on frames:  %8.1f MB/s (%zu frames of 6..1024 bytes)\n",
                onFrames.mbPerSecond, onFrames.frames);
    return 0;
}
