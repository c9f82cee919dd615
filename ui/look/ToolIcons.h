#pragma once

#include <QIcon>
#include <QString>

// The 16 x 16 picture of a tool button, by the button's object name, with a
// greyed picture for the disabled state. An unknown name gives an empty icon.
QIcon ToolButtonIcon(const QString& buttonName);
