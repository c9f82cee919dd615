/*
 * Drives the window's exchanges with the unit: connecting, closing the serial line, reading the
 * parameters and the device information, and writing a parameter record. Connect, CloseSerial, Get
 * and Set each run under a TExchangeLock built from the buttons, the link and the shared running_
 * count. They report through the view's callbacks. ClosePortOnExit reads running_ and the link's
 * PortOpen flag to decide whether the port must be closed.
 */
#include "ExchangeController.h"

#include "link/Exchanges.h"

#include <utility>

TExchangeController::TExchangeController(TLink& link, const TExchangeButtons& buttons, TView view,
                                         QObject* parent)
    : QObject(parent), link_(link), buttons_(buttons), view_(std::move(view))
{
}

void TExchangeController::Connect(const TLineSettings& settings)
{
    // The pointer is kept here, and the hourglass appears only once OpenPort has succeeded, so a
    // failed open returns without it.
    TExchangeLock lock(buttons_, TExchangeLock::TPointer::Keep, link_, running_);
    if (!OpenPort(link_, settings, view_.ShowStatus))
        return;
    lock.ShowHourglass();
    const TConnectResult result = ConnectOnOpenPort(link_, settings.SwitchText, view_.ShowStatus);
    view_.ShowStatus(StatusText(result.Outcome));
    if (result.Outcome == TConnectOutcome::Connected)
        view_.ShowVersion(result.Version);
}

void TExchangeController::CloseSerial()
{
    TExchangeLock lock(buttons_, TExchangeLock::TPointer::Keep, link_, running_);
    ::CloseSerial(link_);
    view_.ShowStatus(QString::fromLatin1(StatusSerialClosed));
}

void TExchangeController::Get()
{
    TExchangeLock lock(buttons_, TExchangeLock::TPointer::Hourglass, link_, running_);
    const TGetParamsResult params = GetParamsStep(link_, view_.ShowStatus);
    if (!params.Ok) {
        view_.ShowStatus(QString::fromLatin1(StatusGetFailed));
        return;
    }
    // The record is shown before the information block is read. If the second step fails, the new
    // values stay on the pages while the status reads as failed.
    view_.ShowRecord(params.Record);
    const TGetInfoResult info = GetInfoStep(link_);
    if (!info.Ok) {
        view_.ShowStatus(QString::fromLatin1(StatusGetFailed));
        return;
    }
    view_.ShowInfo(info.Info);
    view_.ShowStatus(QString::fromLatin1(StatusGetSuccess));
}

void TExchangeController::Set()
{
    TExchangeLock lock(buttons_, TExchangeLock::TPointer::Hourglass, link_, running_);
    TParamRecord record{};
    // A refused or unconvertible field has been reported already; nothing is sent.
    if (!view_.BuildRecord(record))
        return;
    // BeforeSet is optional. When it is set and returns false, nothing is sent and the status line
    // is left as it was.
    if (view_.BeforeSet && !view_.BeforeSet(record))
        return;
    const QString outcome = StatusText(SetParamsStep(link_, record, view_.ShowStatus));
    view_.ShowStatus(outcome);
    if (view_.AfterSet)
        view_.AfterSet(record, outcome);
}

void TExchangeController::SetStartValues()
{
    link_.RxBuffer.Reset();
    link_.PortOpen = 0;
    link_.RxBuffer.MaxFrameLen = DefaultMaxFrameLen;
}

void TExchangeController::ClosePortOnExit()
{
    // During an exchange the port is open even before PortOpen says so
    // (Connect's wait); it is closed under the waiting exchange, which then
    // ends by its time-out. Nothing is sent to the unit.
    if (link_.PortOpen == 1 || running_ > 0)
        link_.Close();
}
