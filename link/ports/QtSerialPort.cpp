#include "link/ports/QtSerialPort.h"

#include "platform/System.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QSerialPortInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// Applies the chosen line settings to the open port; nothing when all took
// effect, otherwise the system's error number of the setting that failed
// (which may be 0 when the port layer refused it without a system error).
std::optional<long> ApplyLineSettings(QSerialPort& port, const TLineSettings& settings)
{
    const auto stopBits = settings.StopBits == TStopBits::One ? QSerialPort::OneStop : QSerialPort::TwoStop;
    // Qt SerialPort says that applying a setting failed, but not the
    // system's error number; it is read right after the failing call.
    ClearSystemError();
    bool ok = port.setBaudRate(static_cast<qint32>(settings.Baud)) && port.setDataBits(QSerialPort::Data8)
        && port.setStopBits(stopBits);
    switch (settings.Parity) {
    case TParity::None:
        ok = ok && port.setParity(QSerialPort::NoParity);
        break;
    case TParity::Odd:
        ok = ok && port.setParity(QSerialPort::OddParity);
        break;
    case TParity::Even:
        ok = ok && port.setParity(QSerialPort::EvenParity);
        break;
    case TParity::AsThePortHasIt:
        break;
    }
    if (ok)
        return std::nullopt;
    return LastSystemError();
}

TReasonKind ReasonOf(TPortAccess access)
{
    switch (access) {
    case TPortAccess::Usable:
    case TPortAccess::Unknown:
        break;
    case TPortAccess::NoSuchPort:
        return TReasonKind::NoSuchPort;
    case TPortAccess::NoPermission:
        return TReasonKind::NoPermission;
    case TPortAccess::Busy:
        return TReasonKind::PortBusy;
    }
    return TReasonKind::OpenFailed;
}

// Qt reports a port that another program holds (its lock file, its
// exclusive use) as a permission error, like a port the user may not use:
// the system is asked which it is.
TReason OpenFailure(QSerialPort::SerialPortError error, const QString& device)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return TReason{TReasonKind::NoSuchPort};
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError: {
        TReason reason{ReasonOf(PortOpenFailure(device))};
        if (reason.Kind == TReasonKind::NoPermission)
            reason.Group = PortGroupToJoin(device);
        return reason;
    }
    default:
        return TReason{TReasonKind::OpenFailed};
    }
}

bool KnownBaudRate(std::uint32_t baud)
{
    const std::vector<std::uint32_t>& rates = BaudRates();
    return std::find(rates.begin(), rates.end(), baud) != rates.end();
}

} // namespace

TQtSerialPort::TQtSerialPort()
{
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_, [this](QSerialPort::SerialPortError e) {
        if (lost_ || (e != QSerialPort::ResourceError && e != QSerialPort::ReadError))
            return;
        lost_ = true;
        // Told from the event loop: the one told may close the port.
        QTimer::singleShot(0, &port_, [this] { TellLost(); });
    });
}

TQtSerialPort::~TQtSerialPort() = default;

bool TQtSerialPort::IsOpen()
{
    if (lost_ && port_.isOpen())
        port_.close();
    return port_.isOpen();
}

TOpenResult TQtSerialPort::Open(const TLineSettings& settings)
{
    if (IsOpen())
        return Failure(TReason{TReasonKind::PortBusy});
    if (!KnownBaudRate(settings.Baud))
        return Failure(TReason{TReasonKind::OpenFailed});
    // Qt applies the stored settings while opening; plain ones that any port
    // takes keep a refused setting from looking like a port that cannot open.
    port_.setPortName(PortDeviceName(settings.PortText));
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    lost_ = false;
    const QString device = PortDevicePath(PortDeviceName(settings.PortText));
    // A superuser passes another program's exclusive use of the port; two
    // programs would then take each other's bytes.
    if (PortHeldElsewhere(device) == TPortAccess::Busy)
        return Failure(TReason{TReasonKind::PortBusy});
    if (!port_.open(QIODevice::ReadWrite)) {
        const TReason failure = OpenFailure(port_.error(), device);
        port_.clearError();
        return Failure(failure);
    }
    if (const std::optional<long> error = ApplyLineSettings(port_, settings)) {
        port_.close();
        TReason refused{TReasonKind::SettingRefused};
        refused.SystemError = *error;
        return Failure(refused);
    }
    port_.clear(QSerialPort::AllDirections);
    port_.clearError();
    return {};
}

void TQtSerialPort::Close()
{
    if (port_.isOpen())
        port_.close();
}

void TQtSerialPort::Write(const std::uint8_t* bytes, std::uint16_t n)
{
    if (!IsOpen() || n == 0)
        return;
    port_.write(reinterpret_cast<const char*>(bytes), n);
    const std::uint32_t left = FollowWrite(
        n,
        [this] {
            port_.flush();
            return static_cast<std::uint32_t>(port_.bytesToWrite()) + DriverOutputQueue();
        },
        [this](std::uint32_t ms) { events_.Sleep(ms); });
    // A write that gave up is over: its rest must not go out later, in the
    // middle of another request.
    if (port_.isOpen() && left > 0)
        port_.clear(QSerialPort::Output);
    port_.clearError();
}

std::uint32_t TQtSerialPort::DriverOutputQueue()
{
    return port_.isOpen() ? ::DriverOutputQueue(PortHandleValue(port_.handle())) : 0;
}

std::uint16_t TQtSerialPort::BytesWaiting()
{
    if (!IsOpen())
        return 0;
    // The port's notifier moves what the driver holds into the port's buffer
    // whenever the events are handled, which every wait does before it
    // scans; without an event loop it is moved here, without waiting.
    if (QAbstractEventDispatcher::instance() == nullptr)
        port_.waitForReadyRead(0);
    return static_cast<std::uint16_t>(std::min<qint64>(port_.bytesAvailable(), 0xFFFF));
}

std::uint16_t TQtSerialPort::Read(std::uint8_t* dest, std::uint16_t n)
{
    if (!IsOpen())
        return 0;
    const qint64 count = port_.read(reinterpret_cast<char*>(dest), n);
    return static_cast<std::uint16_t>(std::max<qint64>(count, 0));
}

void TQtSerialPort::DiscardWaiting()
{
    if (!IsOpen())
        return;
    BytesWaiting();
    port_.clear(QSerialPort::Input);
}

void TQtSerialPort::WaitForBytes(std::uint32_t ms) { events_.WaitForBytes(ms); }

void TQtSerialPort::HandleEvents(std::uint32_t ms) { events_.HandleEvents(ms); }

std::uint32_t TQtSerialPort::FrameGapLimitMs()
{
    return FrameGapLimitForBaud(static_cast<std::uint32_t>(port_.baudRate()));
}

std::uint32_t TQtSerialPort::NowMs() { return clock_.NowMs(); }

qintptr TQtSerialPort::NativeHandle() { return port_.isOpen() ? PortHandleValue(port_.handle()) : -1; }

std::uint32_t TQtSerialPort::LineBaud()
{
    return port_.isOpen() ? static_cast<std::uint32_t>(port_.baudRate()) : 0;
}

QList<QPair<QString, QString>> SystemSerialPorts()
{
    QList<QPair<QString, QString>> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.append({PortListName(info.portName(), info.systemLocation()), info.description()});
    }
    return ports;
}

std::unique_ptr<TPort> MakeSerialPort() { return std::make_unique<TQtSerialPort>(); }
