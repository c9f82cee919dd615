#include "link/ports/EventWait.h"

#include <QAbstractEventDispatcher>
#include <QIODevice>
#include <QThread>
#include <QTimer>

TEventWait::TEventWait(QIODevice& device)
    : sleepOnPort_([&device](std::uint32_t ms) {
          // A vanished device makes this return at once, once: the next use
          // of it closes it, and later sleeps are plain ones.
          if (device.isOpen())
              device.waitForReadyRead(static_cast<int>(ms));
          else
              QThread::msleep(ms);
      })
{
}

TEventWait::TEventWait(std::function<void(std::uint32_t ms)> sleepOnPort) : sleepOnPort_(std::move(sleepOnPort)) {}

TEventWait::~TEventWait() = default;

// Not a nested QEventLoop::exec: once the application has been asked to
// quit, exec returns at once and the wait would spin.
void TEventWait::Sleep(std::uint32_t ms, QEventLoop::ProcessEventsFlags flags)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) {
        sleepOnPort_(ms);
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

void TEventWait::WaitForBytes(std::uint32_t ms)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) {
        Sleep(ms);
        return;
    }
    // Not woken by each byte the device's notifier reports: the scan knows
    // how long the rest of its frame takes.
    QThread::msleep(ms);
    dispatcher->processEvents(QEventLoop::AllEvents);
}

void TEventWait::HandleEvents(std::uint32_t ms)
{
    if (ms > 0) {
        Sleep(ms);
    } else if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->processEvents(QEventLoop::AllEvents);
    }
}
