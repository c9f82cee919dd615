// Not a test: shows the window against kestro-sim, presses Connect and Get,
// and saves the window's picture (for a look at it under a real X server,
// e.g. xvfb-run). Usage: kestro-exchanges-shot OUT.png [STAY_MS [trace]]; with
// "trace" the trace pane is shown before Connect.

#include "WindowOnSim.h"

#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [STAY_MS]\n", argv[0]);
        return 2;
    }
    TWindowOnSim w;
    if (!w.Ready())
        return 1;
    if (argc > 3 && QLatin1String(argv[3]) == QLatin1String("trace"))
        w.Button("sb_trace")->click();
    w.Button("sb_com_open")->click();
    w.Button("sb_getpar")->click();
    // The Version page: firmware version and device information.
    auto* pages = w.Control<QTabWidget>("PageControl2");
    pages->setCurrentIndex(pages->count() - 1);
    QTest::qWait(300);  // let the window repaint before it is grabbed
    const bool saved = w.Window().grab().save(QString::fromLocal8Bit(argv[1]));
    std::printf("%s; status: %s\n", saved ? "saved" : "not saved", qPrintable(w.Status()));
    std::fflush(stdout);
    QTest::qWait(argc > 2 ? std::atoi(argv[2]) : 0);
    return saved ? 0 : 1;
}
