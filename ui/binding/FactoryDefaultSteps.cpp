/*
 * Builds the ordered steps the Default button runs, once, and applies them to the window's
 * controls. Each field in Default order gets one step that sets its factory value, followed by a
 * RunListRule step when the field has a list rule. ApplyFactoryDefaultSteps walks the list and
 * hands each rule step to the caller's callback.
 */
#include "ui/binding/FactoryDefaultSteps.h"

#include "ui/binding/FieldControls.h"
#include "params/InetAddr.h"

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
        // A list field whose factory number matches no item falls through to the throw below.
        if (const std::optional<int> item = ItemIndex(field, value))
            return {&field, TDefaultStep::SelectItem, *item, QString()};
        break;
    case TFieldKind::FlagOne:
    case TFieldKind::FlagNotZero:
        // Flags are always cleared, whatever their factory number holds.
        return {&field, TDefaultStep::Untick, 0, QString()};
    case TFieldKind::Number:
        return {&field, TDefaultStep::SetText, 0, QString::number(value)};
    case TFieldKind::Address:
        return {&field, TDefaultStep::SetText, 0, AddressToText(value)};
    case TFieldKind::Text:
        return {&field, TDefaultStep::SetText, 0, QString::fromLatin1(field.factory.text)};
    case TFieldKind::PatternCount:
        return {&field, TDefaultStep::SetText, 0, QString()};  // the empty pattern
    case TFieldKind::PatternBytes:
    case TFieldKind::Reserved:
        break;
    }
    // PatternBytes and Reserved fields, and lists with no matching item, get no step. The throw
    // escapes the static initializer, so the build is tried again on the next call.
    throw std::logic_error(std::string("no default step for: ") + field.name);
}

}  // namespace

const std::vector<TDefaultStep>& FactoryDefaultSteps()
{
    static const std::vector<TDefaultStep> steps = [] {
        std::vector<TDefaultStep> list;
        for (const TFieldInfo* field : FieldsInOrder(TFieldOrder::Defaults)) {
            list.push_back(ValueStep(*field));
            // The rule step follows the value step, so the rule sees the new selection.
            if (field->rule != TListRule::None)
                list.push_back({field, TDefaultStep::RunListRule, 0, QString()});
        }
        return list;
    }();
    return steps;
}

void ApplyFactoryDefaultSteps(const TFieldControls& fields, const std::function<void(TListRule)>& runListRule)
{
    for (const TDefaultStep& step : FactoryDefaultSteps()) {
        // Value throws std::invalid_argument for a field that no control shows.
        TControlValue& value = fields.Value(*step.field);
        switch (step.action) {
        case TDefaultStep::SelectItem:
            value.SelectItem(step.item);
            break;
        case TDefaultStep::Untick:
            value.SetTicked(false);
            break;
        case TDefaultStep::SetText:
            value.SetText(step.text);
            break;
        case TDefaultStep::RunListRule:
            runListRule(step.field->rule);
            break;
        }
    }
}
