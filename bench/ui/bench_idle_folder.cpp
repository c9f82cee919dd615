// The window in a busy folder, the folder it was started in (where its file
// dialogs open):
// - start-up: the CPU a window process spends from its start to its window
//   shown and settled, in a folder of 20,000 files against an empty folder.
//   Goal: at most 1.2 times.
// - idle: the CPU of a window that never opened a dialog while another program
//   creates and deletes files in the folder of 20,000. Goal: at most 1% of one
//   core.

#include "BenchSim.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Files = 20000;

// Runs the event loop for that long.
void Settle(QApplication& app, int ms)
{
    QTimer::singleShot(ms, &app, &QApplication::quit);
    app.exec();
}

// The child's side of the start-up figure: prints the process's CPU seconds
// once its window is shown and has settled.
int StartUp(char** argv, const char* folder)
{
    int argc = 1;
    QApplication app(argc, argv);
    QDir::setCurrent(QString::fromLocal8Bit(folder));
    TForm1 window;
    window.show();
    Settle(app, 500);
    std::printf("%.4f\n", CpuSeconds());
    return window.findChildren<QFileDialog*>().isEmpty() ? 0 : 1;
}

double StartUpCpu(const QString& folder)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--startup"), folder});
    child.waitForFinished(-1);
    if (child.exitCode() != 0)
        std::printf("a dialog was made at start-up\n");
    return child.readAllStandardOutput().trimmed().toDouble();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--startup") == 0)
        return StartUp(argv, argv[2]);

    QApplication app(argc, argv);
    QTemporaryDir folder;
    QTemporaryDir empty;
    for (int i = 0; i < Files; ++i) {
        QFile file(folder.filePath(QStringLiteral("unit-%1.par").arg(i)));
        file.open(QIODevice::WriteOnly);
    }

    // Start-up, in turn in each folder.
    constexpr int Rounds = 5;
    std::vector<double> inFull;
    std::vector<double> inEmpty;
    for (int round = 0; round < Rounds; ++round) {
        inEmpty.push_back(StartUpCpu(empty.path()));
        inFull.push_back(StartUpCpu(folder.path()));
    }
    const double full = Median(inFull);
    const double none = Median(inEmpty);
    std::printf("Start-up CPU to the window shown, median of %d: %.3f s in a folder of %d files, %.3f s in an empty "
                "folder: %.2f times (goal <= 1.2) %s\n",
                Rounds, full, Files, none, full / none, full / none <= 1.2 ? "met" : "NOT met");

    // Idle, right after start-up, with no dialog ever opened.
    QDir::setCurrent(folder.path());
    TForm1 window;
    window.show();
    Settle(app, 2000);
    const bool noDialog = window.findChildren<QFileDialog*>().isEmpty();

    // Another program changes the files, so that only the window's own work counts.
    constexpr int MeasureMs = 10000;
    QProcess maker;
    maker.setWorkingDirectory(folder.path());
    const double cpu0 = CpuSeconds();
    const std::int64_t t0 = NowNs();
    maker.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                       QStringLiteral("i=0; while :; do echo x > new-$i.par; rm -f new-$((i-3)).par; "
                                                      "i=$((i+1)); sleep 0.1; done")});
    Settle(app, MeasureMs);
    maker.kill();
    maker.waitForFinished();
    const double cpu = CpuSeconds() - cpu0;
    const double wall = static_cast<double>(NowNs() - t0) / 1e9;
    const double percent = 100.0 * cpu / wall;
    std::printf("Idle window (%s) in a folder of %d files, a file created and one deleted every 0.1 s, measured over "
                "%.1f s: CPU %.2f%% of one core (goal <= 1%%) %s\n",
                noDialog ? "no dialog made" : "A DIALOG WAS MADE", Files, wall, percent,
                percent <= 1.0 ? "met" : "NOT met");
    return 0;
}
