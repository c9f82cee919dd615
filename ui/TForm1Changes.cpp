// What the window's values came from and what changed since: the baseline
// label, the marks of changed fields, the Compare window, the close question.
#include "ui/TForm1.h"

#include "ui/changes/ChangeMarks.h"
#include "ui/changes/ChangeTracker.h"
#include "ui/changes/CompareDialog.h"
#include "ui/exchange/SetJournal.h"
#include "ui/exchange/ExchangeController.h"
#include "ui/look/StatusLine.h"
#include "ui/look/WindowLook.h"
#include "ui_TForm1.h"

#include <QFileInfo>
#include <QLabel>
#include <QToolButton>

void TForm1::SetUpChangeTracking()
{
    changes_ = new TChangeTracker(*this, *fields_);
    journal_ = std::make_unique<TSetJournal>(*changes_, errorBox_);
    marks_ = std::make_unique<TChangeMarks>(*fields_, *ui->PageControl2);
    connect(changes_, &TChangeTracker::Changed, this, [this] { marks_->Show(changes_->LastChanges()); });
    changes_->TakeStartValues();
    AddCompareButton();
    // The exchanges' reason, progress and Cancel (made with the controller)
    // come before the baseline label, which stays rightmost.
    Exchanges();
    AddBaselineLabel();
}

void TForm1::AddCompareButton()
{
    // After the file commands in the operate bar.
    QToolButton* button = AddToolButtonAfter(*ui->SpeedButton1, QStringLiteral("sb_compare"));
    button->setText(QStringLiteral("Compare"));
    button->setToolTip(QStringLiteral("The fields that differ from the baseline or from a file"));
    button->setFixedSize(90, 25);
    connect(button, &QToolButton::clicked, this, [this, button] { RunGuarded([&] { sb_compareClick(button); }); });
}

void TForm1::AddBaselineLabel()
{
    // Rightmost in the status bar: where the values came from and how many changed since.
    TStatusLine& line = TStatusLine::Of(*ui->StatusBar1);
    baselineLabel_ = line.AddLabel(QStringLiteral("lb_baseline"), TStatusLine::TShare::Whole);
    line.SetText(baselineLabel_, changes_->LabelText());
    connect(changes_, &TChangeTracker::Changed, baselineLabel_,
            [this, &line] { line.SetText(baselineLabel_, changes_->LabelText()); });
}

void TForm1::sb_compareClick(QObject* /*Sender*/)
{
    TCompareDialog::TWindowActions actions;
    actions.showField = [this](const TFieldInfo& field, const TParamRecord& record) { ShowParamField(field, record); };
    actions.showRecord = [this](const TParamRecord& record) { ShowParamRecord(record); };
    (new TCompareDialog(*this, *fields_, *ui->PageControl2, *changes_, actions))->open();
}

bool TForm1::ConfirmReplace(const QString& then)
{
    if (changes_->UnsentChanges().empty())
        return true;
    const QString since = changes_->HasBaseline() ? changes_->Description() : QStringLiteral("the window opened");
    return errorBox_.Ask(
        QStringLiteral("Parameters changed since %1 have not been set or saved. %2").arg(since, then));
}

void TForm1::TakeFileAsBaseline(const TParamRecord& record, const QString& path)
{
    changes_->SetBaseline(record, QStringLiteral("file %1").arg(QFileInfo(path).fileName()));
}

