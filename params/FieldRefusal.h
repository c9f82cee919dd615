#pragma once

// Why a value given as text is not taken into a record field, as a value the
// results carry: what kind of refusal it is, the field, and the refusal in
// plain words naming the field (the command line prints them).

#include "params/FieldList.h"

#include <QString>

enum class TRefusalKind {
    NotThisBlock,    // the field is no parameter record field
    NotANumber,      // a number field's text is no integer
    OutOfRange,      // the field's exit check refuses the number
    DoesNotFit,      // the number does not fit the record field, or is negative
    CannotBeTyped,   // a character typing cannot put into the field's control, or too many
    WrongLength,     // a text the exit check wants of another length
    NotAnAddress,    // the address test fails, or the secondary DNS rule
    NotAnItem,       // a list takes no such item
    NotAFlag,        // neither 1 nor 0
    CannotBeStored,  // a text the record cannot hold unchanged (beyond one byte, a zero, too long)
};

struct TFieldRefusal {
    TRefusalKind Kind;
    const TFieldInfo* Field;
    QString Words;
};

inline QString ReasonText(const TFieldRefusal& refusal)
{
    return refusal.Words;
}
