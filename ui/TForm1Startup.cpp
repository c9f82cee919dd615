// Start-up and shut-down: the serial panel from and to the settings file.
#include "TForm1.h"

#include "ui_TForm1.h"

void TForm1::FormCreate(QObject* /*Sender*/)
{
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

void TForm1::SaveSettings() {}
