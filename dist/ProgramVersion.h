#pragma once

// What every Kestro program says about itself: the project's version, the
// git revision it was built from, and its licence. The values are written
// into the build by dist/CMakeLists.txt; the version has one source, the
// project() line of the top CMakeLists.txt.

#include <string>

// "3.1"
const char* KestroVersion();
// The short commit name, with "-dirty" when the checkout had uncommitted
// changes; empty when built from a source tree without git.
const char* KestroRevision();
// "proprietary, all rights reserved"
const char* KestroLicence();
// "Copyright (C) 2026 the Kestro developers"
const char* KestroCopyright();
// The desktop entry's name without ".desktop", also the program's
// application id on the desktop.
const char* KestroAppId();

// What --version prints: "kestro-cli 3.1 (git 1a2b3c4d5e)", the copyright
// and the licence, one per line.
std::string VersionText(const std::string& program);
