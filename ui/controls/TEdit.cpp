/*
 * Implements a line edit whose typing limit and key filter apply only to input from the
 * technician. DecideKey and FilterInputMethodEvent from TypedKey judge keys and input-method text
 * against the room the limit leaves. Pastes made by keyboard and by context menu both go through
 * PasteLimited, and drops are turned off.
 */
#include "ui/controls/TEdit.h"

#include "ui/controls/TypedKey.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>

#include <limits>

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    // Dropped text would bypass the typing limit.
    setAcceptDrops(false);
    // The typing limit is the field's own; a text the program sets is never cut.
    setMaxLength(std::numeric_limits<int>::max());
}

int TEdit::Room() const
{
    // The room counts the selected text as free, because typing replaces it. For example, a limit
    // of 10 with 8 characters, 3 of them selected, leaves a room of 5.
    return TypingRoom(limit_, text().size(), selectedText().size());
}

void TEdit::PasteLimited()
{
    if (isReadOnly())
        return;
    QString clip = QGuiApplication::clipboard()->text();
    // A one-line field takes only what comes before the first line break.
    const int lineEnd = clip.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineEnd >= 0)
        clip.truncate(lineEnd);
    clip.truncate(Room());
    // An empty paste still goes through when text is selected, so the selection is replaced just
    // as a normal paste would replace it.
    if (!clip.isEmpty() || hasSelectedText())
        insert(clip);
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    const TKeyDecision decision = DecideKey(*event, keyFilter_, Room(), false);
    // When the filter or composition changed the text, the changed text is inserted here instead
    // of the key.
    if (decision.route == TKeyDecision::Replaced)
        insert(decision.text);
    if (decision.route != TKeyDecision::AsTyped) {
        event->accept();
        return;
    }
    // A paste key passes DecideKey as typed, so it is caught here before QLineEdit can paste
    // without the limit.
    if (event->matches(QKeySequence::Paste)) {
        PasteLimited();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const auto filtered = FilterInputMethodEvent(*event, keyFilter_, Room());
    QLineEdit::inputMethodEvent(filtered.get());
}

void TEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's paste honours the typing limit but passes no key filter.
    const QString pasteText = QLineEdit::tr("&Paste");
    // The paste action is found by its translated text, and its own handler is replaced with
    // PasteLimited.
    for (QAction* action : menu->actions())
        if (action->text().startsWith(pasteText)) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &TEdit::PasteLimited);
            action->setObjectName(QStringLiteral("edit-paste"));
        }
    menu->popup(event->globalPos());
}
