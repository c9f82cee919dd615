#pragma once

// What the window's values came from and what has changed since: the
// baseline (the record last taken from the unit, read from a file or saved
// to one, with a description of where it came from) and the fields whose
// values, as building the record would take them, differ from it. Hidden and
// disabled fields count like the others. Every change of a field's control,
// by typing or by the program, brings a fresh comparison (Changed) as soon as
// the window is back in its event loop.

#include "params/ParamRecord.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class QWidget;
class TFieldControls;

class TChangeTracker : public QObject {
    Q_OBJECT

public:
    // fields: the controls of window's fields.
    TChangeTracker(QWidget& window, const TFieldControls& fields);

    // The window's values as they are now: what changes are measured against
    // while there is no baseline (the close question asks about them).
    void TakeStartValues();

    // The record just shown, read or written becomes the baseline; unit is
    // the serial number of the unit it was read from (none for a file).
    void SetBaseline(const TParamRecord& record, const QString& description, const QString& unit = QString());
    // After a Set whose read-back differs from what was sent: the record sent,
    // kept beside the baseline (the record read back) until the next baseline.
    void KeepSent(const TParamRecord& sent) { sent_ = sent; }
    const std::optional<TParamRecord>& Sent() const { return sent_; }
    // After a Set that may or may not have stored the record sent (no
    // verdict, no read-back): the baseline may be out of date, and the label
    // says so until the next baseline.
    void MayHoldSent();
    bool BaselineInDoubt() const { return inDoubt_; }
    // Names the baseline and its unit anew (the serial number arrives after the record).
    void SetDescription(const QString& description, const QString& unit);
    bool HasBaseline() const { return baseline_.has_value(); }
    const TParamRecord& Baseline() const { return *baseline_; }
    // The serial number of the unit the baseline was read from; empty when
    // it came from a file or the unit's serial number is not known.
    const QString& BaselineUnit() const { return baselineUnit_; }
    // "unit SN KS20260001234, 14:02", "file unit7.par" or "no baseline".
    QString Description() const;

    // The fields whose values differ from the baseline now, in show order;
    // empty without a baseline.
    std::vector<const TFieldInfo*> ChangedFields() const;
    // Against another record (a file), in show order.
    std::vector<const TFieldInfo*> ChangedFieldsAgainst(const TParamRecord& reference) const;
    // Against the baseline, or without one against the start values.
    std::vector<const TFieldInfo*> UnsentChanges() const;

    // The fields whose values differ between two records, in show order.
    static std::vector<const TFieldInfo*> DifferingFields(const TParamRecord& a, const TParamRecord& b);
    // The field's value as building the record takes it: flags as 0/1, texts
    // up to their first zero, a pattern only while it is enabled.
    static QString BuiltValue(const TParamRecord& record, const TFieldInfo& field);

    // "file unit7.par — 3 changes", "no baseline"; in doubt "unit SN
    // KS20260001234, 14:02 — 1 change, perhaps set: Get to check".
    QString LabelText() const;
    // Its count alone: "3 changes", "1 change, perhaps set"; empty without
    // a baseline.
    QString CountText() const;
    // The fields changed at the last comparison (what the marks show).
    const std::vector<const TFieldInfo*>& LastChanges() const { return lastChanges_; }

    // Compares now instead of at the next turn of the event loop.
    void CompareNow();

signals:
    // A comparison has been made: LastChanges and LabelText are fresh.
    void Changed();

private:
    void WatchControls();
    void CompareSoon();

    const TFieldControls& fields_;
    std::optional<TParamRecord> baseline_;
    std::optional<TParamRecord> sent_;
    bool inDoubt_ = false;
    QString description_;
    QString baselineUnit_;
    TParamRecord start_{};
    std::vector<const TFieldInfo*> lastChanges_;
    bool comparing_ = false;  // a comparison is due at the next turn of the event loop
};
