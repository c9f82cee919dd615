// Field rules: exit checks, visibility rules, and the Default button.
#include "ui/TForm1.h"

#include "ui/binding/ExitCheckGuard.h"
#include "ui/binding/FactoryDefaultSteps.h"
#include "link/SerialLine.h"
#include "params/FieldList.h"
#include "ui_TForm1.h"

#include <initializer_list>

// --- exit checks

void TForm1::CheckFieldOnExit(QWidget* field)
{
    // The primary DNS text is passed on every check. The guard reads it only when the field left
    // is the secondary DNS.
    exitChecks_->CheckField(field, ui->edprimaryDNS->Text());
}

// --- dependent-control rules

void TForm1::cb_serial_ptclClick()
{
    // Ticking the serial-protocol box hides the packet length, the delay and their labels;
    // unticking it shows them again.
    const bool packageFieldsShown = !ui->cb_serial_ptcl->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ed_packet_length, ui->ed_delay, ui->Label18,
                                                      ui->Label19, ui->Label20, ui->Label21})
        w->setVisible(packageFieldsShown);
}

void TForm1::cbPtcl_selectChange()
{
    // Without a selection nothing changes.
    const int chosen = ui->cbPtcl_select->currentIndex();
    // currentIndex is -1 when no item is chosen, for example while the list is still empty, and
    // then Panel3 keeps its visibility.
    if (chosen >= 0)
        ui->Panel3->setVisible(chosen == field_facts::kNoProtocolItem);
}

void TForm1::cb_workmodeChange()
{
    using namespace field_facts;
    const int mode = ui->cb_workmode->currentIndex();
    // Each mode shows only its own group. The wakeup item shows the idle-time group and hides
    // reconnect time, the online item does the reverse, and any other mode hides both.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ed_idletime, ui->Label28, ui->Label32})
        w->setVisible(mode == kWakeupItem);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ed_reconnecttime, ui->Label30, ui->Label38})
        w->setVisible(mode == kOnlineItem);
    ui->ckbDropWakedata->setVisible(mode == kWakeupItem);
    // Only ticked here, never unticked: leaving "ONLY SMS" keeps the box ticked.
    if (mode == kOnlySmsItem)
        ui->ck_enable_recv_sms->setChecked(true);
}

void TForm1::cb_insert_enableClick()
{
    const bool enabled = ui->cb_insert_enable->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ed_insert_pos, ui->Label96, ui->Label97})
        w->setEnabled(enabled);
}

void TForm1::ck_enable_heartClick()
{
    ui->m_heart->setEnabled(ui->ck_enable_heart->isChecked());
}

void TForm1::ck_enable_heart_ackClick()
{
    ui->m_heart_ack->setEnabled(ui->ck_enable_heart_ack->isChecked());
}

// --- list rules run by the program, and Default

void TForm1::RunListRule(TListRule rule)
{
    // Fields with no rule carry TListRule::None and run nothing.
    switch (rule) {
    case TListRule::Protocol:
        cbPtcl_selectChange();
        break;
    case TListRule::WorkMode:
        cb_workmodeChange();
        break;
    case TListRule::None:
        break;
    }
}

void TForm1::Button3Click()
{
    // The Default steps call back here for each list rule, because SelectItem alone runs none.
    // This makes the protocol panel and the work-mode groups follow the factory selections.
    ApplyFactoryDefaultSteps(*fields_, [this](TListRule rule) { RunListRule(rule); });
    ShowStatus(StatusShown(kDefaultsSetStatus));
}
