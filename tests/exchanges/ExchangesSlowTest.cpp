// Get on a slow line: the get-parameters reply takes longer on the line than
// the 3 s wait, and still comes through whole once it has begun to arrive.

#include "WindowOnSim.h"

#include <QTest>

class ExchangesSlowTest : public QObject {
    Q_OBJECT

private slots:
    void getAt1200BaudOutlastsTheWait()
    {
        TWindowOnSim w({}, 1200);
        QVERIFY(w.Ready());
        w.PressConnect();
        QCOMPARE(w.Status(), QStringLiteral("Connected DTU"));
        w.MarkFields(TFieldBlock::ParamRecord);

        w.PressGet();
        QCOMPARE(w.StatusTexts().mid(3), QStringList({"Get parameter...", "Get parameter success"}));
        const qint64 took = w.Statuses()[4].AtMs - w.Statuses()[3].AtMs;
        QVERIFY2(took > 5800, qPrintable(QString::number(took)));  // 696 bytes at 1200 baud alone
        QCOMPARE(w.FieldsDiffering(SimFactoryRecord()), QStringList());
    }
};

QTEST_MAIN(ExchangesSlowTest)
#include "ExchangesSlowTest.moc"
