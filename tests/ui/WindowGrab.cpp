// Renders the window to PNG files for a look at its layout: the designed size
// with the "Serial" page in front, every page, and a larger size.
// Usage: kestro-window-grab <output folder>
#include "TForm1.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>

namespace {

void Grab(QWidget& window, const QString& file)
{
    QTest::qWait(100);
    if (!window.grab().save(file))
        qWarning("cannot write %s", qPrintable(file));
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    TForm1 window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    Grab(window, out.filePath(QStringLiteral("screenshot.png")));

    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl2"));
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        Grab(window, out.filePath(QStringLiteral("page-%1.png").arg(i)));
    }
    pages->setCurrentIndex(0);
    window.resize(1100, 700);
    Grab(window, out.filePath(QStringLiteral("screenshot-resized.png")));
    return 0;
}
