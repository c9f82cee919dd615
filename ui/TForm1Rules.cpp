// Field rules: key filters, exit checks, visibility rules, and the Default button.
#include "TForm1.h"

#include "ui_TForm1.h"

void TForm1::ed_packet_lengthKeyPress(QObject* /*Sender*/, QChar& /*Key*/) {}
void TForm1::ed_ip1KeyPress(QObject* /*Sender*/, QChar& /*Key*/) {}
void TForm1::ed_phoneKeyPress(QObject* /*Sender*/, QChar& /*Key*/) {}
void TForm1::m_heartKeyPress(QObject* /*Sender*/, QChar& /*Key*/) {}

void TForm1::ed_port1Exit(QObject* /*Sender*/) {}
void TForm1::ed_ip1Exit(QObject* /*Sender*/) {}
void TForm1::edprimaryDNSExit(QObject* /*Sender*/) {}
void TForm1::edSecondaryDNSExit(QObject* /*Sender*/) {}
void TForm1::ed_packet_lengthExit(QObject* /*Sender*/) {}
void TForm1::ed_delayExit(QObject* /*Sender*/) {}
void TForm1::ed_idletimeExit(QObject* /*Sender*/) {}
void TForm1::edConfExit(QObject* /*Sender*/) {}
void TForm1::edAuto_cnt_intervalExit(QObject* /*Sender*/) {}
void TForm1::ed_insert_posExit(QObject* /*Sender*/) {}

void TForm1::cb_serial_ptclClick(QObject* /*Sender*/) {}
void TForm1::cbPtcl_selectChange(QObject* /*Sender*/) {}
void TForm1::cb_workmodeChange(QObject* /*Sender*/) {}
void TForm1::cb_insert_enableClick(QObject* /*Sender*/) {}
void TForm1::ck_enable_heartClick(QObject* /*Sender*/) {}
void TForm1::ck_enable_heart_ackClick(QObject* /*Sender*/) {}

void TForm1::Button3Click(QObject* /*Sender*/) {}
