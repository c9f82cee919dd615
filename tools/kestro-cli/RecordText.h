#pragma once

// A parameter record as the lines of show and as one JSON object. The
// values, the secrets and the differences between two records are the
// shared ones of params/RecordDiff.h.

#include "params/RecordDiff.h"

#include <QString>
#include <QStringList>

// "name = value" per field, in record order.
QStringList ShowLines(const TParamRecord& record, bool showSecrets);
// One JSON object, fields in record order; numbers, list values given as
// numbers and flags as JSON numbers, everything else as strings.
QString ShowJson(const TParamRecord& record, bool showSecrets);
