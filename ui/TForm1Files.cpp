// Parameter files and the binding between the window's fields and the records.
#include "TForm1.h"

#include "ui_TForm1.h"

void TForm1::SpeedButton1Click(QObject* /*Sender*/) {}
void TForm1::SpeedButton2Click(QObject* /*Sender*/) {}

void TForm1::ShowParamRecord(const TParamRecord& /*record*/) {}
bool TForm1::BuildParamRecord(TParamRecord& /*record*/) { return false; }
void TForm1::ShowDeviceInfo(const TDeviceInfo& /*info*/) {}
