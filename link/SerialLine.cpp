#include "link/SerialLine.h"

#include "params/Latin1Text.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>
#include <cerrno>
#include <optional>

#ifdef Q_OS_WIN
#define NOMINMAX
#include <windows.h>
#endif

std::uint8_t PortOpen = 0;

namespace {

// Set when the open port vanished (USB adapter pulled, the other end of a
// pseudo-terminal gone). Qt then reports a read or resource error each time
// the port wakes the event loop, so the port is closed at the next call that
// uses it (not inside Qt's own notification) and reads as closed from then on.
bool PortLost = false;

constexpr int SwitchCommandLength = 6;
constexpr int WriteTimeoutPerByteMs = 100;
constexpr int WriteTimeoutConstantMs = 100;

// Qt SerialPort says that applying a setting failed, but not the system's
// error number; it is read right after the failing call returns.
void ClearSystemError()
{
#ifdef Q_OS_WIN
    SetLastError(0);
#else
    errno = 0;
#endif
}

long SystemError()
{
#ifdef Q_OS_WIN
    return static_cast<long>(GetLastError());
#else
    return errno;
#endif
}

// Applies the chosen line settings to the open port; nothing when all took
// effect, otherwise the system's error number of the setting that failed
// (which may be 0 when the port layer refused it without a system error).
std::optional<long> ApplyLineSettings(QSerialPort& port, const TLineSettings& settings)
{
    const qint32 baud = BaudRateTexts().at(settings.BaudIndex).toInt();
    const auto stopBits = settings.StopBitIndex == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop;
    static const QSerialPort::Parity parities[] = {
        QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity};
    const bool parityChosen = settings.ParityIndex >= 0 && settings.ParityIndex <= 2;

    ClearSystemError();
    bool ok = port.setBaudRate(baud) && port.setDataBits(QSerialPort::Data8)
        && port.setStopBits(stopBits)
        && (!parityChosen || port.setParity(parities[settings.ParityIndex]));
    if (ok)
        return std::nullopt;
    return SystemError();
}

} // namespace

const QStringList& BaudRateTexts()
{
    static const QStringList texts = {"115200", "57600", "38400", "19200", "9600",
                                      "4800",   "2400",  "1200",  "600",   "300"};
    return texts;
}

int BaudIndexOf(std::uint32_t baud)
{
    return static_cast<int>(BaudRateTexts().indexOf(QString::number(baud)));
}

QString PortDeviceName(const QString& portText)
{
    static const QStringList shortNames = {"com1", "com2", "com3", "com4"};
    const auto index = shortNames.indexOf(portText.toLower());
    if (index < 0)
        return portText;
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(index + 1);
#else
    return QStringLiteral("/dev/ttyS%1").arg(index);
#endif
}

QList<QPair<QString, QString>> SystemSerialPorts()
{
    QList<QPair<QString, QString>> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
        const QString name = info.portName();
#else
        const QString name = info.systemLocation();
#endif
        ports.append({name, info.description()});
    }
    return ports;
}

QSerialPort& hComm()
{
    // Never deleted: the port object lives for the whole run, so a wait that is
    // still running when the port is closed meets a closed port, not a dead one.
    static QSerialPort* const port = [] {
        auto* p = new QSerialPort;
        QObject::connect(p, &QSerialPort::errorOccurred, p, [](QSerialPort::SerialPortError e) {
            if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError)
                PortLost = true;
        });
        return p;
    }();
    return *port;
}

namespace {

bool PortUsable()
{
    QSerialPort& port = hComm();
    if (PortLost && port.isOpen())
        port.close();
    return port.isOpen();
}

} // namespace

bool OpenPort(const TLineSettings& settings, const TStatusSink& showStatus)
{
    QSerialPort& port = hComm();
    const bool baudChosen = settings.BaudIndex >= 0 && settings.BaudIndex < BaudRateTexts().size();
    if (PortUsable() || !baudChosen) {
        showStatus(QString::fromLatin1(StatusOpenFailed));
        return false;
    }
    // Qt applies the stored settings while opening; plain ones that any port
    // takes keep a refused setting from looking like a port that cannot open.
    port.setPortName(PortDeviceName(settings.PortText));
    port.setBaudRate(QSerialPort::Baud9600);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    PortLost = false;
    if (!port.open(QIODevice::ReadWrite)) {
        showStatus(QString::fromLatin1(StatusOpenFailed));
        return false;
    }
    if (const std::optional<long> error = ApplyLineSettings(port, settings)) {
        showStatus(QString::number(*error));
        port.close();
        return false;
    }
    port.clear(QSerialPort::AllDirections);
    port.clearError();
    showStatus(QString::fromLatin1(StatusSerialOpened));
    return true;
}

void ClosePort()
{
    QSerialPort& port = hComm();
    if (port.isOpen())
        port.close();
}

void WritePort(const std::uint8_t* bytes, std::uint16_t n)
{
    QSerialPort& port = hComm();
    if (!PortUsable() || n == 0)
        return;
    QDeadlineTimer deadline(WriteTimeoutPerByteMs * n + WriteTimeoutConstantMs);
    port.write(reinterpret_cast<const char*>(bytes), n);
    while (PortUsable() && port.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!port.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            break;
    }
    // A write that gave up is over: its rest must not go out later, in the
    // middle of another request.
    if (port.isOpen() && port.bytesToWrite() > 0)
        port.clear(QSerialPort::Output);
    port.clearError();
}

std::uint16_t RxBytesWaiting()
{
    QSerialPort& port = hComm();
    if (!PortUsable())
        return 0;
    // Moves what the driver holds into the port's buffer without waiting.
    port.waitForReadyRead(0);
    port.clearError();
    return static_cast<std::uint16_t>(std::min<qint64>(port.bytesAvailable(), 0xFFFF));
}

std::uint16_t ReadPort(std::uint8_t* dest, std::uint16_t n)
{
    QSerialPort& port = hComm();
    if (!PortUsable())
        return 0;
    const qint64 count = port.read(reinterpret_cast<char*>(dest), n);
    return static_cast<std::uint16_t>(std::max<qint64>(count, 0));
}

void DiscardWaitingBytes()
{
    if (!PortUsable())
        return;
    RxBytesWaiting();
    hComm().clear(QSerialPort::Input);
}

void SendSwitchCommand(const QString& switchText)
{
    QByteArray command = TextToLatin1(switchText, SwitchCommandLength);
    command.append(QByteArray(SwitchCommandLength - command.size() + 1, '\0'));
    WritePort(reinterpret_cast<const std::uint8_t*>(command.constData()), SwitchCommandLength);
}
