/*
 * Turns parameter records into text. ValueText takes the field's displayed value and masks
 * non-empty secrets, and ShownValue adds TerminalSafe on top. ShowLines, ShowJson and DiffLines
 * each walk RecordFields, so output follows record order. ShowJson uses ValueText without
 * TerminalSafe, because JsonString escapes control characters itself. DiffLines compares stored
 * bytes first and formats only the fields that differ.
 */
#include "RecordText.h"

#include "params/FieldText.h"
#include "params/HexText.h"

#include <cstring>

namespace {

const QString SecretMask = QStringLiteral("********");

bool IsControl(ushort code)
{
    // C0 controls, DEL and the C1 range 0x80–0x9F.
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

QString JsonString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + c;
        else if (IsControl(c.unicode()))
            out += QString::asprintf("\\u%04x", c.unicode());
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// The window's text of the field, the pattern's trailing blank dropped, a
// secret masked unless it is to be shown or empty.
QString ValueText(const TParamRecord& record, const TFieldInfo& field, bool showSecrets)
{
    QString value = FieldValueText(record, field);
    // trimmed() removes whitespace at both ends of the pattern text.
    if (field.kind == TFieldKind::PatternBytes)
        value = value.trimmed();
    // An empty secret stays empty, so a reader can tell that none is set.
    if (IsSecretField(field) && !showSecrets && !value.isEmpty())
        return SecretMask;
    return value;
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

QByteArray FieldBytes(const TParamRecord& record, const TFieldInfo& field)
{
    // Copies width bytes from offset within the record block; the field's offset and width must
    // lie inside it.
    return QByteArray(reinterpret_cast<const char*>(BlockBytes(record)) + field.offset, field.width);
}

QString OrEmptyMark(const QString& value)
{
    // An empty value shows as "" so that "name:  -> x" is not ambiguous.
    return value.isEmpty() ? QStringLiteral("\"\"") : value;
}

} // namespace

QString TerminalSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (IsControl(c.unicode()))
            out += QString::asprintf("\\x%02X", c.unicode());
        else
            out += c;
    }
    return out;
}

QString ShownValue(const TParamRecord& record, const TFieldInfo& field, bool showSecrets)
{
    return TerminalSafe(ValueText(record, field, showSecrets));
}

QString ShownValue(const TDeviceInfo& info, const TFieldInfo& field)
{
    return TerminalSafe(FieldValueText(info, field));
}

std::vector<const TFieldInfo*> RecordFields()
{
    std::vector<const TFieldInfo*> fields;
    for (const TFieldInfo& field : AllFields())
        if (field.block == TFieldBlock::ParamRecord)
            fields.push_back(&field);
    return fields;
}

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
        const QString value = ValueText(record, *field, showSecrets);
        // Numeric kinds are written bare, so their text is emitted as a JSON number; all others
        // are quoted and escaped.
        members << QStringLiteral("  %1: %2").arg(JsonString(QLatin1String(field->name)),
                                                  IsJsonNumber(*field) ? value : JsonString(value));
    }
    return QStringLiteral("{\n%1\n}").arg(members.join(QStringLiteral(",\n")));
}

QStringList DiffLines(const TParamRecord& a, const TParamRecord& b, bool showSecrets)
{
    QStringList lines;
    for (const TFieldInfo* field : RecordFields()) {
        const QByteArray bytesA = FieldBytes(a, *field);
        const QByteArray bytesB = FieldBytes(b, *field);
        // Stored bytes are compared, not texts, so a change that the text hides still gets a line.
        if (bytesA == bytesB)
            continue;
        const QString valueA = ShownValue(a, *field, showSecrets);
        const QString valueB = ShownValue(b, *field, showSecrets);
        QString line = QStringLiteral("%1: %2 -> %3").arg(QLatin1String(field->name), OrEmptyMark(valueA), OrEmptyMark(valueB));
        // Masked secrets look alike: whether the texts differ is judged unmasked.
        if (ShownValue(a, *field, true) == ShownValue(b, *field, true)) {
            // Equal unmasked texts with differing bytes (for example, pattern bytes that differ
            // only in a trimmed blank) get a hex suffix; for a masked secret only a note is added,
            // so none of its bytes are shown.
            if (IsSecretField(*field) && !showSecrets)
                line += QStringLiteral(" (stored bytes differ)");
            else
                line += QStringLiteral(" (bytes %1 -> %2)")
                            .arg(BytesToHexText(bytesA).trimmed(), BytesToHexText(bytesB).trimmed());
        }
        lines << line;
    }
    return lines;
}
