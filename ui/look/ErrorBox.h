#pragma once

#include <QString>

#include <functional>

// A window's modal boxes: the error box (error icon, OK) and the Yes/No
// question. Their caption is the executable's name without its extension,
// not the window's caption. Each window has its own; while a hook is set, it
// sees (and answers) the box instead of a person.
class TErrorBox {
public:
    using ErrorHook = std::function<void(const QString& caption, const QString& text)>;
    using QuestionHook = std::function<bool(const QString& text)>;

    void Show(const QString& text) const;
    // True for Yes.
    bool Ask(const QString& text) const;

    // An empty function brings the real box back.
    void SetErrorHook(ErrorHook hook) { errorHook_ = std::move(hook); }
    void SetQuestionHook(QuestionHook hook) { questionHook_ = std::move(hook); }

private:
    ErrorHook errorHook_;
    QuestionHook questionHook_;
};

QString ApplicationTitle();
