/*
 * Paces the unit's replies onto the pseudo-terminal. Queue stamps each block with the due time of
 * its first byte, placed behind the previous block. WriteDue writes whatever whole chunks are due
 * and calls the block's hook once the block is fully written. NextDueNs tells the event loop when
 * to wake, and a full or failing write pauses writing until retryAtNs_.
 */
#include "PacedWriter.h"

#include "SimClock.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {
// After a write that took nothing or failed, writing pauses for 2 ms.
constexpr std::int64_t kFullRetryNs = 2000000;
}

TPacedWriter::TPacedWriter(int baud, int chunk)
    : byteTimeNs_(10 * 1000000000LL / static_cast<std::int64_t>(baud)), chunk_(static_cast<std::size_t>(std::max(1, chunk)))
{
}

std::size_t TPacedWriter::ChunkEnd(const TBlock& block) const
{
    // With chunk 4, 5 bytes sent and 10 in the block: min(10, (5/4 + 1) * 4) = 8.
    return std::min(block.bytes.size(), (block.sent / chunk_ + 1) * chunk_);
}

void TPacedWriter::Queue(std::vector<std::uint8_t> bytes, std::int64_t notBeforeNs, std::int64_t gapNs, TSentHook onSent)
{
    if (bytes.empty())
        return;
    TBlock block;
    // The first byte's stop bit ends one byte time after the line is free.
    block.firstDueNs = std::max(lineFreeNs_ + gapNs, notBeforeNs) + byteTimeNs_;
    block.bytes = std::move(bytes);
    block.onSent = std::move(onSent);
    // The next block queues behind this block's last byte.
    lineFreeNs_ = block.DueNs(block.bytes.size() - 1, byteTimeNs_);
    blocks_.push_back(std::move(block));
}

std::int64_t TPacedWriter::NextDueNs() const
{
    if (blocks_.empty())
        return -1;
    const TBlock& block = blocks_.front();
    return std::max(block.DueNs(ChunkEnd(block) - 1, byteTimeNs_), retryAtNs_);
}

void TPacedWriter::WriteDue(int fd, std::int64_t nowNs)
{
    if (nowNs < retryAtNs_)
        return;
    while (!blocks_.empty()) {
        TBlock& block = blocks_.front();
        // A chunk goes over whole once its last byte is due, as a receiver's
        // FIFO or a USB adapter hands bytes on.
        std::size_t dueCount = 0;
        // Grows the write chunk by chunk while each chunk's last byte is due; with chunk 1, every
        // due byte goes out in one write.
        for (std::size_t end = ChunkEnd(block); block.DueNs(end - 1, byteTimeNs_) <= nowNs;
             end = std::min(block.bytes.size(), end + chunk_)) {
            dueCount = end - block.sent;
            if (end == block.bytes.size())
                break;
        }
        if (dueCount == 0)
            return;
        // Taken just before the write, so a reader's latency is never understated.
        const std::int64_t writeNs = MonotonicNs();
        const ssize_t written = write(fd, block.bytes.data() + block.sent, dueCount);
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            retryAtNs_ = nowNs + kFullRetryNs;
            return;
        }
        if (block.firstWrittenNs < 0)
            block.firstWrittenNs = writeNs;
        block.sent += static_cast<std::size_t>(written);
        // A partial write leaves the rest of the block for a later call.
        if (block.sent < block.bytes.size())
            return;
        // Moved out before pop_front, so the hook runs with the block already off the queue.
        TBlock done = std::move(block);
        blocks_.pop_front();
        if (done.onSent)
            done.onSent(done.firstWrittenNs, writeNs);
    }
}

void TPacedWriter::Clear()
{
    blocks_.clear();
    lineFreeNs_ = 0;
    retryAtNs_ = 0;
}
