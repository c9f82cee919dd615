#pragma once

// The receive buffer, the reply scanner and the reply wait.
//
// The scanner moves waiting bytes into the buffer and picks out the next
// complete, valid frame, stepping over anything else one byte at a time.
// What it guarantees for any bytes at all, noise included:
//  - it reads and writes only inside RxData and allocates nothing;
//  - RxWritePos == RxStart + RxCount and RxFree == 1024 - RxWritePos hold
//    after every call;
//  - a frame it returns lies wholly in the unread bytes it was found in: head
//    0xAA, command 1..8, length 6..MaxFrameLen, checksum and tail byte right;
//  - the frames it finds depend only on the bytes received, not on how they
//    were split into pieces on the way in. A length field from 1025 to
//    MaxFrameLen can never fit the buffer: the scanner then finds nothing
//    until the buffer is reset.
//
// Every exchange resets the buffer, sends its request and waits with
// WaitReply. While a wait sleeps the window handles its events, so another
// handler may run in its midst; no frame position is held across that.

#include "link/ByteSource.h"
#include "link/WireFrame.h"

#include <cstdint>

constexpr std::uint16_t DefaultMaxFrameLen = 1500;

struct TRxBuffer {
    static constexpr std::uint16_t Size = 1024;
    // Dropping bytes one at a time moves the unread bytes to the front at
    // most once per this many dropped bytes.
    static constexpr std::uint16_t CompactAfter = 100;

    std::uint8_t RxData[Size];
    std::uint16_t RxCount = 0;      // unread bytes
    std::uint16_t RxStart = 0;      // index of the first unread byte
    std::uint16_t RxWritePos = 0;   // where the next received byte goes
    std::uint16_t RxFree = Size;    // free bytes from RxWritePos to the end
    // When bytes last came in (clock milliseconds): a frame that has begun is
    // given up once its next byte is later than the source's gap limit.
    std::uint32_t RxLastByteMs = 0;
    // The largest frame length the scanner accepts.
    std::uint16_t MaxFrameLen = DefaultMaxFrameLen;
    // Bytes the scanner and the wait have dropped (noise, bad frames, frames
    // of other commands) since the exchange step began; it tells why a wait
    // found nothing.
    std::uint32_t Dropped = 0;

    // Empties the buffer (the bytes themselves stay).
    void Reset();
    // Moves the unread bytes to the front of RxData.
    void Compact();
    // Drops k unread bytes from the front, first compacting when RxStart has
    // reached 100 or k is more than 100.
    void Skip(std::uint16_t k);
};

// The time limit of a wait, and how far a scan may go past it.
struct TScanBound {
    std::uint32_t StartMs;
    std::uint32_t LimitMs;
    std::uint32_t Baud;   // 0: not known, taken as the slowest line speed

    bool PastLimit(std::uint32_t now) const;
    // The process was stopped for ms: that time does not count against the
    // limit (the bytes that came meanwhile are there, unread).
    void Stalled(std::uint32_t ms);
    std::uint32_t LimitEndMs() const;
    // The wait never goes past this: a line that keeps sending frame heads
    // that never make a frame cannot hold it for ever.
    std::uint32_t HardEndMs() const;
};

// The next valid frame among the buffered and waiting bytes, or an empty view.
// Once a frame's first six bytes are in, the scan stays with it until it is
// taken or dropped, or until no byte has come for source.FrameGapLimitMs().
// Past the bound's limit it stays only while the frame can still arrive at
// the line speed (twice its missing bytes' line time and the gap limit) and
// never past the bound's hard end. Without a bound it waits as long as bytes come.
// Whatever has arrived is examined before the limit is judged, and a sleep
// the process overran by more than the gap limit (it was stopped) is moved
// out of the bound and of the silence.
TReplyFrame ScanReply(TRxBuffer& rx, TByteSource& source, TClock& clock, TScanBound* bound = nullptr);

// The first frame of that command found within the time limit, or an empty
// view. Frames of other commands are taken and dropped. The limit is tested
// after each scan that did not give the frame: the wait ends once more than
// seconds x 1000 ms have passed, but a frame that has begun to arrive by then
// is still read to its end while it can arrive at the line speed (TScanBound).
TReplyFrame WaitReply(TRxBuffer& rx, TByteSource& source, TClock& clock,
                      std::uint8_t command, std::uint32_t seconds);

// A reply that has begun to arrive at the front of the buffer: its bytes in
// so far and its length; Length 0 when none has begun.
struct TArrivingFrame {
    std::uint32_t Got = 0;
    std::uint32_t Length = 0;
};
TArrivingFrame ArrivingFrame(const TRxBuffer& rx);
