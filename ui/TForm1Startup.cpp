// Start-up and shut-down: the serial panel from and to the settings file.
#include "ui/TForm1.h"

#include "ui/settings/IniFile.h"
#include "ui/settings/SerialPanelSettings.h"
#include "ui/exchange/VerifyBox.h"
#include "ui/trace/TracePane.h"
#include "ui_TForm1.h"

namespace {

const QString kSettingsFile = QString::fromLatin1(kSettingsFileName);

}  // namespace

void TForm1::FormCreate()
{
    // Shown before SetLinkStartValues, which creates the exchange controller through Exchanges().
    ShowSerialPanelSettings(TSerialPanelSettings::Read(kSettingsFile));
    tracePane_->ReadSettings(kSettingsFile);
    verify_->ReadSettings(kSettingsFile);
    SetLinkStartValues();
}

void TForm1::FormShow()
{
    // Rerun on show so the debug level and the visibility rules match the controls' current state
    // before the window appears.
    ShowStartingDebugLevel();
    cb_serial_ptclClick();
    cbPtcl_selectChange();
    cb_workmodeChange();
}

void TForm1::FormClose()
{
    // The port is closed before the settings are written.
    ClosePortOnExit();
    SaveSettings();
}

void TForm1::SaveSettings()
{
    // Short-circuit: the first failed write skips the later ones, and one message covers any
    // failure.
    if (!SerialPanelSettings().Write(kSettingsFile) || !tracePane_->WriteSettings(kSettingsFile)
        || !verify_->WriteSettings(kSettingsFile))
        errorBox_.Show(tr("Unable to write to .\\kestro.ini"));
}

TSerialPanelSettings TForm1::SerialPanelSettings() const
{
    TSerialPanelSettings settings;
    settings.port = ui->cb_com->currentText();
    // The three lists are stored by index, not by text, so the stored values depend on the order
    // in which FillLists adds their items.
    settings.baudIndex = ui->cbbaudrate->currentIndex();
    settings.stopBitIndex = ui->cgStopbit->currentIndex();
    settings.parityIndex = ui->cbParitybit->currentIndex();
    settings.switchText = ui->edSwitchChr->Text();
    return settings;
}

void TForm1::ShowSerialPanelSettings(const TSerialPanelSettings& settings)
{
    // findText gives -1 for a port not in the list, which chooses nothing. setEditText then puts
    // the saved text into an editable list's edit field.
    ui->cb_com->setCurrentIndex(ui->cb_com->findText(settings.port));
    ui->cb_com->setEditText(settings.port);
    // Indexes go to their lists unchecked: one outside its list leaves no selection.
    ui->cbbaudrate->setCurrentIndex(settings.baudIndex);
    ui->cgStopbit->setCurrentIndex(settings.stopBitIndex);
    ui->cbParitybit->setCurrentIndex(settings.parityIndex);
    ui->edSwitchChr->SetText(settings.switchText);
}
