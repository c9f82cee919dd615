// The window on a unit behind a serial device server: ser2net in front of
// kestro-sim, the port field naming rfc2217:// and socket:// ports. The
// window makes its link by the name; Connect, Get, Set, Close serial, and a
// connection the server closes (back to Connect, with the reason) and a
// Connect again once it is back; the name kept in
// kestro.ini and offered again in the port list; a server that is not there.

#include "ui/exchange/PortListFiller.h"
#include "Ser2netProcess.h"
#include "WindowOnSim.h"

#include <QLabel>
#include <QTcpSocket>
#include <QTest>

#include <memory>

class RemoteWindowTest : public QObject {
    Q_OBJECT

    static QString Reason(TWindowOnSim& w) { return w.Find<QLabel>("lb_reason")->toolTip(); }

private slots:
    void connectGetSetCloseAndAClosedConnectionOverBothKinds()
    {
        for (const bool rfc2217 : {true, false}) {
            TWindowOnSim w;
            QVERIFY(w.Ready());
            TSer2netProcess server({w.Sim().PortPath()});
            QVERIFY2(server.Started(), qPrintable(server.Error()));
            w.NewWindow(TLinkOwner::Window);
            const QString name = rfc2217 ? server.Rfc2217Name() : server.SocketName();
            w.List("cb_com")->setEditText(name);
            w.PressConnect();
            QCOMPARE(w.Status(), QStringLiteral("Connected DTU"));
            w.PressGet();
            QCOMPARE(w.Status(), QStringLiteral("Get parameter success"));
            QCOMPARE(w.FieldsDiffering(SimFactoryRecord()), QStringList());

            // The record crosses the server both ways: set, closed, read again.
            const QString apn = rfc2217 ? QStringLiteral("remote.rfc2217") : QStringLiteral("remote.socket");
            w.Find<QLineEdit>("ed_apn")->setText(apn);
            w.PressSet();
            QCOMPARE(w.Status(), QStringLiteral("Set parameter success"));
            w.PressClose();
            QCOMPARE(w.Status(), QStringLiteral("Serial closed"));
            QCOMPARE(w.EnabledExchangeButtons(), DisconnectedButtons());
            w.Find<QLineEdit>("ed_apn")->setText(QString());
            w.PressConnect();
            QVERIFY2(w.Status() == QStringLiteral("Connected DTU"), qPrintable(w.Status() + " " + Reason(w)));
            w.PressGet();
            QCOMPARE(w.Status(), QStringLiteral("Get parameter success"));
            QCOMPARE(w.Find<QLineEdit>("ed_apn")->text(), apn);

            // Handled like a pulled cable: back to Connect, the connection named.
            server.Stop();
            QTRY_COMPARE_WITH_TIMEOUT(w.Status(), QStringLiteral("Serial closed"), kHungAfterMs);
            QCOMPARE(Reason(w), QStringLiteral("the connection to %1 closed").arg(name.section("//", 1)));
            QCOMPARE(w.EnabledExchangeButtons(), DisconnectedButtons());
        }
    }

    // A dropped connection ends that connection only: the next Connect, to
    // the server started again, reaches the unit over either kind.
    void aServerDroppedIdleOrDuringASetIsReachedAgain()
    {
        for (const bool rfc2217 : {true, false}) {
            for (const bool duringSet : {false, true}) {
                const QString label = QStringLiteral("%1 %2").arg(rfc2217 ? "rfc2217" : "socket",
                                                                   duringSet ? "during a Set" : "idle");
                TWindowOnSim w;
                QVERIFY(w.Ready());
                w.NewWindow(TLinkOwner::Window);
                auto server = std::make_unique<TSer2netProcess>(QStringList{w.Sim().PortPath()});
                QVERIFY2(server->Started(), qPrintable(server->Error()));
                const auto connectTo = [&](const TSer2netProcess& s) {
                    w.List("cb_com")->setEditText(rfc2217 ? s.Rfc2217Name() : s.SocketName());
                    w.PressConnect();
                };
                connectTo(*server);
                QVERIFY2(w.Status() == QStringLiteral("Connected DTU"), qPrintable(label));
                w.PressGet();
                if (duringSet) {
                    // The server goes as the set frame starts to leave.
                    QMetaObject::Connection drop = QObject::connect(
                        w.Find<QStatusBar>("StatusBar1"), &QStatusBar::messageChanged, [&](const QString& text) {
                            if (text == QStringLiteral("Set parameter..."))
                                server->Stop();
                        });
                    w.Find<QLineEdit>("ed_apn")->setText(QStringLiteral("dropped.set"));
                    w.PressSet();
                    QObject::disconnect(drop);
                } else {
                    server->Stop();
                }
                QTRY_VERIFY_WITH_TIMEOUT(w.EnabledExchangeButtons() == DisconnectedButtons(), kHungAfterMs);

                server = std::make_unique<TSer2netProcess>(QStringList{w.Sim().PortPath()});
                QVERIFY2(server->Started(), qPrintable(server->Error()));
                connectTo(*server);
                QVERIFY2(w.Status() == QStringLiteral("Connected DTU"), qPrintable(label + ": " + Reason(w)));
                w.PressGet();
                QVERIFY2(w.Status() == QStringLiteral("Get parameter success"), qPrintable(label));
            }
        }
    }

    void theNameIsKeptAndOfferedAgainInThePortList()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        const QString name = QStringLiteral("rfc2217://ts1.example.net:4001");
        w.List("cb_com")->setEditText(name);
        w.Window().close();
        w.TWindowDriver::NewWindow(TLinkOwner::Window);
        QComboBox* ports = w.List("cb_com");
        QCOMPARE(ports->currentText(), name);
        ports->findChild<TPortListFiller*>()->Fill();
        QVERIFY(ports->findText(name) >= 0);
        QCOMPARE(ports->currentText(), name);
        // How a socket:// port takes its line speed is said beside the line speed.
        QVERIFY(w.List("cbbaudrate")->toolTip().contains(QLatin1String("socket://")));
    }

    void aServerThatIsNotThereGivesItsReason()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.NewWindow(TLinkOwner::Window);
        // Bound and never listening: nothing answers there, and no one else takes it.
        QTcpSocket bound;
        QVERIFY(bound.bind(QHostAddress::LocalHost, 0));
        const quint16 closed = bound.localPort();
        w.List("cb_com")->setEditText(QStringLiteral("rfc2217://127.0.0.1:%1").arg(closed));
        w.PressConnect();
        QCOMPARE(w.Status(), QStringLiteral("Open serial failed"));
        QCOMPARE(Reason(w), QStringLiteral("127.0.0.1:%1 refused the connection: no server on that port").arg(closed));
        // The same window then reaches a local port again.
        w.List("cb_com")->setEditText(w.Sim().PortPath());
        w.PressConnect();
        QCOMPARE(w.Status(), QStringLiteral("Connected DTU"));
    }
};

QTEST_MAIN(RemoteWindowTest)
#include "RemoteWindowTest.moc"
