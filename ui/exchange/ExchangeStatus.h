#pragma once

// What the status bar shows of an exchange beside the status text (whose
// texts it never touches): while the exchange runs, a bar of the bytes of
// the frame on the line and the seconds left at the line speed, with a
// "Cancel" button (Esc does the same); after a failure, its reason in plain
// words, with the same text as tool tip, until the status text changes.
// While connected, it names the open link (port and speed) and holds the
// serial panel's inputs greyed: the link keeps the settings it was opened
// with until Close serial. After a Connect that the unit did not answer, it
// offers the close request alone: a unit left in configuration mode ignores
// the switch command, and only the close request brings it back.

#include <QObject>
#include <QTimer>

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;
class QStatusBar;
class QWidget;
class TLink;
class TStatusLine;
struct TReason;
struct TSetReason;
struct TLineSettings;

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
    // The port was lost after an outcome that stays on the line: the loss
    // after its reason, unless the reason names it already.
    void AddLoss(const TReason& loss);
    // A note after the reason (a Set made without a backup); alone when there is no reason.
    void AddNote(const QString& note);

    // The inputs of the serial panel, greyed while connected.
    void HoldWhileConnected(const QList<QWidget*>& inputs);
    // Connect has opened the link with these settings.
    void LinkOpened(const TLineSettings& settings);
    // Offers "Send close request" beside the reason until the status text
    // changes or an exchange begins; pressing it calls send.
    void OfferCloseRequest(std::function<void()> send);

private:
    void ShowProgress();
    void ShowText(const QString& text);
    // The link's name and the panel as the link's state says (closed after Close serial or a lost port).
    void ShowConnection();

    TLink& link_;
    TStatusLine& line_;
    QLabel* reason_;
    QLabel* linkName_;
    QList<QWidget*> panel_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QPushButton* closeRequest_;
    std::function<void()> sendCloseRequest_;
    QShortcut* escape_;
    QTimer poll_;
};
