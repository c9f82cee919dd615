/*
 * Wraps a failed numeric conversion in a standard exception. The message is stored as
 * standard-library text and turned back into a QString by Message. StrToInt converts strictly and
 * throws that exception on failure.
 */
#include "ui/controls/ConvertError.h"

#include "params/FieldChecks.h"

#include <QCoreApplication>

EConvertError::EConvertError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString EConvertError::Message() const
{
    return QString::fromStdString(what());
}

int StrToInt(const QString& text, const QString& field)
{
    const std::optional<std::int32_t> value = StrToIntStrict(text);
    if (value)
        return *value;
    const QString message = QCoreApplication::translate("EConvertError", "'%1' is not a valid integer value.").arg(text);
    // When a field name is given it goes in front of the message, giving "Port: '<text>' is not a
    // valid integer value.".
    throw EConvertError(field.isEmpty() ? message
                                        : QCoreApplication::translate("EConvertError", "%1: %2").arg(field, message));
}
