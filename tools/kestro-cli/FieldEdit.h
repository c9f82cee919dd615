#pragma once

// NAME=VALUE edits of a parameter record with the checks the window makes on
// its fields: the exit checks' ranges, the address tests, the lengths and
// characters its fields take, and the fit of a number in its record field.

#include "params/ParamRecord.h"

#include <QString>
#include <QStringList>

// Applies the assignments in order (a later check sees the earlier edits, as
// the secondary DNS sees the primary). When any is refused the record is left
// as it was and TCliError (ExitBadInput) names the first refused field and why,
// and how many more were refused. Returns "name: old -> new" per changed field.
QStringList ApplyEdits(TParamRecord& record, const QStringList& assignments, bool showSecrets);
