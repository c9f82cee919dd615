#pragma once

// The commands of kestro-cli. Each returns the exit status, prints its result
// on standard output and throws TCliError for the one line of an error.

#include "CliCommandLine.h"

int RunCommand(const TCliArgs& args);
