#pragma once

// The checks a parameter field's text must pass when the technician leaves
// the field, kept as data (the field list's exit checks) so the window, the
// binding and the command-line tool all apply the same ones.

#include "params/FieldList.h"
#include "params/InetAddr.h"
#include "platform/Result.h"

#include <QString>

#include <cstdint>
#include <optional>

// Whole text a signed 32-bit decimal integer: leading blanks and one sign
// allowed, nothing after the digits, overflow fails, empty fails.
std::optional<std::int32_t> StrToIntStrict(const QString& text);

// Address test of an address field: ParseInetAddr accepts the text and its
// value is not all ones (255.255.255.255 is the classic error value).
bool IsAddress(const QString& text);

// 0 <= value < 2^(8*width): the value can be stored in a field of that width
// without change. Widths 1 to 4.
bool FitsField(std::int64_t value, int width);

// Why a field's text does not pass the check made when the technician
// leaves the field.
enum class TCheckRefusal {
    Refused,     // "Invalid values, pls retry"
    NotANumber,  // a number field whose text is no integer: the conversion box
};

using TCheckResult = TResult<void, TCheckRefusal>;

// The field's exit check (its row's check); a field without one passes.
// primaryDnsText is read only by the secondary DNS's check.
TCheckResult CheckFieldText(const TFieldInfo& field, const QString& text,
                            const QString& primaryDnsText = QString());

// The ranges a Number check refuses, as a range of the rule's own entries.
struct TRefusedRanges {
    const TRefusedRange* first;
    const TRefusedRange* last;
    const TRefusedRange* begin() const { return first; }
    const TRefusedRange* end() const { return last; }
};
inline TRefusedRanges RefusedRanges(const TExitRule& rule)
{
    return {rule.refused, rule.refused + rule.refusedCount};
}
