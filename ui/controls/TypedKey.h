#pragma once

#include <QChar>
#include <QString>

#include <functional>
#include <memory>

class QInputMethodEvent;
class QKeyEvent;

// The character a key press types into a text field, as a key filter sees it:
// printable characters, backspace (8), Enter (13) and the control characters
// by which the copy, cut, paste and undo shortcuts reach a field (3, 24, 22,
// 26). Navigation and editing keys (arrows, Home, End, Delete, Tab) give the
// null character: they type nothing and pass no filter.
QChar TypedChar(const QKeyEvent& event);

// Room left for typing into a field of `limit` characters (0 = unlimited)
// that holds `length` characters, `selected` of them about to be replaced.
int TypingRoom(int limit, int length, int selected);

using KeyFilter = std::function<void(QChar& key)>;

// What a field takes of the text an input method commits (a dead key, a
// compose sequence): each character through the key filter, control
// characters dropped, the rest cut to `room`.
QString FilterCommitted(const QString& text, const KeyFilter& filter, int room);

// The input method event that a field handles in place of `event`: the same,
// with its commit string through FilterCommitted.
std::unique_ptr<QInputMethodEvent> FilterInputMethodEvent(const QInputMethodEvent& event, const KeyFilter& filter,
                                                          int room);

// What a text field does with a key press once its key filter has seen it.
struct TKeyDecision {
    enum Route {
        AsTyped,   // the field handles the key press itself
        Swallow,   // the field receives nothing
        Replaced,  // the filter replaced or dropped characters: the field types `text` instead
    };
    Route route;
    QChar key;
    QString text;
};

// `room` is TypingRoom's; `enterTypes` when Enter types a line break (memos).
TKeyDecision DecideKey(const QKeyEvent& event, const KeyFilter& filter, int room, bool enterTypes);
