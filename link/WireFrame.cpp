/*
 * Builds wire frames and computes their byte-sum checksum. The array form sizes a buffer and fills
 * it through BuildWireFrameInto.
 */
#include "link/WireFrame.h"


#include <cstring>

std::uint8_t FrameChecksum(const std::uint8_t* bytes, std::uint16_t n)
{
    std::uint8_t sum = 0;
    for (std::uint16_t i = 0; i < n; ++i)
        sum = static_cast<std::uint8_t>(sum + bytes[i]);
    return sum;
}

std::uint16_t BuildWireFrameInto(std::uint8_t* dest, std::uint8_t command,
                                 const std::uint8_t* body, std::uint16_t bodyLength)
{
    // For example, a 2-byte body gives a length of 8, stored low byte first as 08 00.
    const auto length = static_cast<std::uint16_t>(bodyLength + TWireFrame::Overhead);
    dest[0] = TWireFrame::Head;
    dest[TWireFrame::CommandOffset] = command;
    dest[TWireFrame::LengthOffset] = static_cast<std::uint8_t>(length & 0xFF);
    dest[TWireFrame::LengthOffset + 1] = static_cast<std::uint8_t>(length >> 8);
    if (bodyLength > 0)
        std::memcpy(dest + TWireFrame::BodyOffset, body, bodyLength);
    // The checksum is written last, once the head, command, length and body are in place, because
    // it covers all of them.
    dest[length - 2] = FrameChecksum(dest, static_cast<std::uint16_t>(length - 2));
    dest[length - 1] = TWireFrame::Tail;
    return length;
}

QByteArray BuildWireFrame(std::uint8_t command, const QByteArray& body)
{
    // Bodies over the limit yield an empty array, since their length would not fit the 16-bit
    // field.
    if (body.size() > TWireFrame::MaxBodyLength)
        return QByteArray();
    QByteArray frame(body.size() + TWireFrame::Overhead, '\0');
    BuildWireFrameInto(reinterpret_cast<std::uint8_t*>(frame.data()), command,
                       reinterpret_cast<const std::uint8_t*>(body.constData()),
                       static_cast<std::uint16_t>(body.size()));
    return frame;
}
