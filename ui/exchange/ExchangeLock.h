#pragma once

// Holds the window still while one exchange with the unit runs. The reply
// wait lets the window handle its events, so without this a click during a
// wait could start a second exchange that empties the receive buffer or
// closes the port under the waiting one, or open a second port during
// Connect. The lock makes the exchange and file buttons unusable for its
// lifetime and, on request, shows the hourglass; when it ends, however the
// handler ends (a conversion error included), the buttons come back as the
// connection state says and the pointer is the default again.

#include "ui/exchange/ExchangeInputHold.h"

#include <QList>
#include <QWidget>

class TLink;

// The buttons an exchange locks.
struct TExchangeButtons {
    QWidget* Connect = nullptr;      // usable while disconnected
    QWidget* CloseSerial = nullptr;  // these three while connected
    QWidget* Get = nullptr;
    QWidget* Set = nullptr;
    QList<QWidget*> Always;          // file commands and defaults: usable in both states
    QWidget* Window = nullptr;       // whose fields take no input during the exchange
};

// Enables the buttons as the connection state says (whether the unit is in configuration mode).
void ShowConnectionState(const TExchangeButtons& buttons, bool connected);

class TExchangeLock {
public:
    enum class TPointer { Keep, Hourglass };

    // running counts the exchanges under way; the buttons come back as the
    // link's connection state says.
    TExchangeLock(const TExchangeButtons& buttons, TPointer pointer, TLink& link, int& running);
    TExchangeLock(const TExchangeLock&) = delete;
    TExchangeLock& operator=(const TExchangeLock&) = delete;
    ~TExchangeLock();

    // Shows the hourglass from now on (Connect, once its port is open).
    void ShowHourglass();

private:
    TExchangeButtons buttons_;
    TLink& link_;
    int& running_;
    bool hourglass_ = false;
    TExchangeInputHold inputHold_;
};
