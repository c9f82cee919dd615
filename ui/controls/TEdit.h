#pragma once

#include <QLineEdit>

#include "ui/controls/TypedKey.h"

// One-line text field. Its typing limit applies to what the technician types
// or pastes, never to text the program sets (SetText keeps the text whole).
// A key filter sees every typed character before the field takes it and may
// swallow it by setting it to the null character.
class TEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int typingLimit READ typingLimit WRITE setTypingLimit)

public:
    explicit TEdit(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }

    int typingLimit() const { return limit_; }
    void setTypingLimit(int limit) { limit_ = limit; }  // 0 = unlimited

    void SetKeyFilter(KeyFilter filter) { keyFilter_ = std::move(filter); }

    // Pastes the clipboard's first line, cut to the room the limit leaves.
    void PasteLimited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    int Room() const;

    int limit_ = 0;
    KeyFilter keyFilter_;
};
