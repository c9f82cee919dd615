#pragma once

// One link to one unit: a port, its receive buffer and whether the unit is
// connected. The exchange steps run on a link; reading goes through the
// byte-source seam and the link's clock, writing through Write, so the same
// steps run on a serial port (TSerialLink) and on a scripted line in tests.

#include "link/ByteSource.h"
#include "link/RxBuffer.h"
#include "link/SerialLine.h"

#include <cstdint>

class TLink : public TByteSource, public TClock {
public:
    // Opens the port exclusively with the line settings (8 data bits; both
    // queues emptied). Nothing is opened anew while the port is open.
    virtual TOpenResult Open(const TLineSettings& settings) = 0;
    // Closes the port; nothing happens when it is closed.
    virtual void Close() = 0;
    // Whether the port is open and usable; a port found lost is closed here.
    virtual bool IsOpen() = 0;
    // One synchronous write of n bytes; a closed port takes nothing. What
    // could not be sent in time is dropped, never sent later.
    virtual void Write(const std::uint8_t* bytes, std::uint16_t n) = 0;
    // Drops every received byte waiting at the port.
    virtual void DiscardWaiting() = 0;

    // The received bytes not yet taken by an exchange, and the scanner's limit.
    TRxBuffer RxBuffer;
    // 1 while connected to the unit: set by Connect, cleared by Close serial.
    std::uint8_t PortOpen = 0;
};
