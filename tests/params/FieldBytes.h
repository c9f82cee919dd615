#pragma once

// A field's own bytes inside a block, for tests that set up or inspect raw
// bytes the accessors would refuse to write.

#include "params/ParamRecord.h"

#include <cstddef>

inline std::uint8_t* FieldBytes(TParamRecord& record, const char* name)
{
    return BlockBytes(record) + Field(name).offset;
}

inline std::uint8_t FieldByte(const TParamRecord& record, const char* name)
{
    return BlockBytes(record)[Field(name).offset];
}

inline std::uint8_t* FieldBytes(TDeviceInfo& info, const char* name)
{
    return BlockBytes(info) + Field(name).offset;
}

inline std::size_t FieldWidth(const char* name)
{
    return static_cast<std::size_t>(Field(name).width);
}
