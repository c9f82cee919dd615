#pragma once

// The commands of kestro-cli. Each returns the exit status, prints its result
// on standard output and throws TCliError for the one line of an error.

#include "CliCommandLine.h"

// Runs the command the arguments name.
int RunCommand(const TCliArgs& args);

// Each command, as the command table (CliCommandLine.cpp) names it.
namespace cli_command {
int Info(const TCliArgs& args);
int Get(const TCliArgs& args);
int Set(const TCliArgs& args);
int Restore(const TCliArgs& args);
int Provision(const TCliArgs& args);
int Close(const TCliArgs& args);
int Show(const TCliArgs& args);
int Diff(const TCliArgs& args);
int Edit(const TCliArgs& args);
int Inventory(const TCliArgs& args);
}  // namespace cli_command
