// What the window's values came from and what changed since: the baseline
// label, the marks of changed fields, the Compare window, the close question;
// and what a Set leaves behind: the backup before it and the log line after it.
#include "TForm1.h"

#include "ChangeMarks.h"
#include "ChangeTracker.h"
#include "CompareDialog.h"
#include "ErrorBox.h"
#include "SetJournal.h"
#include "SerialPanelSettings.h"
#include "WindowLook.h"
#include "link/Exchanges.h"
#include "params/RecordDiff.h"
#include "params/SetLog.h"
#include "ui_TForm1.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QToolButton>

void TForm1::SetUpChangeTracking()
{
    changes_ = new TChangeTracker(*this);
    journal_ = std::make_unique<TSetJournal>();
    marks_ = std::make_unique<TChangeMarks>(*this, *ui->PageControl2);
    connect(changes_, &TChangeTracker::Changed, this, [this] { marks_->Show(changes_->LastChanges()); });
    changes_->TakeStartValues();
    AddCompareButton();
    AddBaselineLabel();
}

void TForm1::AddCompareButton()
{
    // After the file commands in the operate bar.
    auto* button = new QToolButton(ui->Panel8);
    button->setObjectName(QStringLiteral("sb_compare"));
    button->setText(QStringLiteral("Compare"));
    button->setToolTip(QStringLiteral("The fields that differ from the baseline or from a file"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFixedSize(90, 25);
    UseToolButtonLook(button);
    QLayout* bar = ui->Panel8->layout();
    static_cast<QBoxLayout*>(bar)->insertWidget(bar->indexOf(ui->SpeedButton1) + 1, button);
    connect(button, &QToolButton::clicked, this, [this, button] { RunGuarded([&] { sb_compareClick(button); }); });
}

void TForm1::AddBaselineLabel()
{
    // Rightmost in the status bar: where the values came from and how many changed since.
    baselineLabel_ = new QLabel(changes_->LabelText(), ui->StatusBar1);
    baselineLabel_->setObjectName(QStringLiteral("lb_baseline"));
    ui->StatusBar1->addPermanentWidget(baselineLabel_);
    connect(changes_, &TChangeTracker::Changed, baselineLabel_,
            [this] { baselineLabel_->setText(changes_->LabelText()); });
}

void TForm1::sb_compareClick(QObject* /*Sender*/)
{
    TCompareDialog::TWindowActions actions;
    actions.showField = [this](const TFieldInfo& field, const TParamRecord& record) { ShowParamField(field, record); };
    actions.showRecord = [this](const TParamRecord& record) { ShowParamRecord(record); };
    (new TCompareDialog(*this, *ui->PageControl2, *changes_, actions))->open();
}

bool TForm1::ConfirmClose()
{
    if (changes_->UnsentChanges().empty())
        return true;
    const QString since = changes_->HasBaseline() ? changes_->Description() : QStringLiteral("the window opened");
    return AskQuestion(
        QStringLiteral("Parameters changed since %1 have not been set or saved. Close anyway?").arg(since));
}

void TForm1::TakeFileAsBaseline(const TParamRecord& record, const QString& path)
{
    changes_->SetBaseline(record, QStringLiteral("file %1").arg(QFileInfo(path).fileName()));
}

void TForm1::UnitConnected(const QString& firmware)
{
    journal_->Connected(LineSettings().PortText, firmware);
}

void TForm1::RecordFromUnit(const TParamRecord& record)
{
    journal_->RecordRead(record);
    unitTakenAt_ = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    changes_->SetBaseline(record, UnitDescription());
}

void TForm1::InfoFromUnit(const TDeviceInfo& info)
{
    journal_->InfoRead(info);
    changes_->SetDescription(UnitDescription());
}

QString TForm1::UnitDescription() const
{
    const QString unit = journal_->Serial().isEmpty() ? QStringLiteral("unit")
                                                      : QStringLiteral("unit SN %1").arg(journal_->Serial());
    return QStringLiteral("%1 on %2, %3").arg(unit, journal_->Port(), unitTakenAt_);
}

bool TForm1::BackUpBeforeSet()
{
    const TBackupResult backup = journal_->Backup();
    if (!backup.ok)
        ShowErrorBox(QStringLiteral("The unit's parameters could not be backed up to %1 (%2). Nothing was sent.")
                         .arg(QDir::toNativeSeparators(backup.path), backup.error));
    return backup.ok;
}

void TForm1::LogSet(const TParamRecord& record, const QString& outcome)
{
    const QStringList changed = changes_->HasBaseline() ? DiffLines(changes_->Baseline(), record, false) : QStringList();
    QString error;
    if (!journal_->Log(outcome, changed, &error))
        ShowErrorBox(QStringLiteral("Unable to write to %1: %2").arg(QLatin1String(kSetLogFileName), error));
    // The unit holds what it accepted: that is what the window is compared with from now on.
    if (outcome == QLatin1String(StatusSetSuccess)) {
        journal_->SetAccepted(record);
        unitTakenAt_ = QTime::currentTime().toString(QStringLiteral("HH:mm"));
        changes_->SetBaseline(record, UnitDescription());
    }
    const QString note = journal_->BackupNote();
    if (!note.isEmpty())
        baselineLabel_->setText(QStringLiteral("%1 · %2").arg(changes_->LabelText(), note));
}
