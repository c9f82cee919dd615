/*
 * Turns each unit's TUnitReport into a JSON object, and reads such objects back to pick the units
 * to retry. The object is written either as one compact line per unit for a progress file, or
 * inside one indented document holding the command and every unit. UnitObjects tells the two forms
 * apart, allowing a cut-short last line in a progress file. UnitsToRetry keeps each port's last
 * object in first-seen order and lists the ports not "ok", marking some for the close request
 * first.
 */
#include "UnitReport.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

// An empty text is written as null, so a reader sees no difference between an empty value and one
// never set.
QJsonValue OptionalText(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// ISO 8601 with milliseconds and the offset from UTC.
QString TimeText(const QDateTime& time)
{
    // Re-expressed at its own offset from UTC, the time keeps its clock reading as a fixed offset,
    // which the ISO text then writes out.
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
    // "pending" wins over ok: a pending unit is written as "pending" whatever ok holds.
    object[QStringLiteral("outcome")] =
        unit.pending ? QStringLiteral("pending") : unit.ok ? QStringLiteral("ok") : QStringLiteral("failed");
    object[QStringLiteral("reason")] = OptionalText(unit.reason);
    object[QStringLiteral("verdict")] = OptionalText(unit.verdict);
    object[QStringLiteral("result")] = OptionalText(unit.result);
    object[QStringLiteral("verify")] = verify;
    object[QStringLiteral("backup")] = OptionalText(unit.backup);
    object[QStringLiteral("inventory")] = OptionalText(unit.inventory);
    object[QStringLiteral("may_be_in_configuration_mode")] = unit.mayBeInConfigMode;
    object[QStringLiteral("start")] = TimeText(unit.start);
    object[QStringLiteral("end")] = TimeText(unit.end);
    return object;
}

} // namespace

QByteArray UnitReportLine(const TUnitReport& unit)
{
    // The newline ends each line, so lines appended one after another split apart on '\n' when
    // read back.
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

namespace {

// Each unit's object in the report, or each line's in a progress file;
// none when the bytes are neither.
std::optional<std::vector<QJsonObject>> UnitObjects(const QByteArray& bytes, bool& progress)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    std::vector<QJsonObject> objects;
    // A progress file of one line reads as one object, without "units".
    const QJsonValue units = document.object().value(QStringLiteral("units"));
    // A whole document with "port" at the top is a one-line progress file and falls through to the
    // line reading; a JSON array or an object without a "units" array is neither form.
    if (error.error == QJsonParseError::NoError && !document.object().contains(QStringLiteral("port"))) {
        if (!units.isArray())
            return std::nullopt;
        for (const QJsonValue unit : units.toArray())
            objects.push_back(unit.toObject());
        progress = false;
        return objects;
    }
    // A run killed outright may have cut its last line short: what stands
    // before it is still its record.
    const QList<QByteArray> lines = bytes.split('\n');
    // Only the last element of the split may fail to parse, and only once an earlier line has
    // parsed; a bad line anywhere else rejects the bytes. A trailing '\n' leaves an empty last
    // element, which is skipped.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const QJsonDocument line = QJsonDocument::fromJson(lines[i], &error);
        if (error.error != QJsonParseError::NoError || !line.isObject()) {
            if (i + 1 == lines.size() && !objects.empty())
                break;
            return std::nullopt;
        }
        objects.push_back(line.object());
    }
    if (objects.empty())
        return std::nullopt;
    progress = true;
    return objects;
}

} // namespace

TResult<TUnitsToRetry, QString> UnitsToRetry(const QByteArray& reportOrProgress)
{
    bool progress = false;
    const auto objects = UnitObjects(reportOrProgress, progress);
    if (!objects)
        return Failure(QStringLiteral("is no report of kestro-cli, nor the progress file of one"));
    // In a progress file a port's last line stands.
    QStringList order;
    QHash<QString, QJsonObject> last;
    for (const QJsonObject& unit : *objects) {
        const QString port = unit.value(QStringLiteral("port")).toString();
        const QString outcome = unit.value(QStringLiteral("outcome")).toString();
        // One unit without a port or with an unknown outcome rejects the whole input.
        if (port.isEmpty() || !QStringList{"ok", "failed", "pending"}.contains(outcome))
            return Failure(QStringLiteral("is no report of kestro-cli (a unit without its port or outcome)"));
        // The port keeps its first place while later lines replace its object: lines A pending, B
        // ok, A ok give the order A, B, and neither is retried.
        if (!last.contains(port))
            order << port;
        last[port] = unit;
    }
    TUnitsToRetry retry;
    // Only a progress file leaves the units it does not name to be retried as well.
    retry.unnamedToo = progress;
    retry.named = order;
    for (const QString& port : order) {
        const QJsonObject& unit = last[port];
        const QString outcome = unit.value(QStringLiteral("outcome")).toString();
        if (outcome == QLatin1String("ok"))
            continue;
        const bool pending = outcome == QLatin1String("pending");
        // A pending unit always gets the close request first; a failed one only when it may be
        // left in configuration mode.
        retry.units.push_back({port, pending || unit.value(QStringLiteral("may_be_in_configuration_mode")).toBool()});
    }
    return retry;
}
