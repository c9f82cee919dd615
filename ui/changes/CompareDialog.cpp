/*
 * A dialog listing, field by field, where two records differ, for one of four pairs of sides: the
 * baseline or a chosen file against the window, the baseline against the file, or the record sent
 * against the one read back. CompareSides switches pairs once Available confirms both sides exist.
 * Fill rebuilds the table from Reference in the left column and from the window or Other in the
 * right; it also runs on every Changed from the tracker, so the table follows edits in the window.
 * Where the window is a side, each row's Revert button shows the reference value in the window,
 * compares at once and notes the rows that still differ.
 */
#include "ui/changes/CompareDialog.h"

#include "ui/changes/ChangeTracker.h"
#include "ui/binding/FieldControls.h"

#include "params/FieldText.h"
#include "params/ParamFile.h"
#include "params/RecordCheck.h"
#include "params/RecordDiff.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// Table columns in display order; kRevert holds the per-row button and kColumnCount sizes the
// table.
enum TColumn { kCaption, kName, kLeft, kRight, kRevert, kColumnCount };

} // namespace

TCompareDialog::TCompareDialog(QWidget& window, const TFieldControls& fields, QTabWidget& pages,
                               TChangeTracker& tracker, TWindowActions actions)
    : QDialog(&window), fields_(fields), pages_(pages), tracker_(tracker), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("CompareDialog"));
    setWindowTitle(tr("Compare"));
    // Closing the dialog deletes it, so its chosen file and sides last only for one showing.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 420);

    sideButtons_ = new QButtonGroup(this);
    auto* sidesRow = new QHBoxLayout;
    // Each button's id is its position here and is cast to and from TSides, so this order must
    // follow that enum's.
    const std::pair<const char*, const char*> sideTexts[] = {
        {"rb_baseline_window", QT_TR_NOOP("Baseline and window")},
        {"rb_file_window", QT_TR_NOOP("File and window")},
        {"rb_baseline_file", QT_TR_NOOP("Baseline and file")},
        {"rb_sent_readback", QT_TR_NOOP("Sent and read back")},
    };
    for (int id = 0; id < static_cast<int>(std::size(sideTexts)); ++id) {
        auto* button = new QRadioButton(tr(sideTexts[id].second), this);
        button->setObjectName(QString::fromLatin1(sideTexts[id].first));
        sideButtons_->addButton(button, id);
        sidesRow->addWidget(button);
    }
    auto* chooseFile = new QPushButton(tr("Choose file..."), this);
    chooseFile->setObjectName(QStringLiteral("pb_compare_file"));
    fileName_ = new QLabel(this);
    fileName_->setObjectName(QStringLiteral("lb_compare_file"));
    sidesRow->addWidget(chooseFile);
    sidesRow->addWidget(fileName_, 1);

    table_ = new QTableWidget(0, kColumnCount, this);
    table_->setObjectName(QStringLiteral("tw_compare"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->verticalHeader()->hide();
    // The values take the room that is left; the rest fits its contents.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(kLeft, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(kRight, QHeaderView::Stretch);

    revertAll_ = new QPushButton(tr("Revert all"), this);
    revertAll_->setObjectName(QStringLiteral("pb_revert_all"));
    revertNote_ = new QLabel(this);
    revertNote_->setObjectName(QStringLiteral("lb_revert_note"));
    revertNote_->setWordWrap(true);
    revertNote_->hide();
    emptyNote_ = new QLabel(this);
    emptyNote_->setObjectName(QStringLiteral("lb_compare_empty"));
    emptyNote_->setWordWrap(true);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("pb_compare_close"));
    auto* buttonsRow = new QHBoxLayout;
    buttonsRow->addWidget(revertAll_);
    buttonsRow->addStretch(1);
    buttonsRow->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sidesRow);
    layout->addWidget(table_, 1);
    layout->addWidget(emptyNote_);
    layout->addWidget(revertNote_);
    layout->addLayout(buttonsRow);

    connect(sideButtons_, &QButtonGroup::idClicked, this, [this](int id) {
        const auto sides = static_cast<TSides>(id);
        const bool needsFile = sides == TSides::FileAndWindow || sides == TSides::BaselineAndFile;
        // A pair that needs a file asks for one first when none is loaded. If the comparison still
        // cannot be made, for instance because the file dialog was cancelled, the button of the
        // pair already shown is checked again.
        if (needsFile && !file_)
            ChooseFile();
        if (!CompareSides(sides))
            sideButtons_->button(static_cast<int>(sides_))->setChecked(true);
    });
    connect(chooseFile, &QPushButton::clicked, this, &TCompareDialog::ChooseFile);
    connect(revertAll_, &QPushButton::clicked, this, &TCompareDialog::RevertAll);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(&tracker_, &TChangeTracker::Changed, this, &TCompareDialog::Fill);

    // A kept sent record opens on sent against read back, otherwise on the baseline against the
    // window. No file is loaded yet, so without a baseline the file pair fails, and the fallback
    // below shows an empty table with the note on what to do.
    if (tracker_.Sent())
        CompareSides(TSides::SentAndReadBack);
    else if (!CompareSides(tracker_.HasBaseline() ? TSides::BaselineAndWindow : TSides::FileAndWindow)) {
        // Nothing to compare yet: the columns named, and a word on what to do.
        sides_ = TSides::FileAndWindow;
        sideButtons_->button(static_cast<int>(sides_))->setChecked(true);
        Fill();
    }
}

void TCompareDialog::ChooseFile()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Compare with file"), filePath_,
                                                      QString(), nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return;
    // A chosen file keeps the baseline-against-file pair when that is shown; any other pair
    // switches to the file against the window.
    const TSides sides = sides_ == TSides::BaselineAndFile ? sides_ : TSides::FileAndWindow;
    if (CompareSides(sides, path))
        sideButtons_->button(static_cast<int>(sides))->setChecked(true);
}

bool TCompareDialog::CompareSides(TSides sides, const QString& file)
{
    if (!file.isEmpty()) {
        const auto read = ReadParamFile(file);
        // An unreadable file leaves the loaded file and the current pair in place and shows why in
        // the file label.
        if (!read) {
            fileName_->setText(tr("%1 cannot be read as a parameter file").arg(QFileInfo(file).fileName()));
            return false;
        }
        file_ = read.Value();
        filePath_ = file;
        fileName_->setText(QFileInfo(file).fileName());
    }
    // The new file stays loaded even when the pair then proves unavailable, for instance the
    // baseline against the file while there is no baseline.
    if (!Available(sides))
        return false;
    sides_ = sides;
    sideButtons_->button(static_cast<int>(sides_))->setChecked(true);
    // A note from an earlier revert belongs to the previous pair and is cleared.
    revertNote_->clear();
    revertNote_->hide();
    Fill();
    return true;
}

bool TCompareDialog::Available(TSides sides) const
{
    switch (sides) {
    case TSides::BaselineAndWindow:
        return tracker_.HasBaseline();
    case TSides::FileAndWindow:
        return file_.has_value();
    case TSides::BaselineAndFile:
        return tracker_.HasBaseline() && file_.has_value();
    case TSides::SentAndReadBack:
        break;
    }
    return tracker_.Sent().has_value();
}

const TParamRecord& TCompareDialog::Reference() const
{
    switch (sides_) {
    case TSides::FileAndWindow:
        return *file_;
    case TSides::SentAndReadBack:
        return *tracker_.Sent();
    case TSides::BaselineAndWindow:
    case TSides::BaselineAndFile:
        break;
    }
    return tracker_.Baseline();
}

const TParamRecord& TCompareDialog::Other() const
{
    // The right-hand record when the window is not a side: the file for the baseline-against-file
    // pair, otherwise the baseline. For sent against read back, the baseline is the record read
    // back.
    return sides_ == TSides::BaselineAndFile ? *file_ : tracker_.Baseline();
}

void TCompareDialog::Fill()
{
    // The record sent is gone with the baseline it was kept beside.
    if (sides_ == TSides::SentAndReadBack && !Available(sides_) && Available(TSides::BaselineAndWindow)) {
        sides_ = TSides::BaselineAndWindow;
        sideButtons_->button(static_cast<int>(sides_))->setChecked(true);
    }
    for (const TSides sides : {TSides::BaselineAndWindow, TSides::BaselineAndFile, TSides::SentAndReadBack})
        sideButtons_->button(static_cast<int>(sides))->setEnabled(sides != TSides::BaselineAndFile ? Available(sides)
                                                                                                   : tracker_.HasBaseline());
    if (!Available(sides_))
        rows_.clear();
    else if (WindowIsASide())
        rows_ = tracker_.ChangedFieldsAgainst(Reference());
    else
        rows_ = TChangeTracker::DifferingFields(Reference(), Other());

    table_->setHorizontalHeaderLabels(
        {tr("Field"), tr("Name"), SideName(true), SideName(false), QString()});
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const TFieldInfo& field = *rows_[static_cast<std::size_t>(row)];
        const QString right = WindowIsASide() ? WindowValue(field) : ShownValue(Other(), field);
        const QString texts[] = {FieldCaption(field), QLatin1String(field.name), ShownValue(Reference(), field), right};
        for (int column = 0; column < kRevert; ++column)
            table_->setItem(row, column, new QTableWidgetItem(texts[column]));
        if (WindowIsASide()) {
            auto* revert = new QPushButton(tr("Revert"), table_);
            revert->setObjectName(QStringLiteral("pb_revert_%1").arg(QLatin1String(field.name)));
            connect(revert, &QPushButton::clicked, this, [this, row] { RevertRow(row); });
            table_->setCellWidget(row, kRevert, revert);
        } else {
            table_->removeCellWidget(row, kRevert);
        }
    }
    revertAll_->setEnabled(WindowIsASide() && !rows_.empty());
    emptyNote_->setText(!Available(sides_) ? tr("Nothing to compare yet: Get or Read from file gives the window a "
                                                 "baseline; Choose file... compares with a file")
                                           : tr("No differences"));
    emptyNote_->setVisible(rows_.empty());
}

void TCompareDialog::RevertRow(int row)
{
    // The row index was captured when the button was made; an index outside the current rows does
    // nothing.
    if (!WindowIsASide() || row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return;
    const TFieldInfo& field = *rows_[static_cast<std::size_t>(row)];
    // A pattern is built only while its box is ticked: the box comes back with it.
    if (field.kind == TFieldKind::PatternCount)
        actions_.showField(PatternEnableField(field), Reference());
    actions_.showField(field, Reference());
    // CompareNow emits Changed, which runs Fill, so rows_ already holds the remaining differences
    // when NoteNotReverted checks it.
    tracker_.CompareNow();
    NoteNotReverted({&field});
}

void TCompareDialog::RevertAll()
{
    if (!WindowIsASide())
        return;
    // Copied because the comparison below refills rows_.
    const std::vector<const TFieldInfo*> asked = rows_;
    actions_.showRecord(Reference());
    tracker_.CompareNow();
    NoteNotReverted(asked);
}

void TCompareDialog::NoteNotReverted(const std::vector<const TFieldInfo*>& asked)
{
    // Each asked field still among rows_ is listed with a reason. That is the reference value
    // UnfitValues reports for the field (or, for a pattern, for its enable box), otherwise the
    // window's rules. For example: "Not reverted: Caption (Page) (the window's rules keep it
    // otherwise)."
    const std::vector<TUnfitValue> unfit = UnfitValues(Reference());
    QStringList left;
    for (const TFieldInfo* field : asked) {
        if (std::find(rows_.begin(), rows_.end(), field) == rows_.end())
            continue;
        const auto why = std::find_if(unfit.begin(), unfit.end(), [field](const TUnfitValue& u) {
            return u.field == field || (field->kind == TFieldKind::PatternCount && u.field == &PatternEnableField(*field));
        });
        left << (why != unfit.end()
                     ? tr("%1 (the window cannot hold %2)").arg(FieldCaption(*field), why->value)
                     : tr("%1 (the window's rules keep it otherwise)").arg(FieldCaption(*field)));
    }
    revertNote_->setText(left.isEmpty() ? QString()
                                        : tr("Not reverted: %1.").arg(left.join(QStringLiteral("; "))));
    revertNote_->setVisible(!left.isEmpty());
}

QString TCompareDialog::RevertNote() const
{
    return revertNote_->text();
}

QString TCompareDialog::SideName(bool left) const
{
    // With a file chosen, its column reads, for example, "File unit7.par".
    const QString file = filePath_.isEmpty() ? tr("File") : tr("File %1").arg(QFileInfo(filePath_).fileName());
    switch (sides_) {
    case TSides::BaselineAndWindow:
        return left ? tr("Baseline") : tr("Window");
    case TSides::FileAndWindow:
        return left ? file : tr("Window");
    case TSides::SentAndReadBack:
        return left ? tr("Sent") : tr("Read back");
    case TSides::BaselineAndFile:
        break;
    }
    return left ? tr("Baseline") : file;
}

QString TCompareDialog::FieldCaption(const TFieldInfo& field) const
{
    const int tab = fields_.Of(field).tab;
    // A field whose control sits on no page (tab below zero) keeps its plain caption; others get
    // the page's tab text in brackets, as in "Caption (Page)".
    if (tab < 0)
        return ::FieldCaption(field);
    return QStringLiteral("%1 (%2)").arg(::FieldCaption(field), pages_.tabText(tab));
}

QString TCompareDialog::ShownValue(const TParamRecord& record, const TFieldInfo& field) const
{
    // A secret is shown as the window shows it: in clear only while revealed there.
    const bool revealed = !fields_.Value(field).Masked();
    switch (field.kind) {
    case TFieldKind::FlagOne:
    case TFieldKind::FlagNotZero:
        // Flags show as tick text rather than 0/1, and a pattern count shows its bytes field.
        return TickText(GetFlag(record, field));
    case TFieldKind::PatternCount:
        return ::ShownValue(record, PatternBytesField(field), revealed);
    default:
        return ::ShownValue(record, field, revealed);
    }
}

QString TCompareDialog::WindowValue(const TFieldInfo& field) const
{
    // The right column when the window is a side: the text the control's Shown gives, passed
    // through TerminalSafe.
    return TerminalSafe(fields_.Value(field).Shown());
}
