/*
 * Copies a parameter record's fields into the window's controls and reads them back into a fresh
 * record. Show walks the show order and hands each list's rule to the caller's runner after its
 * field is set. Build and BuildEveryField walk the build order through BuildField, which turns one
 * control into record bytes or answers false. Both apply the build rules once, after all fields
 * have been read; Build stops at the first refusal, while BuildEveryField lists the unreadable
 * fields and carries on.
 */
#include "ui/binding/ParamBinding.h"

#include "ui/controls/ConvertError.h"
#include "ui/binding/FieldControls.h"

#include "params/BuildRules.h"
#include "params/FieldChecks.h"
#include "params/FieldText.h"
#include "params/HexText.h"
#include "params/InetAddr.h"
#include "params/Latin1Text.h"
#include "params/ParamRecord.h"

namespace {

// What a list with no selection builds as, when the record keeps a position.
constexpr std::uint32_t kNoSelection = 255;

// StrToInt's failure is the EConvertError that BuildEveryField catches and Build lets through. A
// value FitsField rejects returns false before anything is stored, so the cast to unsigned only
// sees values that passed the check.
bool StoreNumber(TParamRecord& record, const TFieldInfo& field, const QString& text)
{
    const int value = StrToInt(text, FieldCaption(field));
    if (!FitsField(value, field.width))
        return false;
    SetUnsigned(record, field, static_cast<std::uint32_t>(value));
    return true;
}

} // namespace

ParamBinding::ParamBinding(const TFieldControls& fields) : fields_(fields) {}

void ParamBinding::Show(const TParamRecord& record, const TListRuleRunner& runRule) const
{
    for (const TFieldInfo* field : FieldsInOrder(TFieldOrder::Show))
        ShowOne(*field, record, runRule);
}

void ParamBinding::ShowOne(const TFieldInfo& field, const TParamRecord& record, const TListRuleRunner& runRule) const
{
    ShowField(field, record);
    if (field.rule != TListRule::None)
        runRule(field.rule);
}

void ParamBinding::ShowField(const TFieldInfo& field, const TParamRecord& record) const
{
    switch (field.kind) {
    case TFieldKind::Number:
    case TFieldKind::Text:
    case TFieldKind::Address:
        fields_.Value(field).SetText(FieldValueText(record, field));
        break;
    case TFieldKind::ListByText:
        // A list by text shows its stored number as decimal text, for example 3 as "3", and
        // BuildField reads that text back through StoreNumber.
        fields_.Value(field).SetText(QString::number(GetUnsigned(record, field)));
        break;
    case TFieldKind::Selector: {
        TControlValue& list = fields_.Value(field);
        const std::uint32_t value = GetUnsigned(record, field);
        // A stored value outside the list's items selects nothing. For example, the 255 that a
        // build with no selection stores clears any list with 255 items or fewer.
        list.SelectItem(value < static_cast<std::uint32_t>(list.ItemCount()) ? static_cast<int>(value) : -1);
        break;
    }
    case TFieldKind::FlagOne:
    case TFieldKind::FlagNotZero:
        fields_.Value(field).SetTicked(GetFlag(record, field));
        break;
    case TFieldKind::PatternCount:
        // The count field's control shows the bytes of its pattern as text; the PatternBytes entry
        // below has no control of its own to fill.
        fields_.Value(field).SetText(FieldValueText(record, PatternBytesField(field)));
        break;
    case TFieldKind::PatternBytes:
    case TFieldKind::Reserved:
        break;
    }
}

TBuildResult ParamBinding::Build() const
{
    TParamRecord work{};
    for (const TFieldInfo* field : FieldsInOrder(TFieldOrder::Build)) {
        // At the first field that refuses, the partial record is dropped and the refusal names
        // that field and its control; ApplyBuildRules only ever sees a fully read record.
        if (!BuildField(*field, work))
            return Failure(BindingRefusal{fields_.Of(*field).control, field});
    }
    ApplyBuildRules(work);
    return work;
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
            read = BuildField(*field, work);
        } catch (const EConvertError&) {
        }
        if (!read)
            unreadable.push_back(field);
    }
    ApplyBuildRules(work);
    // The caller's record is replaced only here, after every field and the build rules, so fields
    // that failed hold zero.
    record = work;
    return unreadable;
}

bool ParamBinding::BuildField(const TFieldInfo& field, TParamRecord& record) const
{
    switch (field.kind) {
    case TFieldKind::Number:
    case TFieldKind::ListByText:
        // A list with no selection reads as the empty text, which is no integer.
        return StoreNumber(record, field, fields_.Value(field).Text());
    case TFieldKind::Selector: {
        const int item = fields_.Value(field).Item();
        // A list with no selection (item -1) builds as kNoSelection, which ShowField turns back
        // into no selection.
        SetUnsigned(record, field, item < 0 ? kNoSelection : static_cast<std::uint32_t>(item));
        return true;
    }
    case TFieldKind::FlagOne:
    case TFieldKind::FlagNotZero:
        SetFlag(record, field, fields_.Value(field).Ticked());
        return true;
    case TFieldKind::Text: {
        // Fields hold single-byte characters; one beyond them (pasted) would go out as '?'.
        const QString text = fields_.Value(field).Text();
        if (!IsLatin1Text(text))
            return false;
        SetText(record, field, TextToLatin1(text, field.width));
        return true;
    }
    case TFieldKind::Address: {
        const QString text = fields_.Value(field).Text();
        // An empty address stores 0 rather than refusing, so a blank field builds.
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
        if (!fields_.Value(PatternEnableField(field)).Ticked())
            return true;
        // SetPattern's result is the field's verdict. The bytes go into the pattern's bytes field,
        // which is why PatternBytes itself builds nothing below.
        return SetPattern(record, PatternBytesField(field), HexTextToBytes(fields_.Value(field).Text()));
    }
    case TFieldKind::PatternBytes:
    case TFieldKind::Reserved:
        return true;
    }
    return true;
}

void ParamBinding::ShowDeviceInfo(const TDeviceInfo& info) const
{
    // Device information takes its text through the same FieldValueText as record fields, read
    // from info.
    for (const TFieldInfo* field : ShownFields(TFieldBlock::DeviceInfo))
        fields_.Value(*field).SetText(FieldValueText(info, *field));
}
