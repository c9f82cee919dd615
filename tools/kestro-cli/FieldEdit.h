#pragma once

// NAME=VALUE edits of a parameter record with the checks the window makes on
// its fields (params/TypedValue.h: the exit checks' ranges, the address
// tests, the lengths and characters its fields take, the fit of a number in
// its record field), giving the record the window builds from the same
// values (params/BuildRules.h).

#include "params/ParamRecord.h"

#include <QString>
#include <QStringList>

// Applies the assignments as one new record: each value is judged, with the
// window's typing rules (its key filters, control characters, lengths) and
// its checks, against the record all of them make, so their order does not
// matter (dns2=... dns1=... is the same as dns1=... dns2=...), and a field
// whose check reads an edited one (dns2 reads dns1) is judged anew too. When
// any is refused the record is left as it was and TCliError (ExitBadInput)
// names the first refused field and why, and which others were refused
// (the caller says what was left undone).
// Returns "name: old -> new" per changed field, the build rules' changes
// included (protocol=QWIX turns the centres to UDP).
QStringList ApplyEdits(TParamRecord& record, const QStringList& assignments, bool showSecrets);

// Throws TCliError (ExitBadInput) unless name is a field of the parameter
// record ("device information" fields and unknown names are refused).
void CheckRecordFieldName(const QString& name);
