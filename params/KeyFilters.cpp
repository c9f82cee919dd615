/*
 * Decides, one typed character at a time, whether a field's key filter keeps it. Each filter has a
 * fixed ASCII table of taken characters. A key the filter does not take is turned into the null
 * character.
 */
#include "params/KeyFilters.h"

#include <cstring>

namespace {

struct TKeyFilterChars {
    TKeyFilter filter;
    const char* taken;
};

constexpr TKeyFilterChars kTakenChars[] = {
    {TKeyFilter::Digits, "0123456789"},
    {TKeyFilter::Address, "0123456789."},
    {TKeyFilter::PhoneNumber, "0123456789+"},
    {TKeyFilter::HexPattern, "0123456789ABCDEFabcdef "},
};

constexpr char16_t kBackspace = 8;

bool KeyFilterTakes(TKeyFilter filter, QChar key)
{
    const char16_t code = key.unicode();
    if (filter == TKeyFilter::None || code == kBackspace)
        return true;
    // strchr would find the terminating zero; the tables are ASCII only.
    if (code == 0 || code > 127)
        return false;
    // A filter with no row in the table takes nothing but backspace.
    for (const TKeyFilterChars& entry : kTakenChars)
        if (entry.filter == filter)
            return std::strchr(entry.taken, static_cast<char>(code)) != nullptr;
    return false;
}

}  // namespace

void ApplyKeyFilter(TKeyFilter filter, QChar& key)
{
    if (!KeyFilterTakes(filter, key))
        key = QChar(0);
}
