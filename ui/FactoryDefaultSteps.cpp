/*
 * Builds, once, the steps the Default button performs, from the field list in Default order, and
 * runs them on a window by finding each control by object name. Each field adds a value step,
 * followed by a list-rule step when the field has a list rule, so the rule runs after the field's
 * own value is in place. RunListRule steps are handed to the caller's function.
 */
#include "FactoryDefaultSteps.h"

#include "TEdit.h"
#include "TMemo.h"
#include "params/InetAddr.h"
#include "params/ParamRecord.h"

#include <QCheckBox>
#include <QComboBox>

#include <stdexcept>
#include <string>

namespace {

// The step that puts a field's factory value into its control.
TDefaultStep ValueStep(const TFieldInfo& field)
{
    const std::uint32_t value = field.factory.number;
    switch (field.kind) {
    case TFieldKind::ListByText:
    case TFieldKind::Selector:
        // A list value with no matching item makes no step here and falls through to the
        // logic_error below.
        if (const std::optional<int> item = ItemIndex(field, value))
            return {field.control, TDefaultStep::SelectItem, *item, QString()};
        break;
    case TFieldKind::FlagOne:
    case TFieldKind::FlagNotZero:
        // A flag field always gets Untick, whatever its factory number holds.
        return {field.control, TDefaultStep::Untick, 0, QString()};
    case TFieldKind::Number:
        return {field.control, TDefaultStep::SetText, 0, QString::number(value)};
    case TFieldKind::Address:
        return {field.control, TDefaultStep::SetText, 0, AddressToText(value)};
    case TFieldKind::Text:
        return {field.control, TDefaultStep::SetText, 0, QString::fromLatin1(field.factory.text)};
    case TFieldKind::PatternCount:
        return {field.control, TDefaultStep::SetText, 0, QString()};  // the empty pattern
    case TFieldKind::PatternBytes:
    case TFieldKind::Reserved:
        break;
    }
    // Reached for pattern-byte and reserved fields and for unmatched list values. Because the list
    // is built in a static initializer, the throw comes out of the first call to
    // FactoryDefaultSteps.
    throw std::logic_error(std::string("no default step for: ") + field.name);
}

}  // namespace

const std::vector<TDefaultStep>& FactoryDefaultSteps()
{
    static const std::vector<TDefaultStep> steps = [] {
        std::vector<TDefaultStep> list;
        for (const TFieldInfo* field : FieldsInOrder(TFieldOrder::Defaults)) {
            list.push_back(ValueStep(*field));
            if (field->rule != TListRule::None)
                list.push_back({field->control, TDefaultStep::RunListRule, 0, QString()});
        }
        return list;
    }();
    return steps;
}

void ApplyFactoryDefaultSteps(QWidget& window, const std::function<void(QWidget* list)>& runListRule)
{
    for (const TDefaultStep& step : FactoryDefaultSteps()) {
        // A control the window lacks gives null, which each qobject_cast below turns into no
        // action. RunListRule passes that null on to runListRule as it is.
        QWidget* control = window.findChild<QWidget*>(QLatin1String(step.control));
        switch (step.action) {
        case TDefaultStep::SelectItem:
            if (auto* list = qobject_cast<QComboBox*>(control))
                list->setCurrentIndex(step.item);
            break;
        case TDefaultStep::Untick:
            if (auto* box = qobject_cast<QCheckBox*>(control))
                box->setChecked(false);
            break;
        case TDefaultStep::SetText:
            if (auto* edit = qobject_cast<TEdit*>(control))
                edit->SetText(step.text);
            else if (auto* memo = qobject_cast<TMemo*>(control))
                memo->SetText(step.text);
            break;
        case TDefaultStep::RunListRule:
            runListRule(control);
            break;
        }
    }
}
