/*
 * Shows the window's error box and Yes/No question, or passes them to the hook that stands in for
 * a person; both boxes take their caption from ApplicationTitle.
 */
#include "ui/look/ErrorBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

QString ApplicationTitle()
{
    // completeBaseName drops only the last suffix, so a path ending in app.exe gives app.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void TErrorBox::Show(const QString& text) const
{
    if (errorHook_) {
        errorHook_(ApplicationTitle(), text);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), ApplicationTitle(), text);
}

bool TErrorBox::Ask(const QString& text) const
{
    if (questionHook_)
        return questionHook_(text);
    // No is the default button, so pressing Enter on the box answers false.
    return QMessageBox::question(QApplication::activeWindow(), ApplicationTitle(), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}
