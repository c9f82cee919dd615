#include "FieldEdit.h"

#include "CliError.h"
#include "RecordText.h"

#include "params/FieldChecks.h"
#include "params/FieldText.h"
#include "params/InetAddr.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

// What the window's text fields take from the keyboard: at most so many
// characters, and for the key-filtered ones only these characters.
struct TTypingRule {
    const char* field;
    int maxLength;
    const char* allowed;   // nullptr: any character
};

const char PhoneCharacters[] = "+0123456789";

const std::vector<TTypingRule>& TypingRules()
{
    static const std::vector<TTypingRule> rules = {
        {"apn", 63, nullptr},
        {"ppp_user", 63, nullptr},
        {"ppp_password", 63, nullptr},
        {"ping_host", 63, nullptr},
        {"center1_host", 63, nullptr},
        {"center2_host", 63, nullptr},
        {"center3_host", 63, nullptr},
        {"remote_host", 63, nullptr},
        {"sms_number", 31, PhoneCharacters},
        {"sim_pin", 4, PhoneCharacters},
    };
    return rules;
}

const TTypingRule* FindTypingRule(const TFieldInfo& field)
{
    for (const TTypingRule& rule : TypingRules())
        if (std::strcmp(rule.field, field.name) == 0)
            return &rule;
    return nullptr;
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
    if (const TTypingRule* rule = FindTypingRule(field)) {
        if (text.size() > rule->maxLength)
            return QStringLiteral("%1: the window takes at most %2 characters, this text has %3")
                .arg(Name(field)).arg(rule->maxLength).arg(text.size());
        if (rule->allowed)
            for (const QChar c : text)
                if (c.unicode() == 0 || c.unicode() > 0x7F || !std::strchr(rule->allowed, c.toLatin1()))
                    return QStringLiteral("%1: the window takes only digits and '+' here").arg(Name(field));
    }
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
    TParamRecord work = record;
    QStringList seen;
    QString firstRefusal;
    QStringList alsoRefused;
    for (const QString& assignment : assignments) {
        const int eq = static_cast<int>(assignment.indexOf(QLatin1Char('=')));
        if (eq <= 0)
            Fail(ExitBadInput, QStringLiteral("expected NAME=VALUE, not '%1'").arg(assignment));
        const QString name = assignment.left(eq);
        const QString value = assignment.mid(eq + 1);
        const TFieldInfo& field = RecordField(name);
        if (seen.contains(name))
            Fail(ExitBadInput, QStringLiteral("%1 is given twice").arg(name));
        seen << name;

        std::optional<QString> refusal = WindowRefusal(work, field, value);
        QString reason;
        if (!refusal && !SetFieldFromText(work, field, value, &reason))
            refusal = reason;
        if (!refusal)
            continue;
        if (firstRefusal.isEmpty())
            firstRefusal = *refusal;
        else
            alsoRefused << name;
    }
    if (!firstRefusal.isEmpty()) {
        if (!alsoRefused.isEmpty())
            firstRefusal += QStringLiteral("; also refused: %1").arg(alsoRefused.join(QStringLiteral(", ")));
        Fail(ExitBadInput, firstRefusal + QStringLiteral("; nothing was changed"));
    }
    const QStringList changes = DiffLines(record, work, showSecrets);
    record = work;
    return changes;
}
