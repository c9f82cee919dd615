#include "FieldEdit.h"

#include "CliError.h"
#include "RecordText.h"

#include "params/FieldChecks.h"
#include "params/FieldText.h"
#include "params/InetAddr.h"
#include "params/KeyFilters.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

// How many characters the window's text fields take from the keyboard.
struct TLengthRule {
    const char* field;
    int maxLength;
};

const std::vector<TLengthRule>& LengthRules()
{
    static const std::vector<TLengthRule> rules = {
        {"apn", 63},          {"ppp_user", 63},     {"ppp_password", 63}, {"ping_host", 63},
        {"center1_host", 63}, {"center2_host", 63}, {"center3_host", 63}, {"remote_host", 63},
        {"sms_number", 31},   {"sim_pin", 4},
    };
    return rules;
}

const TLengthRule* FindLengthRule(const TFieldInfo& field)
{
    for (const TLengthRule& rule : LengthRules())
        if (std::strcmp(rule.field, field.name) == 0)
            return &rule;
    return nullptr;
}

// The characters each key filter takes, as the refusal names them.
struct TFilterWords {
    TKeyFilter filter;
    const char* words;
};

const std::vector<TFilterWords>& FilterWords()
{
    static const std::vector<TFilterWords> words = {
        {TKeyFilter::Digits, "digits"},
        {TKeyFilter::Address, "digits and '.'"},
        {TKeyFilter::PhoneNumber, "digits and '+'"},
        {TKeyFilter::HexPattern, "hex digits and blanks"},
    };
    return words;
}

// The key filter of the control that shows the field: a pattern is typed
// into the memo of its count field.
TKeyFilter KeysOf(const TFieldInfo& field)
{
    return field.kind == TFieldKind::PatternBytes ? PatternCountField(field).keys : field.keys;
}

// Why typing could not put the text into the field's control: a control
// character (a line break, an escape sequence), or a key its filter swallows.
std::optional<QString> TypingRefusal(const TFieldInfo& field, const QString& text)
{
    const TKeyFilter filter = KeysOf(field);
    for (const QChar c : text) {
        QChar key = c;
        ApplyKeyFilter(filter, key);
        if (IsControlChar(c.unicode()) && key == c)
            return QStringLiteral("%1: the window's field takes no control characters (%2)")
                .arg(QLatin1String(field.name), TerminalSafe(QString(c)));
        if (key == c)
            continue;
        for (const TFilterWords& entry : FilterWords())
            if (entry.filter == filter)
                return QStringLiteral("%1: the window takes only %2 here")
                    .arg(QLatin1String(field.name), QLatin1String(entry.words));
    }
    return std::nullopt;
}

QString Name(const TFieldInfo& field)
{
    return QLatin1String(field.name);
}

std::int64_t FieldMax(const TFieldInfo& field)
{
    return (std::int64_t{1} << (8 * field.width)) - 1;
}

// "0 to 65535", "0 or 10 to 65535": what the field's range check lets pass
// within what the field can hold.
QString AllowedText(const TExitCheck& check, const TFieldInfo& field)
{
    struct TRange { std::int64_t low, high; };
    std::vector<TRange> allowed = {{0, FieldMax(field)}};
    for (const TRefusedRange& refused : check.refused) {
        std::vector<TRange> next;
        for (const TRange& r : allowed) {
            if (refused.high < r.low || refused.low > r.high) {
                next.push_back(r);
                continue;
            }
            if (refused.low > r.low)
                next.push_back({r.low, refused.low - 1});
            if (refused.high < r.high)
                next.push_back({refused.high + 1, r.high});
        }
        allowed = next;
    }
    QStringList parts;
    for (const TRange& r : allowed)
        parts << (r.low == r.high ? QString::number(r.low) : QStringLiteral("%1 to %2").arg(r.low).arg(r.high));
    return parts.join(QStringLiteral(" or "));
}

// Why the window would refuse the text for this field, or nothing when it
// takes it; what only the record can judge is left to SetFieldFromText.
std::optional<QString> WindowRefusal(const TParamRecord& record, const TFieldInfo& field, const QString& text)
{
    if (const TLengthRule* rule = FindLengthRule(field)) {
        if (text.size() > rule->maxLength)
            return QStringLiteral("%1: the window takes at most %2 characters, this text has %3")
                .arg(Name(field)).arg(rule->maxLength).arg(text.size());
    }
    // A number that is none at all is named as such before its characters.
    if (field.kind != TFieldKind::Number || StrToIntStrict(text))
        if (std::optional<QString> refusal = TypingRefusal(field, text))
            return refusal;
    const TExitCheck* check = FindExitCheck(field.name);
    if (field.kind == TFieldKind::Number) {
        const std::optional<std::int32_t> value = StrToIntStrict(text);
        if (!value)
            return QStringLiteral("%1: '%2' is not a whole number").arg(Name(field), text);
        if (check && CheckFieldText(*check, text) == TCheckResult::Refused)
            return QStringLiteral("%1: %2 is out of the window's range (%3)")
                .arg(Name(field)).arg(*value).arg(AllowedText(*check, field));
        if (!FitsField(*value, field.width)) {
            const QString passes = check ? QStringLiteral(" passes the window's range check but") : QString();
            return QStringLiteral("%1: %2%3 does not fit the %4-byte field (0 to %5)")
                .arg(Name(field), QString::number(*value), passes, QString::number(field.width),
                     QString::number(FieldMax(field)));
        }
        return std::nullopt;
    }
    if (!check)
        return std::nullopt;
    const QString primary = AddressToText(GetAddress(record, Field("dns1")));
    if (CheckFieldText(*check, text, primary) != TCheckResult::Refused)
        return std::nullopt;
    switch (check->kind) {
    case TCheckKind::ExactLength:
        return QStringLiteral("%1: the window takes exactly %2 characters, this text has %3")
            .arg(Name(field)).arg(check->length).arg(text.size());
    case TCheckKind::SecondaryDns:
        if (IsAddress(text))
            return QStringLiteral("%1: must be 0.0.0.0 while dns1 is 0.0.0.0").arg(Name(field));
        [[fallthrough]];
    case TCheckKind::Address:
        return QStringLiteral("%1: '%2' is not an address the window takes").arg(Name(field), text);
    case TCheckKind::Number:
        break;
    }
    return QStringLiteral("%1: '%2' is refused by the window's check").arg(Name(field), text);
}

const TFieldInfo& RecordField(const QString& name)
{
    const TFieldInfo* field = FindField(name.toLatin1().constData());
    if (field && field->block == TFieldBlock::ParamRecord)
        return *field;
    if (field)
        Fail(ExitBadInput, QStringLiteral("%1 is device information, not a field of a parameter file").arg(name));
    Fail(ExitBadInput, QStringLiteral("no parameter field is named '%1' (kestro-cli show FILE lists them)").arg(name));
}

} // namespace

QStringList ApplyEdits(TParamRecord& record, const QStringList& assignments, bool showSecrets)
{
    struct TEdit {
        const TFieldInfo* field;
        QString value;
        std::optional<QString> refusal;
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
    auto readsOtherFields = [](const TFieldInfo& field) {
        const TExitCheck* check = FindExitCheck(field.name);
        return check && check->kind == TCheckKind::SecondaryDns;
    };
    for (const bool dependent : {false, true})
        for (TEdit& edit : edits) {
            QString reason;
            if (readsOtherFields(*edit.field) == dependent && !SetFieldFromText(work, *edit.field, edit.value, &reason))
                edit.refusal = reason;
        }
    // The window's own words come first; what only the record can judge
    // (the fit of a text or a pattern) follows.
    for (TEdit& edit : edits)
        if (std::optional<QString> refusal = WindowRefusal(work, *edit.field, edit.value))
            edit.refusal = refusal;
    // A field the edits leave alone is judged anew when its check reads one
    // they change (the secondary DNS reads the primary).
    for (const TFieldInfo* field : RecordFields())
        if (readsOtherFields(*field) && seen.contains(QLatin1String("dns1")) && !seen.contains(QLatin1String(field->name)))
            if (std::optional<QString> refusal = WindowRefusal(work, *field, FieldValueText(work, *field)))
                edits.push_back({field, QString(), refusal});

    QString firstRefusal;
    QStringList alsoRefused;
    for (const TEdit& edit : edits) {
        if (!edit.refusal)
            continue;
        if (firstRefusal.isEmpty())
            firstRefusal = *edit.refusal;
        else
            alsoRefused << QLatin1String(edit.field->name);
    }
    if (!firstRefusal.isEmpty()) {
        if (!alsoRefused.isEmpty())
            firstRefusal += QStringLiteral("; also refused: %1").arg(alsoRefused.join(QStringLiteral(", ")));
        Fail(ExitBadInput, firstRefusal);
    }
    const QStringList changes = DiffLines(record, work, showSecrets);
    record = work;
    return changes;
}
