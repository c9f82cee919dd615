#pragma once

// Runs the window's exchanges with the unit on one link: Connect, Close
// serial, Get and Set, each under the exchange lock, with the link's steps
// and the outcome texts on the status line, their progress, Cancel and
// failure reasons beside it. What the window shows besides the status bar
// goes through the view's functions. A port lost while connected takes the
// window back to the disconnected state when it happens.

#include "ui/exchange/ExchangeLock.h"
#include "link/Link.h"

#include <QObject>

#include <functional>

struct TParamRecord;
struct TDeviceInfo;
struct TReason;
class TExchangeStatus;

class TExchangeController : public QObject {
public:
    struct TView {
        std::function<void(const QString&)> ShowStatus;
        std::function<void(const QString&)> ShowVersion;          // the firmware version after Connect
        std::function<void(const TParamRecord&)> ShowRecord;      // Get's record, into the fields
        std::function<void(const TDeviceInfo&)> ShowInfo;         // Get's device information
        std::function<bool(TParamRecord&)> BuildRecord;           // Set's record from the fields; false: nothing to send
        // Set: right before the record goes out (the backup); false: nothing is sent.
        std::function<bool(const TParamRecord&)> BeforeSet;
        // Set: the record sent and the status text of the unit's verdict, once shown (the log).
        std::function<void(const TParamRecord&, const QString&)> AfterSet;
    };

    TExchangeController(TLink& link, const TExchangeButtons& buttons, TView view, TExchangeStatus* status,
                        QObject* parent);
    // Closes the port if connected or an exchange is under way (nothing sent).
    ~TExchangeController() override;

    void Connect(const TLineSettings& settings);
    void CloseSerial();
    void Get();
    void Set();
    // The link's start values: empty buffer, not connected, frames up to 1500 bytes.
    void SetStartValues();
    // At close: the port, if connected or an exchange is under way; nothing sent.
    void ClosePortOnExit();
    // A note beside the status text about the exchange just ended.
    void ShowNote(const QString& note);


private:
    // Runs body under the lock with the progress shown; a loss of the port
    // during it is shown once the lock is gone.
    template <class TBody>
    void Run(TExchangeLock::TPointer pointer, std::uint32_t lineBytes, TBody body);
    // The status text and, beside it, the reason (none on success).
    void ShowOutcome(const QString& statusText, const TReason& reason);
    void PortLost();
    void ShowLost();

    TLink& link_;
    TExchangeButtons buttons_;
    TView view_;
    TExchangeStatus* status_;
    int running_ = 0;   // exchanges under way: a handler run inside a wait (the window's close) can tell
    bool lostWhileConnected_ = false;
};
