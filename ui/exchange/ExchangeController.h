#pragma once

// Runs the window's exchanges with the unit on one link: Connect, Close
// serial, Get and Set (the one Set transaction), each under the exchange
// lock, with the link's steps and the outcome texts on the status line, their
// progress, Cancel and failure reasons beside it. What the window shows
// besides the status bar goes through the view's functions. A port lost
// while connected takes the window back to the disconnected state when it
// happens; a Set's outcome stays on the line, the loss beside it. A window
// closed during a Set closes when the Set has ended.

#include "ui/binding/ParamBinding.h"
#include "ui/exchange/ExchangeLock.h"
#include "link/Link.h"

#include <QObject>

#include <functional>

struct TParamRecord;
struct TDeviceInfo;
struct TReason;
struct TSetReason;
class TExchangeStatus;
class TSetJournal;

// What the window does when asked to close.
enum class TCloseRequest {
    Ask,     // no Set under way: ask about unsent changes as ever
    Wait,    // a Set is under way: the window closes when it has ended
    AtOnce,  // asked again during the Set: close now (the port closes under it)
};

class TExchangeController : public QObject {
public:
    struct TView {
        std::function<void(const QString&)> ShowStatus;
        std::function<void(const QString&)> ShowVersion;          // the firmware version after Connect
        std::function<void(const TParamRecord&)> ShowRecord;      // Get's record, into the fields
        std::function<void(const TDeviceInfo&)> ShowInfo;         // Get's device information
        std::function<TBuildResult()> BuildRecord;                // Set's record from the fields; a refusal: nothing to send
        std::function<void()> CloseWindow;                        // a close asked for during a Set, once it has ended
    };

    TExchangeController(TLink& link, const TExchangeButtons& buttons, TView view, TExchangeStatus* status,
                        QObject* parent);
    // Closes the port if connected or an exchange is under way (nothing sent).
    ~TExchangeController() override;

    void Connect(const TLineSettings& settings);
    void CloseSerial();
    // The close request alone on a port opened for it, for a unit left in
    // configuration mode: no switch command, no reply awaited. Offered
    // after a Connect that the unit did not answer.
    void SendCloseRequestAlone(const TLineSettings& settings);
    // True once the record and the device information are shown.
    bool Get();
    // The window's record onto the unit, read back when verify is set; the
    // journal holds what this connection knows of the unit and keeps what
    // the Set leaves behind.
    void Set(TSetJournal& journal, bool verify);
    // The window is asked to close: what it does (Wait: the close comes
    // back through the view once the Set has ended).
    TCloseRequest CloseRequested();
    // The link's start values: empty buffer, not connected, frames up to 1500 bytes.
    void SetStartValues();
    // At close: the port, if connected or an exchange is under way; nothing sent.
    void ClosePortOnExit();


private:
    // Runs body under the lock with the progress shown; a loss of the port
    // during it is shown once the lock is gone.
    template <class TBody>
    void Run(TExchangeLock::TPointer pointer, std::uint32_t lineBytes, TBody body);
    // The status text and, beside it, the reason (none on success).
    void ShowOutcome(const QString& statusText, const TReason& reason);
    void ShowOutcome(const QString& statusText, const TSetReason& reason);
    void RunSet(TSetJournal& journal, bool verify);
    void PortLost();
    void ShowLost();

    TLink& link_;
    TExchangeButtons buttons_;
    TView view_;
    TExchangeStatus* status_;
    int running_ = 0;   // exchanges under way: a handler run inside a wait (the window's close) can tell
    bool lostWhileConnected_ = false;
    // The exchange's outcome stays on the line when the port is found lost
    // after it (a Set's): the loss is added to its reason.
    bool outcomeStays_ = false;
    bool setRunning_ = false;
    bool closeWaiting_ = false;   // a close was asked for during the Set under way
};
