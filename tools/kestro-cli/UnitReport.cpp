#include "UnitReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonValue OptionalText(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// ISO 8601 with milliseconds and the offset from UTC.
QString TimeText(const QDateTime& time)
{
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QJsonObject UnitObject(const TUnitReport& unit)
{
    QJsonObject verify;
    verify[QStringLiteral("asked")] = unit.verifyAsked;
    verify[QStringLiteral("result")] = OptionalText(unit.verifyResult);
    verify[QStringLiteral("differences")] = QJsonArray::fromStringList(unit.differences);
    QJsonObject object;
    object[QStringLiteral("port")] = unit.port;
    object[QStringLiteral("serial")] = OptionalText(unit.serial);
    object[QStringLiteral("firmware")] = OptionalText(unit.firmware);
    object[QStringLiteral("outcome")] = unit.ok ? QStringLiteral("ok") : QStringLiteral("failed");
    object[QStringLiteral("reason")] = OptionalText(unit.reason);
    object[QStringLiteral("verdict")] = OptionalText(unit.verdict);
    object[QStringLiteral("result")] = OptionalText(unit.result);
    object[QStringLiteral("verify")] = verify;
    object[QStringLiteral("backup")] = OptionalText(unit.backup);
    object[QStringLiteral("start")] = TimeText(unit.start);
    object[QStringLiteral("end")] = TimeText(unit.end);
    return object;
}

} // namespace

QByteArray UnitReportLine(const TUnitReport& unit)
{
    return QJsonDocument(UnitObject(unit)).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray UnitReportJson(const QString& command, const std::vector<TUnitReport>& units)
{
    QJsonArray list;
    for (const TUnitReport& unit : units)
        list.append(UnitObject(unit));
    QJsonObject root;
    root[QStringLiteral("command")] = command;
    root[QStringLiteral("units")] = list;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
