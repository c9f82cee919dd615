// Not a test: shows the window against kestro-sim, presses Connect and Get,
// and saves the window's picture (for a look at it under a real X server,
// e.g. xvfb-run). Usage: kestro-exchanges-shot [--progress] [--remote] OUT.png [STAY_MS [trace]];
// with "trace" the trace pane is shown before Connect. With --progress, the
// unit answers at 1200 baud and the picture is taken 2 s into the Get, its
// progress and Cancel showing. With --remote, the window reaches the unit
// through ser2net as rfc2217://127.0.0.1:PORT.

#include "Ser2netProcess.h"
#include "WindowOnSim.h"

#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool progress = argc > 1 && QByteArray(argv[1]) == "--progress";
    if (progress) {
        --argc;
        ++argv;
    }
    const bool remote = argc > 1 && QByteArray(argv[1]) == "--remote";
    if (remote) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--progress] [--remote] OUT.png [STAY_MS [trace]]\n", argv[0]);
        return 2;
    }
    TWindowOnSim w({}, progress ? 1200 : 115200);
    if (!w.Ready())
        return 1;
    std::unique_ptr<TSer2netProcess> server;
    if (remote) {
        server = std::make_unique<TSer2netProcess>(QStringList{w.Sim().PortPath()});
        if (!server->Started())
            return 1;
        w.NewWindow(TLinkOwner::Window);
        w.List("cb_com")->setEditText(server->Rfc2217Name());
    }
    if (argc > 3 && QLatin1String(argv[3]) == QLatin1String("trace"))
        w.Button("sb_trace")->click();
    w.Button("sb_com_open")->click();
    bool saved = false;
    if (progress) {
        QTimer::singleShot(2000, [&] { saved = w.Window().grab().save(QString::fromLocal8Bit(argv[1])); });
        w.Button("sb_getpar")->click();
        std::printf("%s; status: %s\n", saved ? "saved" : "not saved", qPrintable(w.Status()));
        return saved ? 0 : 1;
    }
    w.Button("sb_getpar")->click();
    // The Version page: firmware version and device information.
    auto* pages = w.Find<QTabWidget>("PageControl2");
    pages->setCurrentIndex(pages->count() - 1);
    QTest::qWait(300);  // let the window repaint before it is grabbed
    saved = w.Window().grab().save(QString::fromLocal8Bit(argv[1]));
    std::printf("%s; status: %s\n", saved ? "saved" : "not saved", qPrintable(w.Status()));
    std::fflush(stdout);
    QTest::qWait(argc > 2 ? std::atoi(argv[2]) : 0);
    return saved ? 0 : 1;
}
