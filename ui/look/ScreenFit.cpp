/*
 * Fits the window to a screen smaller than its design. Each tab page's layout moves into a scroll
 * area without a frame. FitToScreen then shrinks the window and moves it so that its frame lies
 * within the screen's available geometry. WindowRoom takes the window system's frame margins off
 * that geometry, so the sizes and clamps work on the inside of the frame, while move() takes the
 * frame's corner.
 */
#include "ui/look/ScreenFit.h"

#include <QBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>

#include <algorithm>

void MakePagesScroll(QTabWidget& pages)
{
    for (int i = 0; i < pages.count(); ++i) {
        QWidget* page = pages.widget(i);
        // The page's layout moves, with its widgets, to the scrolled contents.
        auto* contents = new QWidget;
        contents->setObjectName(page->objectName() + QStringLiteral("Contents"));
        // setLayout takes the layout, with its widgets, away from the page; this leaves the page
        // without a layout, so the new QVBoxLayout can be installed on it.
        contents->setLayout(page->layout());
        auto* area = new QScrollArea;
        area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setWidget(contents);
        area->viewport()->setAutoFillBackground(false);
        contents->setAutoFillBackground(false);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(area);
    }
}

namespace {

// The frame the window system puts around the window (none before it is shown on most).
QMargins FrameMargins(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

}  // namespace

QRect WindowRoom(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return {};
    return screen->availableGeometry() - FrameMargins(window);
}

void FitToScreen(QWidget& window)
{
    const QRect room = WindowRoom(window);
    if (room.isEmpty())
        return;
    const QSize size = window.size().boundedTo(room.size()).expandedTo(window.minimumSize());
    if (size != window.size())
        window.resize(size);
    // move() places the frame; the room is the inside of the frame.
    const QMargins frame = FrameMargins(window);
    // For example, with a room 1280 wide from x 0 and a window 1300 wide, the width is bounded to
    // 1280, and the upper bound max(0, 1280 - 1280) = 0 puts x at 0. The max keeps the bound at or
    // right of the room's left when the minimum size is still wider than the room.
    const int x = std::clamp(window.geometry().x(), room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    const int y = std::clamp(window.geometry().y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    if (QPoint(x, y) != window.geometry().topLeft())
        window.move(x - frame.left(), y - frame.top());
}
