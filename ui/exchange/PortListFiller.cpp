/*
 * Refills a combo box of ports each time it is opened by a left click or an opening key. Items
 * after the first fixedCount_ are dropped. The system's ports are added unless a fixed name
 * already opens them, then the remote names typed so far, the latest first. The event filter runs
 * before the combo box handles the press, so the list is current when it drops down.
 */
#include "ui/exchange/PortListFiller.h"

#include "link/ports/PortName.h"
#include "link/SerialLine.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The keys with which a list opens from the keyboard.
bool OpensList(const QKeyEvent& key)
{
    const bool alt = key.modifiers() & Qt::AltModifier;
    return key.key() == Qt::Key_F4 || (alt && (key.key() == Qt::Key_Down || key.key() == Qt::Key_Up));
}

}  // namespace

TPortListFiller::TPortListFiller(QComboBox* list, TPortSource ports)
    : QObject(list), list_(list), fixedCount_(list->count()), ports_(ports ? std::move(ports) : SystemSerialPorts)
{
    list_->installEventFilter(this);
}

void TPortListFiller::Fill()
{
    const QString typed = list_->currentText();
    // Removes from the end, so the fixed items at indices 0 to fixedCount_-1 keep their places.
    while (list_->count() > fixedCount_)
        list_->removeItem(list_->count() - 1);
    QStringList fixedDevices;
    for (int i = 0; i < fixedCount_; ++i) {
        fixedDevices << PortDeviceName(list_->itemText(i));
        list_->setItemData(i, QVariant(), Qt::ToolTipRole);
    }
    for (const auto& [name, description] : ports_()) {
        // A port that one of the fixed names already opens is not listed
        // twice; that name shows its description instead (a USB adapter on COM3).
        int fixed = 0;
        // A case-insensitive linear search of the fixed device names: if the third one matches
        // name, fixed stops at 2 and only that item's tool tip is set.
        while (fixed < fixedCount_ && fixedDevices[fixed].compare(name, Qt::CaseInsensitive) != 0)
            ++fixed;
        if (fixed < fixedCount_) {
            list_->setItemData(fixed, description, Qt::ToolTipRole);
            continue;
        }
        list_->addItem(name);
        list_->setItemData(list_->count() - 1, description, Qt::ToolTipRole);
    }
    // Only a typed name that parses as remote is remembered; removing it first keeps remote_ free
    // of duplicates.
    if (const auto remote = ParsePortName(typed); remote && remote->IsRemote()) {
        remote_.removeAll(typed);
        remote_.prepend(typed);
    }
    for (const QString& name : remote_) {
        list_->addItem(name);
        list_->setItemData(list_->count() - 1,
                           QCoreApplication::translate("TPortListFiller", PortKindOf(name).Description),
                           Qt::ToolTipRole);
    }
    list_->setCurrentIndex(list_->findText(typed));
    list_->setEditText(typed);
}

bool TPortListFiller::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_) {
        const bool byMouse = event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool byKey = event->type() == QEvent::KeyPress && OpensList(*static_cast<QKeyEvent*>(event));
        if (byMouse || byKey)
            Fill();
    }
    // The event is never consumed, so the combo box still opens as usual.
    return QObject::eventFilter(watched, event);
}
