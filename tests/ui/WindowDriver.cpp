/*
 * Drives a TForm1 for the window tests. The driver builds the window, sends its error boxes and
 * questions to the public boxes, questions and answer members, and logs each status bar message
 * with the milliseconds since construction. Its helpers locate controls by object name, make a
 * control reachable by switching the work mode and the tab page, enter values through keys or file
 * dialogs, and compare the shown fields with a TParamRecord. NewWindow and DestroyWindow swap the
 * window; captured text pointers are discarded along with it.
 */
#include "WindowDriver.h"

#include "ui/binding/FieldControls.h"
#include "ui/controls/TEdit.h"
#include "ui/controls/TMemo.h"

#include "params/FieldText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

bool ShowActive(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// The clock starts before the window exists, so status times count from the driver's construction.
TWindowDriver::TWindowDriver(TLinkOwner owner)
{
    clock_.start();
    MakeWindow(owner);
}

TWindowDriver::~TWindowDriver() = default;

void TWindowDriver::MakeWindow(TLinkOwner owner)
{
#ifdef Q_OS_WIN
    // The offscreen platform on Windows hints glyphs fully, where fontconfig
    // on Linux hints them lightly: the same fonts then differ by a pixel in
    // width. Lightly, as on Linux, so the window has the same size.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // The application font is changed before the window is made, so every control built later
        // uses it.
        QFont font = QApplication::font();
        font.setHintingPreference(QFont::PreferVerticalHinting);
        QApplication::setFont(font);
    }
#endif
    // Only with TLinkOwner::Test does the window get the driver's link_; any other owner uses the
    // default constructor.
    window_ = owner == TLinkOwner::Test ? std::make_unique<TForm1>(link_) : std::make_unique<TForm1>();
    window_->ErrorBox().SetErrorHook(
        [this](const QString& caption, const QString& text) { boxes.push_back({caption, text}); });
    // The answer is read when each question is asked, so a test sets answer before the action that
    // asks.
    window_->ErrorBox().SetQuestionHook([this](const QString& text) {
        questions << text;
        return answer;
    });
    // The window is the connection's context, so the log stops when the window is destroyed, while
    // earlier entries stay in statuses_.
    QObject::connect(Find<QStatusBar>(QStringLiteral("StatusBar1")), &QStatusBar::messageChanged, window_.get(),
                     [this](const QString& text) { statuses_.push_back({text, clock_.elapsed()}); });
}

void TWindowDriver::DestroyWindow()
{
    // The saved texts point at controls of the destroyed window; clearing them makes the next
    // RestoreTexts capture the new window's controls.
    window_.reset();
    startTexts_.clear();
    startMemoTexts_.clear();
}

void TWindowDriver::NewWindow(TLinkOwner owner)
{
    DestroyWindow();
    MakeWindow(owner);
}

TEdit* TWindowDriver::Edit(const QString& name) const { return Find<TEdit>(name); }
TMemo* TWindowDriver::Memo(const QString& name) const { return Find<TMemo>(name); }
QComboBox* TWindowDriver::List(const QString& name) const { return Find<QComboBox>(name); }
QCheckBox* TWindowDriver::Check(const QString& name) const { return Find<QCheckBox>(name); }
QToolButton* TWindowDriver::Button(const QString& name) const { return Find<QToolButton>(name); }
QTabWidget* TWindowDriver::Pages() const { return Find<QTabWidget>(QStringLiteral("PageControl2")); }

// Walks up the parents until it reaches a widget that is a page of PageControl2; a control on no
// page gives null.
QWidget* TWindowDriver::PageOf(QWidget* control) const
{
    for (QWidget* w = control; w; w = w->parentWidget())
        if (Pages()->indexOf(w) >= 0)
            return w;
    return nullptr;
}

QString TWindowDriver::CurrentPage() const
{
    return Pages()->currentWidget()->objectName();
}

QString TWindowDriver::Status() const
{
    return window_->StatusText();
}

QStringList TWindowDriver::StatusTexts() const
{
    QStringList texts;
    for (const TShownStatus& s : statuses_)
        texts << s.Text;
    return texts;
}

// Keys are used rather than setCurrentIndex so the list reacts as it would to a user: item 2 is
// Home, then Down twice.
void TWindowDriver::ChooseItem(const QString& listName, int item)
{
    QComboBox* list = List(listName);
    BringToFront(list);
    list->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < item; ++i)
        QTest::keyClick(list, Qt::Key_Down);
}

void TWindowDriver::BringToFront(QWidget* control)
{
    // These two fields show only in one work mode each; a hidden one first selects that mode's
    // position in cb_workmode.
    const std::pair<const char*, int> shownByMode[] = {{"ed_idletime", 1}, {"ed_reconnecttime", 0}};
    for (const auto& [name, mode] : shownByMode)
        if (control->objectName() == QLatin1String(name) && control->isHidden())
            ChooseItem(QStringLiteral("cb_workmode"), mode);
    if (QWidget* page = PageOf(control))
        Pages()->setCurrentWidget(page);
}

bool TWindowDriver::FocusField(QWidget* field)
{
    BringToFront(field);
    field->setFocus(Qt::OtherFocusReason);
    // Waits at most kHungAfterMs for focus to arrive and reports whether it did.
    return QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, kHungAfterMs);
}

void TWindowDriver::Press(const QString& name)
{
    QToolButton* button = Button(name);
    // QVERIFY returns only from this overload, so a missing or disabled button just fails the test
    // and clicks nothing.
    QVERIFY2(button && button->isEnabled(), qPrintable(name));
    button->click();
}

void TWindowDriver::Press(const QString& button, const QString& path, Answer how)
{
    // Reset first so that a dialog stuck in an earlier call is not reported again.
    stuck_ = false;
    // Queued before the press, it runs from the event processing that follows and finds the dialog
    // by its object name.
    QTimer::singleShot(0, window_.get(), [this, path, how] {
        auto* dialog = Find<QFileDialog>(QStringLiteral("OpenDialog1"));
        // Records the file the dialog proposed before the name is typed in.
        offered = dialog->selectedFiles().value(0);
        if (how == Answer::Cancel) {
            dialog->reject();
            return;
        }
        // Typed into the name field, as a technician would.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        // Through QDialog: QFileDialog keeps these two protected.
        QDialog* asDialog = dialog;
        // done(Accepted) closes the dialog without the checks accept() makes on the name; a plain
        // accept can leave it open.
        if (how == Answer::ForceAccept)
            asDialog->done(QDialog::Accepted);
        else
            asDialog->accept();
        // A dialog that is still open refused the name; it is rejected so the press returns, and
        // stuck_ is checked afterwards.
        if (dialog->isVisible()) {
            stuck_ = true;
            dialog->reject();
        }
    });
    Press(button);
    QVERIFY2(!stuck_, "the file dialog would not take the name");
}

TParamRecord TWindowDriver::Built()
{
    const TBuildResult built = window_->BuildParamRecord();
    // QVERIFY returns from the lambda, not from Built, so a failed build still returns an empty
    // record.
    [&] { QVERIFY(built); }();
    return built ? *built : TParamRecord{};
}

QString TWindowDriver::ValueText(const TFieldInfo& field) const
{
    const TControlValue& value = window_->Fields().Value(field);
    // Both flag kinds give "1" or "0", the form in which the record's text is compared.
    if (field.kind == TFieldKind::FlagOne || field.kind == TFieldKind::FlagNotZero)
        return value.Ticked() ? QStringLiteral("1") : QStringLiteral("0");
    return value.Text();
}

void TWindowDriver::MarkFields(TFieldBlock block)
{
    // Moves every shown field of the block away from its value: flags flip, lists lose their
    // selection and other fields show "~".
    for (const TFieldInfo* field : ShownFields(block)) {
        TControlValue& value = window_->Fields().Value(*field);
        switch (field->kind) {
        case TFieldKind::FlagOne:
        case TFieldKind::FlagNotZero:
            value.SetTicked(!value.Ticked());
            break;
        case TFieldKind::ListByText:
        case TFieldKind::Selector:
            value.SelectItem(-1);
            break;
        default:
            value.SetText(QStringLiteral("~"));
            break;
        }
    }
}

QStringList TWindowDriver::FieldsDiffering(const TParamRecord& record) const
{
    QStringList differing;
    for (const TFieldInfo* field : ShownFields(TFieldBlock::ParamRecord)) {
        // A pattern's control shows its bytes.
        const TFieldInfo& shown = field->kind == TFieldKind::PatternCount ? PatternBytesField(*field) : *field;
        const QString expected = FieldValueText(record, shown);
        const QString text = ValueText(*field);
        if (text != expected)
            differing << QStringLiteral("%1: shows '%2', record '%3'").arg(QLatin1String(field->control), text, expected);
    }
    return differing;
}

bool TWindowDriver::RestoreTexts()
{
    // The first call stores each text field's text; later calls put those texts back.
    if (startTexts_.empty()) {
        for (TEdit* edit : window_->findChildren<TEdit*>())
            startTexts_.push_back({edit, edit->Text()});
        for (TMemo* memo : window_->findChildren<TMemo*>())
            startMemoTexts_.push_back({memo, memo->Text()});
    }
    for (const auto& [edit, text] : startTexts_)
        edit->SetText(text);
    for (const auto& [memo, text] : startMemoTexts_)
        memo->SetText(text);
    // Focus goes to cb_com and the call waits for it, so no text field keeps focus afterwards.
    QWidget* neutral = Find(QStringLiteral("cb_com"));
    neutral->setFocus(Qt::OtherFocusReason);
    const bool moved = QTest::qWaitFor([&] { return QApplication::focusWidget() == neutral; }, kHungAfterMs);
    // Boxes raised while the texts were restored are cleared, so a test starts with an empty list.
    boxes.clear();
    return moved;
}

QStringList TWindowDriver::Errors() const
{
    QStringList texts;
    // Only the texts, in the order the boxes were raised; the captions stay in boxes.
    for (const TCaughtBox& box : boxes)
        texts << box.text;
    return texts;
}
