#include "link/ProgramLink.h"

TSerialLink& ProgramLink()
{
    // Never deleted: it lives for the whole run (see the header).
    static TSerialLink* const link = new TSerialLink;
    return *link;
}

QSerialPort& hComm() { return ProgramLink().Port(); }
std::uint8_t& PortOpen() { return ProgramLink().PortOpen; }
TRxBuffer& RxBuffer() { return ProgramLink().RxBuffer; }
std::uint16_t& MaxFrameLen() { return ProgramLink().RxBuffer.MaxFrameLen; }
void ClosePort() { ProgramLink().Close(); }
