#pragma once

// Whether 690 bytes look like a parameter record: the fields whose stored
// values the window cannot hold. A file that is not a parameter record (a
// picture, a program) fails here on its first bytes already; a record the
// window or a unit wrote passes.

#include "params/ParamRecord.h"

#include <QString>

#include <vector>

// One field whose value the window cannot hold, with that value as stored: a
// number in decimal, a text in double quotes with control characters as \xNN.
struct TUnfitValue {
    const TFieldInfo* field;
    QString value;
};

// The record's fields, in record order, whose values the window cannot hold:
// - a list value with no item (baud_rate 14400, parity 5, ...);
// - a number its field's exit check refuses (max_packet_len 0, ...);
// - a text with a byte that cannot be typed into its field: a control
//   character, or one its field's key filter refuses (a letter in sms_number);
// - a pattern count above 24;
// - a flag other than 0 or 1 (every flag is a check box in the window).
// Empty for a record that is fit to be shown.
std::vector<TUnfitValue> UnfitValues(const TParamRecord& record);

// "baud_rate = 1179403647, data_bits = 76, stop_bits = 70, ..." naming the
// first `named` of them; ", ..." follows when there are more.
QString UnfitValuesText(const std::vector<TUnfitValue>& unfit, int named = 3);
