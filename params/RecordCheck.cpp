/*
 * Finds the record fields whose stored values the window's controls could not hold, and words them
 * for a message. UnfitValues goes through RecordFields, keeps only fields that a control shows,
 * and judges each by its kind through Fits. UnfitValuesText turns the first few into "name =
 * value" pairs.
 */
#include "params/RecordCheck.h"

#include "params/FieldChecks.h"
#include "params/KeyFilters.h"
#include "params/Latin1Text.h"
#include "params/RecordDiff.h"

#include <QStringList>

namespace {

// A character the technician can put into the field by typing.
bool CanBeTyped(const TFieldInfo& field, QChar c)
{
    // Control characters are refused before the key filter is asked.
    if (IsControlChar(c.unicode()))
        return false;
    QChar key = c;
    // ApplyKeyFilter nulls a key it does not take, so the character is typeable only when it comes
    // back unchanged.
    ApplyKeyFilter(field.keys, key);
    return key == c;
}

bool TextFits(const TFieldInfo& field, const QString& text)
{
    for (const QChar c : text)
        if (!CanBeTyped(field, c))
            return false;
    return true;
}

bool NumberFits(const TFieldInfo& field, std::uint32_t value)
{
    // The number is formatted as decimal and passed through the same check as typed text, so the
    // limits are those a technician meets.
    return CheckFieldText(field, QString::number(value)).Ok();
}

// True when the window can hold the field's value; a field no control shows
// holds anything.
bool Fits(const TParamRecord& record, const TFieldInfo& field)
{
    switch (field.kind) {
    case TFieldKind::ListByText:
    case TFieldKind::Selector:
        return ItemIndex(field, GetUnsigned(record, field)).has_value();
    case TFieldKind::Number:
        return NumberFits(field, GetUnsigned(record, field));
    case TFieldKind::Text:
        return TextFits(field, Latin1ToText(GetText(record, field)));
    case TFieldKind::PatternCount:
        return GetUnsigned(record, field) <= static_cast<std::uint32_t>(kPatternMaxBytes);
    case TFieldKind::FlagOne:
    case TFieldKind::FlagNotZero:
        // Only 0 and 1 fit, even for FlagNotZero, where GetFlag reads a stored 2 as on.
        return GetUnsigned(record, field) <= 1;
    case TFieldKind::Address:
    case TFieldKind::PatternBytes:
    case TFieldKind::Reserved:
        // These kinds take any bytes.
        break;
    }
    return true;
}

QString StoredValue(const TParamRecord& record, const TFieldInfo& field)
{
    // Text is quoted and passed through TerminalSafe; every other kind is shown as its unsigned
    // number.
    if (field.kind == TFieldKind::Text)
        return QStringLiteral("\"%1\"").arg(TerminalSafe(Latin1ToText(GetText(record, field))));
    return QString::number(GetUnsigned(record, field));
}

} // namespace

std::vector<TUnfitValue> UnfitValues(const TParamRecord& record)
{
    std::vector<TUnfitValue> unfit;
    for (const TFieldInfo* field : RecordFields()) {
        if (field->control && !Fits(record, *field))
            unfit.push_back({field, StoredValue(record, *field)});
    }
    return unfit;
}

QString UnfitValuesText(const std::vector<TUnfitValue>& unfit, int named)
{
    QStringList parts;
    for (const TUnfitValue& item : unfit) {
        // Example: with 5 unfit values and named 3, three pairs are listed and ", ..." is
        // appended. A negative named lists them all, with no ", ...".
        if (parts.size() == named)
            break;
        parts << QStringLiteral("%1 = %2").arg(QLatin1String(item.field->name), item.value);
    }
    QString text = parts.join(QStringLiteral(", "));
    if (unfit.size() > static_cast<std::size_t>(named))
        text += QStringLiteral(", ...");
    return text;
}
