#pragma once

// Takes the tool's bytes no faster than a unit's serial port receives them:
// each byte takes 10 bit times on the line from when it was sent or, when it
// had to queue behind another, from the end of that one. An idle line banks
// nothing: the first byte after a quiet spell still takes its byte time.
//
// The reader cannot see when the tool wrote a byte, only when it finds it
// waiting; that is taken as the time it went on the line, which is never
// earlier than the truth, so the bytes are never taken too early.

#include <cstddef>
#include <cstdint>
#include <deque>

class TPacedReader {
public:
    explicit TPacedReader(int baud);

    // `waiting` bytes wait to be taken at nowNs; those beyond the ones
    // already known arrived now. Fewer than known: the waiting bytes were
    // thrown away, and the ones still there count as arrived now.
    void Seen(std::size_t waiting, std::int64_t nowNs);
    // How many of the known bytes the line has brought by nowNs.
    std::size_t DueBy(std::int64_t nowNs) const;
    // When the next known byte has come over the line, or -1 when none is known.
    std::int64_t NextDueNs() const;
    // The first n known bytes were taken.
    void Taken(std::size_t n);
    // Forgets every byte known (the port was unplugged).
    void Clear();

    std::int64_t ByteTimeNs() const { return byteTimeNs_; }

private:
    // Bytes found waiting at one time, coming over the line back to back.
    struct TBatch {
        std::size_t count;
        std::int64_t firstDueNs;
    };

    std::size_t Known() const;

    std::int64_t byteTimeNs_;
    std::deque<TBatch> batches_;
    // When the last known byte has come over the line.
    std::int64_t lastDueNs_ = 0;
};
