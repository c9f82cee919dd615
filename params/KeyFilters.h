#pragma once

#include "params/FieldList.h"

#include <QChar>

// The characters each key filter of the parameter fields (TKeyFilter, a column
// of the field list) lets through. Backspace passes every filter; every other
// control character is swallowed, Enter and the characters of the copy, cut,
// paste and undo shortcuts included, so those shortcuts do nothing in a
// filtered field.

// Swallows the key (sets it to the null character) unless the filter takes it.
void ApplyKeyFilter(TKeyFilter filter, QChar& key);
