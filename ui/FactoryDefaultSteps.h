#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

// What the Default button does to the window, step by step in the order it
// runs: the factory value of every parameter field except the Device ID, read
// from the field list (values, Default order, list rules). The serial panel
// and the "Version" page are not in the list.
struct TDefaultStep {
    enum Action {
        SelectItem,   // select item `item` of a list (runs no list rule)
        Untick,       // clear a check box (its rule runs if the state changes)
        SetText,      // put `text` into an edit or memo (no key filter, no exit check)
        RunListRule,  // run the rule of list `control`, as if the technician had chosen
    };
    const char* control;  // object name of the window control
    Action action;
    int item;
    QString text;
};

const std::vector<TDefaultStep>& FactoryDefaultSteps();

// Runs the steps on the window's controls, found by name; runListRule runs
// the rule of the list it is given.
void ApplyFactoryDefaultSteps(QWidget& window, const std::function<void(QWidget* list)>& runListRule);

// The status line after the Default button.
inline constexpr char kDefaultsSetStatus[] = "All parameters have been set by default value.";
