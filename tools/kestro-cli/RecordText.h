#pragma once

// A parameter record as text a person reads: the field's value as the window
// shows it, made safe for a terminal, with the secrets masked; the lines of
// show, the JSON object and the differences between two records.

#include "params/ParamRecord.h"

#include <QString>
#include <QStringList>

// A file or a command line can hold any bytes: none of them may reach the
// terminal as a control sequence or break a line in two. Control characters
// become \xNN.
QString TerminalSafe(const QString& text);

// The field's value as the window shows it (FieldValueText), pattern text
// without its trailing blank, control characters as \xNN; a secret that is
// not empty is "********" unless showSecrets.
QString ShownValue(const TParamRecord& record, const TFieldInfo& field, bool showSecrets);
QString ShownValue(const TDeviceInfo& info, const TFieldInfo& field);

// The record's fields in record order.
std::vector<const TFieldInfo*> RecordFields();

// "name = value" per field, in record order.
QStringList ShowLines(const TParamRecord& record, bool showSecrets);
// One JSON object, fields in record order; numbers, list values given as
// numbers and flags as JSON numbers, everything else as strings.
QString ShowJson(const TParamRecord& record, bool showSecrets);

// "name: valueA -> valueB" for each field whose bytes differ; where the shown
// values are the same the differing bytes follow in hex (never for secrets).
QStringList DiffLines(const TParamRecord& a, const TParamRecord& b, bool showSecrets);
