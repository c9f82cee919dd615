/*
 * Shows the application's modal error box and Yes/No question, or passes them to a hook function
 * when one is set, so a test can answer instead of a person. The caption is the executable's file
 * name.
 */
#include "ErrorBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace {

ErrorBoxHook& ErrorHook()
{
    static ErrorBoxHook hook;
    return hook;
}

QuestionHook& AskHook()
{
    static QuestionHook hook;
    return hook;
}

}  // namespace

QString ApplicationTitle()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void SetErrorBoxHook(ErrorBoxHook hook)
{
    ErrorHook() = std::move(hook);
}

void SetQuestionHook(QuestionHook hook)
{
    AskHook() = std::move(hook);
}

void ShowErrorBox(const QString& text)
{
    if (ErrorHook()) {
        ErrorHook()(ApplicationTitle(), text);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), ApplicationTitle(), text);
}

bool AskQuestion(const QString& text)
{
    if (AskHook())
        return AskHook()(text);
    // No is the default button, so pressing Enter answers false.
    return QMessageBox::question(QApplication::activeWindow(), ApplicationTitle(), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}
