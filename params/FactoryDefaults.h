#pragma once

// The factory default parameters: what the window's Default button puts into
// the fields, and the record a fresh simulated unit starts from.

#include "params/ParamRecord.h"

#include <cstdint>
#include <vector>

struct TDefaultValue {
    const char* field;    // record field name
    std::uint32_t number; // numbers, list values, flags, addresses (host order)
    const char* text;     // text fields (number unused); nullptr otherwise
};

// Every record field's default from the field list, except device_id, which
// the caller supplies, in record order. Patterns default to off and empty
// (their counts 0, their bytes all zero).
const std::vector<TDefaultValue>& FactoryDefaultValues();

// A record holding the defaults; device_id and both patterns are zero.
TParamRecord FactoryDefaultRecord();
