#pragma once

// The mouse wheel changes a list or a number box only while it has the
// keyboard focus: over one that has not, the wheel scrolls the page under
// it, as it does over the page's labels. A technician scrolling a page
// never changes a value by passing over it.

#include <QObject>

class QWidget;

class TWheelNeedsFocus : public QObject {
public:
    // Watches the wheel over the window's lists and number boxes.
    explicit TWheelNeedsFocus(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
};
