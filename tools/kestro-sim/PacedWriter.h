#pragma once

// Sends the unit's bytes at the pace of a real serial line: every byte takes
// 10 bit times (start bit, 8 data bits, stop bit), bytes follow each other
// back to back, and a byte is handed to the pseudo-terminal when its stop bit
// would have ended on the wire.

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class TPacedWriter {
public:
    // Called once the last byte of a queued block has been written, with the
    // times the first and the last of its bytes were written.
    using TSentHook = std::function<void(std::int64_t firstWrittenNs, std::int64_t lastWrittenNs)>;

    // Bytes go over in chunks of that many (1: each byte when it is due).
    explicit TPacedWriter(int baud, int chunk = 1);

    // Queues a block to go on the line after everything queued before it,
    // with the line quiet for at least gapNs in between, and not before
    // notBeforeNs.
    void Queue(std::vector<std::uint8_t> bytes, std::int64_t notBeforeNs, std::int64_t gapNs = 0, TSentHook onSent = {});
    // Time the next byte is due, or -1 when nothing is queued.
    std::int64_t NextDueNs() const;
    // Writes every byte that is due by nowNs.
    void WriteDue(int fd, std::int64_t nowNs);
    // Forgets everything queued (the port was unplugged).
    void Clear();

    std::int64_t ByteTimeNs() const { return byteTimeNs_; }

private:
    struct TBlock {
        std::vector<std::uint8_t> bytes;
        std::size_t sent = 0;
        std::int64_t firstDueNs = 0;
        std::int64_t firstWrittenNs = -1;
        TSentHook onSent;
        std::int64_t DueNs(std::size_t index, std::int64_t byteTime) const
        {
            return firstDueNs + static_cast<std::int64_t>(index) * byteTime;
        }
    };

    // Where the chunk that holds the block's next byte ends (exclusive).
    std::size_t ChunkEnd(const TBlock& block) const;

    std::int64_t byteTimeNs_;
    std::size_t chunk_;
    std::int64_t lineFreeNs_ = 0;
    // While the pseudo-terminal is full, retry a little later instead of spinning.
    std::int64_t retryAtNs_ = 0;
    std::deque<TBlock> blocks_;
};
