#pragma once

// kestro's own command-line options, --help and --version. They are answered
// before the application object exists, so they need no display; every other
// argument is left to Qt (such as -platform offscreen).

#include <optional>

// The exit status when an option was answered; nothing when the window is to open.
std::optional<int> AnswerInfoOption(int argc, char** argv);
