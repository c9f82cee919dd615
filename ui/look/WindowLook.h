#pragma once

#include <QColor>

class QComboBox;
class QToolButton;
class QWidget;

// Greyed text dark enough to read on the window's light backgrounds (about 6:1
// on the button face, 4.3:1 on the serial and operate bars) while still plainly
// lighter than the black of usable controls.
inline const QColor kReadableDisabledText(0x59, 0x59, 0x59);

// Disabled text of the widget and its children in the readable grey.
void UseReadableDisabledText(QWidget* widget);

// The port field: wide enough for "/dev/ttyUSB0" at its font, no typing limit
// (a long name from the settings file is kept whole), and its whole text as tool tip.
void SetUpPortField(QComboBox* field);

// A tool button of the serial panel or the operate bar: bold black caption
// while usable, readable grey when not, and its picture (ToolIcons.h).
void UseToolButtonLook(QToolButton* button);

