/*
 * Turns a parameter record's fields into text a person reads and compares two records. Values come
 * from FieldValueText, secrets are masked, and control characters are written as \xNN.
 * DifferingFields compares stored bytes over the record's fields, in AllFields order. DiffLines
 * shows each differing field through ShownValue, adding the bytes in hex when the shown texts
 * agree.
 */
#include "params/RecordDiff.h"

#include "params/FieldText.h"
#include "params/HexText.h"

namespace {

// The width bytes at the field's offset in the record's block. Comparing these rather than the
// shown text means two fields that read alike but are stored differently still count as differing.
QByteArray FieldBytes(const TParamRecord& record, const TFieldInfo& field)
{
    return QByteArray(reinterpret_cast<const char*>(BlockBytes(record)) + field.offset, field.width);
}

// An empty value would leave "name:  -> 5" with nothing to read on one side, so it reads as two
// quote marks instead.
QString OrEmptyMark(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("\"\"") : value;
}

} // namespace

bool IsControlChar(char16_t code)
{
    // This covers the C0 range and the DEL-plus-C1 range. 0x1B and 0x85 count as control
    // characters; 0x20 and 0xA0 do not.
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

QString TerminalSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // The loop walks UTF-16 code units. Every control range lies below 0x100, so %02X always gives
    // two digits: 0x1B becomes the four characters \x1B.
    for (const QChar c : text) {
        if (IsControlChar(c.unicode()))
            out += QString::asprintf("\\x%02X", c.unicode());
        else
            out += c;
    }
    return out;
}

QString PlainValue(const TParamRecord& record, const TFieldInfo& field, bool showSecrets)
{
    QString value = FieldValueText(record, field);
    // The pattern text loses blanks at either end, so a trailing blank never makes two patterns
    // read differently.
    if (field.kind == TFieldKind::PatternBytes)
        value = value.trimmed();
    // An empty secret is not masked, so a reader can tell an unset secret from a set one.
    if (IsSecretField(field) && !showSecrets && !value.isEmpty())
        return QString::fromLatin1(kSecretMask);
    return value;
}

QString ShownValue(const TParamRecord& record, const TFieldInfo& field, bool showSecrets)
{
    return TerminalSafe(PlainValue(record, field, showSecrets));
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

std::vector<const TFieldInfo*> DifferingFields(const TParamRecord& a, const TParamRecord& b)
{
    std::vector<const TFieldInfo*> fields;
    for (const TFieldInfo* field : RecordFields())
        if (FieldBytes(a, *field) != FieldBytes(b, *field))
            fields.push_back(field);
    return fields;
}

QStringList DiffLines(const TParamRecord& a, const TParamRecord& b, bool showSecrets)
{
    QStringList lines;
    for (const TFieldInfo* field : DifferingFields(a, b)) {
        const QByteArray bytesA = FieldBytes(a, *field);
        const QByteArray bytesB = FieldBytes(b, *field);
        const QString valueA = ShownValue(a, *field, showSecrets);
        const QString valueB = ShownValue(b, *field, showSecrets);
        QString line = QStringLiteral("%1: %2 -> %3").arg(QLatin1String(field->name), OrEmptyMark(valueA), OrEmptyMark(valueB));
        // Masked secrets look alike: whether the texts differ is judged unmasked.
        if (ShownValue(a, *field, true) == ShownValue(b, *field, true)) {
            // Hex bytes would give away a masked secret, so only the fact that they differ is
            // said. Otherwise the bytes show what the equal texts do not.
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
