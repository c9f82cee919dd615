#pragma once

// A parameter record's fields as a person reads them, shared by the window
// and the command-line tool: the value as the window shows it, made safe for
// a terminal or a log, secrets masked, and the differences between two
// records as "name: old -> new" lines.

#include "params/ParamRecord.h"

#include <QString>
#include <QStringList>

#include <vector>

// A file or a command line can hold any bytes: none of them may reach a
// terminal as a control sequence or break a line in two. Control characters
// (0x00-0x1F, 0x7F-0x9F) become \xNN.
QString TerminalSafe(const QString& text);
bool IsControlChar(char16_t code);

// What a masked secret shows.
inline constexpr char kSecretMask[] = "********";

// The field's value as the window shows it (FieldValueText), pattern text
// without its trailing blank; a secret that is not empty is "********"
// unless showSecrets. PlainValue keeps control characters, ShownValue makes
// them \xNN.
QString PlainValue(const TParamRecord& record, const TFieldInfo& field, bool showSecrets);
QString ShownValue(const TParamRecord& record, const TFieldInfo& field, bool showSecrets);
QString ShownValue(const TDeviceInfo& info, const TFieldInfo& field);

// The parameter record's fields in record order.
std::vector<const TFieldInfo*> RecordFields();

// The fields whose bytes differ, in record order.
std::vector<const TFieldInfo*> DifferingFields(const TParamRecord& a, const TParamRecord& b);

// "name: valueA -> valueB" for each field whose bytes differ, in record
// order; an empty value reads "". Where the shown values are the same the
// differing bytes follow in hex (never for secrets).
QStringList DiffLines(const TParamRecord& a, const TParamRecord& b, bool showSecrets);
