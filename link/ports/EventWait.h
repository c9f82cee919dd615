#pragma once

// How a port's waits pass the time: asleep in the thread's event dispatcher
// until the port or connection has news, an event arrives or the time is
// up, never polling without pause. A program without an event dispatcher
// (no QCoreApplication) sleeps on the device itself instead.

#include <QEventLoop>

#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;
class QTimer;

class TEventWait {
public:
    // Sleeps on the device's ready-read without an event dispatcher.
    explicit TEventWait(QIODevice& device);
    // Without an event dispatcher, sleeps with that call: until the port
    // has news or ms have passed.
    explicit TEventWait(std::function<void(std::uint32_t ms)> sleepOnPort);
    ~TEventWait();
    TEventWait(const TEventWait&) = delete;
    TEventWait& operator=(const TEventWait&) = delete;

    // Sleeps until an event is handled (the device's ready-read among them)
    // or ms have passed.
    void Sleep(std::uint32_t ms, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
    // TByteSource::WaitForBytes: sleeps ms whatever comes, then handles the events.
    void WaitForBytes(std::uint32_t ms);
    // TByteSource::HandleEvents.
    void HandleEvents(std::uint32_t ms);

private:
    std::function<void(std::uint32_t ms)> sleepOnPort_;
    // Ends a sleep in the event dispatcher; made at the first sleep. A wait
    // nested in another's handler reuses it: the outer wait's dispatcher call
    // has returned by the time it matters.
    std::unique_ptr<QTimer> wakeUp_;
};
