#pragma once

// What every Kestro program says about itself: the project's version, its
// licence and its name on the desktop. Written into the build by
// dist/CMakeLists.txt; the version has one source, the project() line of the
// top CMakeLists.txt. The git revision is in BuildRevision.h.

// "3.1"
const char* KestroVersion();
// "proprietary, all rights reserved"
const char* KestroLicence();
// "Copyright (C) 2026 the Kestro developers"
const char* KestroCopyright();
// The desktop entry's name without ".desktop", also the window's application
// id on the desktop.
const char* KestroAppId();
