/*
 * A plain-text memo with no wrapping and no scroll bars, whose typing and pasting both stop at a
 * character limit. Each key press goes through TypedChar, then through an optional key filter that
 * may swap or swallow the character, then through Room(), which gives the space left under limit_.
 * Pasted text is cut to that same room.
 */
#include "TMemo.h"

#include "TypedKey.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    document()->setDocumentMargin(2);
}

int TMemo::Room() const
{
    // Selected text counts as free room, since typing replaces it.
    return TypingRoom(limit_, toPlainText().size(), textCursor().selectedText().size());
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    const QChar typed = TypedChar(*event);
    if (typed.isNull()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QChar key = typed;
    if (keyFilter_) {
        keyFilter_(key);
        if (key.isNull()) {
            event->accept();
            return;
        }
    }
    // Control characters other than Enter (13), such as backspace and the shortcut characters,
    // skip the room check and go to the base class below.
    const bool typesText = key.unicode() >= 32 || key.unicode() == 13;
    if (typesText) {
        if (Room() > 0) {
            // A key the filter left alone goes to the base class. A key the filter replaced is
            // inserted as its replacement character.
            if (key == typed)
                QPlainTextEdit::keyPressEvent(event);
            else
                insertPlainText(QString(key));
        }
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !source->hasText())
        return;
    // The paste is cut to the room Room() reports, the same limit that typing keeps.
    insertPlainText(source->text().left(Room()));
}
