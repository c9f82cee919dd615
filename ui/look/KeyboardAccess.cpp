#include "ui/look/KeyboardAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

// Keeps letters typed with Alt (and not AltGr, which comes as Ctrl+Alt on some
// systems) out of every control: a text field would take the letter, a list
// would choose an item by it. Shortcuts have had their turn before the key
// press reaches a control.
class TAltLetterFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        return mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier) && !key->text().isEmpty();
    }
};

QString KeyText(const QKeySequence& key) { return key.toString(QKeySequence::NativeText); }

void AddKeyToToolTip(QWidget& button, const QKeySequence& key, const QString& name)
{
    const QString tip = button.toolTip().isEmpty() ? name : button.toolTip();
    button.setToolTip(QStringLiteral("%1 (%2)").arg(tip, KeyText(key)));
}

bool TakesInput(const QWidget* widget)
{
    return widget != nullptr && widget->focusPolicy() != Qt::NoFocus && qobject_cast<const QLabel*>(widget) == nullptr
        && qobject_cast<const QAbstractButton*>(widget) == nullptr;
}

// A label's field is the one beside it in its grid row.
void SetBuddies(QWidget& window)
{
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy() != nullptr || label->parentWidget() == nullptr)
            continue;
        auto* grid = qobject_cast<QGridLayout*>(label->parentWidget()->layout());
        const int index = grid != nullptr ? grid->indexOf(label) : -1;
        if (index < 0)
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        QLayoutItem* next = grid->itemAtPosition(row, column + columnSpan);
        QWidget* field = next != nullptr ? next->widget() : nullptr;
        if (TakesInput(field))
            label->setBuddy(field);
    }
}

QWidget* Named(QWidget& window, const char* name) { return window.findChild<QWidget*>(QLatin1String(name)); }

// From the serial panel's fields on: Connect, Close serial, the operate bar in
// its row's order, the Trace pane's buttons, then its text.
void SetTabOrder(QWidget& window)
{
    std::vector<QWidget*> chain = {Named(window, "sb_com_open"), Named(window, "sb_com_close")};
    if (QWidget* bar = Named(window, "Panel8"); bar != nullptr && bar->layout() != nullptr)
        for (int i = 0; i < bar->layout()->count(); ++i)
            if (auto* button = qobject_cast<QToolButton*>(bar->layout()->itemAt(i)->widget()))
                chain.push_back(button);
    for (const char* name : {"sb_trace_clear", "sb_trace_copy", "sb_trace_save", "m_trace"})
        chain.push_back(Named(window, name));
    chain.erase(std::remove(chain.begin(), chain.end(), nullptr), chain.end());
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// The next and the previous page from anywhere in the window, a list or a
// field included (which would take Ctrl+PgDn as a move of its own).
void SetUpPageKeys(QWidget& window, QTabWidget& pages)
{
    const auto step = [&pages](int by) {
        pages.setCurrentIndex((pages.currentIndex() + by + pages.count()) % pages.count());
    };
    for (const auto& [key, by] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                  std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                  // Ctrl+Shift+Tab: the Shift goes into Backtab.
                                  std::pair{QKeySequence(Qt::CTRL | Qt::Key_Backtab), -1},
                                  std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto* shortcut = new QShortcut(key, &window);
        QObject::connect(shortcut, &QShortcut::activated, &pages, [step, by = by] { step(by); });
    }
}

}  // namespace

std::vector<TActionKey> ActionKeys()
{
    return {
        {"SpeedButton2", QKeySequence(QKeySequence::Open)},   // Read from file
        {"SpeedButton1", QKeySequence(QKeySequence::Save)},   // Save to file
        {"sb_compare", QKeySequence(Qt::Key_F7)},
        {"bt_history", QKeySequence(Qt::Key_F9)},
        {"sb_getpar", QKeySequence(Qt::Key_F5)},
        {"sb_setpar", QKeySequence(Qt::Key_F6)},
        {"sb_trace", QKeySequence(Qt::Key_F8)},
        {"sb_com_open", QKeySequence(Qt::Key_F2)},           // Connect
        {"sb_com_close", QKeySequence(Qt::SHIFT | Qt::Key_F2)},  // Close serial
        // Every field at once: not a key to hit by chance.
        {"sb_default", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
    };
}

void SetUpKeyboard(QWidget& window, QTabWidget& pages)
{
    SetUpPageKeys(window, pages);
    for (const TActionKey& action : ActionKeys()) {
        auto* button = window.findChild<QAbstractButton*>(QLatin1String(action.button));
        if (button == nullptr)
            continue;
        button->setShortcut(action.key);
        AddKeyToToolTip(*button, action.key, button->text());
    }
    // Tab reaches the buttons of the serial panel, the operate bar and the
    // Trace pane; a click leaves the focus in the field.
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->objectName().startsWith(QLatin1String("sb_")) || button->objectName().startsWith(QLatin1String("SpeedButton"))
            || button->objectName() == QLatin1String("bt_history"))
            button->setFocusPolicy(Qt::TabFocus);
    SetTabOrder(window);

    SetBuddies(window);
    qApp->installEventFilter(new TAltLetterFilter(&window));
}
