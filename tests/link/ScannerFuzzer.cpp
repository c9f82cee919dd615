// libFuzzer target for the reply scanner. The input's first two bytes choose
// how the rest is split into pieces on the way in; the rest is the received
// stream. The scanner must stay inside its buffer, keep its counters
// consistent, return only valid frames, and find the same frames as when the
// whole stream arrives at once.

#include "link/RxBuffer.h"

#include <cstdlib>
#include <cstring>

namespace {

class TFuzzLine : public TByteSource, public TClock {
public:
    TFuzzLine(const std::uint8_t* data, std::size_t size, std::uint16_t splitSeed)
        : data_(data), size_(size), state_(splitSeed | 1u), whole_(splitSeed == 0)
    {
        Arrive();
    }

    bool AllArrived() const { return arrived_ == size_; }
    bool AllRead() const { return read_ == size_; }
    void Arrive()
    {
        // Pieces of 1 to 64 bytes, or everything at once.
        state_ ^= state_ << 7;
        state_ ^= state_ >> 9;
        const std::size_t piece = whole_ ? size_ : 1 + state_ % 64;
        arrived_ = std::min(size_, arrived_ + piece);
        ++now_;
    }

    std::uint16_t BytesWaiting() override
    {
        return static_cast<std::uint16_t>(std::min<std::size_t>(arrived_ - read_, 0xFFFF));
    }
    std::uint16_t Read(std::uint8_t* dest, std::uint16_t n) override
    {
        const std::size_t count = std::min<std::size_t>(n, arrived_ - read_);
        std::memcpy(dest, data_ + read_, count);
        read_ += count;
        return static_cast<std::uint16_t>(count);
    }
    void WaitForBytes(std::uint32_t ms) override
    {
        if (AllArrived())
            now_ += ms;
        else
            Arrive();
    }
    void HandleEvents(std::uint32_t ms) override { WaitForBytes(ms); }
    std::uint32_t FrameGapLimitMs() override { return 50; }
    std::uint32_t NowMs() override { return now_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t arrived_ = 0;
    std::size_t read_ = 0;
    std::uint32_t state_;
    std::uint32_t now_ = 0;
    bool whole_;
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// What was found: how many frames, and a hash over their bytes in order.
struct TFound {
    std::size_t count = 0;
    std::uint64_t hash = 14695981039346656037ull;
    bool operator==(const TFound& other) const { return count == other.count && hash == other.hash; }
};

TFound ScanAll(const std::uint8_t* data, std::size_t size, std::uint16_t splitSeed)
{
    TFuzzLine line(data, size, splitSeed);
    TRxBuffer rx;
    TFound found;
    for (int idle = 0; idle < 2;) {
        const TReplyFrame frame = ScanReply(rx, line, line);
        Check(rx.RxWritePos == rx.RxStart + rx.RxCount);
        Check(rx.RxFree == TRxBuffer::Size - rx.RxWritePos);
        if (frame) {
            const std::uint8_t* p = frame.Bytes;
            const std::uint16_t length = frame.Length;
            Check(p >= rx.RxData && p + length <= rx.RxData + TRxBuffer::Size);
            Check(length >= TWireFrame::MinLength && length <= rx.MaxFrameLen);
            Check(p[0] == TWireFrame::Head && p[length - 1] == TWireFrame::Tail);
            Check(TWireFrame::LengthAt(p) == length);
            Check(frame.Command() >= TWireFrame::FirstCommand
                  && frame.Command() <= TWireFrame::LastCommand);
            Check(FrameChecksum(p, static_cast<std::uint16_t>(length - 2)) == p[length - 2]);
            ++found.count;
            for (std::uint16_t i = 0; i < length; ++i)
                found.hash = (found.hash ^ p[i]) * 1099511628211ull;
            idle = 0;
        } else if (rx.RxFree == 0) {
            break;   // a length that can never fit: nothing more until a reset
        } else if (line.AllRead()) {
            ++idle;
        } else {
            line.Arrive();
        }
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const auto splitSeed = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    const auto split = ScanAll(data + 2, size - 2, splitSeed);
    if (splitSeed != 0)
        Check(split == ScanAll(data + 2, size - 2, 0));
    return 0;
}
