#pragma once

// A field's value as text, the way the window shows it, and the reverse: a
// text put into a record field with the same checks the window applies (for
// a command line's NAME=VALUE edits).

#include "params/FieldRefusal.h"
#include "params/ParamRecord.h"
#include "platform/Result.h"

#include <QString>

// Numbers in decimal, addresses dotted, list choices by their item text (a
// value with no item as its number), flags "1"/"0" by the field's rule, texts
// through Latin-1, patterns as hex text of min(count, 24) bytes.
QString FieldValueText(const TParamRecord& record, const TFieldInfo& field);
QString FieldValueText(const TDeviceInfo& info, const TFieldInfo& field);

// Reads the text by the field's kind and stores it. Refuses (record
// untouched, the refusal says why) a text that is no value of the field,
// that fails the field's exit check (the secondary DNS rule compares with the
// record's dns1 as shown), or that would not be stored unchanged: a number
// wider than the field or negative, a text longer than the field, with a
// zero character or with characters beyond Latin-1, a pattern of more than 24 bytes. Lists take an
// item text (any letter case) or a position; flags take 1/0 or on/off. An
// empty address text stores 0.0.0.0 where the field has no address check.
TResult<void, TFieldRefusal> SetFieldFromText(TParamRecord& record, const TFieldInfo& field, const QString& text);
