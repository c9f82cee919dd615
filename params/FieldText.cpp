/*
 * Turns record fields into the text the window shows and takes text back into a record field.
 * FieldValueText reads the field by its kind and falls back to hex of the raw bytes.
 * SetFieldFromText first requires a parameter-record field, then sends the text by kind to a
 * helper. Each helper runs every check before its single store, so a refusal leaves the record
 * unchanged. Every refusal is built by Refuse, which pairs a kind and the field with words naming
 * the field.
 */
#include "params/FieldText.h"

#include "params/FieldChecks.h"
#include "params/HexText.h"
#include "params/InetAddr.h"
#include "params/Latin1Text.h"

#include <QStringList>

#include <stdexcept>
#include <string>

namespace {

// Lists the field's item texts joined by ", " so a NotAnItem refusal can name the accepted
// choices.
QString ItemsText(const TFieldInfo& field)
{
    QStringList items;
    for (const char* item : field.items)
        items << QString::fromLatin1(item);
    return items.join(QStringLiteral(", "));
}

// A matching item text wins, in any letter case. A Selector stores the item's position, while
// ListByText stores the item text read as a number. For example, Selector items
// {"Off","Low","High"} take "high" as 2, and ListByText items {"9600","19200"} take "19200" as
// 19200.
std::optional<std::uint32_t> ListValue(const TFieldInfo& field, const QString& text)
{
    for (std::size_t i = 0; i < field.items.size(); ++i) {
        if (text.compare(QString::fromLatin1(field.items[i]), Qt::CaseInsensitive) == 0)
            return field.kind == TFieldKind::Selector ? static_cast<std::uint32_t>(i)
                                                      : QString::fromLatin1(field.items[i]).toUInt();
    }
    // Only a Selector also takes a bare position, bounded by the item count: with three items, "2"
    // gives 2 and "3" is refused.
    if (field.kind == TFieldKind::Selector) {
        const std::optional<std::int32_t> position = StrToIntStrict(text);
        if (position && *position >= 0 && static_cast<std::size_t>(*position) < field.items.size())
            return static_cast<std::uint32_t>(*position);
    }
    return std::nullopt;
}

std::optional<bool> FlagValue(const QString& text)
{
    // Surrounding spaces and letter case are ignored, so " ON " is taken as true.
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("1") || word == QLatin1String("on"))
        return true;
    if (word == QLatin1String("0") || word == QLatin1String("off"))
        return false;
    return std::nullopt;
}

using TSetResult = TResult<void, TFieldRefusal>;

TFailure<TFieldRefusal> Refuse(TRefusalKind kind, const TFieldInfo& field, const QString& words)
{
    return Failure(TFieldRefusal{kind, &field, words});
}

QString Name(const TFieldInfo& field)
{
    return QLatin1String(field.name);
}

TFailure<TFieldRefusal> NotANumber(const TFieldInfo& field, const QString& text)
{
    return Refuse(TRefusalKind::NotANumber, field, QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// The exit check of the field, if it has one.
TSetResult CheckExit(const TParamRecord& record, const TFieldInfo& field, const QString& text)
{
    // The field's check receives the record's current dns1 in dotted form, which the secondary DNS
    // rule compares against.
    const QString primary = AddressToText(GetAddress(record, Field("dns1")));
    const TCheckResult checked = CheckFieldText(field, text, primary);
    if (checked)
        return {};
    // A check that fails because the text is no number gives the same NotANumber refusal that
    // SetNumber gives. Every other failure becomes OutOfRange.
    if (checked.Reason() == TCheckRefusal::NotANumber)
        return NotANumber(field, text);
    return Refuse(TRefusalKind::OutOfRange, field,
                  QStringLiteral("%1: '%2' is refused by the field's check").arg(Name(field), text));
}

TSetResult SetNumber(TParamRecord& record, const TFieldInfo& field, const QString& text, int maxValue)
{
    // The text is parsed first, then the exit check runs, then the width test. A text that is no
    // integer is therefore refused before any check sees it.
    const std::optional<std::int32_t> value = StrToIntStrict(text);
    if (!value)
        return NotANumber(field, text);
    if (const auto exit = CheckExit(record, field, text); !exit)
        return exit;
    if (!FitsField(*value, field.width) || (maxValue >= 0 && *value > maxValue)) {
        // The limit printed in the refusal is maxValue when one is given. Otherwise it is the
        // largest unsigned value of the field's width, so width 1 gives 255 and width 2 gives
        // 65535.
        const long long limit = maxValue >= 0 ? maxValue : (1ll << (8 * field.width)) - 1;
        return Refuse(TRefusalKind::DoesNotFit, field,
                      QStringLiteral("%1: %2 does not fit the field (0 to %3)").arg(Name(field)).arg(*value).arg(limit));
    }
    SetUnsigned(record, field, static_cast<std::uint32_t>(*value));
    return {};
}

TSetResult SetAddressText(TParamRecord& record, const TFieldInfo& field, const QString& text)
{
    if (const auto exit = CheckExit(record, field, text); !exit)
        return exit;
    if (text.isEmpty()) {
        SetAddress(record, field, 0);
        return {};
    }
    const std::optional<std::uint32_t> address = ParseInetAddr(text);
    if (!address)
        return Refuse(TRefusalKind::NotAnAddress, field,
                      QStringLiteral("%1: '%2' is not an address").arg(Name(field), text));
    SetAddress(record, field, *address);
    return {};
}

TFailure<TFieldRefusal> NotSingleBytes(const TFieldInfo& field)
{
    return Refuse(TRefusalKind::CannotBeStored, field,
                  QStringLiteral("%1: the text has characters a single byte cannot hold").arg(Name(field)));
}

// The single-byte test comes first, then the zero test, then the length test. The exit check runs
// last, so its limits apply only to text the record could hold as given.
TSetResult SetTextField(TParamRecord& record, const TFieldInfo& field, const QString& text)
{
    if (!IsLatin1Text(text))
        return NotSingleBytes(field);
    if (text.contains(QChar(0)))
        return Refuse(TRefusalKind::CannotBeStored, field,
                      QStringLiteral("%1: the text holds a zero character, which ends a text").arg(Name(field)));
    // The length is counted in characters, which equals bytes once the text is known to be
    // Latin-1.
    if (text.size() > field.width)
        return Refuse(TRefusalKind::CannotBeStored, field,
                      QStringLiteral("%1: the text is longer than %2 characters").arg(Name(field)).arg(field.width));
    if (const auto exit = CheckExit(record, field, text); !exit)
        return exit;
    SetText(record, field, TextToLatin1(text));
    return {};
}

} // namespace

QString FieldValueText(const TParamRecord& record, const TFieldInfo& field)
{
    switch (field.kind) {
    case TFieldKind::Number:
    case TFieldKind::ListByText:
    case TFieldKind::PatternCount:
        return QString::number(GetUnsigned(record, field));
    case TFieldKind::Selector: {
        const std::uint32_t value = GetUnsigned(record, field);
        const std::optional<int> item = ItemIndex(field, value);
        // A stored value with no item is shown as its number, so the field can still be read back
        // and edited.
        return item ? QString::fromLatin1(field.items[static_cast<std::size_t>(*item)]) : QString::number(value);
    }
    case TFieldKind::FlagOne:
    case TFieldKind::FlagNotZero:
        return GetFlag(record, field) ? QStringLiteral("1") : QStringLiteral("0");
    case TFieldKind::Address:
        return AddressToText(GetAddress(record, field));
    case TFieldKind::Text:
        return Latin1ToText(GetText(record, field));
    case TFieldKind::PatternBytes:
        return BytesToHexText(GetPattern(record, field));
    case TFieldKind::Reserved:
        break;
    }
    // Reserved fields have no reader of their own and are shown as hex of the field's raw bytes,
    // found by offset and width.
    return BytesToHexText(RecordToBytes(record).mid(field.offset, field.width));
}

QString FieldValueText(const TDeviceInfo& info, const TFieldInfo& field)
{
    // A Text field is read before the block test. Any other kind must belong to the device info
    // block, or std::invalid_argument is thrown.
    if (field.kind == TFieldKind::Text)
        return Latin1ToText(GetText(info, field));
    if (field.block != TFieldBlock::DeviceInfo)
        throw std::invalid_argument(std::string("field does not belong to this block: ") + field.name);
    return BytesToHexText(DeviceInfoToBytes(info).mid(field.offset, field.width));
}

TResult<void, TFieldRefusal> SetFieldFromText(TParamRecord& record, const TFieldInfo& field, const QString& text)
{
    // The block is tested before the kind, so a field from another block is refused whatever its
    // kind.
    if (field.block != TFieldBlock::ParamRecord)
        return Refuse(TRefusalKind::NotThisBlock, field, QStringLiteral("%1 is not a parameter record field").arg(Name(field)));
    switch (field.kind) {
    case TFieldKind::Number:
        return SetNumber(record, field, text, -1);
    case TFieldKind::PatternCount:
        // A pattern count takes the same path as a plain number but is capped at kPatternMaxBytes.
        return SetNumber(record, field, text, kPatternMaxBytes);
    case TFieldKind::ListByText:
    case TFieldKind::Selector: {
        const std::optional<std::uint32_t> value = ListValue(field, text.trimmed());
        if (!value)
            return Refuse(TRefusalKind::NotAnItem, field,
                          QStringLiteral("%1: '%2' is none of %3").arg(Name(field), text, ItemsText(field)));
        SetUnsigned(record, field, *value);
        return {};
    }
    case TFieldKind::FlagOne:
    case TFieldKind::FlagNotZero: {
        const std::optional<bool> on = FlagValue(text);
        if (!on)
            return Refuse(TRefusalKind::NotAFlag, field,
                          QStringLiteral("%1: '%2' is neither 1 nor 0").arg(Name(field), text));
        SetFlag(record, field, *on);
        return {};
    }
    case TFieldKind::Address:
        return SetAddressText(record, field, text);
    case TFieldKind::Text:
        return SetTextField(record, field, text);
    case TFieldKind::PatternBytes:
        // The text is tested first because HexTextToBytes reads it through Latin-1. SetPattern
        // returning false means too many bytes, and the record is left untouched.
        if (!IsLatin1Text(text))
            return NotSingleBytes(field);
        if (!SetPattern(record, field, HexTextToBytes(text)))
            return Refuse(TRefusalKind::CannotBeStored, field,
                          QStringLiteral("%1: a pattern holds at most %2 bytes").arg(Name(field)).arg(kPatternMaxBytes));
        return {};
    case TFieldKind::Reserved:
        break;
    }
    // Reserved fields arrive here and are refused with the NotThisBlock kind.
    return Refuse(TRefusalKind::NotThisBlock, field, QStringLiteral("%1 cannot be set").arg(Name(field)));
}
