/*
 * Converts text to a 32-bit integer strictly. Any failure becomes an EConvertError carrying a
 * readable message, which callers such as IniFile::ReadInteger catch so they can fall back to a
 * default.
 */
#include "ConvertError.h"

#include <QRegularExpression>

#include <cstdint>
#include <optional>

EConvertError::EConvertError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString EConvertError::Message() const
{
    return QString::fromStdString(what());
}

namespace {

std::optional<std::int32_t> ParseStrict(const QString& text)
{
    // Leading spaces are allowed and trailing ones are not: " 42" passes, while "42 " and "" fail.
    static const QRegularExpression whole(QStringLiteral("^ *[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    // Digits that fit a long long but not 32 bits, such as "3000000000", are refused here rather
    // than cut down.
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

}  // namespace

int StrToInt(const QString& text)
{
    const std::optional<std::int32_t> value = ParseStrict(text);
    if (!value)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value.").arg(text));
    return *value;
}
