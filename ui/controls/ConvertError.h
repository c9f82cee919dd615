#pragma once

#include <QString>

#include <stdexcept>

// The conversion error of a numeric field whose text holds no integer. It ends
// the handler that meets it; the window's event guard shows it in the error box.
struct EConvertError : std::runtime_error {
    explicit EConvertError(const QString& message);
    QString Message() const;
};

// The text as a signed 32-bit integer (leading blanks and a sign allowed);
// throws EConvertError "'<text>' is not a valid integer value." otherwise,
// after the name of the field it came from where one is given ("Port: ...").
int StrToInt(const QString& text, const QString& field = QString());
