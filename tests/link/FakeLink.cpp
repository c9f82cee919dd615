#include "FakeLink.h"

#include <algorithm>
#include <cmath>

TFakeLink::TFakeLink(std::uint32_t gapLimitMs) : line_(0, gapLimitMs) {}

void TFakeLink::Answer(const TBytes& bytes, std::uint64_t delayMs, double perByteMs)
{
    answers_.push_back({bytes, delayMs, perByteMs});
}

TOpenResult TFakeLink::Open(const TLineSettings& /*settings*/)
{
    if (open_)
        return {TOpenOutcome::Busy};
    open_ = static_cast<bool>(OpenResult);
    if (open_)
        line_.Reopen();
    return OpenResult;
}

void TFakeLink::Close()
{
    open_ = false;
    line_.Close();
}

void TFakeLink::Lose()
{
    Close();
    answers_.clear();
}

void TFakeLink::Write(const std::uint8_t* bytes, std::uint16_t n)
{
    if (!open_)
        return;
    const std::uint64_t start = line_.Elapsed();
    std::uint16_t sent = 0;
    for (; sent < n; ++sent) {
        if (WriteByteMs > 0) {
            writing_ = {sent, n};
            line_.RunUntil(start + static_cast<std::uint64_t>(std::llround(WriteByteMs * sent)));
            if (!open_ || StopRequested())
                break;
        }
        if (LoseAtWrittenByte >= 0 && static_cast<long>(Written.size()) >= LoseAtWrittenByte)
            break;
        Written.push_back(bytes[sent]);
    }
    if (WriteByteMs > 0 && open_)
        line_.RunUntil(start + static_cast<std::uint64_t>(std::llround(WriteByteMs * sent)));
    writing_ = {};
    if (LoseAtWrittenByte >= 0 && static_cast<long>(Written.size()) >= LoseAtWrittenByte) {
        Lose();
        return;
    }
    if (answers_.empty() || !open_)
        return;
    const TAnswer answer = answers_.front();
    answers_.pop_front();
    if (sent == n)
        line_.DeliverPaced(line_.Elapsed() + answer.DelayMs, answer.Bytes, answer.PerByteMs);
}

void TFakeLink::DiscardWaiting()
{
    if (open_)
        line_.DropArrived();
}

std::uint16_t TFakeLink::BytesWaiting()
{
    return open_ ? line_.BytesWaiting() : 0;
}

std::uint16_t TFakeLink::Read(std::uint8_t* dest, std::uint16_t n)
{
    if (!open_)
        return 0;
    std::uint16_t wanted = n;
    if (LoseAtReadByte >= 0)
        wanted = static_cast<std::uint16_t>(std::min<long>(wanted, LoseAtReadByte - read_));
    const std::uint16_t got = line_.Read(dest, wanted);
    read_ += got;
    if (LoseAtReadByte >= 0 && read_ >= LoseAtReadByte)
        Lose();
    return got;
}
