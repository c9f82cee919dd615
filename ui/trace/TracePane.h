#pragma once

// The window's traffic trace: a pane under the pages listing what went over
// the link during this run, newest at the bottom, with "Clear", "Copy" and
// "Save..." (a trace file, the command-line tool's format). The "Trace" tool
// button after Set shows and hides it; it starts hidden. It keeps the last
// MaxEvents events. Whether it is shown and its height are kept in the
// settings file's own section.

#include "link/TraceLog.h"

#include <QWidget>

#include <deque>
#include <memory>

class QFileDialog;
class QMainWindow;
class QPlainTextEdit;
class QToolButton;
class TErrorBox;
class TLink;

class TTracePane : public QWidget {
    Q_OBJECT

public:
    static constexpr int MaxEvents = 5000;

    // A pane that traces the link from now on, docked under the window's
    // pages; button (sb_trace) shows and hides it. errorBox says when a trace
    // file cannot be written.
    static TTracePane* AddTo(QMainWindow& window, QToolButton& button, TLink& link, const TErrorBox& errorBox);

    ~TTracePane() override;

    // One event's lines, at the bottom; the oldest event goes beyond MaxEvents.
    void AddEvent(const QStringList& lines);
    QStringList Lines() const;
    int EventCount() const { return static_cast<int>(eventLines_.size()); }

    // The "Clear", "Copy" and "Save..." buttons.
    void Clear();
    void Copy() const;
    void Save();
    // The lines into a file, replacing it; false when it cannot be written.
    bool SaveTo(const QString& path) const;

    // Shown or not and the height, from and to the settings file; a file
    // without the section gets it only when they are not the first ones.
    void ReadSettings(const QString& path);
    bool WriteSettings(const QString& path) const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TTracePane(TLink& link, const TErrorBox& errorBox, QWidget* parent);

    TLink& link_;
    const TErrorBox& errorBox_;
    std::unique_ptr<TTraceLog> trace_;
    QPlainTextEdit* text_ = nullptr;
    QFileDialog* saveDialog_ = nullptr;
    std::deque<int> eventLines_;   // lines of each event shown, oldest first
    int height_;                   // the height to show at, kept while hidden
    int grown_ = 0;                // how much showing it made the window taller
};
