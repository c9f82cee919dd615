#pragma once

// The window's About box: the program's version (with the git revision,
// which the program sets as the application's version), the Qt version it
// runs on, its licence, the window's language, and the folder that holds the
// settings file. The "?" tool button at the right end of the operate bar
// opens it.

#include <QMessageBox>

class QAbstractButton;

class AboutBox : public QMessageBox {
    Q_OBJECT

public:
    // A box for the settings file kept in the current folder.
    explicit AboutBox(QWidget* parent);

    // The box's text, for a settings file kept in settingsFolder.
    static QString Text(const QString& settingsFolder);

    // The button opens the box over its window without blocking it.
    static void OpenOnClick(QAbstractButton& button);
};
