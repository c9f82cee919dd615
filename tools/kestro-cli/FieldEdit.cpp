#include "FieldEdit.h"

#include "CliError.h"

#include "params/BuildRules.h"
#include "params/FieldChecks.h"
#include "params/FieldText.h"
#include "params/RecordDiff.h"
#include "params/TypedValue.h"

#include <optional>
#include <vector>

namespace {

const TFieldInfo& RecordField(const QString& name)
{
    const TFieldInfo* field = FindField(name.toLatin1().constData());
    if (field && field->block == TFieldBlock::ParamRecord)
        return *field;
    if (field)
        Fail(ExitBadInput, QStringLiteral("%1 is device information, not a field of a parameter file").arg(name));
    Fail(ExitBadInput, QStringLiteral("no parameter field is named '%1' (kestro-cli show FILE lists them)").arg(name));
}

// A field whose exit check reads another field (the secondary DNS reads the
// primary).
bool ReadsOtherFields(const TFieldInfo& field)
{
    return field.check && field.check->kind == TCheckKind::SecondaryDns;
}

} // namespace

QStringList ApplyEdits(TParamRecord& record, const QStringList& assignments, bool showSecrets)
{
    struct TEdit {
        const TFieldInfo* field;
        QString value;
        std::optional<TFieldRefusal> refusal;
    };
    std::vector<TEdit> edits;
    QStringList seen;
    for (const QString& assignment : assignments) {
        const int eq = static_cast<int>(assignment.indexOf(QLatin1Char('=')));
        if (eq <= 0)
            Fail(ExitBadInput, QStringLiteral("expected NAME=VALUE, not '%1'").arg(assignment));
        const QString name = assignment.left(eq);
        const TFieldInfo& field = RecordField(name);
        if (seen.contains(name))
            Fail(ExitBadInput, QStringLiteral("%1 is given twice").arg(name));
        seen << name;
        edits.push_back({&field, assignment.mid(eq + 1), std::nullopt});
    }

    // The edits make one new record, whatever their order: every value goes
    // in first (a check that reads another field, as the secondary DNS reads
    // the primary, last), then each is judged against the record they make.
    TParamRecord work = record;
    for (const bool dependent : {false, true})
        for (TEdit& edit : edits)
            if (ReadsOtherFields(*edit.field) == dependent)
                if (const auto set = SetFieldFromText(work, *edit.field, edit.value); !set)
                    edit.refusal = set.Reason();
    // The window's own words come first; what only the record can judge
    // (the fit of a text or a pattern) follows.
    for (TEdit& edit : edits)
        if (const auto typed = CheckTypedValue(work, *edit.field, edit.value); !typed)
            edit.refusal = typed.Reason();
    // A field the edits leave alone is judged anew when its check reads one
    // they change (the secondary DNS reads the primary).
    for (const TFieldInfo* field : RecordFields())
        if (ReadsOtherFields(*field) && seen.contains(QLatin1String("dns1")) && !seen.contains(QLatin1String(field->name)))
            if (const auto typed = CheckTypedValue(work, *field, FieldValueText(work, *field)); !typed)
                edits.push_back({field, QString(), typed.Reason()});

    QString firstRefusal;
    QStringList alsoRefused;
    for (const TEdit& edit : edits) {
        if (!edit.refusal)
            continue;
        if (firstRefusal.isEmpty())
            firstRefusal = ReasonText(*edit.refusal);
        else
            alsoRefused << QLatin1String(edit.field->name);
    }
    if (!firstRefusal.isEmpty()) {
        if (!alsoRefused.isEmpty())
            firstRefusal += QStringLiteral("; also refused: %1").arg(alsoRefused.join(QStringLiteral(", ")));
        Fail(ExitBadInput, firstRefusal);
    }
    // The record as the window builds it from these values.
    ApplyBuildRules(work);
    const QStringList changes = DiffLines(record, work, showSecrets);
    record = work;
    return changes;
}

void CheckRecordFieldName(const QString& name)
{
    RecordField(name);
}
