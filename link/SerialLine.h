#pragma once

// The serial line's settings, the names that open a port, and what opening
// one gave.
//
// Opening a port by path (tests, the simulated unit, the command-line tool):
//
//     QCoreApplication app(argc, argv);           // the port needs an event dispatcher
//     TLink link;
//     TLineSettings line;
//     line.PortText = "/dev/pts/7";               // or "com1".."com4", "/dev/ttyUSB0", "COM7"
//     line.Baud = 115200;                         // one of BaudRates()
//     line.StopBits = TStopBits::One;
//     line.Parity = TParity::None;
//     if (link.Open(line)) { ... link.Close(); }
//
// "com1".."com4" (any case) name the first four serial ports of the platform
// (COM1..COM4 on Windows, /dev/ttyS0..3 on Linux); any other text is the
// port's name or path, used unchanged.

#include "link/FailureReason.h"
#include "platform/Result.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// A status text in the window's language (as written where no translation is
// installed: kestro-cli and kestro-sim speak English).
QString StatusShown(const char* status);

inline constexpr char StatusOpenFailed[] = QT_TRANSLATE_NOOP("Status", "Open serial failed");
inline constexpr char StatusSerialOpened[] = QT_TRANSLATE_NOOP("Status", "Serial has opened");

// Where status texts go: the window's ShowStatus, or a printer in the tool.
using TStatusSink = std::function<void(const QString&)>;

enum class TStopBits { One, Two };
enum class TParity {
    None,
    Odd,
    Even,
    AsThePortHasIt,   // left as the port has it
};

// The line settings, read at the moment of opening.
struct TLineSettings {
    QString PortText;
    std::uint32_t Baud = 0;                   // bits per second, one of BaudRates(); 0 = none chosen
    TStopBits StopBits = TStopBits::Two;
    TParity Parity = TParity::AsThePortHasIt;
    QString SwitchText = QStringLiteral("++++++");
};

// The line speeds a unit takes, fastest first: 115200, 57600, ... 300 (the
// field list's table of line speeds).
const std::vector<std::uint32_t>& BaudRates();
// Whether a unit takes that line speed (one of BaudRates()).
bool IsLineSpeed(std::uint32_t baud);
// The line settings the serial panel starts with and the command line uses
// where none are given: com1, 115200 bit/s, one stop bit, no parity, the
// switch command "++++++".
TLineSettings DefaultLineSettings();
// The device that a port text opens.
QString PortDeviceName(const QString& portText);
// The serial ports the system reports now: (text that opens it, description).
QList<QPair<QString, QString>> SystemSerialPorts();

// What opening a port gave: nothing, or why it failed (NoSuchPort,
// NoPermission with the group to join, PortBusy, SettingRefused with the
// system's error number, OpenFailed, or a remote port's reason).
using TOpenResult = TResult<void, TReason>;

// "Serial has opened", the system error number alone for a refused setting,
// "Open serial failed" otherwise.
QString StatusText(const TOpenResult& result);
