#pragma once

// While an exchange runs the window handles its input at once (nothing waits
// in a queue to act once the exchange is over), but the fields take none: a
// Get would overwrite what was typed meanwhile, and a Set has already built
// its record. Tabs still switch, lists and memos still scroll, the window
// moves and closes, and Esc reaches the window.

#include <QObject>
#include <QPointer>

class QWidget;

class TExchangeInputHold : public QObject {
public:
    // Holds the input of every field inside window for its lifetime.
    explicit TExchangeInputHold(QWidget* window);
    ~TExchangeInputHold() override;
    TExchangeInputHold(const TExchangeInputHold&) = delete;
    TExchangeInputHold& operator=(const TExchangeInputHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
};
