#pragma once

#include <QChar>

// The characters each key filter of the parameter fields lets through.
// Backspace passes every filter; every other control character is swallowed,
// Enter and the characters of the copy, cut, paste and undo shortcuts included,
// so those shortcuts do nothing in a filtered field.
enum class TKeyFilter {
    Digits,      // ports, intervals, lengths, positions
    Address,     // IPv4 address fields
    PhoneNumber, // SMS number and SIM PIN
    HexPattern,  // heartbeat patterns
};

// Swallows the key (sets it to the null character) unless the filter takes it.
void ApplyKeyFilter(TKeyFilter filter, QChar& key);
