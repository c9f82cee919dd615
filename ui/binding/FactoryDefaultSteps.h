#pragma once

#include "params/ParamRecord.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <vector>

class TFieldControls;

// What the Default button does to the window, step by step in the order it
// runs: the factory value of every parameter field except the Device ID, read
// from the field list (values, Default order, list rules). The serial panel
// and the "Version" page are not in the list.
struct TDefaultStep {
    enum Action {
        SelectItem,   // select item `item` of the field's list (runs no list rule)
        Untick,       // clear the field's check box (its rule runs if the state changes)
        SetText,      // put `text` into the field's edit or memo (no key filter, no exit check)
        RunListRule,  // run the rule of the field's list, as if the technician had chosen
    };
    const TFieldInfo* field;
    Action action;
    int item;
    QString text;
};

const std::vector<TDefaultStep>& FactoryDefaultSteps();

// Runs the steps on the fields' controls; runListRule runs a list's rule.
void ApplyFactoryDefaultSteps(const TFieldControls& fields, const std::function<void(TListRule)>& runListRule);

// The status line after the Default button, in English; StatusShown gives it
// in the window's language.
inline constexpr char kDefaultsSetStatus[] = QT_TRANSLATE_NOOP("Status", "All parameters have been set by default value.");
