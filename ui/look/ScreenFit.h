#pragma once

// The window on a screen smaller than its design: the pages scroll instead
// of pushing the serial panel, the status line and the trace pane off the
// screen, and the window's frame stays inside the screen's available room.
// On a screen with room the window keeps its designed size and place.

class QRect;
class QTabWidget;
class QWidget;

// Each page's contents in a scroll area without frame or background of its
// own: the pages look as before and scroll only when the window is smaller
// than they need.
void MakePagesScroll(QTabWidget& pages);

// The room the window itself (without its frame) may take on its screen.
QRect WindowRoom(const QWidget& window);

// Shrinks the window as far as needed to fit its screen's available room and
// moves it inside; a window that fits keeps its size and place.
void FitToScreen(QWidget& window);
