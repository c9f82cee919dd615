#pragma once

// Whether the window takes a text as its field's value: typed into the
// field's control and left there, and then built into a record. The window
// applies the same columns of the field list to its controls (key filter,
// typing limit, exit check), so a text refused here is one the window cannot
// get into a record; the command line judges every value it is given here.

#include "params/FieldRefusal.h"
#include "params/ParamRecord.h"
#include "platform/Result.h"

#include <QString>

// Refuses, in the window's words, a text that:
// - typing cannot put into the control: longer than its typing limit, a
//   control character, a character its key filter swallows (a pattern is
//   typed into the memo of its count field);
// - is no integer, for a number field;
// - its exit check refuses (the secondary DNS is judged against the record's
//   dns1 as shown);
// - for a number, does not fit the record field.
// What only the record can judge (characters beyond one byte, a list's
// items) is SetFieldFromText's.
TResult<void, TFieldRefusal> CheckTypedValue(const TParamRecord& record, const TFieldInfo& field,
                                             const QString& text);

// "0 to 65535", "0 or 10 to 65535": the numbers the field's exit check lets
// pass within what the record field can hold.
QString AllowedNumbersText(const TFieldInfo& field);
