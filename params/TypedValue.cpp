/*
 * Decides whether the window could take a typed text as a field's value, refusing with a
 * TFieldRefusal worded as the window would word it. CheckTypedValue is the entry point. A number
 * field goes through CheckNumber: integer, typed characters, exit check, fit, typing limit. Any
 * other field goes through pattern enable, typing limit, typed characters and then the exit rule.
 * The key filter, typing limit and enable box come from the field the text is typed into, which
 * for a pattern is its count field. AllowedNumbersText spells out the range that an out-of-range
 * refusal quotes.
 */
#include "params/TypedValue.h"

#include "params/FieldChecks.h"
#include "params/InetAddr.h"
#include "params/KeyFilters.h"
#include "params/Latin1Text.h"
#include "params/RecordDiff.h"

#include <QStringList>

#include <vector>

namespace {

// The callers return this failure directly as their TResult<void, TFieldRefusal>.
TFailure<TFieldRefusal> Refuse(TRefusalKind kind, const TFieldInfo& field, const QString& words)
{
    return Failure(TFieldRefusal{kind, &field, words});
}

QString Name(const TFieldInfo& field)
{
    return QLatin1String(field.name);
}

// The characters each key filter takes, as a refusal names them.
QString FilterWords(TKeyFilter filter)
{
    switch (filter) {
    case TKeyFilter::Digits:
        return QStringLiteral("digits");
    case TKeyFilter::Address:
        return QStringLiteral("digits and '.'");
    case TKeyFilter::PhoneNumber:
        return QStringLiteral("digits and '+'");
    case TKeyFilter::HexPattern:
        return QStringLiteral("hex digits and blanks");
    // None has no words and falls through to the empty text below.
    case TKeyFilter::None:
        break;
    }
    return QString();
}

// The field whose control the text is typed into: a pattern is typed into
// the memo of its count field.
const TFieldInfo& TypedInto(const TFieldInfo& field)
{
    return field.kind == TFieldKind::PatternBytes ? PatternCountField(field) : field;
}

TResult<void, TFieldRefusal> CheckTypingLimit(const TFieldInfo& field, const QString& text)
{
    const int limit = TypedInto(field).typing;
    // A limit of 0 or less means no limit. With a limit of 8, a 9-character text is refused and an
    // 8-character one passes.
    if (limit > 0 && text.size() > limit)
        return Refuse(TRefusalKind::CannotBeTyped, field,
                      QStringLiteral("%1: the window takes at most %2 characters, this text has %3")
                          .arg(Name(field)).arg(limit).arg(text.size()));
    return {};
}

// A character typing cannot put into the control: a control character (a
// line break, an escape sequence), or a key its filter swallows.
TResult<void, TFieldRefusal> CheckTypedCharacters(const TFieldInfo& field, const QString& text)
{
    const TKeyFilter filter = TypedInto(field).keys;
    for (const QChar c : text) {
        QChar key = c;
        // ApplyKeyFilter may change the key through the reference, and a changed key is what marks
        // a swallowed character. A control character the filter leaves alone gets the
        // control-character refusal. One the filter changes gets the filter's refusal instead.
        ApplyKeyFilter(filter, key);
        if (IsControlChar(c.unicode()) && key == c)
            return Refuse(TRefusalKind::CannotBeTyped, field,
                          QStringLiteral("%1: the window's field takes no control characters (%2)")
                              .arg(Name(field), TerminalSafe(QString(c))));
        if (key != c)
            return Refuse(TRefusalKind::CannotBeTyped, field,
                          QStringLiteral("%1: the window takes only %2 here").arg(Name(field), FilterWords(filter)));
    }
    return {};
}

std::int64_t FieldMax(const TFieldInfo& field)
{
    // The largest unsigned value the field's bytes hold: width 1 gives 255, width 2 gives 65535,
    // width 4 gives 4294967295.
    return (std::int64_t{1} << (8 * field.width)) - 1;
}

// The field's exit check refuses the text; a text that is no number is not
// refused here (the callers name it as such).
bool RefusedOnExit(const TFieldInfo& field, const QString& text, const QString& primaryDnsText = QString())
{
    const TCheckResult checked = CheckFieldText(field, text, primaryDnsText);
    // Only the Refused reason counts here. Any other reason passes, so that CheckNumber can name a
    // non-number in its own words.
    return !checked && checked.Reason() == TCheckRefusal::Refused;
}

TResult<void, TFieldRefusal> CheckNumber(const TFieldInfo& field, const QString& text)
{
    const std::optional<std::int32_t> value = StrToIntStrict(text);
    // A text StrToIntStrict cannot read as a 32-bit integer is refused as no number before any
    // other check runs.
    if (!value)
        return Refuse(TRefusalKind::NotANumber, field,
                      QStringLiteral("%1: '%2' is not a whole number").arg(Name(field), text));
    // A number is named as such before its characters ("-5" is a number).
    if (const auto typed = CheckTypedCharacters(field, text); !typed)
        return typed;
    // The exit check comes before the fit check, so a value the window itself refuses quotes the
    // window's range, for example "0 or 10 to 65535".
    if (RefusedOnExit(field, text))
        return Refuse(TRefusalKind::OutOfRange, field,
                      QStringLiteral("%1: %2 is out of the window's range (%3)")
                          .arg(Name(field)).arg(*value).arg(AllowedNumbersText(field)));
    if (!FitsField(*value, field.width)) {
        // With a 1-byte field that has a check, 300 reads "x: 300 passes the window's range check
        // but does not fit the 1-byte field (0 to 255)". Without a check, the middle words are
        // left out.
        const QString passes = field.check ? QStringLiteral(" passes the window's range check but") : QString();
        return Refuse(TRefusalKind::DoesNotFit, field,
                      QStringLiteral("%1: %2%3 does not fit the %4-byte field (0 to %5)")
                          .arg(Name(field), QString::number(*value), passes, QString::number(field.width),
                               QString::number(FieldMax(field))));
    }
    return CheckTypingLimit(field, text);
}

TResult<void, TFieldRefusal> CheckExitRule(const TParamRecord& record, const TFieldInfo& field, const QString& text)
{
    // dns1 is taken from the record as it stands, not from any text being checked alongside, so
    // dns2 is judged against the primary address currently held.
    const QString primary = AddressToText(GetAddress(record, Field("dns1")));
    if (!RefusedOnExit(field, text, primary))
        return {};
    switch (field.check->kind) {
    case TCheckKind::ExactLength:
        return Refuse(TRefusalKind::WrongLength, field,
                      QStringLiteral("%1: the window takes exactly %2 characters, this text has %3")
                          .arg(Name(field)).arg(field.check->length).arg(text.size()));
    case TCheckKind::SecondaryDns:
        // A well-formed address that the secondary check still refuses is named by the dns1 rule.
        // Text that is no address falls through to the Address wording.
        if (IsAddress(text))
            return Refuse(TRefusalKind::NotAnAddress, field,
                          QStringLiteral("%1: must be 0.0.0.0 while dns1 is 0.0.0.0").arg(Name(field)));
        [[fallthrough]];
    case TCheckKind::Address:
        return Refuse(TRefusalKind::NotAnAddress, field,
                      QStringLiteral("%1: '%2' is not an address the window takes").arg(Name(field), text));
    // A number check has no wording of its own; it takes the general refusal after the switch.
    case TCheckKind::Number:
        break;
    }
    return Refuse(TRefusalKind::OutOfRange, field,
                  QStringLiteral("%1: '%2' is refused by the window's check").arg(Name(field), text));
}

// A pattern's memo takes typing only while its enable box is ticked, and an
// unticked pattern is built all zero.
TResult<void, TFieldRefusal> CheckPatternEnabled(const TParamRecord& record, const TFieldInfo& field)
{
    const TFieldInfo& enable = PatternEnableField(TypedInto(field));
    // Only the value 1 counts as ticked. Any other stored value refuses the pattern before its
    // text is looked at.
    if (GetUnsigned(record, enable) == 1)
        return {};
    return Refuse(TRefusalKind::CannotBeTyped, field,
                  QStringLiteral("%1: the window takes a pattern only while %2 is 1").arg(Name(field), Name(enable)));
}

} // namespace

QString AllowedNumbersText(const TFieldInfo& field)
{
    struct TRange {
        std::int64_t low, high;
    };
    // The list starts as the field's whole range and has each refused range cut out of it in turn.
    // A 2-byte field with 1 to 9 refused becomes [0,0] and [10,65535], and reads "0 or 10 to
    // 65535".
    std::vector<TRange> allowed = {{0, FieldMax(field)}};
    if (field.check) {
        for (const TRefusedRange& refused : RefusedRanges(*field.check)) {
            std::vector<TRange> next;
            for (const TRange& r : allowed) {
                // A refused range that misses this piece leaves the piece whole. One that covers
                // the piece entirely leaves nothing of it, so a field whose check refuses
                // everything yields an empty text.
                if (refused.high < r.low || refused.low > r.high) {
                    next.push_back(r);
                    continue;
                }
                if (refused.low > r.low)
                    next.push_back({r.low, refused.low - 1});
                if (refused.high < r.high)
                    next.push_back({refused.high + 1, r.high});
            }
            allowed = next;
        }
    }
    QStringList parts;
    for (const TRange& r : allowed)
        parts << (r.low == r.high ? QString::number(r.low) : QStringLiteral("%1 to %2").arg(r.low).arg(r.high));
    return parts.join(QStringLiteral(" or "));
}

TResult<void, TFieldRefusal> CheckTypedValue(const TParamRecord& record, const TFieldInfo& field, const QString& text)
{
    // Number fields go straight to CheckNumber, which runs the exit check itself. The pattern
    // enable check and the exit rule below apply to other fields only.
    if (field.kind == TFieldKind::Number)
        return CheckNumber(field, text);
    if (field.kind == TFieldKind::PatternBytes)
        if (const auto enabled = CheckPatternEnabled(record, field); !enabled)
            return enabled;
    if (const auto limit = CheckTypingLimit(field, text); !limit)
        return limit;
    if (const auto typed = CheckTypedCharacters(field, text); !typed)
        return typed;
    return CheckExitRule(record, field, text);
}
