// Exchanges with the unit: connect, close, get, set, and the link's start and end.
// The steps themselves (request, announcing text, wait, judging the reply) are
// the link's; these handlers add the outcome texts, the pointer, the buttons
// and the fields.
#include "TForm1.h"

#include "ExchangeLock.h"
#include "PortListFiller.h"
#include "TEdit.h"
#include "link/Exchanges.h"
#include "link/RxBuffer.h"
#include "link/SerialLine.h"
#include "ui_TForm1.h"

namespace {

QString Text(const char* statusText)
{
    return QString::fromLatin1(statusText);
}

}  // namespace

void TForm1::Button4Click(QObject* /*Sender*/)
{
    TExchangeLock lock(ExchangeButtons(), TExchangeLock::TPointer::Keep);
    if (!OpenPort(LineSettings(), StatusSink()))
        return;
    lock.ShowHourglass();
    const TConnectResult result = ConnectOnOpenPort(ui->edSwitchChr->Text(), StatusSink());
    ShowStatus(::StatusText(result.Outcome));
    if (result.Outcome == TConnectOutcome::Connected)
        ui->ed_ver->SetText(result.Version);
}

void TForm1::Button5Click(QObject* /*Sender*/)
{
    TExchangeLock lock(ExchangeButtons(), TExchangeLock::TPointer::Keep);
    CloseSerial();
    ShowStatus(Text(StatusSerialClosed));
}

void TForm1::Button1Enter(QObject* /*Sender*/)
{
    TExchangeLock lock(ExchangeButtons(), TExchangeLock::TPointer::Hourglass);
    const TGetParamsResult params = GetParamsStep(StatusSink());
    if (!params.Ok) {
        ShowStatus(Text(StatusGetFailed));
        return;
    }
    ShowParamRecord(params.Record);
    const TGetInfoResult info = GetInfoStep();
    if (!info.Ok) {
        ShowStatus(Text(StatusGetFailed));
        return;
    }
    ShowDeviceInfo(info.Info);
    ShowStatus(Text(StatusGetSuccess));
}

void TForm1::Button2Enter(QObject* /*Sender*/)
{
    TExchangeLock lock(ExchangeButtons(), TExchangeLock::TPointer::Hourglass);
    TParamRecord record{};
    // A refused or unconvertible field has been reported already; nothing is sent.
    if (!BuildParamRecord(record))
        return;
    ShowStatus(::StatusText(SetParamsStep(record, StatusSink())));
}

void TForm1::SetLinkStartValues()
{
    ResetRxBuffer();
    PortOpen = 0;
    MaxFrameLen = DefaultMaxFrameLen;
    // The port list shows the system's ports whenever it is opened.
    new TPortListFiller(ui->cb_com);
}

void TForm1::ClosePortOnExit()
{
    // During an exchange the port is open even before PortOpen says so
    // (Connect's wait); it is closed under the waiting exchange, which then
    // ends by its time-out. Nothing is sent to the unit.
    if (PortOpen == 1 || TExchangeLock::Running())
        ClosePort();
}

TLineSettings TForm1::LineSettings() const
{
    TLineSettings settings;
    settings.PortText = ui->cb_com->currentText();
    settings.BaudIndex = ui->cbbaudrate->currentIndex();
    settings.StopBitIndex = ui->cgStopbit->currentIndex();
    settings.ParityIndex = ui->cbParitybit->currentIndex();
    settings.SwitchText = ui->edSwitchChr->Text();
    return settings;
}

std::function<void(const QString&)> TForm1::StatusSink()
{
    return [this](const QString& text) { ShowStatus(text); };
}

TExchangeButtons TForm1::ExchangeButtons() const
{
    TExchangeButtons buttons;
    buttons.Connect = ui->sb_com_open;
    buttons.CloseSerial = ui->sb_com_close;
    buttons.Get = ui->sb_getpar;
    buttons.Set = ui->sb_setpar;
    buttons.Always = {ui->SpeedButton2, ui->SpeedButton1, ui->sb_default};
    return buttons;
}
