// Exchanges with the unit: connect, close, get, set, and the link's start and
// end. Each handler hands over to the exchange controller on the window's link.
#include "ui/TForm1.h"

#include "ui/binding/FieldControls.h"
#include "ui/exchange/ExchangeController.h"
#include "ui/exchange/ExchangeStatus.h"
#include "ui/exchange/PortListFiller.h"
#include "ui/exchange/SetJournal.h"
#include "ui/exchange/VerifyBox.h"
#include "ui/settings/SerialPanelSettings.h"
#include "ui/controls/TEdit.h"
#include "ui_TForm1.h"

void TForm1::Button4Click()
{
    // The line settings are read from the serial panel at the moment of the click and handed to
    // the controller.
    Exchanges().Connect(LineSettings());
}

void TForm1::Button5Click()
{
    Exchanges().CloseSerial();
}

void TForm1::Button1Enter()
{
    GetAfterAsking();
}

bool TForm1::GetAfterAsking()
{
    // Short-circuit: when the technician declines the replacement, no Get runs and the result is
    // false. Otherwise the result is Get's.
    return ConfirmReplace(tr("Replace them with the unit's values?")) && Exchanges().Get();
}

void TForm1::Button2Enter()
{
    // Set receives the journal and the verify box's tick as they stand at the moment of the press.
    Exchanges().Set(*journal_, verify_->Checked());
}

void TForm1::SetLinkStartValues()
{
    Exchanges().SetStartValues();
    // The port list shows the system's ports whenever it is opened.
    new TPortListFiller(ui->cb_com);
    ui->cbbaudrate->setToolTip(
        tr("The line speed. For a socket:// port it is not set there: choose the speed the server's port runs at."));
}

void TForm1::ClosePortOnExit()
{
    Exchanges().ClosePortOnExit();
}

void TForm1::FillLists()
{
    for (const std::uint32_t baud : BaudRates())
        ui->cbbaudrate->addItem(QString::number(baud));
    // Selects the first rate added above, so the speed list does not start with nothing chosen.
    ui->cbbaudrate->setCurrentIndex(0);
    ui->cgStopbit->addItems(TSerialPanelSettings::StopBitItems());
    ui->cbParitybit->addItems(TSerialPanelSettings::ParityItems());
    ShowStartingDebugLevel();
}

void TForm1::ShowStartingDebugLevel()
{
    const TFieldInfo& level = Field("debug_level");
    // The factory number of debug_level has to match an item of its list, because the optional
    // from ItemIndex is dereferenced without a check.
    fields_->Value(level).SelectItem(*ItemIndex(level, level.factory.number));
}

TLineSettings TForm1::LineSettings() const
{
    return SerialPanelSettings().LineSettings();
}

TExchangeController& TForm1::Exchanges()
{
    // Built on first use and then kept, so every handler here reaches the same controller. The
    // status, its held controls and the view callbacks are set up only once.
    if (exchanges_ == nullptr) {
        TExchangeButtons buttons;
        buttons.Connect = ui->sb_com_open;
        buttons.CloseSerial = ui->sb_com_close;
        buttons.Get = ui->sb_getpar;
        buttons.Set = ui->sb_setpar;
        buttons.Always = {ui->SpeedButton2, ui->SpeedButton1, ui->sb_default,
                          ui->sb_compare, ui->bt_history};
        buttons.Window = this;
        auto* status = new TExchangeStatus(ui->StatusBar1, this, link_);
        // The port, speed, stop-bit, parity and switch-character controls are handed to the status
        // object to hold while the link is connected.
        status->HoldWhileConnected({ui->cb_com, ui->cbbaudrate, ui->cgStopbit, ui->cbParitybit, ui->edSwitchChr});
        TExchangeController::TView view;
        view.ShowStatus = [this](const QString& text) { ShowStatus(text); };
        // Runs when the unit reports its version: it fills the version field, logs the connection
        // with the port text, then tells the status the link is open. The panel settings are read
        // afresh for each step.
        view.ShowVersion = [this, status](const QString& version) {
            ui->ed_ver->SetText(version);
            journal_->Connected(LineSettings().PortText, version);
            status->LinkOpened(LineSettings());
        };
        view.ShowRecord = [this](const TParamRecord& record) {
            ShowParamRecord(record);
            journal_->RecordRead(record);
        };
        view.ShowInfo = [this](const TDeviceInfo& info) {
            ShowDeviceInfo(info);
            journal_->InfoRead(info);
        };
        view.BuildRecord = [this] { return BuildParamRecord(); };
        view.CloseWindow = [this] { close(); };
        exchanges_ = new TExchangeController(link_, buttons, view, status, this);
    }
    return *exchanges_;
}
