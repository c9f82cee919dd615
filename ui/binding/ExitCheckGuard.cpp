#include "ui/binding/ExitCheckGuard.h"

#include "ui/controls/ConvertError.h"
#include "ui/binding/FieldControls.h"
#include "params/FieldChecks.h"
#include "params/ParamRecord.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

TExitCheckGuard::TExitCheckGuard(QWidget& window, QTabWidget& pages, const TFieldControls& fields,
                                 std::function<void(const QString&)> showStatus)
    : window_(window), pages_(pages), fields_(fields), showStatus_(std::move(showStatus))
{
    // Clicking a tab gives the page control the focus, as leaving a field by a page switch.
    pages_.tabBar()->setFocusPolicy(Qt::StrongFocus);
    pages_.tabBar()->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TExitCheckGuard::OnFocusChanged);
}

void TExitCheckGuard::AddCheck(QWidget* field, std::function<void()> check)
{
    checks_[field] = std::move(check);
}

void TExitCheckGuard::OnFocusChanged(QWidget* /*old*/, QWidget* now)
{
    // Focus leaving the window (deactivation, a dialog or message box) is no exit:
    // the field still holds the focus within the window.
    if (!now || now->window() != &window_)
        return;
    QWidget* left = focused_.data();
    focused_ = now;
    if (left == now)
        return;
    const auto check = checks_.find(left);
    if (check == checks_.end() || !StillEnterable(left))
        return;
    emit FieldExited(left);
    check->second();
}

void TExitCheckGuard::CheckField(QObject* field, const QString& primaryDnsText)
{
    const TFieldControl* checked = fields_.Find(field);
    if (!checked)
        return;
    const QString text = checked->value->Text();
    const TCheckResult result = CheckFieldText(*checked->field, text, primaryDnsText);
    if (result)
        return;
    switch (result.Reason()) {
    case TCheckRefusal::Refused:
        Refuse(checked->control);
        return;
    case TCheckRefusal::NotANumber:
        // The conversion error ends the check; the event guard shows its box.
        StrToInt(text, FieldCaption(*checked->field));
        return;
    }
}

QWidget* TExitCheckGuard::PageOf(QWidget* field) const
{
    const TFieldControl* shown = fields_.Find(field);
    return shown ? shown->page : nullptr;
}

bool TExitCheckGuard::StillEnterable(QWidget* field) const
{
    // A field the program has just disabled or hidden (a rule, the Default
    // button) loses the focus without the technician leaving it. A page
    // switch hides the page, not the field: that is a real exit.
    const QWidget* page = PageOf(field);
    return field->isEnabled() && field->isVisibleTo(page ? page : &window_);
}

bool TExitCheckGuard::CanTakeFocus(QWidget* field) const
{
    return PageOf(field) && StillEnterable(field);
}

void TExitCheckGuard::Refuse(QWidget* field)
{
    showStatus_(QCoreApplication::translate("Status", "Invalid values, pls retry"));
    // Taking the focus back is no move of the technician's: the control the
    // focus had reached runs no check of its own.
    focused_ = field;
    QWidget* page = PageOf(field);
    const bool pageSettled = page && pages_.currentWidget() == page
                             && pages_.tabBar()->currentIndex() == pages_.indexOf(page) && page->isVisible();
    if (page && !pageSettled) {
        // A page switch is under way: undo it once it has finished.
        QTimer::singleShot(0, this, [this, field = QPointer<QWidget>(field)] {
            if (field)
                RestoreRefusedField(field);
        });
        return;
    }
    RestoreRefusedField(field);
}

void TExitCheckGuard::RestoreRefusedField(QWidget* field)
{
    focused_ = field;
    if (QWidget* page = PageOf(field))
        pages_.setCurrentWidget(page);
    field->setFocus(Qt::OtherFocusReason);
    if (const TFieldControl* shown = fields_.Find(field))
        shown->value->SelectAll();
}

bool TExitCheckGuard::eventFilter(QObject* watched, QEvent* event)
{
    QTabBar* tabs = pages_.tabBar();
    // A click on a tab has given the page control the focus before the tab
    // sees the click; a field that refused to be left has it back, and the
    // page stays.
    if (watched == tabs && event->type() == QEvent::MouseButtonPress && window_.isActiveWindow() && !tabs->hasFocus())
        return true;
    return QObject::eventFilter(watched, event);
}
