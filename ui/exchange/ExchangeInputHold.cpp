#include "ui/exchange/ExchangeInputHold.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QWidget>

namespace {

// A button that only acts (Cancel); a locked one drops the click itself.
bool IsPlainButton(QWidget* target)
{
    auto* button = qobject_cast<QAbstractButton*>(target);
    return button != nullptr && !button->isCheckable();
}

// Input that changes a field's value or moves the focus (which runs exit
// checks); scrolling and switching pages stay free.
bool ChangesAField(QWidget* target, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return qobject_cast<QScrollBar*>(target) == nullptr && qobject_cast<QTabBar*>(target) == nullptr
            && !IsPlainButton(target);
    case QEvent::Wheel:
        // The wheel over a list or a number box chooses another value.
        return qobject_cast<QComboBox*>(target) != nullptr || qobject_cast<QAbstractSpinBox*>(target) != nullptr;
    default:
        return false;
    }
}

}  // namespace

TExchangeInputHold::TExchangeInputHold(QWidget* window) : window_(window)
{
    if (window_ != nullptr)
        qApp->installEventFilter(this);
}

TExchangeInputHold::~TExchangeInputHold()
{
    if (window_ != nullptr)
        qApp->removeEventFilter(this);
}

bool TExchangeInputHold::eventFilter(QObject* watched, QEvent* event)
{
    auto* target = qobject_cast<QWidget*>(watched);
    if (target == nullptr || window_ == nullptr || !ChangesAField(target, event))
        return false;
    // Only the fields of this window; a message box of its own stays usable.
    return target->window() == window_;
}
