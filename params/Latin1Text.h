#pragma once

// The window's text and the record's single-byte text fields meet here: each
// byte 0-255 is the one character with that code and back, so bytes 0x80-0xFF
// survive showing a record and building it again.

#include <QByteArray>
#include <QString>

// Every byte becomes the character of the same code.
QString Latin1ToText(const QByteArray& bytes);

// Every character becomes the byte of the same code; characters above 0xFF,
// which no byte can hold, become '?'. With width >= 0 the result is cut to at
// most width bytes.
QByteArray TextToLatin1(const QString& text, int width = -1);

// True when every character of the text has a code from 0 to 255.
bool IsLatin1Text(const QString& text);
