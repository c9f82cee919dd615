/*
 * Shows the link's traffic in a dock under the window's pages. AddTo builds the dock and pane,
 * links the dock's toggle action to growing and shrinking the window, and makes that action the
 * tool button's default action. The constructor installs a TTraceLog as the link's tap, and the
 * log's callback feeds AddEvent; the destructor removes the tap only if it is still this one.
 * eventLines_ holds the line count of each event, so the oldest event's text blocks can be cut
 * once MaxEvents is passed. resizeEvent keeps height_ up to date while the pane is visible,
 * sizeHint reports it, and the settings file stores it.
 */
#include "ui/trace/TracePane.h"

#include "ui/controls/DialogFolderWatch.h"
#include "ui/look/ErrorBox.h"
#include "ui/settings/IniFile.h"
#include "ui/look/ScreenFit.h"
#include "link/Link.h"
#include "platform/System.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("trace");
constexpr int kDefaultHeight = 180;
constexpr int kMinimumHeight = 60;

QPushButton* AddButton(QBoxLayout& row, const char* name, const char* text)
{
    auto* button = new QPushButton(TTracePane::tr(text));
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    // Clicking them leaves keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    row.addWidget(button);
    return button;
}

}  // namespace

TTracePane* TTracePane::AddTo(QMainWindow& window, QToolButton& button, TLink& link, const TErrorBox& errorBox)
{
    auto* dock = new QDockWidget(tr("Trace"), &window);
    dock->setObjectName(QStringLiteral("TraceDock"));
    dock->setAllowedAreas(Qt::BottomDockWidgetArea);
    dock->setFeatures(QDockWidget::DockWidgetClosable);
    auto* pane = new TTracePane(link, errorBox, dock);
    dock->setWidget(pane);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    // Hidden before the toggle handler is connected, so this first hide resizes nothing.
    dock->hide();
    // The pages keep their size: the window grows by the pane and shrinks
    // back. Where the screen has no room for that, the window grows as far as
    // it can, the pane takes the rest from the pages, and they scroll.
    QObject::connect(dock->toggleViewAction(), &QAction::toggled, pane, [&window, dock, pane](bool shown) {
        if (shown) {
            const int before = window.height();
            const int room = WindowRoom(window).height();
            const int wanted = before + dock->sizeHint().height();
            // The window grows as far as the screen room allows but never below its current
            // height. For example, before 600, hint 180 and room 700 give wanted 780 and after
            // 700. A room of 0 or less is ignored.
            const int after = room > 0 ? std::max(before, std::min(wanted, room)) : wanted;
            window.resize(window.width(), after);
            // Stored so that hiding takes back exactly what showing added, even when the screen
            // capped the growth.
            pane->grown_ = after - before;
            // Growing the window alone need not give the dock this height, so it is set
            // explicitly.
            window.resizeDocks({dock}, {pane->height_}, Qt::Vertical);
            FitToScreen(window);
        } else {
            window.resize(window.width(), window.height() - pane->grown_);
            pane->grown_ = 0;
        }
    });

    // The button shows and hides the dock, and stays pressed while it is shown.
    QAction* toggle = dock->toggleViewAction();
    toggle->setToolTip(tr("Show what went over the line"));
    toggle->setIcon(button.icon());
    button.setDefaultAction(toggle);
    return pane;
}

TTracePane::TTracePane(TLink& link, const TErrorBox& errorBox, QWidget* parent)
    : QWidget(parent), link_(link), errorBox_(errorBox), height_(kDefaultHeight)
{
    setObjectName(QStringLiteral("TracePane"));
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("m_trace"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setMinimumHeight(kMinimumHeight);

    auto* buttons = new QHBoxLayout;
    connect(AddButton(*buttons, "sb_trace_clear", QT_TRANSLATE_NOOP("TTracePane", "Clear")), &QPushButton::clicked, this, &TTracePane::Clear);
    connect(AddButton(*buttons, "sb_trace_copy", QT_TRANSLATE_NOOP("TTracePane", "Copy")), &QPushButton::clicked, this, &TTracePane::Copy);
    connect(AddButton(*buttons, "sb_trace_save", QT_TRANSLATE_NOOP("TTracePane", "Save...")), &QPushButton::clicked, this, &TTracePane::Save);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(buttons);
    layout->addWidget(text_);

    // Each batch of lines the log produces becomes one event in the pane.
    trace_ = std::make_unique<TTraceLog>(link.NowMs(), QTime::currentTime(),
                                         [this](const QStringList& lines) { AddEvent(lines); });
    link_.SetTap(trace_.get());
}

TTracePane::~TTracePane()
{
    // A tap that was installed later by someone else is left in place.
    if (link_.Tap() == trace_.get())
        link_.SetTap(nullptr);
}

void TTracePane::AddEvent(const QStringList& lines)
{
    text_->appendPlainText(lines.join(QLatin1Char('\n')));
    eventLines_.push_back(static_cast<int>(lines.size()));
    // The deque has just grown, so the 5001st event removes the oldest one.
    if (eventLines_.size() <= static_cast<std::size_t>(MaxEvents))
        return;
    QTextCursor oldest(text_->document()->firstBlock());
    // Moving that event's line count of blocks from the first block selects its lines with their
    // separators, so the next event's first line becomes the first block.
    oldest.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, eventLines_.front());
    oldest.removeSelectedText();
    eventLines_.pop_front();
}

QStringList TTracePane::Lines() const
{
    // Splitting an empty document would give one empty line, and Copy would then put a lone
    // newline on the clipboard.
    if (eventLines_.empty())
        return {};
    return text_->toPlainText().split(QLatin1Char('\n'));
}

void TTracePane::Clear()
{
    text_->clear();
    eventLines_.clear();
}

void TTracePane::Copy() const
{
    const QStringList lines = Lines();
    // Every line, the last included, ends with a newline, as in SaveTo.
    QApplication::clipboard()->setText(lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TTracePane::Save()
{
    // Made when first opened, watching its folder only while open (DialogFolderWatch.h).
    if (saveDialog_ == nullptr) {
        saveDialog_ = new QFileDialog(this, tr("Save trace"));
        saveDialog_->setObjectName(QStringLiteral("TraceSaveDialog"));
        saveDialog_->setOption(QFileDialog::DontUseNativeDialog);
        saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
        saveDialog_->setFileMode(QFileDialog::AnyFile);
        saveDialog_->setNameFilters({tr("Trace files (*.trace *.txt)"), tr("All files (*)")});
        saveDialog_->setDefaultSuffix(QStringLiteral("trace"));
        // The dialog is created once and reused, so these handlers are connected only once.
        connect(saveDialog_, &QFileDialog::fileSelected, this, [this](const QString& path) {
            if (!SaveTo(path))
                errorBox_.Show(tr("Unable to write to %1").arg(QDir::toNativeSeparators(path)));
        });
        // Watching the folder stops however the dialog closes and starts again at each open.
        connect(saveDialog_, &QDialog::finished, this, [this] { WatchDialogFolder(*saveDialog_, false); });
    }
    WatchDialogFolder(*saveDialog_, true);
    saveDialog_->open();
}

bool TTracePane::SaveTo(const QString& path) const
{
    QByteArray bytes;
    for (const QString& line : Lines())
        bytes += (line + QLatin1Char('\n')).toUtf8();
    return ReplaceFileWhole(path, bytes).Ok();
}

void TTracePane::ReadSettings(const QString& path)
{
    const IniFile ini(path);
    // The height is clamped to at least 60; a stored 20 gives 60, and a missing or non-integer
    // value gives 180.
    height_ = std::max(kMinimumHeight, ini.ReadInteger(kSection, QStringLiteral("height"), kDefaultHeight));
    parentWidget()->setVisible(ini.ReadInteger(kSection, QStringLiteral("shown"), 0) != 0);
}

bool TTracePane::WriteSettings(const QString& path) const
{
    IniFile ini(path);
    // The dock's visibility is taken relative to the main window, so a hidden main window still
    // records whether the pane was open.
    const int shown = parentWidget()->isVisibleTo(parentWidget()->parentWidget()) ? 1 : 0;
    // A settings file gets the section only once the pane has been used: the
    // file of a technician who never opens it stays as it was.
    const bool inFile = !ini.ReadString(kSection, QStringLiteral("shown"), QString()).isEmpty()
        || !ini.ReadString(kSection, QStringLiteral("height"), QString()).isEmpty();
    // The file is left untouched and this counts as success.
    if (!inFile && shown == 0 && height_ == kDefaultHeight)
        return true;
    ini.WriteInteger(kSection, QStringLiteral("shown"), shown);
    ini.WriteInteger(kSection, QStringLiteral("height"), height_);
    return ini.Save();
}

QSize TTracePane::sizeHint() const
{
    return {QWidget::sizeHint().width(), height_};
}

void TTracePane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizes while hidden do not overwrite the height to show at.
    if (isVisible())
        height_ = height();
}
