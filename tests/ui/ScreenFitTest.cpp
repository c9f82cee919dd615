// The window on the screen it opens on: shown, with the trace pane shown and
// hidden again, and with the pane shown from the settings file at start, its
// frame stays inside the screen's available room; where the screen has room
// it keeps its designed size and the pane makes it taller by the pane.
// The screen and the scale are the test's environment (the offscreen
// platform's screen configuration and QT_SCALE_FACTOR, see CMakeLists.txt).

#include "WindowDriver.h"

#include "ui/look/ScreenFit.h"

#include <QDockWidget>
#include <QFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

QString Placed(const QWidget& window)
{
    QString text;
    QDebug(&text) << window.frameGeometry() << "in" << window.screen()->availableGeometry();
    return text;
}

bool Inside(const QWidget& window)
{
    return window.screen()->availableGeometry().contains(window.frameGeometry());
}

// The window's designed size fits the screen with room for the trace pane too.
bool RoomForAll(const QWidget& window)
{
    return window.screen()->availableGeometry().height() >= 138 + 524 + 300;
}

}  // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowDriver> w_;

    QDockWidget* Dock() const { return w_->Find<QDockWidget>("TraceDock"); }

private slots:
    void cleanup() { w_.reset(); }

    void paneShownAndHiddenKeepsTheWindowOnTheScreen()
    {
        w_ = std::make_unique<TWindowDriver>();
        QVERIFY(w_->ShowActive());
        TForm1& window = w_->Window();
        QVERIFY2(Inside(window), qPrintable(Placed(window)));
        const QSize designed = window.size();
        if (window.screen()->availableGeometry().contains(QRect(359, 138, 852, 524)))
            QCOMPARE(designed, QSize(852, 524));

        Dock()->show();
        QVERIFY(Dock()->isVisible());
        QVERIFY2(Inside(window), qPrintable(Placed(window)));
        // Every part of the window is inside it, the status bar at its bottom included.
        auto* status = w_->Find<QWidget>("StatusBar1");
        QCOMPARE(status->mapTo(&window, QPoint(0, status->height())).y(), window.height());
        QVERIFY(Dock()->height() > 0);
        if (RoomForAll(window))
            QVERIFY(window.height() > designed.height());   // the pages keep their room

        Dock()->hide();
        QVERIFY(!Dock()->isVisible());
        QVERIFY2(Inside(window), qPrintable(Placed(window)));
        QCOMPARE(window.size(), designed);
    }

    void paneShownAtStartFitsToo()
    {
        w_ = std::make_unique<TWindowDriver>();
        QFile ini(w_->dir.File(QStringLiteral("kestro.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[trace]\nshown=1\nheight=180\n");
        ini.close();
        w_->NewWindow();
        QVERIFY(w_->ShowActive());
        QVERIFY(Dock()->isVisible());
        QVERIFY2(Inside(w_->Window()), qPrintable(Placed(w_->Window())));
    }

    // A window past an edge comes back to lie against it, not a pixel short
    // of it nor over it; one inside stays where it is.
    void aWindowPastAnEdgeComesBackToIt()
    {
        QWidget window;
        window.resize(300, 200);
        const QRect room = WindowRoom(window);
        QVERIFY(room.width() > 300 && room.height() > 200);
        const QPoint againstRight(room.right() + 1 - 300, room.top() + 10);
        const QPoint againstBottom(room.left() + 10, room.bottom() + 1 - 200);
        const struct {
            const char* name;
            QPoint from;
            QPoint to;
        } cases[] = {
            {"past the right edge", againstRight + QPoint(100, 0), againstRight},
            {"past the bottom edge", againstBottom + QPoint(0, 50), againstBottom},
            {"before the left and top edges", room.topLeft() - QPoint(40, 30), room.topLeft()},
            {"against the right edge", againstRight, againstRight},
            {"inside", room.topLeft() + QPoint(20, 20), room.topLeft() + QPoint(20, 20)},
        };
        for (const auto& c : cases) {
            window.move(c.from);
            FitToScreen(window);
            QVERIFY2(window.geometry().topLeft() == c.to, c.name);
            QVERIFY2(room.contains(window.geometry()), c.name);
        }
    }

    void pagesScrollOnlyWhenShort()
    {
        w_ = std::make_unique<TWindowDriver>();
        QVERIFY(w_->ShowActive());
        Dock()->show();
        QVERIFY(Dock()->isVisible());
        auto* area = w_->Find<QScrollArea>("TabSheet7Scroll");
        QCoreApplication::processEvents();
        const bool short_ = area->widget()->minimumSizeHint().height() > area->viewport()->height();
        QCOMPARE(area->verticalScrollBar()->isVisible(), short_);
        if (RoomForAll(w_->Window()))
            QVERIFY(!short_);
    }
};

QTEST_MAIN(ScreenFitTest)
#include "ScreenFitTest.moc"
