// Closing the window while a Get waits, with the application's own event
// loop running as in the program: the port is closed and the Get ends at
// once, the settings are saved, and the event loop ends right after the
// Get's handler has returned. Exits 0 on success.

#include "WindowOnSim.h"

#include "ui/trace/TracePane.h"

#include "link/Exchanges.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

int failures = 0;

void Check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what);
    failures += ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TWindowOnSim w;
    if (!w.Ready()) {
        std::printf("FAIL: kestro-sim or the window did not start\n");
        return 1;
    }
    w.Button("sb_com_open")->click();
    Check(w.Status() == "Connected DTU", "connected");
    w.Sim().Signal(SIGSTOP);  // the Get's request waits in the line: its wait runs to its time-out

    // The close comes as soon as the Get's wait handles events, and the Get
    // must end then: well before its own wait for the reply would end.
    QElapsedTimer clock;
    qint64 closedAt = -1;
    qint64 handlerReturnedAt = -1;
    bool portClosedByClose = false;
    // Closed once the trace shows the wait for the record's reply begun.
    QTimer waitBegun;
    QObject::connect(&waitBegun, &QTimer::timeout, [&] {
        if (closedAt >= 0 || !w.Find<TTracePane>("TracePane")->Lines().join('\n').contains("wait up to"))
            return;
        closedAt = clock.elapsed();
        w.Window().close();
        portClosedByClose = !w.Link().IsOpen();
    });
    waitBegun.start(5);
    QTimer::singleShot(0, [&] {
        clock.start();
        w.Button("sb_getpar")->click();
        handlerReturnedAt = clock.elapsed();
    });
    // A hang shows as this exit, not as a stuck test.
    QTimer::singleShot(15000, [] {
        std::printf("FAIL: the event loop did not end\n");
        std::fflush(stdout);
        std::_Exit(1);
    });
    app.exec();
    const qint64 loopEndedAt = clock.elapsed();
    w.Sim().Signal(SIGCONT);

    Check(portClosedByClose, "the port is closed when the window closes");
    // Bounds by the Get's own wait: ended by its time-out, it would have lasted all of it.
    const qint64 replyWaitMs = ReplySeconds * 1000;
    Check(closedAt >= 0 && handlerReturnedAt >= closedAt, "the window closed while the Get waited");
    Check(handlerReturnedAt >= 0 && handlerReturnedAt < replyWaitMs, "the Get ended at once when the window closed");
    Check(handlerReturnedAt >= 0 && loopEndedAt >= handlerReturnedAt, "the event loop ended after the handler returned");
    Check(loopEndedAt - handlerReturnedAt < replyWaitMs, "the event loop ended right after the handler returned");
    Check(w.Status() == "Get parameter failed", "the Get ended with its failure text");
    Check(QFile::exists(QDir(w.dir.Path()).filePath("kestro.ini")), "the settings were saved");
    const QByteArray switchAndGet = QByteArray("++++++") + QByteArray::fromHex("AA030600B3BB");
    Check(w.Received(switchAndGet.size() + 1, 500) == switchAndGet, "no close request was sent");
    return failures == 0 ? 0 : 1;
}
