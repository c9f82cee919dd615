/*
 * Keeps unfocused combo boxes and spin boxes of one window from taking wheel turns: an
 * application-wide event filter, parented to the window, forwards each such wheel event to the
 * viewport of the nearest enclosing scroll area and swallows it. The constructor also lowers
 * WheelFocus to StrongFocus on the boxes that exist at that moment.
 */
#include "ui/controls/WheelNeedsFocus.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>

namespace {

bool ChoosesByWheel(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) != nullptr || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

}  // namespace

TWheelNeedsFocus::TWheelNeedsFocus(QWidget& window) : QObject(&window), window_(window)
{
    // A wheel turn would also give them the focus, and the next turn a value.
    for (QWidget* widget : window_.findChildren<QWidget*>())
        if (ChoosesByWheel(widget) && widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
    qApp->installEventFilter(this);
}

bool TWheelNeedsFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !ChoosesByWheel(widget) || widget->hasFocus() || widget->window() != &window_)
        return false;
    for (QWidget* outer = widget->parentWidget(); outer != nullptr; outer = outer->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(outer)) {
            QApplication::sendEvent(area->viewport(), event);
            break;
        }
    }
    // True even when no scroll area encloses the box: the wheel turn is then simply dropped.
    return true;
}
