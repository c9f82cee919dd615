/*
 * Paces the reading of the tool's bytes. Each time more bytes are found waiting, they become a
 * batch whose bytes fall due one byte time apart, queued behind the batches still on the line.
 * Seen records new arrivals, DueBy counts how many bytes have come over by a given time, Taken
 * consumes them from the front and moves each batch's first due time on, and NextDueNs gives the
 * loop its wake-up time.
 */
#include "PacedReader.h"

#include <algorithm>

// Ten bit times per byte in nanoseconds, truncated: 9600 baud gives 1041666.
TPacedReader::TPacedReader(int baud) : byteTimeNs_(10 * 1000000000LL / static_cast<std::int64_t>(baud)) {}

std::size_t TPacedReader::Known() const
{
    std::size_t known = 0;
    for (const TBatch& batch : batches_)
        known += batch.count;
    return known;
}

void TPacedReader::Seen(std::size_t waiting, std::int64_t nowNs)
{
    const std::size_t known = Known();
    if (waiting == known)
        return;
    std::size_t arrived = waiting - known;
    if (waiting < known) {
        batches_.clear();
        arrived = waiting;
    }
    // Behind the bytes still on the line, else one byte time from now.
    const std::int64_t firstDue = std::max(nowNs, batches_.empty() ? nowNs : lastDueNs_) + byteTimeNs_;
    batches_.push_back({arrived, firstDue});
    lastDueNs_ = firstDue + static_cast<std::int64_t>(arrived - 1) * byteTimeNs_;
}

std::size_t TPacedReader::DueBy(std::int64_t nowNs) const
{
    std::size_t due = 0;
    for (const TBatch& batch : batches_) {
        if (nowNs < batch.firstDueNs)
            break;
        // Whole byte times since the first byte was due, plus that first byte: 2.5 byte times
        // after firstDueNs gives 3.
        const auto done = static_cast<std::size_t>((nowNs - batch.firstDueNs) / byteTimeNs_ + 1);
        due += std::min(done, batch.count);
        if (done < batch.count)
            break;
    }
    return due;
}

std::int64_t TPacedReader::NextDueNs() const
{
    return batches_.empty() ? -1 : batches_.front().firstDueNs;
}

void TPacedReader::Taken(std::size_t n)
{
    while (n > 0 && !batches_.empty()) {
        TBatch& front = batches_.front();
        const std::size_t take = std::min(n, front.count);
        front.count -= take;
        front.firstDueNs += static_cast<std::int64_t>(take) * byteTimeNs_;
        n -= take;
        if (front.count == 0)
            batches_.pop_front();
    }
}

void TPacedReader::Clear()
{
    batches_.clear();
}
