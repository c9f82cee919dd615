// The status bar beside the status text, in the real window against
// kestro-sim: the reason of a failure, the progress of a slow exchange and
// its disappearance, Cancel and Esc, and a port lost while idle and while an
// exchange waits. The status texts themselves stay the system's own.

#include "WindowOnSim.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QTest>
#include <QTimer>

#include <csignal>

class ExchangeStatusTest : public QObject {
    Q_OBJECT

    // The whole reason: the label may shorten a long one, its tool tip holds all of it.
    static QString Reason(TWindowOnSim& w) { return w.Find<QLabel>("lb_reason")->toolTip(); }
    static QProgressBar* Bar(TWindowOnSim& w) { return w.Find<QProgressBar>("pb_transfer"); }
    static QPushButton* Cancel(TWindowOnSim& w) { return w.Find<QPushButton>("bt_cancel"); }
    // The serial panel's inputs usable, and the open link's name shown: as disconnected or as connected.
    static bool ShowsConnected(TWindowOnSim& w, bool connected)
    {
        for (const char* input : {"cb_com", "cbbaudrate", "cgStopbit", "cbParitybit", "edSwitchChr"})
            if (w.Find<QWidget>(QLatin1String(input))->isEnabled() == connected)
                return false;
        return w.Find<QLabel>("lb_link")->isVisible() == connected;
    }

private slots:
    void reasonOfAPortThatCannotOpenIsBesideTheStatusWithItsToolTip()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.Find<QComboBox>("cb_com")->setEditText(QStringLiteral("/dev/kestro-no-such-port"));
        w.PressConnect();
        QCOMPARE(w.Status(), QStringLiteral("Open serial failed"));
        QCOMPARE(Reason(w), QStringLiteral("the port does not exist"));
        QCOMPARE(w.Find<QLabel>("lb_reason")->text(), Reason(w));
        QVERIFY(w.Find<QLabel>("lb_reason")->isVisible());
        // A port that did not open reached no unit: nothing to offer.
        QVERIFY(!w.Find<QPushButton>("bt_close_request")->isVisible());
    }

    void reasonOfAMuteUnit()
    {
        TWindowOnSim w({"--mute"});
        QVERIFY(w.Ready());
        const int width = w.Window().width();
        w.PressConnect();
        QCOMPARE(w.Status(), QStringLiteral("connect DTU failed"));
        QCOMPARE(Reason(w), QStringLiteral("no answer to the switch command within 2 s: check the cable, the line "
                                           "speed and the switch command; see Trace"));
        // Shortened beside the status text rather than widening the window.
        QVERIFY(w.Find<QLabel>("lb_reason")->text().startsWith(QLatin1String("no answer to the switch command")));
        QCoreApplication::processEvents();
        QCOMPARE(w.Window().width(), width);
    }

    // A unit left in configuration mode ignores the switch command: after the
    // unanswered Connect the window offers the close request alone, which
    // brings the unit back, and the offer goes with the next status text.
    void closeRequestOfferedAfterAnUnansweredConnectFreesAUnitLeftInConfigurationMode()
    {
        TWindowOnSim w({"--config-mode", "--deaf-in-config-mode"});
        QVERIFY(w.Ready());
        QPushButton* offer = w.Find<QPushButton>("bt_close_request");
        QVERIFY(!offer->isVisible());
        w.PressConnect();
        QCOMPARE(w.Status(), QStringLiteral("connect DTU failed"));
        QCoreApplication::processEvents();
        QVERIFY(offer->isVisible());
        QVERIFY(offer->width() >= offer->sizeHint().width());
        offer->click();
        QCOMPARE(w.Status(), QStringLiteral("Serial closed"));
        QCOMPARE(Reason(w), QStringLiteral("the close request was sent (AA 02 06 00 B2 BB)"));
        QVERIFY(!offer->isVisible());
        QCOMPARE(w.EnabledExchangeButtons(), DisconnectedButtons());
        QVERIFY(ShowsConnected(w, false));
        w.PressConnect();
        QCOMPARE(w.Status(), QStringLiteral("Connected DTU"));
        QVERIFY(!offer->isVisible());
    }

    void progressOfASlowGetAndItsEnd()
    {
        TWindowOnSim w({}, 2400);   // the record's reply takes 2.9 s
        QVERIFY(w.Ready());
        w.PressConnect();
        bool barSeen = false;
        int maximum = 0;
        int value = 0;
        QString format;
        bool cancelSeen = false;
        QTimer::singleShot(1500, [&] {
            barSeen = Bar(w)->isVisible();
            maximum = Bar(w)->maximum();
            value = Bar(w)->value();
            format = Bar(w)->format();
            cancelSeen = Cancel(w)->isVisible();
        });
        w.PressGet();
        QCOMPARE(w.Status(), QStringLiteral("Get parameter success"));
        QVERIFY(barSeen);
        QVERIFY(cancelSeen);
        QCOMPARE(maximum, 696);
        QVERIFY2(value > 100 && value < 696, qPrintable(QString::number(value)));
        QVERIFY2(format.endsWith(QLatin1String(" s left")), qPrintable(format));
        QVERIFY(!Bar(w)->isVisible());
        QVERIFY(!Cancel(w)->isVisible());
        QVERIFY(Reason(w).isEmpty());
    }

    void progressOfASlowSetCountsTheBytesWritten()
    {
        TWindowOnSim w({"--read-at-line-speed"}, 1200);   // the set frame takes 5.8 s to leave
        QVERIFY(w.Ready());
        w.PressConnect();
        // The Set sends at once what the Get has read; no read-back after it.
        w.PressGet();
        w.Find<QCheckBox>("ck_verify")->setChecked(false);
        int maximum = 0;
        int value = 0;
        QTimer::singleShot(2000, [&] {
            maximum = Bar(w)->maximum();
            value = Bar(w)->value();
        });
        w.PressSet();
        QCOMPARE(w.Status(), QStringLiteral("Set parameter success"));
        QCOMPARE(maximum, 696);
        QVERIFY2(value > 100 && value < 696, qPrintable(QString::number(value)));
        QVERIFY(!Bar(w)->isVisible());
    }

    void noBarForAFastGet()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        bool barSeen = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] { barSeen = barSeen || Bar(w)->isVisible(); });
        poll.start(1);
        w.PressGet();
        QCOMPARE(w.Status(), QStringLiteral("Get parameter success"));
        QVERIFY(!barSeen);
    }

    void cancelAndEscEndAGetLeavingTheFieldsAsTheyWere_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Esc") << true;
    }

    void cancelAndEscEndAGetLeavingTheFieldsAsTheyWere()
    {
        QFETCH(bool, byEsc);
        TWindowOnSim w({}, 1200);
        QVERIFY(w.Ready());
        w.PressConnect();
        w.MarkFields(TFieldBlock::ParamRecord);
        QTimer::singleShot(1000, [&] {
            if (byEsc)
                QTest::keyClick(&w.Window(), Qt::Key_Escape);
            else
                Cancel(w)->click();
        });
        w.PressGet();
        // Ended by the cancel, not by the reply (5.8 s at 1200 baud) nor by the wait's limit.
        QCOMPARE(w.Status(), QStringLiteral("Get parameter failed"));
        QCOMPARE(Reason(w), QStringLiteral("cancelled"));
        QCOMPARE(w.Find<QLineEdit>("ed_apn")->text(), QStringLiteral("~"));
        QCOMPARE(w.EnabledExchangeButtons(), ConnectedButtons());
    }

    void openLinkIsNamedAndThePanelGreyedWhileConnected()
    {
        TWindowOnSim w({}, 57600);
        QVERIFY(w.Ready());
        QVERIFY(ShowsConnected(w, false));
        w.PressConnect();
        QCOMPARE(w.Status(), QStringLiteral("Connected DTU"));
        QVERIFY(ShowsConnected(w, true));
        const QString name = w.Find<QComboBox>("cb_com")->currentText() + QStringLiteral(" \u00b7 57600");
        QCOMPARE(w.Find<QLabel>("lb_link")->text(), name);
        QCOMPARE(w.Find<QLabel>("lb_link")->toolTip(), name);
        w.Press("sb_com_close");
        QCOMPARE(w.Status(), QStringLiteral("Serial closed"));
        QVERIFY(ShowsConnected(w, false));
        // A failed connect names nothing.
        w.Find<QComboBox>("cb_com")->setEditText(QStringLiteral("/dev/kestro-no-such-port"));
        w.PressConnect();
        QCOMPARE(w.Status(), QStringLiteral("Open serial failed"));
        QVERIFY(ShowsConnected(w, false));
    }

    void portLostWhileIdleShowsAtOnceAndConnectWorksOnceItIsBack()
    {
        QTemporaryDir linkDir;
        const QString link = linkDir.filePath(QStringLiteral("dtu"));
        TWindowOnSim w({"--link", link});
        QVERIFY(w.Ready());
        w.Find<QComboBox>("cb_com")->setEditText(link);
        w.PressConnect();
        QCOMPARE(w.Status(), QStringLiteral("Connected DTU"));
        w.Sim().Signal(SIGUSR1);   // the adapter is pulled
        QTRY_COMPARE_WITH_TIMEOUT(w.Status(), QStringLiteral("Serial closed"), kHungAfterMs);
        QCOMPARE(Reason(w), QStringLiteral("the port disappeared"));
        QCOMPARE(w.EnabledExchangeButtons(), DisconnectedButtons());
        QVERIFY(ShowsConnected(w, false));

        const QString before = QFileInfo(link).symLinkTarget();
        w.Sim().Signal(SIGUSR2);   // and plugged in again: a new port behind the same link
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(link) && QFileInfo(link).symLinkTarget() != before, kHungAfterMs);
        w.PressConnect();
        QCOMPARE(w.Status(), QStringLiteral("Connected DTU"));
        QVERIFY(Reason(w).isEmpty());
    }

    void portLostDuringAGetEndsItAtOnce()
    {
        TWindowOnSim w({}, 1200);
        QVERIFY(w.Ready());
        w.PressConnect();
        QTimer::singleShot(1000, [&] { w.Sim().Signal(SIGUSR1); });
        w.PressGet();
        // Ended by the loss, not by the reply (5.8 s at 1200 baud) nor by the wait's limit.
        QVERIFY(w.StatusTexts().contains(QStringLiteral("Get parameter failed")));
        QCOMPARE(w.Status(), QStringLiteral("Serial closed"));
        QCOMPARE(Reason(w), QStringLiteral("the port disappeared"));
        QCOMPARE(w.EnabledExchangeButtons(), DisconnectedButtons());
    }
};

QTEST_MAIN(ExchangeStatusTest)
#include "ExchangeStatusTest.moc"
