#pragma once

// The room in the status bar. The status text (the bar's message) always
// shows whole; the bar's labels made here take the room left after it and
// the bar's other widgets, each cut with "…" when short of room and whole in
// its tool tip. Nothing in the bar makes the window wider: the labels have
// the width given them, never that of their text.

#include <QObject>
#include <QString>

#include <vector>

class QBoxLayout;
class QLabel;
class QStatusBar;

class TStatusLine : public QObject {
    Q_OBJECT

public:
    // The label that tells the last action's outcome (the reason) gets room
    // first; the labels that name something steady (the open link, the
    // baseline) get the rest, in the order they were added. Each is whole
    // as far as the room left holds it.
    enum class TShare { First, Next };

    // The bar's one status line, made on first use.
    static TStatusLine& Of(QStatusBar& bar);

    // A label at the right end of the bar, or with nextToText first after
    // the status text (before the bar's other widgets).
    QLabel* AddLabel(const QString& name, TShare share, bool nextToText = false);
    // The label's whole text; shown cut as the room allows, or, where a
    // brief form is given, that form when the whole does not fit.
    void SetText(QLabel* label, const QString& text, const QString& brief = QString());
    static QString WholeText(const QLabel* label);

    // Shares the room out again (the bar does this itself when its size,
    // its message or its widgets' visibility change).
    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TStatusLine(QStatusBar& bar);
    QBoxLayout* Row() const;

    QStatusBar& bar_;
    struct TLabel {
        QLabel* label;
        TShare share;
    };
    std::vector<TLabel> labels_;
    bool fitting_ = false;
};
