/*
 * Tracks which fields of the window differ from a reference record. Each watched control's change
 * schedules one comparison for the next turn of the event loop. CompareNow builds the window's
 * values with BuildEveryField, compares them with the baseline field by field as BuiltValue texts,
 * stores the result in lastChanges_ and emits Changed. SetBaseline, SetDescription and MayHoldSent
 * compare at once, so the label text is fresh when they return.
 */
#include "ui/changes/ChangeTracker.h"

#include "ui/binding/FieldControls.h"
#include "ui/binding/ParamBinding.h"

#include "params/FieldText.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// The fields a control shows, in the order the window is filled.
const std::vector<const TFieldInfo*>& ComparedFields()
{
    // Built once on first use and shared by watching, comparing and DifferingFields, so all three
    // walk the same fields in the same order.
    static const std::vector<const TFieldInfo*> fields = FieldsInOrder(TFieldOrder::Show);
    return fields;
}

} // namespace

TChangeTracker::TChangeTracker(QWidget& window, const TFieldControls& fields) : QObject(&window), fields_(fields)
{
    WatchControls();
}

void TChangeTracker::WatchControls()
{
    for (const TFieldInfo* field : ComparedFields())
        fields_.Value(*field).Watch(*this, [this] { CompareSoon(); });
}

void TChangeTracker::CompareSoon()
{
    // Filling the window changes some fifty controls in a row: one comparison serves them all.
    if (comparing_)
        return;
    comparing_ = true;
    // Because the call is tied to this object, it is dropped if the tracker goes first. The flag
    // check skips it when CompareNow has run in between and already cleared comparing_.
    QTimer::singleShot(0, this, [this] {
        if (comparing_)
            CompareNow();
    });
}

void TChangeTracker::CompareNow()
{
    comparing_ = false;
    lastChanges_ = ChangedFields();
    emit Changed();
}

void TChangeTracker::TakeStartValues()
{
    // Fields that cannot be read stay zero in start_; the list of them is not kept.
    ParamBinding(fields_).BuildEveryField(start_);
}

void TChangeTracker::SetBaseline(const TParamRecord& record, const QString& description, const QString& unit)
{
    baseline_ = record;
    // A new baseline drops the kept sent record and the doubt, and SetDescription then makes the
    // comparison.
    sent_.reset();
    inDoubt_ = false;
    SetDescription(description, unit);
}

void TChangeTracker::MayHoldSent()
{
    inDoubt_ = true;
    CompareNow();
}

void TChangeTracker::SetDescription(const QString& description, const QString& unit)
{
    description_ = description;
    baselineUnit_ = unit;
    CompareNow();
}

QString TChangeTracker::Description() const
{
    return baseline_ ? description_ : tr("no baseline");
}

std::vector<const TFieldInfo*> TChangeTracker::ChangedFields() const
{
    if (!baseline_)
        return {};
    return ChangedFieldsAgainst(*baseline_);
}

std::vector<const TFieldInfo*> TChangeTracker::UnsentChanges() const
{
    // Without a baseline, start_ is the reference, so anything changed since TakeStartValues
    // counts as unsent.
    return ChangedFieldsAgainst(baseline_ ? *baseline_ : start_);
}

std::vector<const TFieldInfo*> TChangeTracker::ChangedFieldsAgainst(const TParamRecord& reference) const
{
    TParamRecord shown{};
    const std::vector<const TFieldInfo*> unreadable = ParamBinding(fields_).BuildEveryField(shown);
    std::vector<const TFieldInfo*> changed;
    for (const TFieldInfo* field : ComparedFields()) {
        // A field that cannot be built has a value no record holds.
        const bool unread = std::find(unreadable.begin(), unreadable.end(), field) != unreadable.end();
        // For example, an empty number field is listed as unreadable and shows as changed even
        // when the reference also holds 0.
        if (unread || BuiltValue(reference, *field) != BuiltValue(shown, *field))
            changed.push_back(field);
    }
    return changed;
}

std::vector<const TFieldInfo*> TChangeTracker::DifferingFields(const TParamRecord& a, const TParamRecord& b)
{
    std::vector<const TFieldInfo*> differing;
    for (const TFieldInfo* field : ComparedFields())
        if (BuiltValue(a, *field) != BuiltValue(b, *field))
            differing.push_back(field);
    return differing;
}

QString TChangeTracker::BuiltValue(const TParamRecord& record, const TFieldInfo& field)
{
    if (field.kind != TFieldKind::PatternCount)
        return FieldValueText(record, field);
    // A pattern whose box is unticked is built as no bytes at all.
    if (!GetFlag(record, PatternEnableField(field)))
        return QString();
    return FieldValueText(record, PatternBytesField(field));
}

QString TChangeTracker::LabelText() const
{
    if (!baseline_)
        return Description();
    const QString text = tr("%1 — %2").arg(description_, CountText());
    return inDoubt_ ? tr("%1: Get to check").arg(text) : text;
}

QString TChangeTracker::CountText() const
{
    if (!baseline_)
        return QString();
    const std::size_t count = lastChanges_.size();
    QString text;
    if (count == 0)
        text = tr("no changes");
    else if (count == 1)
        text = tr("1 change");
    else
        text = tr("%1 changes").arg(count);
    return inDoubt_ ? tr("%1, perhaps set").arg(text) : text;
}
