#include "ui/look/StatusLine.h"

#include <QBoxLayout>
#include <QChildEvent>
#include <QLabel>
#include <QStatusBar>

#include <algorithm>

namespace {

const char* const kWholeText = "wholeText";
const char* const kBriefText = "briefText";
// The bar draws its message from this far in to this far before its first
// permanent widget (QStatusBar's own message rectangle).
constexpr int kMessageLeft = 6;
constexpr int kMessageGap = 2;

}  // namespace

TStatusLine& TStatusLine::Of(QStatusBar& bar)
{
    auto* line = bar.findChild<TStatusLine*>(QString(), Qt::FindDirectChildrenOnly);
    return line != nullptr ? *line : *new TStatusLine(bar);
}

TStatusLine::TStatusLine(QStatusBar& bar) : QObject(&bar), bar_(bar)
{
    bar_.installEventFilter(this);
    for (QWidget* child : bar_.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->installEventFilter(this);
    // Widgets added to the bar later are watched as they come.
    connect(&bar_, &QStatusBar::messageChanged, this, &TStatusLine::Fit);
}

QLabel* TStatusLine::AddLabel(const QString& name, TShare share, bool nextToText)
{
    auto* label = new QLabel(&bar_);
    label->setObjectName(name);
    // Any width down to nothing, so the bar never holds the window wide.
    label->setMinimumWidth(1);
    label->setMaximumWidth(1);
    if (nextToText)
        bar_.insertPermanentWidget(0, label);
    else
        bar_.addPermanentWidget(label);
    labels_.push_back({label, share});
    Fit();
    return label;
}

void TStatusLine::SetText(QLabel* label, const QString& text, const QString& brief)
{
    label->setProperty(kWholeText, text);
    label->setProperty(kBriefText, brief);
    label->setToolTip(text);
    Fit();
}

QString TStatusLine::WholeText(const QLabel* label)
{
    return label->property(kWholeText).toString();
}

QBoxLayout* TStatusLine::Row() const
{
    // The bar's row of widgets is a box inside its own layout.
    if (labels_.empty())
        return nullptr;
    for (auto* box : bar_.findChildren<QBoxLayout*>())
        if (box->indexOf(labels_.front().label) >= 0)
            return box;
    return nullptr;
}

void TStatusLine::Fit()
{
    QBoxLayout* row = Row();
    if (row == nullptr || fitting_)
        return;
    fitting_ = true;
    // Laid out at the bar's size now (a resize reaches the bar's layout after this filter).
    bar_.layout()->invalidate();
    bar_.layout()->activate();

    // The row's widgets end before its trailing spacing, one `spacing` before each.
    const int count = row->count();
    QLayoutItem* last = row->itemAt(count - 1);
    const int trail = last->widget() == nullptr ? last->sizeHint().width() : 0;
    const int right = row->geometry().right() + 1 - trail;
    int room = right - (bar_.fontMetrics().horizontalAdvance(bar_.currentMessage()) + kMessageLeft + kMessageGap);
    for (int i = 0; i < count; ++i) {
        QWidget* widget = row->itemAt(i)->widget();
        if (widget == nullptr || widget->isHidden())
            continue;
        room -= row->spacing();
        const bool ours = std::any_of(labels_.begin(), labels_.end(), [widget](const TLabel& l) { return l.label == widget; });
        if (!ours)
            room -= std::clamp(widget->sizeHint().width(), widget->minimumWidth(), widget->maximumWidth());
    }
    // The first label, then the others in the order they came, each whole
    // as far as the room left holds it; a later label's brief form keeps its
    // room from an earlier label.
    std::vector<const TLabel*> order;
    for (const TShare share : {TShare::First, TShare::Next})
        for (const TLabel& entry : labels_)
            if (entry.share == share && !entry.label->isHidden())
                order.push_back(&entry);
    const auto briefWidth = [](const TLabel* entry) {
        const QString brief = entry->label->property(kBriefText).toString();
        return brief.isEmpty() ? 0 : entry->label->fontMetrics().horizontalAdvance(brief) + 1;
    };
    for (std::size_t i = 0; i < order.size(); ++i) {
        const TLabel* entry = order[i];
        int kept = 0;
        for (std::size_t later = i + 1; later < order.size(); ++later)
            kept += briefWidth(order[later]);
        const int own = std::max(0, entry->share == TShare::First ? room : room - kept);
        const QFontMetrics metrics = entry->label->fontMetrics();
        QString text = WholeText(entry->label);
        if (metrics.horizontalAdvance(text) + 1 > own && briefWidth(entry) > 0)
            text = entry->label->property(kBriefText).toString();
        const int width = std::clamp(metrics.horizontalAdvance(text) + 1, 0, own);
        entry->label->setText(metrics.elidedText(text, Qt::ElideRight, width));
        entry->label->setMaximumWidth(std::max(1, width));
        room -= width;
    }
    fitting_ = false;
}

bool TStatusLine::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == &bar_ && static_cast<QChildEvent*>(event)->child()->isWidgetType())
            static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        break;
    case QEvent::Resize:
        if (watched == &bar_)
            Fit();
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (watched != &bar_)
            Fit();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
