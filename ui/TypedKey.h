#pragma once

#include <QChar>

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
