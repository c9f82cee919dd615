// Window start-up: from the program's start to the window first shown (its
// first paint), and the process's peak memory once it is up.

#include "BenchSim.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

// Notes when the window has painted for the first time.
class TFirstPaint : public QObject {
public:
    std::int64_t AtNs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && AtNs == 0) {
            AtNs = NowNs();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }
};

long PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::int64_t startNs = NowNs();
    QApplication app(argc, argv);
    const std::int64_t appNs = NowNs();
    QTemporaryDir dir;  // no settings file: the window as designed
    QDir::setCurrent(dir.path());

    TFirstPaint firstPaint;
    TForm1 window;
    const std::int64_t createdNs = NowNs();
    window.installEventFilter(&firstPaint);
    window.show();
    app.exec();

    const auto ms = [](std::int64_t from, std::int64_t to) { return static_cast<double>(to - from) / 1e6; };
    std::printf("Window start-up (%s platform)\n", qPrintable(QGuiApplication::platformName()));
    std::printf("  application set up        %8.2f ms\n", ms(startNs, appNs));
    std::printf("  window created (FormCreate) %6.2f ms\n", ms(appNs, createdNs));
    std::printf("  shown and first painted   %8.2f ms\n", ms(createdNs, firstPaint.AtNs));
    std::printf("  program start to shown    %8.2f ms\n", ms(startNs, firstPaint.AtNs));
    std::printf("  peak memory (maxrss)      %8ld KiB\n", PeakKiB());
    return 0;
}
