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

TResult<QStringList, QString> FailedPortsOf(const QByteArray& json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    const QJsonValue units = document.object().value(QStringLiteral("units"));
    if (error.error != QJsonParseError::NoError || !units.isArray())
        return Failure(QStringLiteral("is no report of kestro-cli"));
    QStringList ports;
    for (const QJsonValue unit : units.toArray()) {
        const QString port = unit.toObject().value(QStringLiteral("port")).toString();
        const QString outcome = unit.toObject().value(QStringLiteral("outcome")).toString();
        if (port.isEmpty() || (outcome != QLatin1String("ok") && outcome != QLatin1String("failed")))
            return Failure(QStringLiteral("is no report of kestro-cli (a unit without its port or outcome)"));
        if (outcome == QLatin1String("failed"))
            ports << port;
    }
    return ports;
}
