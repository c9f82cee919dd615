#pragma once

// The real window, shown and active on the offscreen platform, for the field
// rule tests: controls by name, pages brought to the front, error boxes caught
// by the error box hook instead of a person.

#include "ErrorBox.h"
#include "TEdit.h"
#include "TForm1.h"
#include "TMemo.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

struct TCaughtBox {
    QString caption;
    QString text;
};

class TRulesWindow {
public:
    // The window reads its settings file from the current directory, a fresh one.
    TRulesWindow()
    {
        SetErrorBoxHook([this](const QString& caption, const QString& text) { boxes.push_back({caption, text}); });
        window = std::make_unique<TForm1>();
    }

    ~TRulesWindow()
    {
        window.reset();
        SetErrorBoxHook({});
    }

    bool ShowActive() { return ::ShowActive(*window); }

    template <class T = QWidget>
    T* Find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }

    TEdit* Edit(const QString& name) const { return Find<TEdit>(name); }
    TMemo* Memo(const QString& name) const { return Find<TMemo>(name); }
    QComboBox* List(const QString& name) const { return Find<QComboBox>(name); }
    QCheckBox* Box(const QString& name) const { return Find<QCheckBox>(name); }
    QTabWidget* Pages() const { return Find<QTabWidget>(QStringLiteral("PageControl2")); }

    // The page of the control, or nullptr for the serial panel.
    QWidget* PageOf(QWidget* control) const
    {
        for (QWidget* w = control; w; w = w->parentWidget())
            if (Pages()->indexOf(w) >= 0)
                return w;
        return nullptr;
    }

    // The technician chooses an item of a list with the keyboard, which runs its rule.
    void ChooseItem(const QString& listName, int item)
    {
        QComboBox* list = List(listName);
        BringToFront(list);
        list->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < item; ++i)
            QTest::keyClick(list, Qt::Key_Down);
    }

    // The control's page in front and, for the intervals of the work mode,
    // the mode that shows them.
    void BringToFront(QWidget* control)
    {
        const std::pair<const char*, int> shownByMode[] = {{"ed_idletime", 1}, {"ed_reconnecttime", 0}};
        for (const auto& [name, mode] : shownByMode)
            if (control->objectName() == QLatin1String(name) && control->isHidden())
                ChooseItem(QStringLiteral("cb_workmode"), mode);
        if (QWidget* page = PageOf(control))
            Pages()->setCurrentWidget(page);
    }

    // Focus into the field by the program, as a click would put it there.
    bool FocusField(QWidget* field)
    {
        BringToFront(field);
        field->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 1000);
    }

    QString Status() const { return window->StatusText(); }

    // Puts back the text every edit and memo had at start and moves the focus to the
    // serial panel, so that one window serves many cases: a field that held a
    // refused value passes its check again when the focus leaves it.
    bool RestoreTexts()
    {
        if (startTexts_.empty()) {
            for (TEdit* edit : window->findChildren<TEdit*>())
                startTexts_.push_back({edit, edit->Text()});
            for (TMemo* memo : window->findChildren<TMemo*>())
                startMemoTexts_.push_back({memo, memo->Text()});
        }
        for (const auto& [edit, text] : startTexts_)
            edit->SetText(text);
        for (const auto& [memo, text] : startMemoTexts_)
            memo->SetText(text);
        QWidget* neutral = Find(QStringLiteral("cb_com"));
        neutral->setFocus(Qt::OtherFocusReason);
        const bool moved = QTest::qWaitFor([&] { return QApplication::focusWidget() == neutral; }, 1000);
        boxes.clear();
        return moved;
    }

    std::unique_ptr<TForm1> window;
    std::vector<TCaughtBox> boxes;

private:
    std::vector<std::pair<TEdit*, QString>> startTexts_;
    std::vector<std::pair<TMemo*, QString>> startMemoTexts_;
    TTempCurrentDir dir_;
};

