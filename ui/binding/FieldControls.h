#pragma once

// The window's field-to-control index, built once from the field list
// (params/FieldList.h) and the form: for every field a control shows, the
// control, the page and tab that hold it, where its change mark goes, and how
// to show, read and watch its value. The binding, the change tracking, the
// marks, Compare, the exit checks and the Default button reach a field's
// control only through here. The kind of widget is told apart in one place,
// when the index is built: each field kind has its kind of control.

#include "ui/controls/TypedKey.h"
#include "params/ParamRecord.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QObject;
class QTabWidget;
class QWidget;

// The value a field's control holds, whatever widget it is. A field uses the
// part its kind has: a number, text or address field's edit and a pattern's
// memo a text; a list an item; a flag's check box a tick. Using a part the
// control does not have is a programming error (std::logic_error).
class TControlValue {
public:
    virtual ~TControlValue() = default;

    // Edits and memos: the text. Lists: the chosen item's text, empty with none.
    virtual QString Text() const;
    // Edits and memos: the whole text; no typing limit, key filter or exit
    // check applies. Lists: the item with that text, none when there is none.
    virtual void SetText(const QString& text);

    // Lists: the chosen item's position, -1 for none, and how many there are.
    virtual int Item() const;
    virtual int ItemCount() const;
    // -1 chooses none. Choosing from the program runs no list rule.
    virtual void SelectItem(int item);

    // Check boxes. A change of the tick runs the box's rule, as a click does.
    virtual bool Ticked() const;
    virtual void SetTicked(bool ticked);

    // What the technician reads in the control: a masked secret as
    // "********", a memo's text trimmed, a box "ticked" or "unticked".
    virtual QString Shown() const = 0;
    // Whether the control masks its text (a secret not revealed).
    virtual bool Masked() const { return false; }

    // Calls changed after every change of the value, by the technician or the
    // program, for as long as receiver lives.
    virtual void Watch(QObject& receiver, const std::function<void()>& changed) = 0;

    // Edits and memos: the filter sees every typed character first.
    virtual void SetKeyFilter(KeyFilter filter);
    // Edits and memos: the whole text selected. Nothing for the others.
    virtual void SelectAll() {}
};

// How a check box's tick reads in Compare.
QString TickText(bool ticked);
// The field's caption as the window shows it beside the field, in the
// window's language.
QString FieldCaption(const TFieldInfo& field);

// One field a control shows.
struct TFieldControl {
    const TFieldInfo* field;
    QWidget* control;
    QWidget* page;   // the page that holds the control; nullptr outside the pages
    int tab;         // that page's tab; -1 outside the pages
    // The mark of a changed field goes on the label left of the control in
    // its row, or on the control itself where it has none. A caption (label
    // or check box) turns bold; a memo's frame gets the bar.
    QWidget* markCarrier;
    bool markOnCaption;
    std::unique_ptr<TControlValue> value;
};

class TFieldControls {
public:
    // Finds the control of every field the list shows, by its object name in
    // window, and its page in pages, and fills each list with its row's
    // items. A missing control or one of another kind than its field's is a
    // programming error (std::logic_error).
    TFieldControls(QWidget& window, QTabWidget& pages);
    ~TFieldControls();
    TFieldControls(const TFieldControls&) = delete;
    TFieldControls& operator=(const TFieldControls&) = delete;

    // Every field a control shows, in the field list's order.
    const std::vector<TFieldControl>& All() const { return entries_; }
    // The field's entry; a field no control shows throws std::invalid_argument.
    const TFieldControl& Of(const TFieldInfo& field) const;
    TControlValue& Value(const TFieldInfo& field) const { return *Of(field).value; }
    // The entry of the field the control shows, or nullptr.
    const TFieldControl* Find(const QObject* control) const;

private:
    std::vector<TFieldControl> entries_;
    std::map<const TFieldInfo*, std::size_t> byField_;
    std::map<const QObject*, std::size_t> byControl_;
};
