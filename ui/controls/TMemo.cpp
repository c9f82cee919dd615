/*
 * Implements a plain text edit styled as a one-line field. Its typed keys and input-method text go
 * through the same TypedKey checks as TEdit. Every paste and drop is cut to the room the limit
 * leaves.
 */
#include "ui/controls/TMemo.h"

#include "ui/controls/TypedKey.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    // No wrapping and no scroll bars keep the field looking like a single line.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves the focus instead of typing a tab character.
    setTabChangesFocus(true);
    document()->setDocumentMargin(2);
}

int TMemo::Room() const
{
    return TypingRoom(limit_, toPlainText().size(), textCursor().selectedText().size());
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    const TKeyDecision decision = DecideKey(*event, keyFilter_, Room(), true);
    // Unlike TEdit, the memo passes true to DecideKey, so Enter counts as typing and needs room.
    if (decision.route == TKeyDecision::Replaced)
        insertPlainText(decision.text);
    if (decision.route != TKeyDecision::AsTyped) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event)
{
    const auto filtered = FilterInputMethodEvent(*event, keyFilter_, Room());
    QPlainTextEdit::inputMethodEvent(filtered.get());
}

void TMemo::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !source->hasText())
        return;
    // Pasted text is cut to the room but is not passed through the key filter.
    insertPlainText(source->text().left(Room()));
}
