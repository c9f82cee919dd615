#pragma once

// What the status bar shows of an exchange beside the status text (whose
// texts it never touches): while the exchange runs, a bar of the bytes of
// the frame on the line and the seconds left at the line speed, with a
// "Cancel" button (Esc does the same); after a failure, its reason in plain
// words, with the same text as tool tip.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;
class QStatusBar;
class QWidget;
class TLink;
struct TReason;
struct TSetReason;

class TExchangeStatus : public QObject {
public:
    // Adds its widgets to the status bar; Esc in window cancels too.
    TExchangeStatus(QStatusBar* statusBar, QWidget* window, TLink& link);

    // An exchange begins that puts about lineBytes on the line in all: the
    // progress is shown when that takes longer than about a second at the
    // link's line speed. Cancel and Esc stop the link's exchange meanwhile.
    void Begin(std::uint32_t lineBytes);
    void End();

    // While held (a set frame on its way, the unit's verdict awaited) Cancel
    // and Esc are unusable, and Cancel's tool tip says why.
    void HoldCancel(bool held);

    // The reason beside the status text; None clears it.
    void ShowReason(const TReason& reason);
    // How a Set ended, in plain words; nothing for a Set verified or accepted as asked.
    void ShowReason(const TSetReason& reason);
    // A note after the reason (a Set made without a backup); alone when there is no reason.
    void AddNote(const QString& note);

private:
    void ShowProgress();
    void ShowText(const QString& text);

    TLink& link_;
    QLabel* reason_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QShortcut* escape_;
    QTimer poll_;
};
