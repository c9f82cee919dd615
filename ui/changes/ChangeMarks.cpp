#include "ui/changes/ChangeMarks.h"

#include "ui/binding/FieldControls.h"

#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace {

const QColor kMarkColour(0xE0, 0x7B, 0x00);

QString MarkStyle(const TFieldControl& field)
{
    // Captions: the bar at their left (and bold, MarkFont); a memo keeps its
    // text and gets the bar on its frame's left side.
    const QString mark = kMarkColour.name();
    const QWidget* carrier = field.markCarrier;
    if (field.markOnCaption)
        return QStringLiteral("#%1 { padding-left: 3px; border-style: solid; "
                              "border-color: %2; border-width: 0px 0px 0px 4px; }")
            .arg(carrier->objectName(), mark);
    return QStringLiteral("#%1 { border-style: solid; border-color: #7A7A7A #7A7A7A #7A7A7A %2; "
                          "border-width: 1px 1px 1px 4px; }")
        .arg(carrier->objectName(), mark);
}

// A marked caption is bold in the window's font; an unmarked one takes the
// window's font again. (A font set through a style sheet is not given back
// when the sheet goes: the caption would keep the application's font.)
QFont MarkFont(bool mark)
{
    QFont font;
    if (mark)
        font.setBold(true);
    return font;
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

TChangeMarks::TChangeMarks(const TFieldControls& fields, QTabWidget& pages)
    : fields_(fields), pages_(pages), dot_(Dot())
{
}

void TChangeMarks::Show(const std::vector<const TFieldInfo*>& changed)
{
    if (changed == marked_)
        return;
    for (const TFieldInfo* field : ShownFields(TFieldBlock::ParamRecord)) {
        const TFieldControl& shown = fields_.Of(*field);
        const bool mark = std::find(changed.begin(), changed.end(), field) != changed.end();
        shown.markCarrier->setStyleSheet(mark ? MarkStyle(shown) : QString());
        if (shown.markOnCaption)
            shown.markCarrier->setFont(MarkFont(mark));
    }
    marked_ = changed;
    for (int page = 0; page < pages_.count(); ++page)
        pages_.setTabIcon(page, IsPageMarked(page) ? dot_ : QIcon());
}

QWidget* TChangeMarks::MarkOf(const TFieldInfo& field) const
{
    return fields_.Of(field).markCarrier;
}

bool TChangeMarks::IsMarked(const TFieldInfo& field) const
{
    return std::find(marked_.begin(), marked_.end(), &field) != marked_.end();
}

bool TChangeMarks::IsPageMarked(int page) const
{
    return std::any_of(marked_.begin(), marked_.end(),
                       [&](const TFieldInfo* field) { return fields_.Of(*field).tab == page; });
}
