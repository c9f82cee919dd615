#pragma once

// The git revision the programs were built from. Read at every build and
// linked into the three programs only, so a new commit relinks them and
// nothing else.

#include <string>

// The short commit name, with "-dirty" when the checkout had uncommitted
// changes; empty when built from a source tree without git.
const char* KestroRevision();

// "3.1 (git 1a2b3c4d5e)", or "3.1" without a revision.
std::string KestroFullVersion();

// What --version prints: "kestro-cli 3.1 (git 1a2b3c4d5e)", the copyright
// and the licence, one per line.
std::string VersionText(const std::string& program);
