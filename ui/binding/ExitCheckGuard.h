#pragma once

// Exit checks of the window's fields: tracks which control of the window has
// the focus, runs a field's check when the focus leaves it for another
// control of the same window, and when a check refuses the value takes the
// focus back into the field (its page in front, its text selected) without
// running any other check. A click on a page tab while a field refuses to be
// left changes no page.

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

class QTabWidget;
class QWidget;
class TFieldControls;

class TExitCheckGuard : public QObject {
    Q_OBJECT

public:
    // fields: the window's field controls, with their pages; showStatus
    // writes the window's status line.
    TExitCheckGuard(QWidget& window, QTabWidget& pages, const TFieldControls& fields,
                    std::function<void(const QString&)> showStatus);

    // The check runs each time the focus leaves the field's control; it ends
    // the exit by returning or by calling Refuse.
    void AddCheck(QWidget* field, std::function<void()> check);

    // The field list's exit check of the field left: refuses the field's
    // value, or throws EConvertError for a number field holding no integer.
    // primaryDnsText is read only for the secondary DNS.
    void CheckField(QObject* field, const QString& primaryDnsText);

    // Status "Invalid values, pls retry", the field's page in front, focus
    // back in the field, its whole text selected.
    void Refuse(QWidget* field);

    // The field stands on a page, shown and enabled, so the focus can go to it.
    bool CanTakeFocus(QWidget* field) const;

signals:
    // The focus has left a field with a check, which runs next.
    void FieldExited(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnFocusChanged(QWidget* old, QWidget* now);
    void RestoreRefusedField(QWidget* field);
    QWidget* PageOf(QWidget* field) const;  // the page that holds the field's control, or nullptr
    bool StillEnterable(QWidget* field) const;

    QWidget& window_;
    QTabWidget& pages_;
    const TFieldControls& fields_;
    std::function<void(const QString&)> showStatus_;
    std::map<QWidget*, std::function<void()>> checks_;
    QPointer<QWidget> focused_;  // the control of the window that last had the focus
};
