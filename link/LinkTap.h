#pragma once

// An observer of what passes over one link: every write, every read, every
// frame the scanner takes, every byte it drops and why, and every reply
// wait's start and end. A link has none unless one is attached
// (TByteSource::Tap); then each of these points costs one test of a pointer.
// Times are the link clock's milliseconds.

#include <cstdint>
#include <string>

// Why the scanner dropped bytes.
enum class TDropReason : std::uint8_t {
    NoHead,          // the byte is not a head byte
    BadLength,       // a head byte whose length field is below 6 or above the limit
    UnknownCommand,  // a head byte whose command byte is 0 or above 8
    BadChecksum,     // a head byte whose frame's checksum is wrong
    BadTail,         // a head byte whose frame ends without a tail byte
    Silence,         // bytes left when a wait timed out: what they began never ended
};

// How a reply wait ended.
enum class TWaitEnd : std::uint8_t {
    FrameTaken,   // its frame came
    TimedOut,     // its time ran out
    Stopped,      // the exchange was told to stop (Cancel, the window closing, a signal)
    PortGone,     // the port disappeared or the connection to it ended
};

class TLinkTap {
public:
    virtual ~TLinkTap() = default;

    // n bytes handed to the port in one write.
    virtual void Written(std::uint32_t ms, const std::uint8_t* bytes, std::uint16_t n) = 0;
    // n bytes read from the port into the receive buffer.
    virtual void Received(std::uint32_t ms, const std::uint8_t* bytes, std::uint16_t n) = 0;
    // A whole valid frame taken from the receive buffer.
    virtual void FrameTaken(std::uint32_t ms, const std::uint8_t* frame, std::uint16_t length) = 0;
    // count bytes dropped from the front of the unread ones; available bytes
    // (at least count) are readable from bytes on, for telling what they began.
    virtual void Dropped(std::uint32_t ms, const std::uint8_t* bytes, std::uint16_t count,
                         std::uint16_t available, TDropReason why) = 0;
    // A wait for a frame of that command, with its limit in seconds.
    virtual void WaitStarted(std::uint32_t ms, std::uint8_t command, std::uint32_t seconds) = 0;
    // The wait's end and why.
    virtual void WaitEnded(std::uint32_t ms, std::uint8_t command, TWaitEnd end) = 0;
    // A command of the protocol under the frames (telnet on an RFC 2217
    // connection), sent or received, in words; these bytes are never frame bytes.
    virtual void Negotiated(std::uint32_t /*ms*/, bool /*sent*/, const std::string& /*what*/) {}
};
