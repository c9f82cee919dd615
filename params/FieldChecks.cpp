/*
 * Tests a field's text against its exit rule. Numbers are parsed strictly and then matched against
 * the refused ranges. Lengths are counted in characters, and addresses go through ParseInetAddr. A
 * field without a rule passes.
 */
#include "params/FieldChecks.h"

namespace {

const QString kZeroAddressText = QStringLiteral("0.0.0.0");

// Secondary DNS: an address, and when the primary text is exactly "0.0.0.0"
// this text must be exactly "0.0.0.0" too (texts, not addresses, compared).
bool IsSecondaryDnsAccepted(const QString& secondaryText, const QString& primaryText)
{
    if (!IsAddress(secondaryText))
        return false;
    if (primaryText != kZeroAddressText)
        return true;
    return secondaryText == kZeroAddressText;
}

bool InRefusedRange(const TExitRule& rule, std::int32_t value)
{
    for (const TRefusedRange& range : RefusedRanges(rule)) {
        // Both bounds are inclusive: kPort refuses 65536 but accepts 65535.
        if (value >= range.low && value <= range.high)
            return true;
    }
    return false;
}

} // namespace

std::optional<std::int32_t> StrToIntStrict(const QString& text)
{
    int i = 0;
    const int length = static_cast<int>(text.size());
    // Only spaces are skipped, not tabs.
    while (i < length && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < length && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // An empty text, blanks only, or a lone sign fails here.
    if (i == length)
        return std::nullopt;
    // The limit is 2147483648 for a negative value and 2147483647 for a positive one, so
    // "-2147483648" parses.
    const std::int64_t limit = negative ? -field_facts::kIntMin : field_facts::kIntMax;
    std::int64_t value = 0;
    for (; i < length; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Checked after every digit, so the value never exceeds ten times the limit plus 9 and
        // stays within int64.
        if (value > limit)
            return std::nullopt;
    }
    // Negating 2147483648 gives exactly the int32 minimum.
    return static_cast<std::int32_t>(negative ? -value : value);
}

bool IsAddress(const QString& text)
{
    const std::optional<std::uint32_t> address = ParseInetAddr(text);
    return address && *address != 0xFFFFFFFFu;
}

bool FitsField(std::int64_t value, int width)
{
    if (width < 1 || width > 4)
        return false;
    // Width 2 accepts 0 through 65535; 65536 fails.
    return value >= 0 && value < (std::int64_t{1} << (8 * width));
}

TCheckResult CheckFieldText(const TFieldInfo& field, const QString& text, const QString& primaryDnsText)
{
    if (!field.check)
        return {};
    const TExitRule& rule = *field.check;
    bool accepted = false;
    switch (rule.kind) {
    case TCheckKind::Number: {
        const std::optional<std::int32_t> value = StrToIntStrict(text);
        if (!value)
            return Failure(TCheckRefusal::NotANumber);
        accepted = !InRefusedRange(rule, *value);
        break;
    }
    case TCheckKind::ExactLength:
        // The length is counted in UTF-16 units of the QString.
        accepted = text.size() == rule.length;
        break;
    case TCheckKind::Address:
        accepted = IsAddress(text);
        break;
    case TCheckKind::SecondaryDns:
        accepted = IsSecondaryDnsAccepted(text, primaryDnsText);
        break;
    }
    if (!accepted)
        return Failure(TCheckRefusal::Refused);
    return {};
}
