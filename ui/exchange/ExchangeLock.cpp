/*
 * TExchangeLock is a scope guard. The constructor raises the shared running counter, disables
 * every exchange and Always button, and starts the input hold on the window. The destructor
 * restores the cursor if the hourglass was shown, re-enables the buttons through
 * ShowConnectionState from the link's current configuration-mode flag, and lowers the counter.
 */
#include "ui/exchange/ExchangeLock.h"

#include "link/Link.h"

#include <QApplication>
#include <QCursor>

namespace {

void SetEnabled(QWidget* button, bool enabled)
{
    if (button != nullptr)
        button->setEnabled(enabled);
}

}  // namespace

void ShowConnectionState(const TExchangeButtons& buttons, bool connected)
{
    SetEnabled(buttons.Connect, !connected);
    SetEnabled(buttons.CloseSerial, connected);
    SetEnabled(buttons.Get, connected);
    SetEnabled(buttons.Set, connected);
    for (QWidget* button : buttons.Always)
        SetEnabled(button, true);
}

TExchangeLock::TExchangeLock(const TExchangeButtons& buttons, TPointer pointer, TLink& link, int& running)
    : buttons_(buttons), link_(link), running_(running), inputHold_(buttons.Window)
{
    ++running_;
    for (QWidget* button : {buttons_.Connect, buttons_.CloseSerial, buttons_.Get, buttons_.Set})
        SetEnabled(button, false);
    for (QWidget* button : buttons_.Always)
        SetEnabled(button, false);
    if (pointer == TPointer::Hourglass)
        ShowHourglass();
}

TExchangeLock::~TExchangeLock()
{
    if (hourglass_)
        QApplication::restoreOverrideCursor();
    ShowConnectionState(buttons_, link_.UnitInConfigMode());
    --running_;
}

void TExchangeLock::ShowHourglass()
{
    // Keeps the override-cursor stack balanced: a second push would need a second restore, and the
    // destructor pops only once.
    if (hourglass_)
        return;
    hourglass_ = true;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}
