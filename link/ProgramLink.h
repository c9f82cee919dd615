#pragma once

// The program's one serial link, and the names the window uses over it.
// It comes into being on first use and is never destroyed: a wait that is
// still running when the window closes the port meets a closed port, not a
// dead one.

#include "link/SerialLink.h"

TSerialLink& ProgramLink();

QSerialPort& hComm();
std::uint8_t& PortOpen();
TRxBuffer& RxBuffer();
std::uint16_t& MaxFrameLen();
void ClosePort();
