// Start-up and shut-down: the serial panel from and to the settings file.
#include "TForm1.h"

#include "ErrorBox.h"
#include "IniFile.h"
#include "ui_TForm1.h"

namespace {

// Relative on purpose: the current directory as it is when the file is opened.
const QString kSettingsFile = QStringLiteral("kestro.ini");
const QString kSection = QStringLiteral("serial");

}  // namespace

void TForm1::FormCreate(QObject* /*Sender*/)
{
    const IniFile ini(kSettingsFile);
    const QString port = ini.ReadString(kSection, QStringLiteral("com"), QStringLiteral("com1"));
    ui->cb_com->setCurrentIndex(ui->cb_com->findText(port));
    ui->cb_com->setEditText(port);
    // Indexes go to their lists unchecked: one outside its list leaves no selection.
    ui->cbbaudrate->setCurrentIndex(ini.ReadInteger(kSection, QStringLiteral("baudrate"), 0));
    ui->cgStopbit->setCurrentIndex(ini.ReadInteger(kSection, QStringLiteral("stopbit"), 1));
    ui->cbParitybit->setCurrentIndex(ini.ReadInteger(kSection, QStringLiteral("paritybit"), 0));
    ui->edSwitchChr->SetText(ini.ReadString(kSection, QStringLiteral("conf"), QStringLiteral("++++++")));

    SetLinkStartValues();
}

void TForm1::FormShow(QObject* /*Sender*/)
{
    ui->cb_report->addItem(QStringLiteral("AT"));
    ui->cb_report->setCurrentIndex(2);
    cb_serial_ptclClick(ui->cb_serial_ptcl);
    cbPtcl_selectChange(ui->cbPtcl_select);
    cb_workmodeChange(ui->cb_workmode);
}

void TForm1::FormClose(QObject* /*Sender*/)
{
    ClosePortOnExit();
    SaveSettings();
}

void TForm1::SaveSettings()
{
    IniFile ini(kSettingsFile);
    ini.WriteString(kSection, QStringLiteral("com"), ui->cb_com->currentText());
    ini.WriteInteger(kSection, QStringLiteral("baudrate"), ui->cbbaudrate->currentIndex());
    ini.WriteInteger(kSection, QStringLiteral("stopbit"), ui->cgStopbit->currentIndex());
    ini.WriteInteger(kSection, QStringLiteral("paritybit"), ui->cbParitybit->currentIndex());
    ini.WriteString(kSection, QStringLiteral("conf"), ui->edSwitchChr->Text());
    if (!ini.Save())
        ShowErrorBox(QStringLiteral("Unable to write to .\\kestro.ini"));
}
