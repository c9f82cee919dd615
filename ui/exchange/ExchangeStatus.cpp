#include "ui/exchange/ExchangeStatus.h"

#include "link/ByteSource.h"
#include "link/FailureReason.h"
#include "link/Link.h"
#include "link/SetTransaction.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>

namespace {

constexpr int PollMs = 100;
// A shorter exchange is over before a bar could tell anything.
constexpr std::uint32_t ShowBarAboveMs = 1000;

// Failures whose cause the traffic trace shows byte for byte.
bool ShowsOnTheLine(const TReason& reason)
{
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

}  // namespace

TExchangeStatus::TExchangeStatus(QStatusBar* statusBar, QWidget* window, TLink& link)
    : QObject(statusBar),
      link_(link),
      reason_(new QLabel(statusBar)),
      progress_(new QProgressBar(statusBar)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), statusBar)),
      escape_(new QShortcut(QKeySequence(Qt::Key_Escape), window))
{
    reason_->setObjectName(QStringLiteral("lb_reason"));
    progress_->setObjectName(QStringLiteral("pb_transfer"));
    cancel_->setObjectName(QStringLiteral("bt_cancel"));
    cancel_->setToolTip(QStringLiteral("End the exchange (%1)").arg(escape_->key().toString(QKeySequence::NativeText)));
    progress_->setMaximumWidth(progress_->fontMetrics().horizontalAdvance(QStringLiteral("000 of 000 bytes, 00 s left")) + 24);
    statusBar->addPermanentWidget(reason_);
    statusBar->addPermanentWidget(progress_);
    statusBar->addPermanentWidget(cancel_);
    progress_->hide();
    cancel_->hide();
    reason_->hide();
    escape_->setEnabled(false);
    const auto stop = [this] { link_.RequestStop(); };
    connect(cancel_, &QPushButton::clicked, this, stop);
    connect(escape_, &QShortcut::activated, this, stop);
    poll_.setInterval(PollMs);
    connect(&poll_, &QTimer::timeout, this, [this] { ShowProgress(); });
}

void TExchangeStatus::Begin(std::uint32_t lineBytes)
{
    ShowReason(TReason{});
    HoldCancel(false);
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
    cancel_->setToolTip(held ? QStringLiteral("The record is on its way; the unit's verdict follows") : QString());
}

void TExchangeStatus::ShowReason(const TReason& reason)
{
    QString text = ReasonText(reason);
    if (ShowsOnTheLine(reason))
        text += QStringLiteral("; see Trace");
    ShowText(text);
}

void TExchangeStatus::ShowReason(const TSetReason& reason)
{
    QString text = ReasonText(reason);
    if (reason.Kind == TSetReasonKind::Refused && ShowsOnTheLine(reason.Link))
        text += QStringLiteral("; see Trace");
    ShowText(text);
}

void TExchangeStatus::AddNote(const QString& note)
{
    const QString reason = reason_->toolTip();
    ShowText(reason.isEmpty() ? note : reason + QStringLiteral("; ") + note);
}

void TExchangeStatus::ShowText(const QString& text)
{
    // Never wider than leaves the status text its room at the window's
    // designed width; the tool tip holds the whole text.
    constexpr int MaxWidth = 520;
    reason_->setText(reason_->fontMetrics().elidedText(text, Qt::ElideRight, MaxWidth));
    reason_->setToolTip(text);
    reason_->setVisible(!text.isEmpty());
}

void TExchangeStatus::ShowProgress()
{
    const TLinkProgress now = link_.Progress();
    if (now.Total == 0) {
        progress_->setRange(0, 0);   // waiting for a frame's head: busy, no count yet
        progress_->setFormat(QString());
        return;
    }
    const std::uint32_t leftS = (LineTimeMs(now.Total - now.Done, link_.LineBaud()) + 999) / 1000;
    progress_->setRange(0, static_cast<int>(now.Total));
    progress_->setValue(static_cast<int>(now.Done));
    progress_->setFormat(QStringLiteral("%1 of %2 bytes, %3 s left").arg(now.Done).arg(now.Total).arg(leftS));
}
