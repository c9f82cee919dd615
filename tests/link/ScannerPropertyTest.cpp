// Random frames buried in random noise, delivered in random pieces: the
// frames found must not depend on how the bytes were split on the way in.

#include "ScriptedLine.h"

#include "link/RxBuffer.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The bytes to scan, and the frames buried in them; when the noise holds no head byte, a
// whole-stream scan must find exactly those frames.
struct TStream {
    TBytes bytes;
    std::vector<TBytes> frames;   // buried in order
};

// noiseHasHead: whether the noise may hold the head byte 0xAA.
TStream MakeStream(std::mt19937& random, bool noiseHasHead)
{
    // Every draw comes from the one seeded generator, so a given seed always builds the same
    // streams.
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> frameCount(1, 8);
    std::uniform_int_distribution<int> noiseLength(0, 40);
    // The body length is capped so that a whole frame never exceeds 1024 bytes and always fits the
    // receive buffer.
    std::uniform_int_distribution<int> bodyLength(0, 1024 - TWireFrame::Overhead);
    std::uniform_int_distribution<int> command(TWireFrame::FirstCommand, TWireFrame::LastCommand);
    // Between 0 and 40 bytes of noise; a head byte is drawn again when the noise may not hold one,
    // so noise alone can't start a frame candidate.
    auto noise = [&] {
        TBytes bytes(static_cast<std::size_t>(noiseLength(random)));
        for (auto& b : bytes) {
            do
                b = static_cast<std::uint8_t>(byte(random));
            while (!noiseHasHead && b == TWireFrame::Head);
        }
        return bytes;
    };
    TStream stream;
    // One to eight frames, each after its own gap of noise, and a tail of noise after the last.
    const int frames = frameCount(random);
    for (int i = 0; i < frames; ++i) {
        const TBytes gap = noise();
        stream.bytes.insert(stream.bytes.end(), gap.begin(), gap.end());
        TBytes body(static_cast<std::size_t>(bodyLength(random)));
        for (auto& b : body)
            b = static_cast<std::uint8_t>(byte(random));
        const TBytes frame = Frame(static_cast<std::uint8_t>(command(random)), body);
        stream.bytes.insert(stream.bytes.end(), frame.begin(), frame.end());
        stream.frames.push_back(frame);
    }
    const TBytes tail = noise();
    stream.bytes.insert(stream.bytes.end(), tail.begin(), tail.end());
    return stream;
}

// Piece lengths that add up to the stream's length.
std::vector<std::size_t> Split(std::size_t total, std::size_t minPiece, std::size_t maxPiece,
                               std::mt19937& random)
{
    // The last piece is cut to what is left: a total of 10 with draws of 4, 4 and 4 gives pieces
    // 4, 4 and 2.
    std::uniform_int_distribution<std::size_t> piece(minPiece, maxPiece);
    std::vector<std::size_t> pieces;
    for (std::size_t done = 0; done < total;) {
        pieces.push_back(std::min(piece(random), total - done));
        done += pieces.back();
    }
    return pieces;
}

// stalled is set when the buffer filled up with no frame found, which noise holding a head byte
// and a large length can cause.
struct TFound {
    std::vector<TBytes> frames;
    bool stalled = false;
};

// Scans until every byte has been read and nothing more can be found; the
// pieces arrive one millisecond apart.
TFound ScanAll(const TBytes& stream, const std::vector<std::size_t>& pieces, int failEvery)
{
    // Piece i is delivered at i ms; failEvery is passed to the line unchanged, and is 0 for the
    // whole-stream reference scan.
    TScriptedLine line;
    line.failEvery = failEvery;
    std::size_t at = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        line.Deliver(i, TBytes(stream.begin() + at, stream.begin() + at + pieces[i]));
        at += pieces[i];
    }
    TRxBuffer rx;
    TFound found;
    // Ends after three scans in a row that find nothing once every byte has been read, so that
    // bytes still in the buffer are scanned to the end.
    for (int idle = 0; idle < 3;) {
        const TReplyFrame frame = ScanReply(rx, line, line);
        // The buffer's bookkeeping must hold after every scan, whether or not it found a frame.
        EXPECT_EQ(rx.RxWritePos, rx.RxStart + rx.RxCount);
        EXPECT_EQ(rx.RxFree, TRxBuffer::Size - rx.RxWritePos);
        if (frame) {
            EXPECT_GE(frame.Bytes, rx.RxData);
            EXPECT_LE(frame.Bytes + frame.Length, rx.RxData + TRxBuffer::Size);
            found.frames.emplace_back(frame.Bytes, frame.Bytes + frame.Length);
            idle = 0;
        } else if (rx.RxFree == 0) {
            found.stalled = true;
            break;
        } else if (line.AllRead()) {
            ++idle;
        } else {
            // Moves the line's clock on so that the next piece arrives.
            line.HandleEvents(1000);
        }
    }
    return found;
}

class ScannerProperty : public testing::TestWithParam<bool> {};

TEST_P(ScannerProperty, FramesFoundDoNotDependOnHowBytesArrive)
{
    const bool noiseHasHead = GetParam();
    // Fixed seeds make every run build the same 150 streams.
    std::mt19937 random(noiseHasHead ? 20261213 : 1213);
    for (int streamNo = 0; streamNo < 150; ++streamNo) {
        const TStream stream = MakeStream(random, noiseHasHead);
        // The whole stream delivered at once is the reference; it is checked against the buried
        // frames only when the noise can't make frames of its own.
        const TFound whole = ScanAll(stream.bytes, {stream.bytes.size()}, 0);
        if (!noiseHasHead) {
            ASSERT_FALSE(whole.stalled);
            ASSERT_EQ(whole.frames, stream.frames) << "stream " << streamNo;
        }
        std::vector<std::vector<std::size_t>> splits = {
            Split(stream.bytes.size(), 1, 1, random)};
        for (int i = 0; i < 12; ++i)
            splits.push_back(Split(stream.bytes.size(), 1, 64, random));
        for (std::size_t i = 0; i < splits.size(); ++i) {
            // Splits 2, 5, 8 and 11 get failEvery 5, 3, 6 and 4 in turn; all the others get 0.
            const int failEvery = i % 3 == 2 ? 3 + static_cast<int>(i % 5) : 0;
            const TFound split = ScanAll(stream.bytes, splits[i], failEvery);
            ASSERT_EQ(split.stalled, whole.stalled) << "stream " << streamNo << " split " << i;
            ASSERT_EQ(split.frames, whole.frames) << "stream " << streamNo << " split " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Noise, ScannerProperty, testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "NoiseWithHeadBytes" : "NoiseWithoutHeadBytes";
                         });

} // namespace
