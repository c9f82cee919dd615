/*
 * Adds the exchange widgets to the status bar once and updates them from outside calls. Begin and
 * End frame each exchange, and while the bar is shown a 100 ms timer polls the link's progress
 * into it. The reason label gathers reasons, losses and notes into one text, and later notes
 * extend its tool tip. Cancel, Esc and the close-request button act only through the link or the
 * stored callback. ShowConnection, rerun by several calls, works out the link label and the panel
 * state from the link each time.
 */
#include "ui/exchange/ExchangeStatus.h"

#include "link/ByteSource.h"
#include "link/FailureReason.h"
#include "link/Link.h"
#include "link/SerialLine.h"
#include "link/SetTransaction.h"
#include "ui/look/StatusLine.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>

#include <utility>

namespace {

constexpr int PollMs = 100;
// A shorter exchange is over before a bar could tell anything.
constexpr std::uint32_t ShowBarAboveMs = 1000;

// Failures whose cause the traffic trace shows byte for byte.
bool ShowsOnTheLine(const TReason& reason)
{
    // Only these six kinds get the see-Trace pointer; every other kind, the default included,
    // shows its text alone.
    switch (reason.Kind) {
    case TReasonKind::NoSwitchAnswer:
    case TReasonKind::NoReply:
    case TReasonKind::ReplyStopped:
    case TReasonKind::ShortBody:
    case TReasonKind::NoiseDropped:
    case TReasonKind::UnitRefused:
        return true;
    default:
        return false;
    }
}

// "...; see Trace": where to look next, the Trace button named as it reads.
QString WithSeeTrace(const QString& reason)
{
    return QCoreApplication::translate("TExchangeStatus", "%1; see Trace").arg(reason);
}

}  // namespace

TExchangeStatus::TExchangeStatus(QStatusBar* statusBar, QWidget* window, TLink& link)
    : QObject(statusBar),
      link_(link),
      line_(TStatusLine::Of(*statusBar)),
      reason_(line_.AddLabel(QStringLiteral("lb_reason"), TStatusLine::TShare::First, true)),
      progress_(new QProgressBar(statusBar)),
      cancel_(new QPushButton(QCoreApplication::translate("TExchangeStatus", "Cancel"), statusBar)),
      closeRequest_(new QPushButton(QCoreApplication::translate("TExchangeStatus", "Send close request"), statusBar)),
      escape_(new QShortcut(QKeySequence(Qt::Key_Escape), window))
{
    progress_->setObjectName(QStringLiteral("pb_transfer"));
    cancel_->setObjectName(QStringLiteral("bt_cancel"));
    closeRequest_->setObjectName(QStringLiteral("bt_close_request"));
    closeRequest_->setToolTip(QCoreApplication::translate(
        "TExchangeStatus",
        "A unit left in configuration mode (by a run that ended early) ignores the switch command: this sends it "
        "the close request alone, which brings it back to transmit mode. Only for such a unit: one in transmit "
        "mode passes the request on to its centres as data."));
    cancel_->setToolTip(QCoreApplication::translate("TExchangeStatus", "End the exchange (%1)").arg(escape_->key().toString(QKeySequence::NativeText)));
    // As wide as its longest text, whatever the labels beside it need.
    progress_->setFixedWidth(progress_->fontMetrics().horizontalAdvance(QCoreApplication::translate("TExchangeStatus", "000 of 000 bytes, 00 s left")) + 24);
    // Reason, progress and Cancel stand next to the status text, the open link after them.
    statusBar->insertPermanentWidget(1, progress_);
    statusBar->insertPermanentWidget(2, cancel_);
    statusBar->insertPermanentWidget(3, closeRequest_);
    linkName_ = line_.AddLabel(QStringLiteral("lb_link"), TStatusLine::TShare::Next);
    linkName_->hide();
    progress_->hide();
    cancel_->hide();
    closeRequest_->hide();
    reason_->hide();
    escape_->setEnabled(false);
    // A new status text is a new action's: the reason of the one before goes.
    connect(statusBar, &QStatusBar::messageChanged, this, [this] {
        ShowText(QString());
        closeRequest_->hide();
    });
    // Cancel and Esc only ask the link to stop; the exchange ends from its own wait, and End then
    // hides the button.
    const auto stop = [this] { link_.RequestStop(); };
    connect(cancel_, &QPushButton::clicked, this, stop);
    connect(escape_, &QShortcut::activated, this, stop);
    connect(closeRequest_, &QPushButton::clicked, this, [this] {
        closeRequest_->hide();
        // The exchange it starts may make the offer again: the call runs on a copy.
        const std::function<void()> send = sendCloseRequest_;
        send();
    });
    poll_.setInterval(PollMs);
    connect(&poll_, &QTimer::timeout, this, [this] { ShowProgress(); });
}

void TExchangeStatus::Begin(std::uint32_t lineBytes)
{
    // A new exchange starts clean: the previous reason and the close-request offer go, and any
    // hold left by an earlier Set is released.
    ShowReason(TReason{});
    closeRequest_->hide();
    HoldCancel(false);
    // A zero line baud shows no bar and is never passed to LineTimeMs; otherwise the bar appears
    // only when the whole exchange's estimated line time exceeds one second.
    const bool showBar = link_.LineBaud() != 0 && LineTimeMs(lineBytes, link_.LineBaud()) > ShowBarAboveMs;
    cancel_->show();
    escape_->setEnabled(true);
    if (showBar) {
        progress_->setRange(0, 0);
        progress_->setFormat(QString());
        progress_->show();
        poll_.start();
    }
}

void TExchangeStatus::End()
{
    // The connection is shown first because the exchange may have connected or lost the port;
    // HoldCancel(false) re-enables Esc, so Esc is disabled only after it.
    ShowConnection();
    poll_.stop();
    progress_->hide();
    cancel_->hide();
    HoldCancel(false);
    escape_->setEnabled(false);
}

void TExchangeStatus::HoldCancel(bool held)
{
    cancel_->setEnabled(!held);
    escape_->setEnabled(!held);
    cancel_->setToolTip(held ? QCoreApplication::translate("TExchangeStatus", "The record is on its way; the unit's verdict follows") : QString());
}

void TExchangeStatus::ShowReason(const TReason& reason)
{
    // Only this overload refreshes the link label and the panel; a Set's reason leaves them as
    // they are.
    ShowConnection();
    const QString text = ReasonText(reason);
    ShowText(ShowsOnTheLine(reason) ? WithSeeTrace(text) : text);
}

void TExchangeStatus::ShowReason(const TSetReason& reason)
{
    const QString text = ReasonText(reason);
    // A Set reason gets the see-Trace pointer only when the unit refused and the link-level cause
    // is one the trace shows.
    ShowText(reason.Kind == TSetReasonKind::Refused && ShowsOnTheLine(reason.Link) ? WithSeeTrace(text) : text);
}

void TExchangeStatus::AddLoss(const TReason& loss)
{
    ShowConnection();
    const QString lost = ReasonText(loss);
    // The tool tip holds the full reason text, so a loss that the reason already names is not
    // added a second time.
    if (!reason_->toolTip().contains(lost))
        AddNote(lost);
}

void TExchangeStatus::AddNote(const QString& note)
{
    // Appends to the tool tip, which holds the untruncated text, so a note never builds on a label
    // shortened to fit.
    const QString reason = reason_->toolTip();
    ShowText(reason.isEmpty() ? note : reason + QStringLiteral("; ") + note);
}

void TExchangeStatus::ShowText(const QString& text)
{
    // The room the status text leaves; the tool tip holds the whole text.
    line_.SetText(reason_, text);
    reason_->setVisible(!text.isEmpty());
}

void TExchangeStatus::HoldWhileConnected(const QList<QWidget*>& inputs)
{
    panel_ = inputs;
    ShowConnection();
}

void TExchangeStatus::LinkOpened(const TLineSettings& settings)
{
    // Stored even while disconnected; ShowConnection shows it only once the unit is in
    // configuration mode.
    line_.SetText(linkName_, QStringLiteral("%1 \u00b7 %2").arg(settings.PortText).arg(settings.Baud));
    ShowConnection();
}

void TExchangeStatus::OfferCloseRequest(std::function<void()> send)
{
    sendCloseRequest_ = std::move(send);
    closeRequest_->show();
}

void TExchangeStatus::ShowConnection()
{
    // Connected needs both the link's configuration-mode flag and a name set by LinkOpened; before
    // any LinkOpened the label stays hidden.
    const bool connected = link_.UnitInConfigMode() && !TStatusLine::WholeText(linkName_).isEmpty();
    linkName_->setVisible(connected);
    for (QWidget* input : panel_)
        input->setEnabled(!connected);
}

void TExchangeStatus::ShowProgress()
{
    const TLinkProgress now = link_.Progress();
    // A zero total means no frame length is known yet: the bar goes back to the busy indicator
    // instead of showing a 0-of-0 count.
    if (now.Total == 0) {
        progress_->setRange(0, 0);   // waiting for a frame's head: busy, no count yet
        progress_->setFormat(QString());
        return;
    }
    // (ms + 999) / 1000 rounds up: 1001 ms left reads 2 s, and exactly 1000 ms reads 1 s.
    const std::uint32_t leftS = (LineTimeMs(now.Total - now.Done, link_.LineBaud()) + 999) / 1000;
    progress_->setRange(0, static_cast<int>(now.Total));
    progress_->setValue(static_cast<int>(now.Done));
    progress_->setFormat(QCoreApplication::translate("TExchangeStatus", "%1 of %2 bytes, %3 s left").arg(now.Done).arg(now.Total).arg(leftS));
}
