// The exchange controller's Set on the fake link: the hook before it runs
// before a single byte of the set frame is written and can stop it; the hook
// after it gets the record sent and the status text shown.
#include "ui/exchange/ExchangeController.h"
#include "ui/exchange/ExchangeStatus.h"
#include "FakeLink.h"

#include "link/Exchanges.h"
#include "link/WireFrame.h"
#include "params/FactoryDefaults.h"

#include <QStatusBar>
#include <QTest>

namespace {

// Copies each byte of the Qt array into a TBytes, so expected frames can be compared directly with
// what the fake link recorded as written.
TBytes Bytes(const QByteArray& bytes)
{
    return TBytes(bytes.begin(), bytes.end());
}

// Set on a connected fake link whose unit answers with the verdict (none: silence).
struct TSetRun {
    TFakeLink link;
    QWidget window;
    QStatusBar statusBar{&window};
    QStringList statuses;
    // The size of the link's written bytes at the moment BeforeSet ran; zero shows the hook came
    // before any byte of the set frame.
    std::size_t writtenAtHook = 0;
    bool hookCalled = false;
    bool allowed = true;
    QString outcome;
    TParamRecord sent{};

    // A verdict of 0 or more queues a set reply whose single payload byte is that verdict; a
    // negative verdict queues nothing, so the unit stays silent.
    void Run(int verdict)
    {
        link.Open(TLineSettings{});
        link.PortOpen = 1;
        if (verdict >= 0)
            link.Answer(Bytes(BuildWireFrame(CmdSetParams, QByteArray(1, static_cast<char>(verdict)))));
        TExchangeController::TView view;
        view.ShowStatus = [this](const QString& text) { statuses << text; };
        // Always fills in the factory defaults and reports success, so the tests can build the
        // expected frame and record from the same defaults.
        view.BuildRecord = [](TParamRecord& record) {
            record = FactoryDefaultRecord();
            return true;
        };
        view.BeforeSet = [this](const TParamRecord&) {
            hookCalled = true;
            writtenAtHook = link.Written.size();
            return allowed;
        };
        view.AfterSet = [this](const TParamRecord& record, const QString& text) {
            sent = record;
            outcome = text;
        };
        auto* status = new TExchangeStatus(&statusBar, &window, link);
        // The checks read the results right after Run returns, so they rely on Set finishing
        // within this call.
        TExchangeController(link, TExchangeButtons{}, view, status, &window).Set();
    }
};

} // namespace

class SetHooksTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a verdict byte with the status text expected: 1 gives success, 0 the device
    // checksum failure, and -1 (no reply) the timeout failure.
    void theHookBeforeRunsBeforeTheFrameAndTheHookAfterGetsTheVerdict_data()
    {
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("accepted") << 1 << "Set parameter success";
        QTest::newRow("refused") << 0 << "Set parameter failed cause by device checksum";
        QTest::newRow("no reply") << -1 << "Set parameter failed cause by timeout";
    }
    void theHookBeforeRunsBeforeTheFrameAndTheHookAfterGetsTheVerdict()
    {
        QFETCH(int, verdict);
        QFETCH(QString, outcome);
        TSetRun run;
        run.Run(verdict);
        QVERIFY(run.hookCalled);
        QCOMPARE(run.writtenAtHook, std::size_t{0});
        QCOMPARE(run.link.Written, Bytes(BuildWireFrame(CmdSetParams, RecordToBytes(FactoryDefaultRecord()))));
        QCOMPARE(run.outcome, outcome);
        QCOMPARE(run.statuses.last(), outcome);
        QCOMPARE(RecordToBytes(run.sent), RecordToBytes(FactoryDefaultRecord()));
    }

    // An accepting reply is queued, so the only thing that stops the Set is the hook's refusal:
    // nothing is written, no status is shown, and AfterSet never runs.
    void aHookThatSaysNoStopsTheSetBeforeAnythingGoesOut()
    {
        TSetRun run;
        run.allowed = false;
        run.Run(1);
        QVERIFY(run.hookCalled);
        QVERIFY(run.link.Written.empty());
        QVERIFY(run.statuses.isEmpty());
        QVERIFY(run.outcome.isEmpty());
    }
};

QTEST_MAIN(SetHooksTest)
#include "SetHooksTest.moc"
