#include "link/PortByteSource.h"

#include "link/SerialLine.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QSerialPort>
#include <QThread>
#include <QTimer>

namespace {

// Sleeps in the event dispatcher until an event is handled (the port's
// ready-read among them) or ms have passed. Not a nested QEventLoop::exec:
// once the application has been asked to quit, exec returns at once and the
// wait would spin.
void SleepForEvents(std::uint32_t ms, QEventLoop::ProcessEventsFlags flags)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) {
        // A vanished port makes this return at once, once: the next use of
        // the port closes it, and later sleeps are plain ones.
        QSerialPort& port = hComm();
        if (port.isOpen())
            port.waitForReadyRead(static_cast<int>(ms));
        else
            QThread::msleep(ms);
        return;
    }
    // Lives for the run: a wait nested in another's handler reuses it, and
    // the outer wait's dispatcher call has returned by the time it matters.
    static QTimer* const wakeUp = [] {
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        return timer;
    }();
    wakeUp->start(static_cast<int>(ms));
    dispatcher->processEvents(flags | QEventLoop::WaitForMoreEvents);
    wakeUp->stop();
}

} // namespace

std::uint16_t TPortByteSource::BytesWaiting() { return RxBytesWaiting(); }

std::uint16_t TPortByteSource::Read(std::uint8_t* dest, std::uint16_t n)
{
    return ReadPort(dest, n);
}

void TPortByteSource::WaitForBytes(std::uint32_t ms)
{
    SleepForEvents(ms, QEventLoop::ExcludeUserInputEvents);
}

void TPortByteSource::HandleEvents(std::uint32_t ms)
{
    if (ms > 0) {
        SleepForEvents(ms, QEventLoop::AllEvents);
    } else if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->processEvents(QEventLoop::AllEvents);
    }
}

std::uint32_t TPortByteSource::FrameGapLimitMs()
{
    return FrameGapLimitForBaud(static_cast<std::uint32_t>(hComm().baudRate()));
}

TPortByteSource& PortByteSource()
{
    static TPortByteSource source;
    return source;
}
