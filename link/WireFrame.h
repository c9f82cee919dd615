#pragma once

// One protocol frame, in both directions between the tool and the unit:
//
//   offset 0          head byte 0xAA
//   offset 1          command code (1..8)
//   offset 2..3       total length, head through tail, little-endian
//   offset 4..        body (length - 6 bytes; empty in a 6-byte frame)
//   offset length-2   FrameChecksum of bytes 0..length-3
//   offset length-1   tail byte 0xBB
//
// There is no escaping: 0xAA and 0xBB may occur anywhere in a body.

#include <QByteArray>

#include <cstdint>

struct TWireFrame {
    static constexpr std::uint8_t Head = 0xAA;
    static constexpr std::uint8_t Tail = 0xBB;
    static constexpr int CommandOffset = 1;
    static constexpr int LengthOffset = 2;
    static constexpr int BodyOffset = 4;
    // Bytes of a frame that are not body: head, command, length (2), checksum, tail.
    static constexpr int Overhead = 6;
    static constexpr int MinLength = Overhead;
    static constexpr int MaxBodyLength = 0xFFFF - Overhead;
    // Command codes a receiver accepts; 0 and anything above 8 is noise.
    static constexpr std::uint8_t FirstCommand = 1;
    static constexpr std::uint8_t LastCommand = 8;

    static constexpr bool IsKnownCommand(std::uint8_t command)
    {
        return command >= FirstCommand && command <= LastCommand;
    }

    // The length field of a frame that starts at p (at least 4 bytes readable).
    static std::uint16_t LengthAt(const std::uint8_t* p)
    {
        return static_cast<std::uint16_t>(p[LengthOffset] | (p[LengthOffset + 1] << 8));
    }
};

// Requests and their replies carry the same code.
constexpr std::uint8_t CmdConnect = 1;    // the unit's answer to the switch command
constexpr std::uint8_t CmdClose = 2;
constexpr std::uint8_t CmdGetParams = 3;
constexpr std::uint8_t CmdSetParams = 4;
constexpr std::uint8_t CmdGetInfo = 7;

// The switch command that puts the unit into configuration mode is no frame:
// six raw bytes.
constexpr int SwitchCommandLength = 6;

// Low 8 bits of the sum of the first n bytes; 0 for n = 0.
std::uint8_t FrameChecksum(const std::uint8_t* bytes, std::uint16_t n);

// Writes a whole frame of the given command and body into dest, which must hold
// bodyLength + 6 bytes. bodyLength is at most TWireFrame::MaxBodyLength.
// Returns the frame's length.
std::uint16_t BuildWireFrameInto(std::uint8_t* dest, std::uint8_t command,
                                 const std::uint8_t* body, std::uint16_t bodyLength);

// The same frame as a byte array (for the simulated unit and tests).
// An empty array when the body is longer than TWireFrame::MaxBodyLength.
QByteArray BuildWireFrame(std::uint8_t command, const QByteArray& body = QByteArray());

// A complete, valid frame found by the reply scanner: a view into the receive
// buffer, valid until the buffer is next scanned or reset. Empty = no frame.
struct TReplyFrame {
    const std::uint8_t* Bytes = nullptr;
    std::uint16_t Length = 0;

    explicit operator bool() const { return Bytes != nullptr; }
    std::uint8_t Command() const { return Bytes[TWireFrame::CommandOffset]; }
    const std::uint8_t* Body() const { return Bytes + TWireFrame::BodyOffset; }
    std::uint16_t BodyLength() const
    {
        return static_cast<std::uint16_t>(Length - TWireFrame::Overhead);
    }
};
