#pragma once

// The marks of changed fields: a changed field's label (the label left of
// it in its row, or the check box or memo itself where it has none) turns
// bold with a coloured bar at its left, and the tab of every page holding a
// changed field shows a dot of the same colour. Values stay as they are:
// secrets stay masked.

#include "params/ParamRecord.h"

#include <QIcon>

#include <vector>

class QTabWidget;
class QWidget;
class TFieldControls;

class TChangeMarks {
public:
    // fields: where each field's mark goes and which page holds it.
    TChangeMarks(const TFieldControls& fields, QTabWidget& pages);

    // Marks exactly these fields and their pages; every other mark goes.
    void Show(const std::vector<const TFieldInfo*>& changed);

    // The widget that carries the field's mark.
    QWidget* MarkOf(const TFieldInfo& field) const;
    // Whether the field, or the page, is marked now.
    bool IsMarked(const TFieldInfo& field) const;
    bool IsPageMarked(int page) const;

private:
    const TFieldControls& fields_;
    QTabWidget& pages_;
    std::vector<const TFieldInfo*> marked_;
    QIcon dot_;
};
