/*
 * Thin wrappers over Qt's Latin-1 conversions. The cut comes after conversion, so width counts
 * bytes, one per character.
 */
#include "params/Latin1Text.h"

QString Latin1ToText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

QByteArray TextToLatin1(const QString& text, int width)
{
    QByteArray bytes = text.toLatin1();
    if (width >= 0 && bytes.size() > width)
        bytes.truncate(width);
    return bytes;
}

bool IsLatin1Text(const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() > 0xFF)
            return false;
    }
    return true;
}
