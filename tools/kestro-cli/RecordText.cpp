#include "RecordText.h"

namespace {

QString JsonString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + c;
        else if (IsControlChar(c.unicode()))
            out += QString::asprintf("\\u%04x", c.unicode());
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

bool IsJsonNumber(const TFieldInfo& field)
{
    switch (field.kind) {
    case TFieldKind::Number:
    case TFieldKind::ListByText:
    case TFieldKind::PatternCount:
    case TFieldKind::FlagOne:
    case TFieldKind::FlagNotZero:
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList ShowLines(const TParamRecord& record, bool showSecrets)
{
    QStringList lines;
    for (const TFieldInfo* field : RecordFields())
        lines << QStringLiteral("%1 = %2").arg(QLatin1String(field->name), ShownValue(record, *field, showSecrets));
    return lines;
}

QString ShowJson(const TParamRecord& record, bool showSecrets)
{
    QStringList members;
    for (const TFieldInfo* field : RecordFields()) {
        const QString value = PlainValue(record, *field, showSecrets);
        members << QStringLiteral("  %1: %2").arg(JsonString(QLatin1String(field->name)),
                                                  IsJsonNumber(*field) ? value : JsonString(value));
    }
    return QStringLiteral("{\n%1\n}").arg(members.join(QStringLiteral(",\n")));
}
