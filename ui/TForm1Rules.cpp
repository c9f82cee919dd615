// Field rules: key filters, exit checks, visibility rules, and the Default button.
#include "ui/TForm1.h"

#include "ui/binding/ExitCheckGuard.h"
#include "ui/binding/FactoryDefaultSteps.h"
#include "link/SerialLine.h"
#include "params/KeyFilters.h"
#include "ui_TForm1.h"

#include <initializer_list>

// --- key filters: typed characters only; pasted and program-set text passes

void TForm1::ed_packet_lengthKeyPress(QObject* /*Sender*/, QChar& Key)
{
    ApplyKeyFilter(TKeyFilter::Digits, Key);
}

void TForm1::ed_ip1KeyPress(QObject* /*Sender*/, QChar& Key)
{
    ApplyKeyFilter(TKeyFilter::Address, Key);
}

void TForm1::ed_phoneKeyPress(QObject* /*Sender*/, QChar& Key)
{
    ApplyKeyFilter(TKeyFilter::PhoneNumber, Key);
}

void TForm1::m_heartKeyPress(QObject* /*Sender*/, QChar& Key)
{
    ApplyKeyFilter(TKeyFilter::HexPattern, Key);
}

// --- exit checks: Sender is the field the focus has left

void TForm1::ed_port1Exit(QObject* Sender) { CheckFieldOnExit(Sender); }
void TForm1::ed_ip1Exit(QObject* Sender) { CheckFieldOnExit(Sender); }
void TForm1::edprimaryDNSExit(QObject* Sender) { CheckFieldOnExit(Sender); }
void TForm1::edSecondaryDNSExit(QObject* Sender) { CheckFieldOnExit(Sender); }
void TForm1::ed_packet_lengthExit(QObject* Sender) { CheckFieldOnExit(Sender); }
void TForm1::ed_delayExit(QObject* Sender) { CheckFieldOnExit(Sender); }
void TForm1::ed_idletimeExit(QObject* Sender) { CheckFieldOnExit(Sender); }
void TForm1::edConfExit(QObject* Sender) { CheckFieldOnExit(Sender); }
void TForm1::edAuto_cnt_intervalExit(QObject* Sender) { CheckFieldOnExit(Sender); }
void TForm1::ed_insert_posExit(QObject* Sender) { CheckFieldOnExit(Sender); }

void TForm1::CheckFieldOnExit(QObject* field)
{
    exitChecks_->CheckField(field, ui->edprimaryDNS->Text());
}

// --- dependent-control rules

void TForm1::cb_serial_ptclClick(QObject* /*Sender*/)
{
    const bool packageFieldsShown = !ui->cb_serial_ptcl->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ed_packet_length, ui->ed_delay, ui->Label18,
                                                      ui->Label19, ui->Label20, ui->Label21})
        w->setVisible(packageFieldsShown);
}

void TForm1::cbPtcl_selectChange(QObject* /*Sender*/)
{
    constexpr int kNone = 0, kQwix = 1, kZkLyn = 2;
    switch (ui->cbPtcl_select->currentIndex()) {
    case kNone:
        ui->Panel3->setVisible(true);
        break;
    case kQwix:
    case kZkLyn:
        ui->Panel3->setVisible(false);
        break;
    default:  // no selection: nothing changes
        break;
    }
}

void TForm1::cb_workmodeChange(QObject* /*Sender*/)
{
    constexpr int kOnline = 0, kWakeup = 1, kOnlySms = 2;
    const int mode = ui->cb_workmode->currentIndex();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ed_idletime, ui->Label28, ui->Label32})
        w->setVisible(mode == kWakeup);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ed_reconnecttime, ui->Label30, ui->Label38})
        w->setVisible(mode == kOnline);
    ui->ckbDropWakedata->setVisible(mode == kWakeup);
    // Only ticked here, never unticked: leaving "ONLY SMS" keeps the box ticked.
    if (mode == kOnlySms)
        ui->ck_enable_recv_sms->setChecked(true);
}

void TForm1::cb_insert_enableClick(QObject* /*Sender*/)
{
    const bool enabled = ui->cb_insert_enable->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ed_insert_pos, ui->Label96, ui->Label97})
        w->setEnabled(enabled);
}

void TForm1::ck_enable_heartClick(QObject* /*Sender*/)
{
    ui->m_heart->setEnabled(ui->ck_enable_heart->isChecked());
}

void TForm1::ck_enable_heart_ackClick(QObject* /*Sender*/)
{
    ui->m_heart_ack->setEnabled(ui->ck_enable_heart_ack->isChecked());
}

// --- list rules run by the program, and Default

void TForm1::RunListRule(TListRule rule)
{
    switch (rule) {
    case TListRule::Protocol:
        cbPtcl_selectChange(ui->cbPtcl_select);
        break;
    case TListRule::WorkMode:
        cb_workmodeChange(ui->cb_workmode);
        break;
    case TListRule::None:
        break;
    }
}

void TForm1::Button3Click(QObject* /*Sender*/)
{
    ApplyFactoryDefaultSteps(*fields_, [this](TListRule rule) { RunListRule(rule); });
    ShowStatus(StatusShown(kDefaultsSetStatus));
}
