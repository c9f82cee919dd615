#pragma once

// The driver of the window tests: the real window, made in a fresh temporary
// current directory (it reads and writes kestro.ini there) on a serial link
// of the test's own, its error boxes and questions caught and answered by the
// test, its controls found by their names and driven as a technician would.
// Windows are activated explicitly, so the same tests pass on the offscreen
// platform and under Xvfb.

#include "ui/controls/TEdit.h"
#include "ui/TForm1.h"
#include "ui/controls/TMemo.h"

#include "link/Link.h"
#include "params/ParamRecord.h"

// The controls a test finds, and Qt Test, whole: tests use them through the driver.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <utility>
#include <vector>

// How long a wait for something sure to come may last before the run counts
// as hung: it only ends a stuck test, so that waits pass on a loaded machine.
constexpr int kHungAfterMs = 60000;

// A fresh temporary directory as the current one, for the object's lifetime.
class TTempCurrentDir {
public:
    TTempCurrentDir() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~TTempCurrentDir() { QDir::setCurrent(previous_); }
    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Shows the window and makes it the active one; false when it does not become active.
bool ShowActive(QWidget& window);

struct TCaughtBox {
    QString caption;
    QString text;
};

// One status text and when it was shown (ms since the driver began).
struct TShownStatus {
    QString Text;
    qint64 AtMs;
};

// How a test answers the window's file dialog.
enum class Answer {
    Accept,       // as the dialog's own Open button
    Cancel,
    ForceAccept,  // accepted whatever the name is (the dialog would open a folder instead)
};

// Whose link a window uses: the test's (the driver's) or one it makes itself.
enum class TLinkOwner { Test, Window };

class TWindowDriver {
public:
    explicit TWindowDriver(TLinkOwner owner = TLinkOwner::Test);
    ~TWindowDriver();
    TWindowDriver(const TWindowDriver&) = delete;
    TWindowDriver& operator=(const TWindowDriver&) = delete;

    TForm1& Window() const { return *window_; }
    TLink& Link() { return link_; }

    // The window is destroyed, without being closed first; until NewWindow
    // there is none.
    void DestroyWindow();
    // A fresh window in the same folder, in place of the one there is.
    void NewWindow(TLinkOwner owner = TLinkOwner::Test);
    bool ShowActive() { return ::ShowActive(*window_); }

    // Controls by name.
    template <class T = QWidget>
    T* Find(const QString& name) const
    {
        return window_->findChild<T*>(name);
    }
    TEdit* Edit(const QString& name) const;
    TMemo* Memo(const QString& name) const;
    QComboBox* List(const QString& name) const;
    QCheckBox* Check(const QString& name) const;
    QToolButton* Button(const QString& name) const;
    QTabWidget* Pages() const;
    // The page of the control, or nullptr for the serial panel.
    QWidget* PageOf(QWidget* control) const;
    QString CurrentPage() const;

    // The status line now, and every text it has shown.
    QString Status() const;
    const std::vector<TShownStatus>& Statuses() const { return statuses_; }
    QStringList StatusTexts() const;

    // The technician chooses an item of a list with the keyboard, which runs its rule.
    void ChooseItem(const QString& list, int item);
    // The control's page in front and, for the intervals of the work mode,
    // the mode that shows them.
    void BringToFront(QWidget* control);
    // Focus into the field by the program, as a click would put it there.
    bool FocusField(QWidget* field);
    // Presses an enabled tool button; returns once its handler has returned.
    void Press(const QString& button);
    // Presses the button; the file dialog it opens is answered with `path`
    // from inside the dialog's own event loop.
    void Press(const QString& button, const QString& path, Answer how = Answer::Accept);

    // The record the window builds now; a refusal or conversion error fails the check.
    TParamRecord Built();

    // A field's value as the window shows it, in the form the record's text
    // takes (FieldValueText): flags "1"/"0", lists their item, patterns their text.
    QString ValueText(const TFieldInfo& field) const;
    // Puts a mark into every field of the block, so a field a record did not reach shows.
    void MarkFields(TFieldBlock block);
    // The fields whose control does not show the record's value, with both.
    QStringList FieldsDiffering(const TParamRecord& record) const;

    // Puts back the text every edit and memo had when this was first called
    // and moves the focus to the serial panel, so that one window serves many
    // cases: a field that held a refused value passes its check again when
    // the focus leaves it. Forgets the boxes caught.
    bool RestoreTexts();

    // The texts of the error boxes caught.
    QStringList Errors() const;

    TTempCurrentDir dir;
    std::vector<TCaughtBox> boxes;  // the error boxes shown
    QStringList questions;          // the questions asked
    bool answer = true;             // how the questions are answered
    QString offered;                // the name the file dialog offered when it last opened

private:
    void MakeWindow(TLinkOwner owner);

    TLink link_;
    QElapsedTimer clock_;
    std::vector<TShownStatus> statuses_;
    std::unique_ptr<TForm1> window_;
    std::vector<std::pair<TEdit*, QString>> startTexts_;
    std::vector<std::pair<TMemo*, QString>> startMemoTexts_;
    bool stuck_ = false;  // the file dialog would not take the name
};
