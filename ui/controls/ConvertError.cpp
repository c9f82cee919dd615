#include "ui/controls/ConvertError.h"

#include "params/FieldChecks.h"

#include <QCoreApplication>

EConvertError::EConvertError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString EConvertError::Message() const
{
    return QString::fromStdString(what());
}

int StrToInt(const QString& text)
{
    const std::optional<std::int32_t> value = StrToIntStrict(text);
    if (!value)
        throw EConvertError(QCoreApplication::translate("EConvertError", "'%1' is not a valid integer value.").arg(text));
    return *value;
}
