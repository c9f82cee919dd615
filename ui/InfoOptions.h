#pragma once

// kestro's own command-line options, --help and --version, and the refusal of
// any argument that is neither these nor one of Qt's options. They are answered
// before the application object exists, so they need no display; Qt's own
// options (such as -platform offscreen) are left to Qt.

#include <optional>
#include <string>

// The exit status when an option was answered or refused (2, usage on standard
// error); nothing when the window is to open.
std::optional<int> AnswerInfoOption(int argc, char** argv);

// The value of --lang (checked by AnswerInfoOption), or empty when not given.
std::string LanguageOption(int argc, char** argv);
