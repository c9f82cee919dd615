/*
 * Indexes the fields by their widgets and wraps each widget in a TControlValue of its kind. The
 * constructor walks the field list once and finds each control by object name. It picks the
 * wrapper by field kind, filling lists with translated items, climbs parents to the page the tab
 * widget holds, and looks for a label one grid cell to the left. Entries live in one vector,
 * reached through two maps of indexes keyed by field and by control. The base TControlValue throws
 * for any part a wrapper does not override.
 */
#include "ui/binding/FieldControls.h"

#include "ui/controls/TEdit.h"
#include "ui/controls/TMemo.h"

#include "params/RecordDiff.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>

#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void NoSuchPart(const char* part)
{
    // Because it never returns, the base TControlValue methods below can end here without
    // returning a value.
    throw std::logic_error(std::string("this control has no ") + part);
}

// An edit or a memo: text typed through a key filter.
template <class TField>
class TTypedValue : public TControlValue {
public:
    explicit TTypedValue(TField& field) : field_(field) {}
    QString Text() const override { return field_.Text(); }
    void SetText(const QString& text) override { field_.SetText(text); }
    void Watch(QObject& receiver, const std::function<void()>& changed) override
    {
        // The lambda drops the signal's argument. Qt ends the connection when receiver is
        // destroyed.
        QObject::connect(&field_, &TField::textChanged, &receiver, [changed] { changed(); });
    }
    void SetKeyFilter(KeyFilter filter) override { field_.SetKeyFilter(std::move(filter)); }
    void SelectAll() override { field_.selectAll(); }

protected:
    TField& field_;
};

class TEditValue : public TTypedValue<TEdit> {
public:
    using TTypedValue::TTypedValue;
    // Any echo mode other than Normal (NoEcho, Password, PasswordEchoOnEdit) counts as masked.
    bool Masked() const override { return field_.echoMode() != QLineEdit::Normal; }
    QString Shown() const override
    {
        // An empty masked edit shows empty, so the mask never pretends that a secret is set.
        return Masked() && !field_.Text().isEmpty() ? QString::fromLatin1(kSecretMask) : field_.Text();
    }
};

class TMemoValue : public TTypedValue<TMemo> {
public:
    using TTypedValue::TTypedValue;
    QString Shown() const override { return field_.Text().trimmed(); }
};

class TListValue : public TControlValue {
public:
    explicit TListValue(QComboBox& list) : list_(list) {}
    // With nothing chosen (-1) the text is empty.
    QString Text() const override { return list_.currentIndex() < 0 ? QString() : list_.itemText(list_.currentIndex()); }
    // A text that matches no item makes findText return -1, which clears the selection.
    void SetText(const QString& text) override { list_.setCurrentIndex(list_.findText(text)); }
    int Item() const override { return list_.currentIndex(); }
    int ItemCount() const override { return list_.count(); }
    void SelectItem(int item) override { list_.setCurrentIndex(item); }
    // currentText, unlike Text above, also follows the edit text of an editable list.
    QString Shown() const override { return list_.currentText(); }
    void Watch(QObject& receiver, const std::function<void()>& changed) override
    {
        // currentIndexChanged also fires for the program's changes, so SelectItem and SetText are
        // reported just like the technician's choices.
        QObject::connect(&list_, &QComboBox::currentIndexChanged, &receiver, [changed] { changed(); });
    }

private:
    QComboBox& list_;
};

class TCheckValue : public TControlValue {
public:
    explicit TCheckValue(QCheckBox& box) : box_(box) {}
    bool Ticked() const override { return box_.isChecked(); }
    void SetTicked(bool ticked) override { box_.setChecked(ticked); }
    QString Shown() const override { return TickText(box_.isChecked()); }
    void Watch(QObject& receiver, const std::function<void()>& changed) override
    {
        // toggled fires only when the tick actually changes; setChecked with the same state
        // reports nothing.
        QObject::connect(&box_, &QCheckBox::toggled, &receiver, [changed] { changed(); });
    }

private:
    QCheckBox& box_;
};

// A list holds its row's items, in the window's language; the first is chosen.
void FillList(QComboBox& list, const TItemList& items)
{
    // Items are appended after whatever the list already holds, translated in the form's context.
    for (const char* item : items)
        list.addItem(QCoreApplication::translate("TForm1Design", item));
}

template <class TValue, class TWidget>
std::unique_ptr<TControlValue> ValueIf(QWidget* control)
{
    // qobject_cast gives nullptr for a null control or a widget of another class, and that nullptr
    // makes ValueOf throw.
    auto* widget = qobject_cast<TWidget*>(control);
    return widget ? std::make_unique<TValue>(*widget) : nullptr;
}

// The one place the kind of widget is told apart: each field kind has its
// kind of control. A list gets its items here.
std::unique_ptr<TControlValue> ValueOf(const TFieldInfo& field, QWidget* control)
{
    std::unique_ptr<TControlValue> value;
    switch (field.kind) {
    case TFieldKind::Number:
    case TFieldKind::Text:
    case TFieldKind::Address:
        value = ValueIf<TEditValue, TEdit>(control);
        break;
    case TFieldKind::ListByText:
    case TFieldKind::Selector:
        value = ValueIf<TListValue, QComboBox>(control);
        if (value)
            FillList(*static_cast<QComboBox*>(control), field.items);
        break;
    case TFieldKind::FlagOne:
    case TFieldKind::FlagNotZero:
        value = ValueIf<TCheckValue, QCheckBox>(control);
        break;
    case TFieldKind::PatternCount:
        value = ValueIf<TMemoValue, TMemo>(control);
        break;
    case TFieldKind::PatternBytes:
    case TFieldKind::Reserved:
        break;
    }
    // Covers a control missing from the window (null), a widget of the wrong class, and the field
    // kinds that have no control.
    if (!value)
        throw std::logic_error(std::string("the window has no control of its kind for field: ") + field.name);
    return value;
}

// The grid that holds the widget, searched from its parent's layout down.
QGridLayout* GridHolding(QLayout* layout, QWidget* widget)
{
    if (!layout)
        return nullptr;
    // Only a grid that holds the widget directly matches. Otherwise nested layouts are searched
    // depth first, and the first grid found wins.
    if (auto* grid = qobject_cast<QGridLayout*>(layout); grid && grid->indexOf(widget) >= 0)
        return grid;
    for (int i = 0; i < layout->count(); ++i)
        if (QGridLayout* grid = GridHolding(layout->itemAt(i)->layout(), widget))
            return grid;
    return nullptr;
}

// The label in the cell left of the control, or nullptr.
QLabel* LabelLeftOf(QWidget* control)
{
    // A control with no parent, or whose parent has no layout, gets no label.
    QGridLayout* grid = GridHolding(control->parentWidget() ? control->parentWidget()->layout() : nullptr, control);
    if (!grid)
        return nullptr;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(control), &row, &column, &rowSpan, &columnSpan);
    // For a control at row 2, column 1, the cell checked is (2, 0). Column 0 has no cell to its
    // left, and a spacer, an empty cell or a widget that is not a label gives nullptr.
    QLayoutItem* left = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
    return left ? qobject_cast<QLabel*>(left->widget()) : nullptr;
}

}  // namespace

QString TControlValue::Text() const { NoSuchPart("text"); }
void TControlValue::SetText(const QString&) { NoSuchPart("text"); }
int TControlValue::Item() const { NoSuchPart("items"); }
int TControlValue::ItemCount() const { NoSuchPart("items"); }
void TControlValue::SelectItem(int) { NoSuchPart("items"); }
bool TControlValue::Ticked() const { NoSuchPart("tick"); }
void TControlValue::SetTicked(bool) { NoSuchPart("tick"); }
void TControlValue::SetKeyFilter(KeyFilter) { NoSuchPart("typing"); }

QString FieldCaption(const TFieldInfo& field)
{
    // Each caption is the label's text in the window's form, translated there.
    return QCoreApplication::translate("TForm1Design", field.label);
}

QString TickText(bool ticked)
{
    return ticked ? QCoreApplication::translate("TFieldControls", "ticked")
                  : QCoreApplication::translate("TFieldControls", "unticked");
}

TFieldControls::TFieldControls(QWidget& window, QTabWidget& pages)
{
    for (const TFieldInfo& field : AllFields()) {
        // Fields with no control name stay out of the index, so Of throws for them.
        if (!field.control)
            continue;
        auto* control = window.findChild<QWidget*>(QLatin1String(field.control));
        // A control that is not found is null here, and ValueOf throws for it before the page
        // search or LabelLeftOf would use it.
        std::unique_ptr<TControlValue> value = ValueOf(field, control);
        QWidget* page = control;
        // Climbs to the ancestor the tab widget holds as a page. A control outside the pages
        // reaches nullptr, which gives page nullptr and tab -1.
        while (page && pages.indexOf(page) < 0)
            page = page->parentWidget();
        QLabel* label = LabelLeftOf(control);
        // A check box carries its own caption, so flags mark the caption even without a label.
        const bool onCaption = label || field.kind == TFieldKind::FlagOne || field.kind == TFieldKind::FlagNotZero;
        // The index is taken before push_back, so both maps point at the entry about to be added.
        // Indexes stay valid when the vector grows, where pointers would not.
        byField_[&field] = entries_.size();
        byControl_[control] = entries_.size();
        entries_.push_back({&field, control, page, page ? pages.indexOf(page) : -1,
                            label ? static_cast<QWidget*>(label) : control, onCaption, std::move(value)});
    }
}

TFieldControls::~TFieldControls() = default;

const TFieldControl& TFieldControls::Of(const TFieldInfo& field) const
{
    const auto found = byField_.find(&field);
    if (found == byField_.end())
        throw std::invalid_argument(std::string("no control shows field: ") + field.name);
    return entries_[found->second];
}

const TFieldControl* TFieldControls::Find(const QObject* control) const
{
    const auto found = byControl_.find(control);
    // The pointer refers into entries_ and is valid only as long as this index lives.
    return found == byControl_.end() ? nullptr : &entries_[found->second];
}
