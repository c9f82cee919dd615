#pragma once

// The checks a parameter field's text must pass when the technician leaves
// the field, kept as data (the field list's exit checks) so the window, the
// binding and the command-line tool all apply the same ones. Keyed by the
// record field's name.

#include "params/FieldList.h"
#include "params/InetAddr.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Whole text a signed 32-bit decimal integer: leading blanks and one sign
// allowed, nothing after the digits, overflow fails, empty fails.
std::optional<std::int32_t> StrToIntStrict(const QString& text);

// Address test of an address field: ParseInetAddr accepts the text and its
// value is not all ones (255.255.255.255 is the classic error value).
bool IsAddress(const QString& text);

// 0 <= value < 2^(8*width): the value can be stored in a field of that width
// without change. Widths 1 to 4.
bool FitsField(std::int64_t value, int width);

struct TExitCheck {
    const char* field;  // record field name, e.g. "center1_port"
    TCheckKind kind;
    std::vector<TRefusedRange> refused;  // Number
    int length;                          // ExactLength
};

enum class TCheckResult {
    Pass,
    Refused,     // "Invalid values, pls retry"
    NotANumber,  // a number field whose text is no integer: the conversion box
};

// Every exit check, one per checked field, in record order.
const std::vector<TExitCheck>& ExitChecks();
// The check of a record field, or nullptr when the field has none.
const TExitCheck* FindExitCheck(const char* field);

TCheckResult CheckFieldText(const TExitCheck& check, const QString& text,
                            const QString& primaryDnsText = QString());
// A field without a check passes. primaryDnsText is read only for "dns2".
TCheckResult CheckFieldText(const char* field, const QString& text,
                            const QString& primaryDnsText = QString());
