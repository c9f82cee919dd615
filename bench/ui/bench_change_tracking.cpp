// The marks of changed fields follow every change of a field: the cost of one
// comparison of the window with its baseline, of a typed character with the
// comparison it brings, and of filling the whole window from a record (some
// fifty changes, one comparison). Goal: each well under a frame (16 ms), so
// the marks never hold typing up.

#include "ui/changes/ChangeTracker.h"
#include "ui/binding/FieldControls.h"
#include "ui/TForm1.h"

#include "params/FactoryDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Median and largest of n runs, in ms.
void Measure(const char* what, int n, const std::function<void(int)>& run)
{
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer timer;
        timer.start();
        run(i);
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %-44s median %6.3f ms, max %6.3f ms (%d runs)\n", what, ms[ms.size() / 2], ms.back(), n);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    TForm1 window;
    window.show();
    QCoreApplication::processEvents();

    const TParamRecord factory = FactoryDefaultRecord();
    // Differs in a field on each of three pages: every other fill marks them, the next unmarks them.
    TParamRecord other = factory;
    SetText(other, Field("apn"), "fleet.example");
    SetUnsigned(other, Field("center1_port"), 5000);
    SetUnsigned(other, Field("work_mode"), 1);
    window.ShowParamRecord(factory);
    window.Changes().SetBaseline(factory, QStringLiteral("file bench.par"));
    TControlValue& apn = window.Fields().Value(Field("apn"));

    std::printf("Change tracking (%s platform), goal: well under 16 ms each\n",
                qPrintable(QGuiApplication::platformName()));
    Measure("one comparison with the baseline", 500, [&](int) { window.Changes().CompareNow(); });
    Measure("a character typed, marks updated", 500, [&](int i) {
        // Every other text is the baseline's: the mark comes and goes.
        apn.SetText(i % 2 ? QStringLiteral("cmnet") : QStringLiteral("cmnetx"));
        QCoreApplication::processEvents();
    });
    Measure("the window filled from a record, marks updated", 100, [&](int i) {
        window.ShowParamRecord(i % 2 ? factory : other);
        QCoreApplication::processEvents();
    });
    return 0;
}
