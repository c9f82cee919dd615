#pragma once

// The factory default parameters: what the window's Default button puts into
// the fields, and the record a fresh simulated unit starts from.

#include "params/ParamRecord.h"

#include <cstdint>
#include <vector>

// Domain name of the default center, used for the first center and for the
// remote-management server alike.
inline constexpr char kDefaultCenterHostName[] = "dtucenter.example.com";

struct TDefaultValue {
    const char* field;    // record field name
    std::uint32_t number; // numbers, list values, flags, addresses (host order)
    const char* text;     // text fields (number unused); nullptr otherwise
};

// Every record field's default except device_id, which the caller supplies,
// in record order. Patterns default to off and empty (all zero).
const std::vector<TDefaultValue>& FactoryDefaultValues();

// A record holding the defaults; device_id and both patterns are zero.
TParamRecord FactoryDefaultRecord();
