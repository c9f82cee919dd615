/*
 * Implements the fake port and link: the port records written bytes paced on the fake clock,
 * queues one scripted answer per write, and counts bytes towards a scripted loss that closes the
 * port. The link owns the port and exposes the port's script fields through references.
 */
#include "FakeLink.h"

#include <algorithm>
#include <cmath>

TFakePort::TFakePort(std::uint32_t gapLimitMs) : line_(0, gapLimitMs) {}

TFakeLink::TFakeLink(std::uint32_t gapLimitMs) : TFakeLink(std::make_unique<TFakePort>(gapLimitMs)) {}

// std::move only casts here, so *port is taken before anything moves; the actual move happens when
// TLink is built.
TFakeLink::TFakeLink(std::unique_ptr<TFakePort> port) : TFakeLink(*port, std::move(port)) {}

// The link owns the port; the reference to it is taken before it moves there.
TFakeLink::TFakeLink(TFakePort& port, std::unique_ptr<TFakePort>&& owner)
    : TLink(std::move(owner)), port_(port), OpenResult(port.OpenResult),
      LoseAtWrittenByte(port.LoseAtWrittenByte), LoseAtReadByte(port.LoseAtReadByte), WriteByteMs(port.WriteByteMs),
      Written(port.Written)
{
}

TOpenResult OpenFails(TReasonKind kind, long systemError, const QString& group)
{
    TReason reason{kind};
    reason.SystemError = systemError;
    reason.Group = group;
    return Failure(reason);
}

void TFakePort::Answer(const TBytes& bytes, std::uint64_t delayMs, double perByteMs)
{
    answers_.push_back({bytes, delayMs, perByteMs});
}

TOpenResult TFakePort::Open(const TLineSettings& /*settings*/)
{
    if (open_)
        return OpenFails(TReasonKind::PortBusy);
    // The port is open exactly when the scripted result is a success; only then is the line
    // reopened.
    open_ = static_cast<bool>(OpenResult);
    if (open_)
        line_.Reopen();
    return OpenResult;
}

void TFakePort::Close()
{
    open_ = false;
    line_.Close();
}

void TFakePort::Lose()
{
    Close();
    // Pending answers are dropped too, so nothing scripted arrives after the loss.
    answers_.clear();
}

void TFakePort::Write(const std::uint8_t* bytes, std::uint16_t n)
{
    if (!open_)
        return;
    const std::uint64_t start = line_.Elapsed();
    std::uint16_t sent = 0;
    for (; sent < n; ++sent) {
        if (WriteByteMs > 0) {
            writing_ = {sent, n};
            // Byte i leaves at start plus WriteByteMs times i, rounded. At 2.5 ms a byte, byte 3
            // leaves at start + 8 ms, and handlers due meanwhile run.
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
    // A partial write still uses up its answer, but only a whole write gets that answer delivered.
    answers_.pop_front();
    if (sent == n)
        line_.DeliverPaced(line_.Elapsed() + answer.DelayMs, answer.Bytes, answer.PerByteMs);
}

void TFakePort::DiscardWaiting()
{
    if (open_)
        line_.DropArrived();
}

std::uint16_t TFakePort::BytesWaiting()
{
    return open_ ? line_.BytesWaiting() : 0;
}

std::uint16_t TFakePort::Read(std::uint8_t* dest, std::uint16_t n)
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
