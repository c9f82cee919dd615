// An idle window in a busy folder: the CPU it uses while files are created in
// a folder of 20,000 files, the folder the window was started in (where its
// file dialog opens). Goal: at most 1% of one core.

#include "BenchSim.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    constexpr int Files = 20000;
    for (int i = 0; i < Files; ++i) {
        QFile file(folder.filePath(QStringLiteral("unit-%1.par").arg(i)));
        file.open(QIODevice::WriteOnly);
    }
    QDir::setCurrent(folder.path());
    TForm1 window;
    window.show();
    // Let the window settle before measuring.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000)
        app.processEvents(QEventLoop::AllEvents, 50);

    // Another program creates the files, so that only the window's own work counts.
    constexpr int MeasureMs = 10000;
    constexpr int Created = 100;
    QProcess maker;
    maker.setWorkingDirectory(folder.path());
    const double cpu0 = CpuSeconds();
    const std::int64_t t0 = NowNs();
    maker.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                       QStringLiteral("i=0; while [ $i -lt %1 ]; do echo x > new-$i.par; i=$((i+1)); "
                                                      "sleep 0.1; done").arg(Created)});
    QTimer::singleShot(MeasureMs, &app, &QApplication::quit);
    app.exec();
    maker.kill();
    maker.waitForFinished();
    const double cpu = CpuSeconds() - cpu0;
    const double wall = static_cast<double>(NowNs() - t0) / 1e9;
    const double percent = 100.0 * cpu / wall;
    std::printf("Idle window in a folder of %d files, %d files created, measured over %.1f s: CPU %.2f%% of one core "
                "(goal <= 1%%) %s\n",
                Files, Created, wall, percent, percent <= 1.0 ? "met" : "NOT met");
    return 0;
}
