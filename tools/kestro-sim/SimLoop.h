#pragma once

// The simulated unit's event loop: waits on the pseudo-terminal, the signals
// and the next paced byte, with no busy polling.

#include <string>

struct TSimOptions;

// Runs the unit until SIGTERM or SIGINT; returns the process exit code.
int RunSimulatedUnit(const TSimOptions& options);
