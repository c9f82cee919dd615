#include "FakeLink.h"

#include <algorithm>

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
    long count = n;
    if (LoseAtWrittenByte >= 0)
        count = std::min<long>(count, LoseAtWrittenByte - static_cast<long>(Written.size()));
    Written.insert(Written.end(), bytes, bytes + count);
    if (count < n) {
        Lose();
        return;
    }
    if (answers_.empty())
        return;
    const TAnswer answer = answers_.front();
    answers_.pop_front();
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
