#pragma once

// Frames as the unit writes them: head 0xAA, command, 16-bit little-endian
// total length, body, 8-bit additive checksum of everything before it, tail
// 0xBB. The unit's own encoder, kept apart from the tool's so that each checks
// the other on the wire.

#include <cstdint>
#include <vector>

constexpr std::uint8_t kFrameHead = 0xAA;
constexpr std::uint8_t kFrameTail = 0xBB;
constexpr std::size_t kFrameOverhead = 6;
constexpr std::size_t kMaxUnitFrameLength = 1500;

inline std::uint8_t UnitChecksum(const std::uint8_t* bytes, std::size_t count)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

inline std::vector<std::uint8_t> BuildUnitFrame(std::uint8_t command, const std::uint8_t* body, std::size_t bodyLength)
{
    const std::size_t length = bodyLength + kFrameOverhead;
    std::vector<std::uint8_t> frame;
    frame.reserve(length);
    frame.push_back(kFrameHead);
    frame.push_back(command);
    frame.push_back(static_cast<std::uint8_t>(length & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(length >> 8));
    frame.insert(frame.end(), body, body + bodyLength);
    frame.push_back(UnitChecksum(frame.data(), frame.size()));
    frame.push_back(kFrameTail);
    return frame;
}
