#include "params/FieldText.h"

#include "params/FieldChecks.h"
#include "params/HexText.h"
#include "params/InetAddr.h"
#include "params/Latin1Text.h"

#include <QStringList>

#include <stdexcept>
#include <string>

namespace {

QString ItemsText(const TFieldInfo& field)
{
    QStringList items;
    for (const char* item : field.items)
        items << QString::fromLatin1(item);
    return items.join(QStringLiteral(", "));
}

std::optional<std::uint32_t> ListValue(const TFieldInfo& field, const QString& text)
{
    for (std::size_t i = 0; i < field.items.size(); ++i) {
        if (text.compare(QString::fromLatin1(field.items[i]), Qt::CaseInsensitive) == 0)
            return field.kind == TFieldKind::Selector ? static_cast<std::uint32_t>(i)
                                                      : QString::fromLatin1(field.items[i]).toUInt();
    }
    if (field.kind == TFieldKind::Selector) {
        const std::optional<std::int32_t> position = StrToIntStrict(text);
        if (position && *position >= 0 && static_cast<std::size_t>(*position) < field.items.size())
            return static_cast<std::uint32_t>(*position);
    }
    return std::nullopt;
}

std::optional<bool> FlagValue(const QString& text)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("1") || word == QLatin1String("on"))
        return true;
    if (word == QLatin1String("0") || word == QLatin1String("off"))
        return false;
    return std::nullopt;
}

bool Refuse(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
}

// The exit check of the field, if it has one; true when the text may pass.
bool PassesExitCheck(const TParamRecord& record, const TFieldInfo& field, const QString& text,
                     QString* reason)
{
    const QString primary = AddressToText(GetAddress(record, Field("dns1")));
    switch (CheckFieldText(field.name, text, primary)) {
    case TCheckResult::Pass:
        return true;
    case TCheckResult::NotANumber:
        return Refuse(reason, QStringLiteral("'%1' is not a valid integer value").arg(text));
    case TCheckResult::Refused:
        break;
    }
    return Refuse(reason, QStringLiteral("%1: '%2' is refused by the field's check").arg(QLatin1String(field.name), text));
}

bool SetNumber(TParamRecord& record, const TFieldInfo& field, const QString& text, QString* reason,
               int maxValue)
{
    const std::optional<std::int32_t> value = StrToIntStrict(text);
    if (!value)
        return Refuse(reason, QStringLiteral("'%1' is not a valid integer value").arg(text));
    if (!PassesExitCheck(record, field, text, reason))
        return false;
    if (!FitsField(*value, field.width) || (maxValue >= 0 && *value > maxValue)) {
        const long long limit = maxValue >= 0 ? maxValue : (1ll << (8 * field.width)) - 1;
        return Refuse(reason, QStringLiteral("%1: %2 does not fit the field (0 to %3)")
                                  .arg(QLatin1String(field.name)).arg(*value).arg(limit));
    }
    return SetUnsigned(record, field, static_cast<std::uint32_t>(*value));
}

bool SetAddressText(TParamRecord& record, const TFieldInfo& field, const QString& text, QString* reason)
{
    if (!PassesExitCheck(record, field, text, reason))
        return false;
    if (text.isEmpty()) {
        SetAddress(record, field, 0);
        return true;
    }
    const std::optional<std::uint32_t> address = ParseInetAddr(text);
    if (!address)
        return Refuse(reason, QStringLiteral("%1: '%2' is not an address").arg(QLatin1String(field.name), text));
    SetAddress(record, field, *address);
    return true;
}

bool SetTextField(TParamRecord& record, const TFieldInfo& field, const QString& text, QString* reason)
{
    if (!IsLatin1Text(text))
        return Refuse(reason, QStringLiteral("%1: the text has characters a single byte cannot hold")
                                  .arg(QLatin1String(field.name)));
    if (text.contains(QChar(0)))
        return Refuse(reason, QStringLiteral("%1: the text holds a zero character, which ends a text")
                                  .arg(QLatin1String(field.name)));
    if (text.size() > field.width)
        return Refuse(reason, QStringLiteral("%1: the text is longer than %2 characters")
                                  .arg(QLatin1String(field.name)).arg(field.width));
    if (!PassesExitCheck(record, field, text, reason))
        return false;
    SetText(record, field, TextToLatin1(text));
    return true;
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
    return BytesToHexText(RecordToBytes(record).mid(field.offset, field.width));
}

QString FieldValueText(const TDeviceInfo& info, const TFieldInfo& field)
{
    if (field.kind == TFieldKind::Text)
        return Latin1ToText(GetText(info, field));
    if (field.block != TFieldBlock::DeviceInfo)
        throw std::invalid_argument(std::string("field does not belong to this block: ") + field.name);
    return BytesToHexText(DeviceInfoToBytes(info).mid(field.offset, field.width));
}

bool SetFieldFromText(TParamRecord& record, const TFieldInfo& field, const QString& text, QString* reason)
{
    if (field.block != TFieldBlock::ParamRecord)
        return Refuse(reason, QStringLiteral("%1 is not a parameter record field").arg(QLatin1String(field.name)));
    switch (field.kind) {
    case TFieldKind::Number:
        return SetNumber(record, field, text, reason, -1);
    case TFieldKind::PatternCount:
        return SetNumber(record, field, text, reason, kPatternMaxBytes);
    case TFieldKind::ListByText:
    case TFieldKind::Selector: {
        const std::optional<std::uint32_t> value = ListValue(field, text.trimmed());
        if (!value)
            return Refuse(reason, QStringLiteral("%1: '%2' is none of %3")
                                      .arg(QLatin1String(field.name), text, ItemsText(field)));
        return SetUnsigned(record, field, *value);
    }
    case TFieldKind::FlagOne:
    case TFieldKind::FlagNotZero: {
        const std::optional<bool> on = FlagValue(text);
        if (!on)
            return Refuse(reason, QStringLiteral("%1: '%2' is neither 1 nor 0").arg(QLatin1String(field.name), text));
        SetFlag(record, field, *on);
        return true;
    }
    case TFieldKind::Address:
        return SetAddressText(record, field, text, reason);
    case TFieldKind::Text:
        return SetTextField(record, field, text, reason);
    case TFieldKind::PatternBytes: {
        if (!IsLatin1Text(text))
            return Refuse(reason, QStringLiteral("%1: the text has characters a single byte cannot hold")
                                      .arg(QLatin1String(field.name)));
        if (!SetPattern(record, field, HexTextToBytes(text)))
            return Refuse(reason, QStringLiteral("%1: a pattern holds at most %2 bytes")
                                      .arg(QLatin1String(field.name)).arg(kPatternMaxBytes));
        return true;
    }
    case TFieldKind::Reserved:
        break;
    }
    return Refuse(reason, QStringLiteral("%1 cannot be set").arg(QLatin1String(field.name)));
}
