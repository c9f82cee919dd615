// Connect, Close serial, Get and Set through the real window against
// kestro-sim: texts, buttons, pointer, fields and the bytes on the line.

#include "WindowOnSim.h"

#include "params/FieldText.h"

#include "link/Link.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QCheckBox>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

// Why the last exchange failed, whole: the reason label's tool tip.
QString Reason(TWindowOnSim& w) { return w.Find<QLabel>("lb_reason")->toolTip(); }

const QByteArray kSwitch("++++++");
const QByteArray kCloseFrame = QByteArray::fromHex("AA020600B2BB");

// Device information the sim is told to report, by the Version page's control.
const QList<QPair<QString, QString>> kInfoOptions = {
    {"--product-type", "RTU"}, {"--product-model", "KS-T9"}, {"--serial-type", "485"}, {"--sn", "SN-TEST-42"}};

QStringList InfoSimOptions()
{
    QStringList options;
    for (const auto& [option, value] : kInfoOptions)
        options << option << value;
    return options;
}

QStringList VersionPageTexts(const TWindowOnSim& w)
{
    QStringList texts;
    for (const TFieldInfo* field : ShownFields(TFieldBlock::DeviceInfo))
        texts << w.ValueText(*field);
    return texts;
}

QStringList ExpectedVersionPage()
{
    QStringList texts;
    for (const auto& pair : kInfoOptions)
        texts << pair.second;
    return texts;
}

bool PointerIsDefault()
{
    return QApplication::overrideCursor() == nullptr;
}

}  // namespace

class ExchangesTest : public QObject {
    Q_OBJECT

private slots:
    // A window brings the link it is given to its start values and lists
    // the link's line speeds.
    void windowStartsItsLink()
    {
        TLink link;
        link.SetUnitInConfigMode(true);
        link.Buffer().MaxFrameLen = 100;
        link.Buffer().RxCount = 3;
        TForm1 form(link);
        form.show();
        QVERIFY(!link.UnitInConfigMode());
        QCOMPARE(link.Buffer().MaxFrameLen, DefaultMaxFrameLen);
        QCOMPARE(link.Buffer().RxCount, std::uint16_t{0});
        QVERIFY(!link.IsOpen());
        auto* baudList = form.findChild<QComboBox*>(QStringLiteral("cbbaudrate"));
        QVERIFY(baudList != nullptr);
        QStringList rates;
        for (int i = 0; i < baudList->count(); ++i)
            rates << baudList->itemText(i);
        QCOMPARE(rates, QStringList({"115200", "57600", "38400", "19200", "9600", "4800", "2400", "1200", "600", "300"}));
    }

    void connectShowsVersionAndSwitchesButtons_data()
    {
        QTest::addColumn<QString>("versionText");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short text") << "V2.6.3" << "V2.6.3";
        QTest::newRow("eight characters") << "V1234567" << "V1234567";
        QTest::newRow("longer than eight") << "ABCDEFGHIJK" << "ABCDEFGH";
    }
    void connectShowsVersionAndSwitchesButtons()
    {
        QFETCH(QString, versionText);
        QFETCH(QString, shown);
        TWindowOnSim w({"--version-text", versionText});
        QVERIFY(w.Ready());
        QCOMPARE(w.EnabledExchangeButtons(), DisconnectedButtons());

        w.PressConnect();
        QCOMPARE(w.StatusTexts(), QStringList({"Serial has opened", "Connecting DTU...", "Connected DTU"}));
        QCOMPARE(w.Find<QLineEdit>("ed_ver")->text(), shown);
        QCOMPARE(w.EnabledExchangeButtons(), ConnectedButtons());
        QVERIFY(w.Link().UnitInConfigMode());
        QVERIFY(PointerIsDefault());
        QCOMPARE(w.Received(6), kSwitch);
    }

    // Two seconds of the connect wait, and one more listening for a late
    // connect reply (which would be answered with the close request).
    void connectWithNoUnitFailsAfterThreeSecondsAndFreesThePort()
    {
        TWindowOnSim w({"--mute"});
        QVERIFY(w.Ready());
        w.Find<QLineEdit>("ed_ver")->setText("old");
        w.PressConnect();

        QCOMPARE(w.StatusTexts(), QStringList({"Serial has opened", "Connecting DTU...", "connect DTU failed"}));
        // It lasted its waits, and they ended by their own limit (not by a
        // reply, nor by how long a loaded machine took).
        const qint64 waited = w.Statuses()[2].AtMs - w.Statuses()[1].AtMs;
        QVERIFY2(waited >= 3000, qPrintable(QString::number(waited)));
        QVERIFY2(Reason(w).startsWith(QStringLiteral("no answer to the switch command within 2 s")), qPrintable(Reason(w)));
        QVERIFY(!w.Link().IsOpen());
        QVERIFY(!w.Link().UnitInConfigMode());
        QCOMPARE(w.EnabledExchangeButtons(), DisconnectedButtons());
        QCOMPARE(w.Find<QLineEdit>("ed_ver")->text(), QStringLiteral("old"));
        QVERIFY(PointerIsDefault());

        // The port is free: another program can have it at once.
        QSerialPort other(w.Sim().PortPath());
        QVERIFY(other.open(QIODevice::ReadWrite));
    }

    void connectToAMissingPortChangesNothing()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.Find<QComboBox>("cb_com")->setEditText("/dev/kestro-no-such-port");
        w.PressConnect();
        QCOMPARE(w.StatusTexts(), QStringList({"Open serial failed"}));
        QCOMPARE(w.EnabledExchangeButtons(), DisconnectedButtons());
        QVERIFY(PointerIsDefault());
    }

    void closeSerialWritesTheCloseFrameOnly()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        w.Find<QLineEdit>("ed_ver")->setText("kept");
        w.PressClose();

        QCOMPARE(w.Status(), QStringLiteral("Serial closed"));
        QCOMPARE(w.EnabledExchangeButtons(), DisconnectedButtons());
        QVERIFY(!w.Link().UnitInConfigMode());
        QVERIFY(!w.Link().IsOpen());
        QCOMPARE(w.Find<QLineEdit>("ed_ver")->text(), QStringLiteral("kept"));
        QCOMPARE(w.Received(12), kSwitch + kCloseFrame);
        QCOMPARE(w.Received(13, 200), kSwitch + kCloseFrame);
    }

    void getFillsEveryPageAndTheVersionPage_data()
    {
        QTest::addColumn<QStringList>("lineTrouble");
        QTest::newRow("clean line") << QStringList();
        QTest::newRow("noise around every reply") << QStringList({"--noise"});
        QTest::newRow("replies in four pieces") << QStringList({"--split", "40"});
    }
    void getFillsEveryPageAndTheVersionPage()
    {
        QFETCH(QStringList, lineTrouble);
        TWindowOnSim w(InfoSimOptions() + lineTrouble);
        QVERIFY(w.Ready());
        w.PressConnect();
        QCOMPARE(w.Status(), QStringLiteral("Connected DTU"));
        w.MarkFields(TFieldBlock::ParamRecord);
        w.MarkFields(TFieldBlock::DeviceInfo);

        w.PressGet();
        QCOMPARE(w.StatusTexts().mid(3), QStringList({"Get parameter...", "Get parameter success"}));
        QCOMPARE(w.FieldsDiffering(SimFactoryRecord()), QStringList());
        QCOMPARE(VersionPageTexts(w), ExpectedVersionPage());
        QCOMPARE(w.EnabledExchangeButtons(), ConnectedButtons());
        QVERIFY(PointerIsDefault());
        // Two empty requests after the switch command: get parameters, then device information.
        QCOMPARE(w.Received(18), kSwitch + QByteArray::fromHex("AA030600B3BB") + QByteArray::fromHex("AA070600B7BB"));
    }

    void getWithoutDeviceInformationKeepsTheParameters()
    {
        TWindowOnSim w(InfoSimOptions() + QStringList({"--no-info"}));
        QVERIFY(w.Ready());
        w.PressConnect();
        w.MarkFields(TFieldBlock::ParamRecord);
        w.MarkFields(TFieldBlock::DeviceInfo);
        const QStringList versionPageBefore = VersionPageTexts(w);

        w.PressGet();
        QCOMPARE(w.StatusTexts().mid(3), QStringList({"Get parameter...", "Get parameter failed"}));
        // It lasted its wait, which ended by its own limit.
        const qint64 waited = w.Statuses()[4].AtMs - w.Statuses()[3].AtMs;
        QVERIFY2(waited >= 3000, qPrintable(QString::number(waited)));
        QVERIFY2(Reason(w).startsWith(QStringLiteral("no reply within 3 s;")), qPrintable(Reason(w)));
        QCOMPARE(w.FieldsDiffering(SimFactoryRecord()), QStringList());
        QCOMPARE(VersionPageTexts(w), versionPageBefore);
        QCOMPARE(w.EnabledExchangeButtons(), ConnectedButtons());
        QVERIFY(w.Link().UnitInConfigMode());
        QVERIFY(PointerIsDefault());
    }

    void setShowsTheUnitsVerdict_data()
    {
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("status");
        QTest::newRow("accepted") << "1" << "Set parameter success";
        QTest::newRow("refused with 0") << "0" << "Set parameter failed cause by device checksum";
        QTest::newRow("refused with 2") << "2" << "Set parameter failed cause by device checksum";
    }
    void setShowsTheUnitsVerdict()
    {
        QFETCH(QString, verdict);
        QFETCH(QString, status);
        TWindowOnSim w({"--set-verdict", verdict});
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressGet();
        QCOMPARE(w.Status(), QStringLiteral("Get parameter success"));
        w.Find<QLineEdit>("ed_apn")->setText("kestro.test");

        w.PressSet();
        QCOMPARE(w.StatusTexts().mid(5), QStringList({"Set parameter...", status}));
        QCOMPARE(w.EnabledExchangeButtons(), ConnectedButtons());
        QVERIFY(PointerIsDefault());
        // The whole record went out, with the edited field in it (the
        // read-back's request follows it).
        const QByteArray sent = w.Received(18 + 696).mid(18, 696);
        QCOMPARE(sent.size(), 696);
        QCOMPARE(sent.left(4), QByteArray::fromHex("AA04B802"));
        QVERIFY(sent.contains("kestro.test"));
    }

    void setWithoutReplyTimesOut()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressGet();
        // Without the read-back, which would wait for the paused unit too.
        w.Find<QCheckBox>("ck_verify")->setChecked(false);
        {
            TSimPaused paused(w);
            w.PressSet();
        }
        QCOMPARE(w.StatusTexts().mid(5), QStringList({"Set parameter...", "Set parameter failed cause by timeout"}));
        // It lasted its wait, which ended by its own limit.
        const qint64 waited = w.Statuses()[6].AtMs - w.Statuses()[5].AtMs;
        QVERIFY2(waited >= 3000, qPrintable(QString::number(waited)));
        QVERIFY2(Reason(w).startsWith(QStringLiteral("no reply within 3 s;")), qPrintable(Reason(w)));
        QCOMPARE(w.EnabledExchangeButtons(), ConnectedButtons());
        QVERIFY(w.Link().UnitInConfigMode());
        QVERIFY(PointerIsDefault());
    }

    void setWithAnEmptyPortFieldSendsNothing()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        w.Find<QLineEdit>("ed_port1")->setText(QString());

        w.PressSet();
        QCOMPARE(w.Errors().size(), 1);
        QVERIFY2(w.Errors().first().contains("is not a valid integer value"), qPrintable(w.Errors().first()));
        QCOMPARE(w.Status(), QStringLiteral("Connected DTU"));
        QCOMPARE(w.EnabledExchangeButtons(), ConnectedButtons());
        QVERIFY(PointerIsDefault());
        QCOMPARE(w.Received(7, 300), kSwitch);
    }

    // A reply that came after its exchange had given up waits at the port;
    // the next exchange of the same command must not take it for its own.
    void lateReplyIsNotTakenByTheNextExchange()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        {
            TSimPaused paused(w);
            w.PressGet();
        }
        QCOMPARE(w.Status(), QStringLiteral("Get parameter failed"));
        // The sim answers the get request now; wait until its reply is on the line.
        QVERIFY(WaitForFileSize(w.TimingLogPath(), 1).size() > 0);
        w.Find<QLineEdit>("ed_apn")->setText("~");
        {
            TSimPaused paused(w);
            w.PressGet();
        }
        QCOMPARE(w.Status(), QStringLiteral("Get parameter failed"));
        QCOMPARE(w.Find<QLineEdit>("ed_apn")->text(), QStringLiteral("~"));
    }

    void buttonsAreLockedWhileAnExchangeWaits()
    {
        TWindowOnSim w({"--late", "600"});
        QVERIFY(w.Ready());
        QStringList enabledDuringConnect;
        bool hourglassDuringConnect = false;
        QTimer::singleShot(200, [&] {
            enabledDuringConnect = w.EnabledExchangeButtons();
            hourglassDuringConnect = QApplication::overrideCursor() != nullptr
                && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            w.Button("sb_com_open")->click();  // no second port, no second exchange
        });
        w.PressConnect();
        QCOMPARE(enabledDuringConnect, QStringList());
        QVERIFY(hourglassDuringConnect);
        QCOMPARE(w.Status(), QStringLiteral("Connected DTU"));
        QCOMPARE(w.EnabledExchangeButtons(), ConnectedButtons());

        QStringList enabledDuringGet;
        QTimer::singleShot(200, [&] {
            enabledDuringGet = w.EnabledExchangeButtons();
            w.Button("sb_com_close")->click();  // the port is not closed under the wait
        });
        w.PressGet();
        QCOMPARE(enabledDuringGet, QStringList());
        QCOMPARE(w.Status(), QStringLiteral("Get parameter success"));
        QCOMPARE(w.EnabledExchangeButtons(), ConnectedButtons());
        QVERIFY(PointerIsDefault());
    }

    // Several windows one after the other in one program, on the same unit:
    // a window destroyed while connected leaves its port closed (nothing
    // sent), and the next window connects and gets the record.
    void nextWindowConnectsAfterOneDestroyedWhileConnected_data()
    {
        QTest::addColumn<int>("owner");
        QTest::newRow("windows on the test's link") << int(TLinkOwner::Test);
        QTest::newRow("windows with links of their own") << int(TLinkOwner::Window);
    }
    void nextWindowConnectsAfterOneDestroyedWhileConnected()
    {
        QFETCH(int, owner);
        TWindowOnSim w;
        w.NewWindow(TLinkOwner(owner));
        for (int window = 1; window <= 2; ++window) {
            QVERIFY(w.Ready());
            w.PressConnect();
            QCOMPARE(w.Status(), QStringLiteral("Connected DTU"));
            w.DestroyWindow();
            if (TLinkOwner(owner) == TLinkOwner::Test) {
                QVERIFY(!w.Link().IsOpen());
                QVERIFY(!w.Link().UnitInConfigMode());
            }
            w.NewWindow(TLinkOwner(owner));
        }
        QVERIFY(w.Ready());
        w.PressConnect();
        QCOMPARE(w.Status(), QStringLiteral("Connected DTU"));
        w.MarkFields(TFieldBlock::ParamRecord);
        w.PressGet();
        QCOMPARE(w.Status(), QStringLiteral("Get parameter success"));
        QCOMPARE(w.FieldsDiffering(SimFactoryRecord()), QStringList());
        // Three switch commands and the Get's two requests: no close frame.
        QCOMPARE(w.Received(30), kSwitch + kSwitch + kSwitch + QByteArray::fromHex("AA030600B3BB")
                                     + QByteArray::fromHex("AA070600B7BB"));
    }

    void closingTheWindowWhileConnectedWritesNoFrameAndSavesSettings()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        w.Window().close();

        QVERIFY(!w.Link().IsOpen());
        QCOMPARE(w.Received(7, 300), kSwitch);
        QFile ini(QDir(w.dir.Path()).filePath("kestro.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll().contains(("com=" + w.Sim().PortPath()).toUtf8()));
    }

    // Closing the window inside a wait: the port is closed at once, the
    // settings are saved, and the waiting exchange ends by its time-out.
    void closingTheWindowDuringAnExchange_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("finalStatus");
        QTest::newRow("during connect") << "sb_com_open" << "connect DTU failed";
        QTest::newRow("during get") << "sb_getpar" << "Get parameter failed";
    }
    void closingTheWindowDuringAnExchange()
    {
        QFETCH(QString, button);
        QFETCH(QString, finalStatus);
        TWindowOnSim w;
        QVERIFY(w.Ready());
        const bool duringConnect = button == "sb_com_open";
        if (!duringConnect)
            w.PressConnect();
        TSimPaused paused(w);
        bool portOpenAfterClose = true;
        QTimer::singleShot(200, [&] {
            w.Window().close();
            portOpenAfterClose = w.Link().IsOpen();
        });
        w.Press(button.toLatin1().constData());
        // Ended by the close, which shuts the port under the wait, not by the wait's limit.
        QCOMPARE(Reason(w), QStringLiteral("the port disappeared"));
        QVERIFY(!portOpenAfterClose);
        QVERIFY(!w.Link().IsOpen());
        QCOMPARE(w.Status(), finalStatus);
        QVERIFY(QFile::exists(QDir(w.dir.Path()).filePath("kestro.ini")));
        QVERIFY(PointerIsDefault());
    }

    void portListShowsTheSystemsPortsWhenOpened_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("click on the arrow") << 0 << 0;
        QTest::newRow("F4") << int(Qt::Key_F4) << 0;
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    }
    void portListShowsTheSystemsPortsWhenOpened()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TWindowOnSim w;
        QVERIFY(w.Ready());
        auto* list = w.Find<QComboBox>("cb_com");
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        QCOMPARE(items, QStringList({"com1", "com2", "com3", "com4"}));

        const QString typed = list->currentText();
        if (key == 0) {
            QStyleOptionComboBox option;
            option.initFrom(list);
            option.editable = true;
            const QRect arrow =
                list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, list);
            QTest::mousePress(list, Qt::LeftButton, {}, arrow.center());
        } else {
            list->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }
        list->hidePopup();

        QStringList expected = {"com1", "com2", "com3", "com4"};
        QStringList tips = {"", "", "", ""};
        for (const auto& [name, description] : SystemSerialPorts()) {
            bool fixed = false;
            for (int i = 0; i < 4; ++i) {
                if (PortDeviceName(expected[i]).compare(name, Qt::CaseInsensitive) == 0) {
                    fixed = true;
                    tips[i] = description;
                }
            }
            if (!fixed) {
                expected << name;
                tips << description;
            }
        }
        items.clear();
        QStringList shownTips;
        for (int i = 0; i < list->count(); ++i) {
            items << list->itemText(i);
            shownTips << list->itemData(i, Qt::ToolTipRole).toString();
        }
        QCOMPARE(items, expected);
        QCOMPARE(shownTips, tips);
        QCOMPARE(list->currentText(), typed);
    }
};

QTEST_MAIN(ExchangesTest)
#include "ExchangesTest.moc"
