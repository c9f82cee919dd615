#include "link/SerialLink.h"

#include "platform/System.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

constexpr int WriteTimeoutPerByteMs = 100;
constexpr int WriteTimeoutConstantMs = 100;
// The longest the window's thread sleeps at a time while a request drains.
constexpr std::uint32_t WriteSleepMaxMs = 20;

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

TOpenOutcome OutcomeOf(TPortAccess access)
{
    switch (access) {
    case TPortAccess::Usable:
    case TPortAccess::Unknown:
        break;
    case TPortAccess::NoSuchPort:
        return TOpenOutcome::NoSuchPort;
    case TPortAccess::NoPermission:
        return TOpenOutcome::NoPermission;
    case TPortAccess::Busy:
        return TOpenOutcome::Busy;
    }
    return TOpenOutcome::Other;
}

// Qt reports a port that another program holds (its lock file, its
// exclusive use) as a permission error, like a port the user may not use:
// the system is asked which it is.
TOpenResult OpenFailure(QSerialPort::SerialPortError error, const QString& device)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return {TOpenOutcome::NoSuchPort};
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError: {
        TOpenResult result{OutcomeOf(PortOpenFailure(device))};
        if (result.Outcome == TOpenOutcome::NoPermission)
            result.GroupToJoin = PortGroupToJoin(device);
        return result;
    }
    default:
        return {TOpenOutcome::Other};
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
        if (lost_ || (e != QSerialPort::ResourceError && e != QSerialPort::ReadError))
            return;
        lost_ = true;
        // Told from the event loop: the one told may close the port.
        QTimer::singleShot(0, &port_, [this] {
            if (OnPortLost)
                OnPortLost();
        });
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
    const QString device = PortDevicePath(PortDeviceName(settings.PortText));
    // A superuser passes another program's exclusive use of the port; two
    // programs would then take each other's bytes.
    if (PortHeldElsewhere(device) == TPortAccess::Busy)
        return {TOpenOutcome::Busy};
    if (!port_.open(QIODevice::ReadWrite)) {
        const TOpenResult failure = OpenFailure(port_.error(), device);
        port_.clearError();
        return failure;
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
    // A request counts as sent once its bytes have left the port: the reply
    // wait must not run while a long request is still on a slow line (the set
    // frame takes 5.8 s at 1200 baud). Left means the port's queues are empty
    // and the request's line time has passed: an adapter's own buffer, and a
    // pseudo-terminal, show no queue. Meanwhile the window handles its
    // events, in short sleeps; the write gives up after 100 ms a byte plus 100 ms.
    QDeadlineTimer deadline(WriteTimeoutPerByteMs * n + WriteTimeoutConstantMs);
    const std::uint32_t started = NowMs();
    const std::uint32_t lineMs = LineTimeMs(n, LineBaud());
    port_.write(reinterpret_cast<const char*>(bytes), n);
    for (;;) {
        port_.flush();
        const std::uint32_t elapsed = NowMs() - started;
        const std::uint32_t queued = static_cast<std::uint32_t>(port_.bytesToWrite()) + DriverOutputQueue();
        const std::uint32_t onLine = lineMs == 0 ? n : std::min<std::uint32_t>(n, std::uint64_t{n} * elapsed / lineMs);
        writing_ = {std::min(onLine, n > queued ? n - queued : 0u), n};
        if ((queued == 0 && elapsed >= lineMs) || !IsOpen() || StopRequested() || deadline.hasExpired())
            break;
        const std::uint32_t lineLeft = elapsed < lineMs ? lineMs - elapsed : 1;
        SleepForEvents(std::min(lineLeft, WriteSleepMaxMs), QEventLoop::AllEvents);
    }
    writing_ = {};
    // A write that gave up is over: its rest must not go out later, in the
    // middle of another request.
    if (port_.isOpen() && (port_.bytesToWrite() > 0 || DriverOutputQueue() > 0))
        port_.clear(QSerialPort::Output);
    port_.clearError();
}

std::uint32_t TSerialLink::DriverOutputQueue()
{
    return port_.isOpen() ? ::DriverOutputQueue(PortHandleValue(port_.handle())) : 0;
}

std::uint16_t TSerialLink::BytesWaiting()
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
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) {
        SleepForEvents(ms, QEventLoop::AllEvents);
        return;
    }
    // Not woken by each byte the port's notifier reports: the scan knows
    // how long the rest of its frame takes.
    QThread::msleep(ms);
    dispatcher->processEvents(QEventLoop::AllEvents);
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

std::uint32_t TSerialLink::LineBaud()
{
    return port_.isOpen() ? static_cast<std::uint32_t>(port_.baudRate()) : 0;
}
