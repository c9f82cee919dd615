// kestro-sim: a simulated serial data unit on a pseudo-terminal, for training
// and for testing Kestro without hardware.

#include "SimLoop.h"
#include "SimOptions.h"
#include "dist/BuildRevision.h"

#include <cstdio>

int main(int argc, char** argv)
{
    TSimOptions options;
    std::string error;
    switch (ParseSimOptions(argc, argv, options, error)) {
    case TParseOutcome::ShowHelp:
        std::fputs(SimUsageText().c_str(), stdout);
        return 0;
    case TParseOutcome::ShowVersion:
        std::fputs(VersionText("kestro-sim").c_str(), stdout);
        return 0;
    case TParseOutcome::Error:
        std::fprintf(stderr, "kestro-sim: %s (see --help)\n", error.c_str());
        return 2;
    case TParseOutcome::Run:
        break;
    }
    return RunSimulatedUnit(options);
}
