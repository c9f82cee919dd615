#pragma once

// Everything the window offers is reachable from the keyboard:
// - keys for the operate bar's and the serial panel's actions, each shown in
//   its button's tool tip; function keys and the platform's standard keys for
//   Open and Save, none of which a field takes as typing (Esc, which ends an
//   exchange, is the exchange status's own);
// - Ctrl+Tab and Ctrl+PgDn go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp
//   to the previous one, wherever the focus is;
// - the Tab order goes on from the fields to the serial panel's buttons and
//   the operate bar (a click on a tool button still leaves the focus where it
//   was);
// - each field's label is its buddy, so the field has an accessible name;
// - Alt+letter never types into a field: a letter with Alt is a shortcut or
//   nothing.

#include <QKeySequence>

#include <vector>

class QTabWidget;
class QWidget;

struct TActionKey {
    const char* button;  // the button's object name
    QKeySequence key;
};

// The keys, one per action, in the operate bar's order.
std::vector<TActionKey> ActionKeys();

// Sets these up on the window and its pages, once the Trace pane is there.
void SetUpKeyboard(QWidget& window, QTabWidget& pages);
