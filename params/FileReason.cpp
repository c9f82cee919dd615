/*
 * Equality on file reasons and the English words for each one, using the parameter record size for
 * a file that is too short.
 */
#include "params/FileReason.h"

#include "params/FieldList.h"
#include "params/ReasonContext.h"

bool TFileReason::operator==(const TFileReason& other) const
{
    // Two reasons are equal only when kind, path, system words and size all match.
    return Kind == other.Kind && Path == other.Path && SystemText == other.SystemText && Size == other.Size;
}

QString ReasonText(const TFileReason& reason)
{
    // The system's words are added only to the cannot-be-read and cannot-be-written messages.
    const QString why = reason.SystemText.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason.SystemText);
    switch (reason.Kind) {
    case TFileFailure::NotFound:
        return Reason::tr("%1: no such file").arg(reason.Path);
    case TFileFailure::NotReadable:
        return Reason::tr("%1: cannot be read%2").arg(reason.Path, why);
    case TFileFailure::TooShort:
        return Reason::tr("%1: %2 bytes; a parameter file holds %3")
            .arg(reason.Path).arg(reason.Size).arg(kParamRecordSize);
    case TFileFailure::NotWritten:
        break;
    }
    // NotWritten leaves the switch and ends here, as does any value the switch does not list.
    return Reason::tr("%1: cannot be written%2").arg(reason.Path, why);
}
