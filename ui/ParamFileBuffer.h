#pragma once

#include "params/ParamRecord.h"

// The record that Read from file reads into: all zero at start, it keeps the
// last file read whole until the next one is read whole.
extern TParamRecord ParamFileBuffer;
