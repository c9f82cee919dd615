#pragma once

#include <QString>

#include <functional>

// The application's modal boxes: caption is the executable's name without
// its extension, not the window's caption.
void ShowErrorBox(const QString& text);        // error icon, OK
bool AskQuestion(const QString& text);         // question icon, Yes/No; true = Yes

// Test seams: while a hook is set, it sees (and answers) the box instead of a person.
using ErrorBoxHook = std::function<void(const QString& caption, const QString& text)>;
using QuestionHook = std::function<bool(const QString& text)>;
void SetErrorBoxHook(ErrorBoxHook hook);       // empty function = real box again
void SetQuestionHook(QuestionHook hook);

QString ApplicationTitle();
