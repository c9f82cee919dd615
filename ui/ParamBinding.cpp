/*
 * Moves a parameter record between the record and the window's controls, which are found by object
 * name from the field list. Show writes the fields in Show order and runs a field's list rule
 * right after it. Build reads the controls in Build order into a fresh record and stops at the
 * first refused field. BuildEveryField reads all the fields and returns the refused ones. Both
 * apply the build rules and only then overwrite the caller's record. A missing control throws
 * invalid_argument, and a non-integer number throws EConvertError.
 */
#include "ParamBinding.h"

#include "ConvertError.h"
#include "TEdit.h"
#include "TMemo.h"

#include "params/BuildRules.h"
#include "params/FieldChecks.h"
#include "params/FieldText.h"
#include "params/HexText.h"
#include "params/InetAddr.h"
#include "params/Latin1Text.h"
#include "params/ParamRecord.h"

#include <QCheckBox>
#include <QComboBox>

#include <stdexcept>
#include <string>

namespace {

// What a list with no selection builds as, when the record keeps a position.
constexpr std::uint32_t kNoSelection = 255;

bool StoreNumber(TParamRecord& record, const TFieldInfo& field, const QString& text)
{
    const int value = StrToInt(text);
    // A value that FitsField rejects for the field's width is refused before anything is stored.
    if (!FitsField(value, field.width))
        return false;
    SetUnsigned(record, field, static_cast<std::uint32_t>(value));
    return true;
}

} // namespace

ParamBinding::ParamBinding(QWidget& window) : window_(window) {}

template <class T>
T* ParamBinding::Control(const TFieldInfo& field) const
{
    // A field with no control name is treated like one the window lacks.
    T* control = field.control ? window_.findChild<T*>(QLatin1String(field.control)) : nullptr;
    if (!control)
        throw std::invalid_argument(std::string("window has no control for: ") + field.name);
    return control;
}

void ParamBinding::Show(const TParamRecord& record, const BindingRules& rules) const
{
    for (const TFieldInfo* field : FieldsInOrder(TFieldOrder::Show))
        ShowOne(*field, record, rules);
}

void ParamBinding::ShowOne(const TFieldInfo& field, const TParamRecord& record, const BindingRules& rules) const
{
    ShowField(field, record);
    if (field.rule == TListRule::WorkMode)
        rules.workMode();
    else if (field.rule == TListRule::Protocol)
        rules.protocol();
}

void ParamBinding::ShowField(const TFieldInfo& field, const TParamRecord& record) const
{
    switch (field.kind) {
    case TFieldKind::Number:
    case TFieldKind::Text:
    case TFieldKind::Address:
        Control<TEdit>(field)->SetText(FieldValueText(record, field));
        break;
    case TFieldKind::ListByText: {
        auto* list = Control<QComboBox>(field);
        // A value with no item of that text makes findText return -1, which clears the selection.
        list->setCurrentIndex(list->findText(QString::number(GetUnsigned(record, field))));
        break;
    }
    case TFieldKind::Selector: {
        auto* list = Control<QComboBox>(field);
        const std::uint32_t value = GetUnsigned(record, field);
        // A position outside the list clears the selection. For example, the 255 that a build
        // writes for no selection, shown on a 4-item list, gives index -1.
        list->setCurrentIndex(value < static_cast<std::uint32_t>(list->count()) ? static_cast<int>(value) : -1);
        break;
    }
    case TFieldKind::FlagOne:
        Control<QCheckBox>(field)->setChecked(GetUnsigned(record, field) == 1);
        break;
    case TFieldKind::FlagNotZero:
        Control<QCheckBox>(field)->setChecked(GetUnsigned(record, field) != 0);
        break;
    case TFieldKind::PatternCount:
        // The memo belongs to the count field but shows the text of its bytes field.
        Control<TMemo>(field)->SetText(FieldValueText(record, PatternBytesField(field)));
        break;
    case TFieldKind::PatternBytes:
    case TFieldKind::Reserved:
        break;
    }
}

std::optional<BindingRefusal> ParamBinding::Build(TParamRecord& record) const
{
    // The build works on a zeroed copy, so a refusal or a throw leaves the caller's record as it
    // was.
    TParamRecord work{};
    for (const TFieldInfo* field : FieldsInOrder(TFieldOrder::Build)) {
        if (!BuildField(*field, work))
            return BindingRefusal{Control<QWidget>(*field), field};
    }
    ApplyBuildRules(work);
    record = work;
    return std::nullopt;
}

std::vector<const TFieldInfo*> ParamBinding::BuildEveryField(TParamRecord& record) const
{
    TParamRecord work{};
    std::vector<const TFieldInfo*> unreadable;
    for (const TFieldInfo* field : FieldsInOrder(TFieldOrder::Build)) {
        // A field that fails has written nothing: the conversion throws
        // before storing, the other refusals return before it.
        bool read = false;
        try {
            // Only EConvertError is caught here, so an invalid_argument for a missing control
            // still escapes.
            read = BuildField(*field, work);
        } catch (const EConvertError&) {
        }
        if (!read)
            unreadable.push_back(field);
    }
    ApplyBuildRules(work);
    record = work;
    return unreadable;
}

bool ParamBinding::BuildField(const TFieldInfo& field, TParamRecord& record) const
{
    switch (field.kind) {
    case TFieldKind::Number:
        return StoreNumber(record, field, Control<TEdit>(field)->Text());
    case TFieldKind::ListByText: {
        // No selection reads as the empty text, which is no integer.
        const auto* list = Control<QComboBox>(field);
        const int item = list->currentIndex();
        // For example, a selected item "9600" is stored as 9600.
        return StoreNumber(record, field, item < 0 ? QString() : list->itemText(item));
    }
    case TFieldKind::Selector: {
        const int item = Control<QComboBox>(field)->currentIndex();
        // With no selection the stored value is 255, which ShowField reads back as no selection on
        // any list of 255 items or fewer.
        SetUnsigned(record, field, item < 0 ? kNoSelection : static_cast<std::uint32_t>(item));
        return true;
    }
    case TFieldKind::FlagOne:
    case TFieldKind::FlagNotZero:
        SetFlag(record, field, Control<QCheckBox>(field)->isChecked());
        return true;
    case TFieldKind::Text: {
        // Fields hold single-byte characters; one beyond them (pasted) would go out as '?'.
        const QString text = Control<TEdit>(field)->Text();
        if (!IsLatin1Text(text))
            return false;
        SetText(record, field, TextToLatin1(text, field.width));
        return true;
    }
    case TFieldKind::Address: {
        const QString text = Control<TEdit>(field)->Text();
        // An empty address is accepted and stored as 0; only non-empty text that does not parse is
        // refused.
        if (text.isEmpty()) {
            SetAddress(record, field, 0);
            return true;
        }
        const std::optional<std::uint32_t> address = ParseInetAddr(text);
        if (!address)
            return false;
        SetAddress(record, field, *address);
        return true;
    }
    case TFieldKind::PatternCount: {
        // An unticked pattern stays all zero: enable, count and bytes.
        if (!Control<QCheckBox>(PatternEnableField(field))->isChecked())
            return true;
        // The field is accepted only if SetPattern accepts the converted bytes.
        return SetPattern(record, PatternBytesField(field), HexTextToBytes(Control<TMemo>(field)->Text()));
    }
    case TFieldKind::PatternBytes:
    case TFieldKind::Reserved:
        return true;
    }
    return true;
}

void ParamBinding::ShowDeviceInfo(const TDeviceInfo& info) const
{
    // Only the block's shown fields are written, each into an edit.
    for (const TFieldInfo* field : ShownFields(TFieldBlock::DeviceInfo))
        Control<TEdit>(*field)->SetText(FieldValueText(info, *field));
}
