/*
 * Marks the controls of changed parameter fields. The constructor maps each shown parameter field
 * to the widget that carries its mark, the label left of its control in a grid or else the control
 * itself. Show restyles every carrier and puts a dot icon on each tab whose page holds a marked
 * control, and marked_ keeps the last list so that repeating it does nothing.
 */
#include "ChangeMarks.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace {

const QColor kMarkColour(0xE0, 0x7B, 0x00);

// The grid that holds the widget, searched from its parent's layout down.
QGridLayout* GridHolding(QLayout* layout, QWidget* widget)
{
    if (!layout)
        return nullptr;
    if (auto* grid = qobject_cast<QGridLayout*>(layout); grid && grid->indexOf(widget) >= 0)
        return grid;
    for (int i = 0; i < layout->count(); ++i)
        if (QGridLayout* grid = GridHolding(layout->itemAt(i)->layout(), widget))
            return grid;
    return nullptr;
}

// The label in the cell left of the control, or the control itself.
QWidget* MarkCarrier(QWidget* control)
{
    QGridLayout* grid = GridHolding(control->parentWidget() ? control->parentWidget()->layout() : nullptr, control);
    if (grid) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(control), &row, &column, &rowSpan, &columnSpan);
        // Only a QLabel in the cell directly to the left counts; in column 0, or with another
        // widget there, the control carries the mark.
        QLayoutItem* left = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
        if (auto* label = left ? qobject_cast<QLabel*>(left->widget()) : nullptr)
            return label;
    }
    return control;
}

QString MarkStyle(const QWidget* carrier)
{
    // Labels and check boxes: bold with the bar at their left; a memo keeps
    // its text and gets the bar on its frame's left side.
    const QString mark = kMarkColour.name();
    // The rule is scoped by the carrier's object name, so it applies to that widget alone and not
    // to its children.
    if (qobject_cast<const QLabel*>(carrier) || carrier->inherits("QCheckBox"))
        return QStringLiteral("#%1 { font-weight: bold; padding-left: 3px; border-style: solid; "
                              "border-color: %2; border-width: 0px 0px 0px 4px; }")
            .arg(carrier->objectName(), mark);
    return QStringLiteral("#%1 { border-style: solid; border-color: #7A7A7A #7A7A7A #7A7A7A %2; "
                          "border-width: 1px 1px 1px 4px; }")
        .arg(carrier->objectName(), mark);
}

QIcon Dot()
{
    QPixmap pixmap(10, 10);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMarkColour);
    painter.drawEllipse(1, 1, 8, 8);
    return QIcon(pixmap);
}

} // namespace

TChangeMarks::TChangeMarks(QWidget& window, QTabWidget& pages) : window_(window), pages_(pages), dot_(Dot())
{
    // Fields whose control is not found in the window get no entry and are never marked.
    for (const TFieldInfo* field : ShownFields(TFieldBlock::ParamRecord))
        if (QWidget* control = window_.findChild<QWidget*>(QLatin1String(field->control)))
            marks_[field] = MarkCarrier(control);
}

void TChangeMarks::Show(const std::vector<const TFieldInfo*>& changed)
{
    // The comparison respects order, so the same fields in a different order restyle everything
    // again.
    if (changed == marked_)
        return;
    for (auto [field, carrier] : marks_) {
        const bool mark = std::find(changed.begin(), changed.end(), field) != changed.end();
        carrier->setStyleSheet(mark ? MarkStyle(carrier) : QString());
    }
    marked_ = changed;
    for (int page = 0; page < pages_.count(); ++page)
        pages_.setTabIcon(page, IsPageMarked(page) ? dot_ : QIcon());
}

QWidget* TChangeMarks::MarkOf(const TFieldInfo& field) const
{
    const auto found = marks_.find(&field);
    return found == marks_.end() ? nullptr : found->second;
}

bool TChangeMarks::IsMarked(const TFieldInfo& field) const
{
    return std::find(marked_.begin(), marked_.end(), &field) != marked_.end();
}

// Controls are looked up by name on every call, so a marked field is found on its page even
// without an entry in marks_.
bool TChangeMarks::IsPageMarked(int page) const
{
    const QWidget* sheet = pages_.widget(page);
    for (const TFieldInfo* field : marked_) {
        const QWidget* control = window_.findChild<QWidget*>(QLatin1String(field->control));
        if (control && sheet->isAncestorOf(control))
            return true;
    }
    return false;
}
