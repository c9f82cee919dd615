#pragma once

// The "Verify" box in the operate bar, right of Set: while it is ticked a Set
// reads the record back from the unit after its verdict (or after a verdict
// that did not come, while the port is usable) and tells a record stored as
// sent from one stored otherwise. Ticked unless the settings file says
// otherwise; kept there in its own section.

#include <QString>

class QCheckBox;

class TVerifyBox {
public:
    explicit TVerifyBox(QCheckBox& box) : box_(&box) {}

    bool Checked() const;
    void ReadSettings(const QString& path);
    // False when the file could not be written.
    bool WriteSettings(const QString& path) const;

private:
    QCheckBox* box_;
};
