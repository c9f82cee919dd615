// The local serial port on Windows, on the system's communications calls.
//
// The port is opened for overlapped use, so that nothing blocks the window's
// thread: a read takes what the driver holds and returns at once, a write
// runs while the thread handles its events, and a comm-event wait
// (received characters, line errors) stays armed while the port is open.
// Its event wakes the thread's event dispatcher, so waits sleep until bytes
// arrive instead of polling. A wait that fails, or a queue that can no
// longer be read, is a lost port (a USB adapter pulled).

#include "link/ports/EventWait.h"
#include "link/ports/Port.h"
#include "platform/System.h"

#include <QTimer>
#include <QWinEventNotifier>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// The driver's queues: a whole set frame and its reply fit several times.
constexpr DWORD QueueBytes = 8192;

// An overlapped operation's state with its own manual-reset event.
class TOverlapped {
public:
    TOverlapped() { state_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~TOverlapped() { CloseHandle(state_.hEvent); }
    TOverlapped(const TOverlapped&) = delete;
    TOverlapped& operator=(const TOverlapped&) = delete;

    // Made ready for a new operation.
    OVERLAPPED* Fresh()
    {
        const HANDLE event = state_.hEvent;
        state_ = OVERLAPPED{};
        state_.hEvent = event;
        ResetEvent(event);
        return &state_;
    }
    OVERLAPPED* Get() { return &state_; }
    HANDLE Event() const { return state_.hEvent; }
    bool Signalled() const { return WaitForSingleObject(state_.hEvent, 0) == WAIT_OBJECT_0; }

private:
    OVERLAPPED state_{};
};

bool KnownBaudRate(std::uint32_t baud)
{
    const std::vector<std::uint32_t>& rates = BaudRates();
    return std::find(rates.begin(), rates.end(), baud) != rates.end();
}

TReason OpenFailure(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return TReason{TReasonKind::NoSuchPort};
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        // A port that another program holds answers "access denied".
        return TReason{TReasonKind::PortBusy};
    default:
        return TReason{TReasonKind::OpenFailed};
    }
}

// The line settings on the device control block: 8 data bits, binary, no
// flow control of either kind, DTR and RTS on as a terminal has them.
void ApplyTo(DCB& dcb, const TLineSettings& settings)
{
    dcb.BaudRate = settings.Baud;
    dcb.ByteSize = 8;
    dcb.StopBits = settings.StopBits == TStopBits::One ? ONESTOPBIT : TWOSTOPBITS;
    switch (settings.Parity) {
    case TParity::None:
        dcb.Parity = NOPARITY;
        break;
    case TParity::Odd:
        dcb.Parity = ODDPARITY;
        break;
    case TParity::Even:
        dcb.Parity = EVENPARITY;
        break;
    case TParity::AsThePortHasIt:
        break;
    }
    dcb.fBinary = TRUE;
    dcb.fParity = dcb.Parity != NOPARITY ? TRUE : FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
}

class TWinSerialPort : public TPort {
public:
    TWinSerialPort();
    ~TWinSerialPort() override;
    TWinSerialPort(const TWinSerialPort&) = delete;
    TWinSerialPort& operator=(const TWinSerialPort&) = delete;

    TOpenResult Open(const TLineSettings& settings) override;
    void Close() override;
    bool IsOpen() override;
    void Write(const std::uint8_t* bytes, std::uint16_t n) override;
    void DiscardWaiting() override;
    std::uint16_t BytesWaiting() override;
    std::uint16_t Read(std::uint8_t* dest, std::uint16_t n) override;
    void WaitForBytes(std::uint32_t ms) override { events_.WaitForBytes(ms); }
    void HandleEvents(std::uint32_t ms) override { events_.HandleEvents(ms); }
    std::uint32_t FrameGapLimitMs() override { return FrameGapLimitForBaud(baud_); }
    std::uint32_t NowMs() override { return clock_.NowMs(); }
    std::uint32_t LineBaud() override { return IsOpen() ? baud_ : 0; }
    qintptr NativeHandle() override { return IsOpen() ? reinterpret_cast<qintptr>(handle_) : -1; }

private:
    // Arms the comm-event wait once the last one has ended.
    void ArmCommWait();
    // The comm-event wait ended: bytes came, a line error, or the port went.
    void CommWaitEnded();
    // Sleeps without an event dispatcher: until the comm event or ms.
    void SleepOnPort(std::uint32_t ms);
    // The driver's queues; false when they cannot be read (the port went).
    bool Queues(COMSTAT& status);
    void MarkLost();

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    TOverlapped commWait_;
    TOverlapped reading_;
    TOverlapped writingState_;
    DWORD commMask_ = 0;
    bool commWaitArmed_ = false;
    QWinEventNotifier notifier_;
    std::uint32_t baud_ = 0;
    // Set when the open port vanished; it is closed at the next call that
    // uses it (not inside the notification) and reads as closed from then on.
    bool lost_ = false;
    TEventWait events_{[this](std::uint32_t ms) { SleepOnPort(ms); }};
    TSystemClock clock_;
};

TWinSerialPort::TWinSerialPort() : notifier_(commWait_.Event())
{
    notifier_.setEnabled(false);
    QObject::connect(&notifier_, &QWinEventNotifier::activated, &notifier_, [this] { CommWaitEnded(); });
}

TWinSerialPort::~TWinSerialPort() { Close(); }

TOpenResult TWinSerialPort::Open(const TLineSettings& settings)
{
    if (IsOpen())
        return Failure(TReason{TReasonKind::PortBusy});
    if (!KnownBaudRate(settings.Baud))
        return Failure(TReason{TReasonKind::OpenFailed});
    const std::wstring device = PortDevicePath(PortDeviceName(settings.PortText)).toStdWString();
    // No sharing: Windows lets one program at a time use a port.
    handle_ = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OVERLAPPED, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
        return Failure(OpenFailure(GetLastError()));
    lost_ = false;
    SetupComm(handle_, QueueBytes, QueueBytes);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    bool applied = GetCommState(handle_, &dcb) != FALSE;
    if (applied) {
        ApplyTo(dcb, settings);
        applied = SetCommState(handle_, &dcb) != FALSE;
    }
    if (!applied) {
        TReason refused{TReasonKind::SettingRefused};
        refused.SystemError = static_cast<long>(GetLastError());
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return Failure(refused);
    }
    // A read takes what has arrived and returns at once; writes have no
    // time limit of the driver's (the write's own limit applies).
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    SetCommTimeouts(handle_, &timeouts);
    SetCommMask(handle_, EV_RXCHAR | EV_ERR);
    PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    baud_ = settings.Baud;
    notifier_.setEnabled(true);
    ArmCommWait();
    return {};
}

void TWinSerialPort::Close()
{
    if (handle_ == INVALID_HANDLE_VALUE)
        return;
    notifier_.setEnabled(false);
    // Ends the armed comm-event wait before its state goes.
    SetCommMask(handle_, 0);
    CancelIo(handle_);
    if (commWaitArmed_) {
        DWORD ignored = 0;
        GetOverlappedResult(handle_, commWait_.Get(), &ignored, TRUE);
        commWaitArmed_ = false;
    }
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    baud_ = 0;
}

bool TWinSerialPort::IsOpen()
{
    if (lost_ && handle_ != INVALID_HANDLE_VALUE)
        Close();
    return handle_ != INVALID_HANDLE_VALUE;
}

void TWinSerialPort::MarkLost()
{
    if (lost_ || handle_ == INVALID_HANDLE_VALUE)
        return;
    lost_ = true;
    notifier_.setEnabled(false);
    // Told from the event loop: the one told may close the port.
    QTimer::singleShot(0, &notifier_, [this] { TellLost(); });
}

void TWinSerialPort::ArmCommWait()
{
    while (!commWaitArmed_ && !lost_ && handle_ != INVALID_HANDLE_VALUE) {
        commMask_ = 0;
        // Ended at once: bytes are there already, for the scan that follows
        // every wake-up; armed again for the next ones.
        if (WaitCommEvent(handle_, &commMask_, commWait_.Fresh()))
            continue;
        if (GetLastError() == ERROR_IO_PENDING) {
            commWaitArmed_ = true;
            return;
        }
        MarkLost();
    }
}

void TWinSerialPort::CommWaitEnded()
{
    if (!commWaitArmed_ || handle_ == INVALID_HANDLE_VALUE)
        return;
    DWORD ignored = 0;
    const bool ended = GetOverlappedResult(handle_, commWait_.Get(), &ignored, FALSE) != FALSE;
    if (!ended && GetLastError() == ERROR_IO_INCOMPLETE)
        return;
    commWaitArmed_ = false;
    COMSTAT status{};
    // A wait that failed, or a mask of nothing (the driver ended the wait
    // because the device went), with queues that can no longer be read.
    if ((!ended || commMask_ == 0) && !Queues(status)) {
        MarkLost();
        return;
    }
    ArmCommWait();
}

void TWinSerialPort::SleepOnPort(std::uint32_t ms)
{
    if (handle_ == INVALID_HANDLE_VALUE || !commWaitArmed_) {
        Sleep(ms);
        return;
    }
    WaitForSingleObject(commWait_.Event(), ms);
    CommWaitEnded();
}

bool TWinSerialPort::Queues(COMSTAT& status)
{
    DWORD errors = 0;
    return ClearCommError(handle_, &errors, &status) != FALSE;
}

std::uint16_t TWinSerialPort::BytesWaiting()
{
    if (!IsOpen())
        return 0;
    COMSTAT status{};
    if (!Queues(status)) {
        MarkLost();
        return 0;
    }
    return static_cast<std::uint16_t>(std::min<DWORD>(status.cbInQue, 0xFFFF));
}

std::uint16_t TWinSerialPort::Read(std::uint8_t* dest, std::uint16_t n)
{
    if (!IsOpen() || n == 0)
        return 0;
    DWORD got = 0;
    if (!ReadFile(handle_, dest, n, &got, reading_.Fresh())) {
        // With reads that return what has arrived, a pending read ends at once.
        if (GetLastError() != ERROR_IO_PENDING || !GetOverlappedResult(handle_, reading_.Get(), &got, TRUE)) {
            MarkLost();
            return 0;
        }
    }
    return static_cast<std::uint16_t>(got);
}

void TWinSerialPort::DiscardWaiting()
{
    if (IsOpen())
        PurgeComm(handle_, PURGE_RXCLEAR);
}

void TWinSerialPort::Write(const std::uint8_t* bytes, std::uint16_t n)
{
    if (!IsOpen() || n == 0)
        return;
    // The write runs while the thread handles its events; the count a
    // finished write reports is not trusted (some drivers report 0 for bytes
    // they sent): nothing is written twice.
    bool pending = false;
    if (!WriteFile(handle_, bytes, n, nullptr, writingState_.Fresh())) {
        if (GetLastError() != ERROR_IO_PENDING) {
            MarkLost();
            return;
        }
        pending = true;
    }
    const std::uint32_t left = FollowWrite(
        n,
        [this, n, &pending]() -> std::uint32_t {
            if (pending && writingState_.Signalled()) {
                DWORD sent = 0;
                GetOverlappedResult(handle_, writingState_.Get(), &sent, FALSE);
                pending = false;
            }
            COMSTAT status{};
            if (pending)
                return n;
            return Queues(status) ? status.cbOutQue : 0;
        },
        [this](std::uint32_t ms) { events_.Sleep(ms); });
    if (handle_ == INVALID_HANDLE_VALUE)
        return;
    // A write that gave up is over: its rest must not go out later, in the
    // middle of another request.
    if (pending || left > 0) {
        PurgeComm(handle_, PURGE_TXABORT | PURGE_TXCLEAR);
        DWORD sent = 0;
        if (pending)
            GetOverlappedResult(handle_, writingState_.Get(), &sent, TRUE);
    }
}

// The ports of the system's serial-comm map: the value's data is the port's
// name (COM3), its name the driver's device (\Device\USBSER000).
QList<QPair<QString, QString>> RegisteredPorts()
{
    QList<QPair<QString, QString>> ports;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key)
        != ERROR_SUCCESS)
        return ports;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256;
        wchar_t data[256];
        DWORD dataBytes = sizeof data;
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const int dataLength = static_cast<int>(dataBytes / sizeof(wchar_t));
        QString port = QString::fromWCharArray(data, dataLength);
        while (port.endsWith(QChar(0)))
            port.chop(1);
        ports.append({port, QString::fromWCharArray(name, static_cast<int>(nameLength))});
    }
    RegCloseKey(key);
    std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) {
        // COM2 before COM10.
        const auto number = [](const QString& text) { return text.mid(3).toInt(); };
        return number(a.first) != number(b.first) ? number(a.first) < number(b.first) : a.first < b.first;
    });
    return ports;
}

} // namespace

QList<QPair<QString, QString>> SystemSerialPorts()
{
    QList<QPair<QString, QString>> ports;
    for (const auto& [name, device] : RegisteredPorts())
        ports.append({PortListName(name, PortDevicePath(name)), device});
    return ports;
}

std::unique_ptr<TPort> MakeSerialPort() { return std::make_unique<TWinSerialPort>(); }
