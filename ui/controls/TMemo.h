#pragma once

#include <QPlainTextEdit>

#include "ui/controls/TypedKey.h"

// Text field one line high for longer texts (the heartbeat patterns). Typing
// limit and key filter as for TEdit; text set by the program is not cut.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(int typingLimit READ typingLimit WRITE setTypingLimit)

public:
    explicit TMemo(QWidget* parent = nullptr);

    QString Text() const { return toPlainText(); }
    void SetText(const QString& text) { setPlainText(text); }

    int typingLimit() const { return limit_; }
    void setTypingLimit(int limit) { limit_ = limit; }  // 0 = unlimited

    void SetKeyFilter(KeyFilter filter) { keyFilter_ = std::move(filter); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Every paste and drop comes through here: cut to the room left.
    void insertFromMimeData(const QMimeData* source) override;

private:
    int Room() const;

    int limit_ = 0;
    KeyFilter keyFilter_;
};
