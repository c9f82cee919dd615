#pragma once
// Which window control carries which field of the parameter record and the
// device information block, and how the two are converted. The binding, the
// field rules and the Default button all work from these tables.

#include <QString>
#include <vector>

enum class BindKind {
    Number,          // decimal text <-> unsigned field
    ListByText,      // the item whose text is the value
    ListByPosition,  // the item at the value's position; no selection builds as 255
    CheckExactlyOne, // ticked only for 1
    CheckNotZero,    // ticked for any value but 0
    Text,            // single-byte text, zero-filled behind
    Address,         // dotted IPv4 text <-> host-order number
    Pattern,         // hex pattern text of count + 24 bytes, with its enable box
};

struct ControlBinding {
    const char* field;    // record field name (for a pattern: its count field)
    const char* control;  // object name of the window control
    BindKind kind;
    const char* label;    // the caption a technician reads beside the control
};

// Record fields in record order.
const std::vector<ControlBinding>& ParamBindings();
// The four shown fields of the device information block.
const std::vector<ControlBinding>& DeviceInfoBindings();

const ControlBinding* BindingForControl(const QString& controlName);
const ControlBinding* BindingForField(const QString& fieldName);
