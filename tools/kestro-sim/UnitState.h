#pragma once

// What the simulated unit remembers: its parameter record, its device
// information and its firmware version, and (with --state) the file that
// keeps the record between runs.

#include "params/ParamRecord.h"

#include <string>

struct TSimOptions;

class TUnitState {
public:
    // The factory record with the chosen device ID, and the chosen device
    // information and version.
    explicit TUnitState(const TSimOptions& options);

    // Loads the record from path if the file exists; a file that is not
    // exactly one record is an error (the unit does not start with half of it).
    bool Load(const std::string& path, std::string& error);
    // Replaces the file at path with the record, whole or not at all.
    bool Save(const std::string& path, std::string& error) const;

    TParamRecord record {};
    TDeviceInfo info {};
    std::string versionText;
};
