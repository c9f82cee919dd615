// Input that reaches the window through the window system's queue (xdotool
// under Xvfb, the xcb platform) during a Get at 1200 baud: clicks on the
// locked buttons are delivered at once and do nothing, then or later; a field
// takes no typing; a tab click takes effect during the transfer; closing the window ends the
// Get (not run to its reply or its limit) and the program.
//
//   QueuedInputTest clicks   clicks during both replies of a Get
//   QueuedInputTest close    the window closed by the window system during a Get
//
// Exits 0 on success.

#include "WindowOnSim.h"

#include "params/ParamRecord.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int failures = 0;

void Check(bool ok, const QString& what)
{
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", qPrintable(what));
    std::fflush(stdout);
    failures += ok ? 0 : 1;
}

// Ends the run should the event loop never end.
void ExitAfter(int ms)
{
    QTimer::singleShot(ms, [] {
        std::printf("FAIL: the event loop did not end\n");
        std::fflush(stdout);
        std::_Exit(1);
    });
}

const QByteArray kApn = "queued.input.test";

// A record that differs from the factory defaults, so a replayed Default shows.
TParamRecord UnitRecord()
{
    TParamRecord record = SimFactoryRecord();
    SetText(record, Field("apn"), kApn);
    return record;
}

QString WriteUnitState(const QString& folder)
{
    const QString path = folder + QStringLiteral("/unit.state");
    QFile file(path);
    const TParamRecord record = UnitRecord();
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(BlockBytes(record)), kParamRecordSize);
    return path;
}

// Clicks with the first mouse button at the centres of these screen points,
// one after the other, through the X server.
// then types the text, if any.
void XClick(const std::vector<QPoint>& points, const QString& typed = QString())
{
    QStringList args;
    for (const QPoint& p : points)
        args << "mousemove" << QString::number(p.x()) << QString::number(p.y()) << "click" << "1";
    if (!typed.isEmpty())
        args << "type" << typed;
    QProcess::startDetached(QStringLiteral("xdotool"), args);
}

QPoint CentreOf(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

QPoint TabCentre(QTabWidget* pages, int index)
{
    QTabBar* bar = pages->tabBar();
    return bar->mapToGlobal(bar->tabRect(index).center());
}

// Counts the mouse presses a widget receives and whether each came while the
// Get was under way.
class TPressLog : public QObject {
public:
    explicit TPressLog(const bool& getRunning) : getRunning_(getRunning) {}
    int During = 0;
    int After = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Two presses close together in time make a double click.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            (getRunning_ ? During : After) += 1;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const bool& getRunning_;
};

bool Connected(TWindowOnSim& w)
{
    if (!w.Ready()) {
        std::printf("FAIL: kestro-sim or the window did not start\n");
        return false;
    }
    w.Button("sb_com_open")->click();
    Check(w.Status() == "Connected DTU", "connected");
    return true;
}

int Clicks(QApplication& app)
{
    QTemporaryDir stateDir;
    // Each reply comes in four pieces 0.3 s apart: the device information's
    // reply lasts 1.8 s, room enough for clicks made while it arrives.
    TWindowOnSim w({"--state", WriteUnitState(stateDir.path()), "--split", "300"}, 1200);
    if (!Connected(w))
        return 1;
    const qint64 connectBytes = QFile(w.RxLogPath()).size();

    bool getRunning = false;
    TPressLog presses(getRunning);
    for (const char* name : {"sb_default", "sb_setpar", "sb_com_close"})
        w.Button(name)->installEventFilter(&presses);
    QTabWidget* pages = w.Pages();
    auto* apn = w.Find<QLineEdit>("ed_apn");
    const int apnPage = pages->indexOf(w.PageOf(apn));
    pages->setCurrentIndex(apnPage == 0 ? 1 : 0);
    const QPoint defaultButton = CentreOf(w.Button("sb_default"));
    const QPoint setButton = CentreOf(w.Button("sb_setpar"));
    const QPoint closeButton = CentreOf(w.Button("sb_com_close"));

    int pageDuringGet = -1;
    bool secondReplyClicked = false;
    QTimer::singleShot(0, [&] {
        getRunning = true;
        w.Button("sb_getpar")->click();
        getRunning = false;
        // Anything queued would be delivered now that the buttons are usable.
        QTimer::singleShot(1500, &app, &QApplication::quit);
    });
    // 1.5 s into the 5.8 s the record's reply takes on the line.
    QTimer::singleShot(1500, [&] { XClick({defaultButton, setButton, TabCentre(pages, apnPage)}); });
    QTimer::singleShot(3000, [&] { pageDuringGet = pages->currentIndex(); });
    // The device information's reply follows once the record is shown.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (secondReplyClicked || apn->text() != QLatin1String(kApn))
            return;
        secondReplyClicked = true;
        // A field typed into now would be shown with the typing after the Get.
        QTimer::singleShot(150, [&] { XClick({CentreOf(apn), defaultButton, setButton, closeButton}, "zz"); });
    });
    watch.start(20);
    ExitAfter(30000);
    app.exec();

    Check(pageDuringGet == apnPage, "a tab click takes effect during the transfer");
    Check(secondReplyClicked, "clicks were made during the device information's reply");
    Check(presses.During == 5, QStringLiteral("the five clicks on locked buttons were delivered during the Get (%1)")
                                   .arg(presses.During));
    Check(presses.After == 0, "no click on a locked button was delivered after the Get");
    Check(w.Status() == "Get parameter success", "the Get succeeded and nothing followed it: " + w.Status());
    Check(w.FieldsDiffering(UnitRecord()).isEmpty(), "the fields show the record as read");
    const QByteArray get = QByteArray::fromHex("AA030600B3BB") + QByteArray::fromHex("AA070600B7BB");
    QFile log(w.RxLogPath());
    log.open(QIODevice::ReadOnly);
    Check(log.readAll().mid(connectBytes) == get, "only the Get's two requests went out: no set, no close");
    Check(w.EnabledExchangeButtons() == ConnectedButtons(), "still connected");
    return failures == 0 ? 0 : 1;
}

// Asks the window to close as a window manager does: WM_DELETE_WINDOW.
void SendDeleteWindow(QWidget* window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

int Close(QApplication& app)
{
    TWindowOnSim w({}, 1200);
    if (!Connected(w))
        return 1;
    const qint64 connectBytes = QFile(w.RxLogPath()).size();

    bool handlerReturned = false;
    QTimer::singleShot(0, [&] {
        w.Button("sb_getpar")->click();
        handlerReturned = true;
    });
    QTimer::singleShot(1500, [&] { SendDeleteWindow(&w.Window()); });
    // A fail-safe only: the loop ends when the window has closed.
    ExitAfter(120000);
    app.exec();

    Check(!w.Window().isVisible(), "the window closed");
    Check(handlerReturned, "the Get's handler returned before the program's event loop ended");
    Check(w.Status() == "Get parameter failed", "the Get ended with its failure text");
    // The reply takes 5.8 s at 1200 baud: the close, which shuts the port
    // under the wait, ended the Get, not the reply nor the wait's limit.
    const QString reason = w.Find<QLabel>("lb_reason")->toolTip();
    Check(reason == "the port disappeared", QStringLiteral("the Get was ended by the close (%1)").arg(reason));
    QFile log(w.RxLogPath());
    log.open(QIODevice::ReadOnly);
    Check(log.readAll().mid(connectBytes) == QByteArray::fromHex("AA030600B3BB"), "nothing was sent after the close");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::printf("FAIL: needs the xcb platform under an X server\n");
        return 1;
    }
    if (mode == QLatin1String("clicks"))
        return Clicks(app);
    if (mode == QLatin1String("close"))
        return Close(app);
    std::printf("usage: QueuedInputTest clicks|close\n");
    return 2;
}
