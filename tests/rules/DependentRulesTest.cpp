// The dependent-control rules on the real window: the technician ticks boxes
// and chooses list items with the keyboard; the rules show, hide, enable and
// disable exactly their controls.
#include "WindowDriver.h"

#include "params/FactoryDefaults.h"
#include "params/ParamRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

namespace {

// Controls that command mode hides as one set; `commandModeHidesThePackageFields` expects every
// one of them hidden while `cb_serial_ptcl` is ticked.
const QStringList kPackageControls = {"ed_packet_length", "ed_delay", "Label18", "Label19", "Label20", "Label21"};
// Shown only while `cb_workmode` is at item 1, as `VerifyWorkMode` checks.
const QStringList kIdleControls = {"ed_idletime", "Label28", "Label32"};
// Shown only while `cb_workmode` is at item 0, as `VerifyWorkMode` checks.
const QStringList kReconnectControls = {"ed_reconnecttime", "Label30", "Label38"};

}  // namespace

// `init` builds a fresh window for each test and `cleanup` destroys it, so the rule state one test
// leaves behind never reaches the next.
class DependentRulesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowDriver> w_;

    // Reads the widget's own hidden flag, so a control on a page that is not the current one still
    // counts as shown unless a rule hid it.
    bool Shown(const QString& name) { return !w_->Find(name)->isHidden(); }
    // `isEnabled` is also false when an ancestor is disabled, so a disabled container makes all
    // its children fail this check.
    bool Enabled(const QString& name) { return w_->Find(name)->isEnabled(); }

    // Each failure message is the control's name, so a failed check says which control broke the
    // rule.
    void VerifyShown(const QStringList& names, bool shown)
    {
        for (const QString& name : names)
            QVERIFY2(Shown(name) == shown, qPrintable(name));
    }

    void VerifyEnabled(const QStringList& names, bool enabled)
    {
        for (const QString& name : names)
            QVERIFY2(Enabled(name) == enabled, qPrintable(name));
    }

    // The technician presses the space bar on the box.
    void Toggle(const QString& boxName)
    {
        // The box gets the focus first so that the space bar reaches it the way the technician's
        // key would.
        QCheckBox* box = w_->Check(boxName);
        // Verified, because a space bar press on a box without the focus would leave it unchanged
        // and the test would check the wrong state.
        QVERIFY(w_->FocusField(box));
        // A space press and release on a focused checkbox clicks it, which flips its tick.
        QTest::keyClick(box, Qt::Key_Space);
    }

    // For example, mode 2 hides both the idle and the reconnect controls and `ckbDropWakedata`,
    // and it expects `ck_enable_recv_sms` ticked when the data row says so.
    void VerifyWorkMode(int mode, bool smsTicked)
    {
        VerifyShown(kIdleControls, mode == 1);
        VerifyShown(kReconnectControls, mode == 0);
        VerifyShown({"ckbDropWakedata"}, mode == 1);
        QCOMPARE(w_->Check(QStringLiteral("ck_enable_recv_sms"))->isChecked(), smsTicked);
        // The phone field, the SMS box and the PIN stay shown in every work mode.
        VerifyShown({"ed_phone", "ck_enable_recv_sms", "edPincode"}, true);
    }

private slots:
    void init()
    {
        w_ = std::make_unique<TWindowDriver>();
        // Fails the test at once when the window cannot be shown and made active.
        QVERIFY(w_->ShowActive());
    }

    void cleanup() { w_.reset(); }

    // The defaults on first showing: the package controls and `Panel3` are shown, work mode 0 is
    // in place with the SMS box unticked, and every dependent of the enable boxes is enabled.
    void firstShowing()
    {
        VerifyShown(kPackageControls, true);
        VerifyShown({"Panel3"}, true);
        VerifyWorkMode(0, false);
        VerifyEnabled({"ed_insert_pos", "Label96", "Label97", "m_heart", "m_heart_ack"}, true);
    }

    void commandModeHidesThePackageFields()
    {
        Toggle(QStringLiteral("cb_serial_ptcl"));
        // Confirms that the key press really ticked the box, so a failure below lies in the rule
        // and not in the key press.
        QVERIFY(w_->Check(QStringLiteral("cb_serial_ptcl"))->isChecked());
        VerifyShown(kPackageControls, false);
        Toggle(QStringLiteral("cb_serial_ptcl"));
        VerifyShown(kPackageControls, true);
        // The program ticking the box runs the rule as well.
        w_->Check(QStringLiteral("cb_serial_ptcl"))->setChecked(true);
        VerifyShown(kPackageControls, false);
    }

    // Only item 2 ("ONLY SMS") ticks the receive-SMS box.
    void workMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("smsTicked");
        QTest::newRow("ONLINE") << 0 << false;
        QTest::newRow("WAKEUP") << 1 << false;
        QTest::newRow("ONLY SMS") << 2 << true;
    }

    void workMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, smsTicked);
        // Start from another item, selected by the program (which runs no rule).
        w_->List(QStringLiteral("cb_workmode"))->setCurrentIndex(mode == 0 ? 1 : 0);
        // Still the mode-0 state, which proves that the program's selection ran no rule; the
        // keyboard choice below is then the only change.
        VerifyWorkMode(0, false);
        // Starting from index 1 for mode 0 makes choosing item 0 a real change of selection.
        w_->ChooseItem(QStringLiteral("cb_workmode"), mode);
        QCOMPARE(w_->List(QStringLiteral("cb_workmode"))->currentIndex(), mode);
        VerifyWorkMode(mode, smsTicked);
    }

    // Item 2 ticks the receive-SMS box, and the later choices of items 0 and 1 leave it ticked.
    void leavingOnlySmsKeepsRetransmitTicked()
    {
        w_->ChooseItem(QStringLiteral("cb_workmode"), 2);
        w_->ChooseItem(QStringLiteral("cb_workmode"), 0);
        VerifyWorkMode(0, true);
        w_->ChooseItem(QStringLiteral("cb_workmode"), 1);
        VerifyWorkMode(1, true);
    }

    // Items 1 and 2 hide `Panel3`, and going back to item 0 shows it again.
    void protocol_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("panelShown");
        QTest::newRow("QWIX") << 0 << 1 << false;
        QTest::newRow("ZK-LYN") << 0 << 2 << false;
        QTest::newRow("NONE after QWIX") << 1 << 0 << true;
        QTest::newRow("NONE after ZK-LYN") << 2 << 0 << true;
    }

    void protocol()
    {
        QFETCH(int, before);
        QFETCH(int, chosen);
        QFETCH(bool, panelShown);
        // Item 0 is already selected at start, so a `before` of 0 needs no first choice.
        if (before != 0)
            w_->ChooseItem(QStringLiteral("cbPtcl_select"), before);
        w_->ChooseItem(QStringLiteral("cbPtcl_select"), chosen);
        VerifyShown({"Panel3"}, panelShown);
    }

    void protocolWithoutSelectionChangesNothing()
    {
        // `Panel3` is hidden first (item 1) and then shown (item 0), so the test checks that the
        // selection-less record keeps each state.
        for (const int chosen : {1, 0}) {
            w_->ChooseItem(QStringLiteral("cbPtcl_select"), chosen);
            const bool shown = Shown(QStringLiteral("Panel3"));
            // A protocol the list has no item for: shown without a selection, and the rule runs.
            TParamRecord record = FactoryDefaultRecord();
            QVERIFY(SetUnsigned(record, Field("protocol"), 7));
            w_->Window().ShowParamRecord(record);
            // An index of -1 means that the list has no selection.
            QCOMPARE(w_->List(QStringLiteral("cbPtcl_select"))->currentIndex(), -1);
            // The panel keeps whatever state it had before the record was shown.
            QCOMPARE(Shown(QStringLiteral("Panel3")), shown);
        }
    }

    // Unlike a checkbox ticked by the program, a list index set by the program runs no rule.
    void listsSelectedByTheProgramRunNoRule()
    {
        w_->List(QStringLiteral("cb_workmode"))->setCurrentIndex(1);
        w_->List(QStringLiteral("cbPtcl_select"))->setCurrentIndex(1);
        VerifyWorkMode(0, false);
        VerifyShown({"Panel3"}, true);
    }

    // `others` proves that each box governs only its own controls: unticking one box leaves the
    // other boxes' dependents enabled.
    void enableBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("dependents");
        QTest::addColumn<QStringList>("others");
        QTest::newRow("ID insert") << "cb_insert_enable" << QStringList{"ed_insert_pos", "Label96", "Label97"}
                                   << QStringList{"m_heart", "m_heart_ack"};
        QTest::newRow("heartbeat") << "ck_enable_heart" << QStringList{"m_heart"}
                                   << QStringList{"ed_insert_pos", "m_heart_ack"};
        QTest::newRow("heartbeat ack") << "ck_enable_heart_ack" << QStringList{"m_heart_ack"}
                                       << QStringList{"ed_insert_pos", "m_heart"};
    }

    void enableBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QStringList, dependents);
        QFETCH(QStringList, others);
        // Each box starts ticked, as `firstShowing` shows, so this first press unticks it.
        Toggle(box);
        QVERIFY(!w_->Check(box)->isChecked());
        VerifyEnabled(dependents, false);
        VerifyEnabled(others, true);
        // Ticking the box again enables its dependents again.
        Toggle(box);
        VerifyEnabled(dependents, true);
        // The program unticking the box runs the rule as well.
        w_->Check(box)->setChecked(false);
        VerifyEnabled(dependents, false);
        VerifyEnabled(others, true);
    }
};

// Creates the application and runs the private slots, with `init` and `cleanup` around each test.
QTEST_MAIN(DependentRulesTest)
#include "DependentRulesTest.moc"
