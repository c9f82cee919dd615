#include "link/SerialLink.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <optional>

#ifdef Q_OS_WIN
#define NOMINMAX
#include <windows.h>
#endif

namespace {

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
    const auto stopBits = settings.StopBits == TStopBits::One ? QSerialPort::OneStop : QSerialPort::TwoStop;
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
    return SystemError();
}

// Qt reports a port that another program holds locked as a permission error.
TOpenOutcome OpenFailure(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return TOpenOutcome::NoSuchPort;
    case QSerialPort::PermissionError:
        return TOpenOutcome::NoPermission;
    case QSerialPort::OpenError:
        return TOpenOutcome::Busy;
    default:
        return TOpenOutcome::Other;
    }
}

bool KnownBaudRate(std::uint32_t baud)
{
    const std::vector<std::uint32_t>& rates = BaudRates();
    return std::find(rates.begin(), rates.end(), baud) != rates.end();
}

} // namespace

TSerialLink::TSerialLink()
{
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_, [this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError)
            lost_ = true;
    });
}

TSerialLink::~TSerialLink() = default;

bool TSerialLink::IsOpen()
{
    if (lost_ && port_.isOpen())
        port_.close();
    return port_.isOpen();
}

TOpenResult TSerialLink::Open(const TLineSettings& settings)
{
    if (IsOpen())
        return {TOpenOutcome::Busy};
    if (!KnownBaudRate(settings.Baud))
        return {TOpenOutcome::Other};
    // Qt applies the stored settings while opening; plain ones that any port
    // takes keep a refused setting from looking like a port that cannot open.
    port_.setPortName(PortDeviceName(settings.PortText));
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    lost_ = false;
    if (!port_.open(QIODevice::ReadWrite)) {
        const TOpenOutcome outcome = OpenFailure(port_.error());
        port_.clearError();
        return {outcome};
    }
    if (const std::optional<long> error = ApplyLineSettings(port_, settings)) {
        port_.close();
        return {TOpenOutcome::SettingRefused, *error};
    }
    port_.clear(QSerialPort::AllDirections);
    port_.clearError();
    return {TOpenOutcome::Opened};
}

void TSerialLink::Close()
{
    if (port_.isOpen())
        port_.close();
}

void TSerialLink::Write(const std::uint8_t* bytes, std::uint16_t n)
{
    if (!IsOpen() || n == 0)
        return;
    QDeadlineTimer deadline(WriteTimeoutPerByteMs * n + WriteTimeoutConstantMs);
    port_.write(reinterpret_cast<const char*>(bytes), n);
    while (IsOpen() && port_.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!port_.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            break;
    }
    // A write that gave up is over: its rest must not go out later, in the
    // middle of another request.
    if (port_.isOpen() && port_.bytesToWrite() > 0)
        port_.clear(QSerialPort::Output);
    port_.clearError();
}

std::uint16_t TSerialLink::BytesWaiting()
{
    if (!IsOpen())
        return 0;
    // Moves what the driver holds into the port's buffer without waiting.
    port_.waitForReadyRead(0);
    port_.clearError();
    return static_cast<std::uint16_t>(std::min<qint64>(port_.bytesAvailable(), 0xFFFF));
}

std::uint16_t TSerialLink::Read(std::uint8_t* dest, std::uint16_t n)
{
    if (!IsOpen())
        return 0;
    const qint64 count = port_.read(reinterpret_cast<char*>(dest), n);
    return static_cast<std::uint16_t>(std::max<qint64>(count, 0));
}

void TSerialLink::DiscardWaiting()
{
    if (!IsOpen())
        return;
    BytesWaiting();
    port_.clear(QSerialPort::Input);
}

// Sleeps in the event dispatcher until an event is handled (the port's
// ready-read among them) or ms have passed. Not a nested QEventLoop::exec:
// once the application has been asked to quit, exec returns at once and the
// wait would spin.
void TSerialLink::SleepForEvents(std::uint32_t ms, QEventLoop::ProcessEventsFlags flags)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) {
        // A vanished port makes this return at once, once: the next use of
        // the port closes it, and later sleeps are plain ones.
        if (port_.isOpen())
            port_.waitForReadyRead(static_cast<int>(ms));
        else
            QThread::msleep(ms);
        return;
    }
    if (!wakeUp_) {
        wakeUp_ = std::make_unique<QTimer>();
        wakeUp_->setSingleShot(true);
        wakeUp_->setTimerType(Qt::PreciseTimer);
    }
    wakeUp_->start(static_cast<int>(ms));
    dispatcher->processEvents(flags | QEventLoop::WaitForMoreEvents);
    wakeUp_->stop();
}

void TSerialLink::WaitForBytes(std::uint32_t ms)
{
    SleepForEvents(ms, QEventLoop::ExcludeUserInputEvents);
}

void TSerialLink::HandleEvents(std::uint32_t ms)
{
    if (ms > 0) {
        SleepForEvents(ms, QEventLoop::AllEvents);
    } else if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->processEvents(QEventLoop::AllEvents);
    }
}

std::uint32_t TSerialLink::FrameGapLimitMs()
{
    return FrameGapLimitForBaud(static_cast<std::uint32_t>(port_.baudRate()));
}

std::uint32_t TSerialLink::NowMs() { return clock_.NowMs(); }
