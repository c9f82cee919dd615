/*
 * Turns key and input-method events into what they would type and judges them against a key filter
 * and a typing limit. TypedChar maps a key to one character, or to null when the key types
 * nothing. TypingRoom measures the space the limit leaves. DecideKey and FilterInputMethodEvent
 * combine the two so that TEdit and TMemo can pass an event on as typed, swallow it, or insert
 * replacement text.
 */
#include "ui/controls/TypedKey.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>

#include <climits>

namespace {

struct ShortcutChar {
    QKeySequence::StandardKey key;
    char16_t code;
};

// Shortcuts that reach an edit control as control characters.
constexpr ShortcutChar kShortcutChars[] = {
    {QKeySequence::Copy, 3},
    {QKeySequence::Cut, 24},
    {QKeySequence::Paste, 22},
    {QKeySequence::Undo, 26},
};

}  // namespace

QChar TypedChar(const QKeyEvent& event)
{
    for (const ShortcutChar& s : kShortcutChars)
        if (event.matches(s.key))
            return QChar(s.code);

    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Backspace:
        // Ctrl+Backspace returns null so that it passes through as an editing key rather than as a
        // typed character.
        return ctrl ? QChar() : QChar(8);
    default:
        break;
    }
    // Ctrl+letter is a shortcut, not typing; AltGr (Ctrl+Alt on some systems) types.
    if (ctrl && !mods.testFlag(Qt::AltModifier))
        return QChar();
    const QString text = event.text();
    if (text.size() != 1)
        return QChar();
    const QChar c = text.at(0);
    // Control characters and DEL type nothing.
    if (c.unicode() < 32 || c.unicode() == 127)
        return QChar();
    return c;
}

int TypingRoom(int limit, int length, int selected)
{
    // A limit of 0 or less means unlimited.
    if (limit <= 0)
        return INT_MAX;
    // The selected text will be replaced, so it counts as free. Room never goes below zero.
    const int room = limit - (length - selected);
    return room > 0 ? room : 0;
}

QString FilterCommitted(const QString& text, const KeyFilter& filter, int room)
{
    QString taken;
    for (QChar c : text) {
        // Control characters are dropped before the filter sees them, and the filter may null a
        // character or change it.
        if (c.unicode() < 32)
            continue;
        if (filter)
            filter(c);
        if (!c.isNull() && c.unicode() >= 32)
            taken += c;
    }
    // Cuts after filtering, so characters the filter rejected do not use up room.
    taken.truncate(room);
    return taken;
}

std::unique_ptr<QInputMethodEvent> FilterInputMethodEvent(const QInputMethodEvent& event, const KeyFilter& filter,
                                                          int room)
{
    // The preedit text and its attributes are kept unchanged; only the committed text is filtered
    // and cut.
    auto filtered = std::make_unique<QInputMethodEvent>(event.preeditString(), event.attributes());
    filtered->setCommitString(FilterCommitted(event.commitString(), filter, room), event.replacementStart(),
                              event.replacementLength());
    return filtered;
}

TKeyDecision DecideKey(const QKeyEvent& event, const KeyFilter& filter, int room, bool enterTypes)
{
    const QChar typed = TypedChar(event);
    if (typed.isNull()) {
        // Several characters from one key (a composed character) pass the
        // filter one by one; the typing limit holds for them all or none.
        const QString text = event.text();
        // A key that types nothing and has at most one character of text passes on as typed:
        // shortcuts, navigation and the editing keys.
        const bool typesSeveral = text.size() > 1 && !text.at(0).isNull() && text.at(0).unicode() >= 32;
        if (!typesSeveral)
            return {TKeyDecision::AsTyped, typed, {}};
        const QString taken = FilterCommitted(text, filter, INT_MAX);
        // When the filtered text does not fit, the whole key is swallowed, so no partial composed
        // character is inserted.
        if (taken.isEmpty() || taken.size() > room)
            return {TKeyDecision::Swallow, typed, {}};
        return {taken == text ? TKeyDecision::AsTyped : TKeyDecision::Replaced, typed, taken};
    }
    QChar key = typed;
    if (filter) {
        filter(key);
        if (key.isNull())
            return {TKeyDecision::Swallow, key, {}};
    }
    // Enter types text only in a multi-line field. Other control keys pass through without needing
    // room.
    const bool typesText = key.unicode() >= 32 || (enterTypes && key.unicode() == 13);
    if (!typesText)
        return {TKeyDecision::AsTyped, key, {}};
    if (room <= 0)
        return {TKeyDecision::Swallow, key, {}};
    return {key == typed ? TKeyDecision::AsTyped : TKeyDecision::Replaced, key, QString(key)};
}
