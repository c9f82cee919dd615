#pragma once

// The serial port the unit hangs on, on Qt SerialPort.
//
// Opening a port by path (tests, the simulated unit, the command-line tool):
//
//     QCoreApplication app(argc, argv);           // the port needs an event dispatcher
//     TLineSettings line;
//     line.PortText = "/dev/pts/7";               // or "com1".."com4", "/dev/ttyUSB0", "COM7"
//     line.BaudIndex = BaudIndexOf(115200);       // or the window's cbbaudrate index
//     line.StopBitIndex = 1;                      // one stop bit
//     line.ParityIndex = 0;                       // none
//     if (OpenPort(line, [](const QString& s) { std::puts(qPrintable(s)); })) { ... ClosePort(); }
//
// "com1".."com4" (any case) name the first four serial ports of the platform
// (COM1..COM4 on Windows, /dev/ttyS0..3 on Linux); any other text is the
// port's name or path, used unchanged.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QSerialPort;

inline constexpr char StatusOpenFailed[] = "Open serial failed";
inline constexpr char StatusSerialOpened[] = "Serial has opened";

// Where status texts go: the window's ShowStatus, or a printer in the tool.
using TStatusSink = std::function<void(const QString&)>;

// The serial panel's settings, read at the moment of opening.
struct TLineSettings {
    QString PortText;        // text of cb_com
    int BaudIndex = -1;      // selected entry of BaudRateTexts(); -1 = none
    int StopBitIndex = -1;   // 1 = one stop bit; anything else two
    int ParityIndex = -1;    // 0 none, 1 odd, 2 even; anything else leaves it as the port has it
    QString SwitchText = QStringLiteral("++++++"); // text of edSwitchChr
};

// "115200", "57600", ... "300": the entries of cbbaudrate, in order.
const QStringList& BaudRateTexts();
// Index of that rate in BaudRateTexts(), -1 when it is not there.
int BaudIndexOf(std::uint32_t baud);
// The device that a cb_com text opens.
QString PortDeviceName(const QString& portText);
// The serial ports the system reports now: (text that opens it, description).
QList<QPair<QString, QString>> SystemSerialPorts();

// The one port object of the program (hComm); it lives for the whole run.
QSerialPort& hComm();
// 1 while connected to the unit: set by Connect, cleared by Close serial.
extern std::uint8_t PortOpen;

// Opens the port exclusively and applies the line settings (8 data bits;
// flow control as the port layer sets it; both queues emptied). Shows
// "Serial has opened" and returns true; otherwise returns false, leaves no
// port open and shows "Open serial failed" (port missing or held by another
// program, no baud rate selected, or the port already open here, which stays
// open) or, when the settings cannot be applied, the system's error number
// alone.
bool OpenPort(const TLineSettings& settings, const TStatusSink& showStatus);
// Closes the port; nothing happens when it is closed.
void ClosePort();

// One synchronous write of n bytes; gives up after 100 x n + 100 ms (what was
// not sent by then is dropped). A closed port takes nothing.
void WritePort(const std::uint8_t* bytes, std::uint16_t n);
// Received bytes waiting; 0 when closed, 65535 when more are waiting.
std::uint16_t RxBytesWaiting();
// Reads up to n waiting bytes; the count read, 0 when closed or on failure.
std::uint16_t ReadPort(std::uint8_t* dest, std::uint16_t n);
// Drops every received byte waiting at the port.
void DiscardWaitingBytes();
// The six raw bytes that switch the unit into configuration mode: the first
// six characters of the text as Latin-1 bytes; a shorter text is followed by
// zero bytes up to six.
void SendSwitchCommand(const QString& switchText);
