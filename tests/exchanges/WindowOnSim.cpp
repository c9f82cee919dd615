/*
 * Drives the real window against a kestro-sim process. The constructor starts the sim with receive
 * and timing logs in the driver's folder, then points the serial panel at the sim's port and line
 * speed and shows the window. NewWindow does the same pointing for each replacement window,
 * Received waits on the sim's receive log, and the button lists give the sets expected to be
 * enabled.
 */
#include "WindowOnSim.h"

#include "params/FactoryDefaults.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>

const char* const kExchangeButtonNames[7] = {"sb_com_open", "sb_com_close", "sb_getpar", "sb_setpar",
                                             "SpeedButton2", "SpeedButton1", "sb_default"};

QStringList ConnectedButtons()
{
    // Connected, every exchange button is enabled except connect; disconnected, only connect and
    // the three that need no link.
    return {"sb_com_close", "sb_getpar", "sb_setpar", "SpeedButton2", "SpeedButton1", "sb_default"};
}

QStringList DisconnectedButtons()
{
    return {"sb_com_open", "SpeedButton2", "SpeedButton1", "sb_default"};
}

TParamRecord SimFactoryRecord()
{
    TParamRecord record = FactoryDefaultRecord();
    // The factory defaults with device_id set: the record a fresh sim is expected to hold.
    SetText(record, Field("device_id"), QByteArray("13812345678"));
    return record;
}

TWindowOnSim::TWindowOnSim(const QStringList& simOptions, int baud)
    : baud_(baud), rxLog_(dir.File(QStringLiteral("rx.log"))), timingLog_(dir.File(QStringLiteral("timing.log")))
{
    sim_ = std::make_unique<TSimProcess>(QStringList{"--baud", QString::number(baud), "--rx-log", rxLog_,
                                                     "--timing-log", timingLog_}
                                         + simOptions);
    PointAtSim();
}

TWindowOnSim::~TWindowOnSim()
{
    // The window first: it closes its port while the sim is still there.
    DestroyWindow();
}

void TWindowOnSim::NewWindow(TLinkOwner owner)
{
    TWindowDriver::NewWindow(owner);
    PointAtSim();
}

void TWindowOnSim::PointAtSim()
{
    List("cb_com")->setEditText(sim_->PortPath());
    QComboBox* baudList = List("cbbaudrate");
    // Selects the entry whose text is the line speed; findText gives -1 when there is none, which
    // leaves nothing selected.
    baudList->setCurrentIndex(baudList->findText(QString::number(baud_)));
    List("cgStopbit")->setCurrentIndex(1);
    List("cbParitybit")->setCurrentIndex(0);
    Window().show();
    // Ready() reports false if the window never became exposed.
    exposed_ = QTest::qWaitForWindowExposed(&Window());
}

QStringList TWindowOnSim::EnabledExchangeButtons() const
{
    QStringList names;
    // Names come out in kExchangeButtonNames order, the same order as ConnectedButtons and
    // DisconnectedButtons, so the lists compare directly.
    for (const char* name : kExchangeButtonNames)
        if (Button(name)->isEnabled())
            names << QLatin1String(name);
    return names;
}

QByteArray TWindowOnSim::Received(qint64 size, int timeoutMs) const
{
    return WaitForFileSize(rxLog_, size, timeoutMs);
}
