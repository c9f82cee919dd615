// The Default button on the real window: from several states before, every
// parameter field ends with the factory default the params layer holds, the
// rules leave the window in the default view, and the Device ID, the serial
// panel and the "Version" page keep what they showed.
#include "ui/binding/FactoryDefaultSteps.h"
#include "ui/binding/FieldControls.h"
#include "ui/controls/TEdit.h"
#include "ui/controls/TMemo.h"
#include "WindowDriver.h"

#include "params/FactoryDefaults.h"
#include "params/FieldText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// The status line expected after every press of the Default button.
const QString kDefaultsStatus = QStringLiteral("All parameters have been set by default value.");

// Controls the Default button leaves alone, each with a value it must keep.
const std::pair<const char*, const char*> kUntouchedTexts[] = {
    {"ed_dtuid", "X-0042"},        {"edSwitchChr", "abc+-x"}, {"edProductType", "DTU"},
    {"edProductModel", "K-100"},   {"edSerialType", "RS232"},  {"ed_ver", "V3.1.7"},
    {"edsn", "SN0001"},
};
// List controls by object name, each with the item index it must keep.
const std::pair<const char*, int> kUntouchedLists[] = {{"cbbaudrate", 4}, {"cgStopbit", 0}, {"cbParitybit", 2}};
// Text put into the port list's editable field, which must survive the press.
const char kUntouchedPort[] = "com3";

// The Default button's steps as documented, typed in apart from the field
// list they are derived from: control, action, item or text.
struct ExpectedStep {
    const char* control;
    TDefaultStep::Action action;
    int item;
    const char* text;
};
// Short names for the step actions, so the table below can keep two steps to a row.
constexpr auto kItem = TDefaultStep::SelectItem;
constexpr auto kUntick = TDefaultStep::Untick;
constexpr auto kText = TDefaultStep::SetText;
constexpr auto kRule = TDefaultStep::RunListRule;
// Order matters: stepsAreTheDocumentedOnes compares step i with row i. The rule steps of
// cbPtcl_select and cb_workmode each come right after that list is set to its default item.
const ExpectedStep kExpectedSteps[] = {
    {"cb_baudrate", kItem, 0, ""},          {"cb_databit", kItem, 0, ""},
    {"cb_stopbit", kItem, 0, ""},           {"cb_paritybit", kItem, 0, ""},
    {"cb_serial_ptcl", kUntick, 0, ""},     {"ed_packet_length", kText, 0, "1024"},
    {"ed_delay", kText, 0, "300"},          {"cb_report", kItem, 2, ""},
    {"ed_apn", kText, 0, "cmnet"},          {"ed_pppname", kText, 0, ""},
    {"ed_pw", kText, 0, ""},                {"edprimaryDNS", kText, 0, "0.0.0.0"},
    {"edSecondaryDNS", kText, 0, "0.0.0.0"}, {"edPingIP", kText, 0, "0.0.0.0"},
    {"edPinghost", kText, 0, ""},           {"edPingIvl", kText, 0, "0"},
    {"ed_ip1", kText, 0, "0.0.0.0"},        {"ed_port1", kText, 0, "51001"},
    {"ed_hostname1", kText, 0, kDefaultCenterHostName}, {"cb_connecttype1", kItem, 1, ""},
    {"ed_ip2", kText, 0, "0.0.0.0"},        {"ed_port2", kText, 0, "40002"},
    {"ed_hostname2", kText, 0, ""},         {"cb_connecttype2", kItem, 0, ""},
    {"ed_ip3", kText, 0, "0.0.0.0"},        {"ed_port3", kText, 0, "40003"},
    {"ed_hostname3", kText, 0, ""},         {"cb_connecttype3", kItem, 0, ""},
    {"ed_heart", kText, 0, "30"},           {"cbPtcl_select", kItem, 0, ""},
    {"cbPtcl_select", kRule, 0, ""},        {"cb_insert_enable", kUntick, 0, ""},
    {"ed_insert_pos", kText, 0, "0"},       {"ck_enable_heart", kUntick, 0, ""},
    {"m_heart", kText, 0, ""},              {"ck_enable_heart_ack", kUntick, 0, ""},
    {"m_heart_ack", kText, 0, ""},          {"cb_workmode", kItem, 0, ""},
    {"cb_workmode", kRule, 0, ""},          {"ed_idletime", kText, 0, "300"},
    {"ed_reconnecttime", kText, 0, "300"},  {"ckbDropWakedata", kUntick, 0, ""},
    {"ed_phone", kText, 0, ""},             {"ck_enable_recv_sms", kUntick, 0, ""},
    {"edConf", kText, 0, "++++++"},         {"edAuto_cnt_interval", kText, 0, "1440"},
    {"edMasterIP", kText, 0, "0.0.0.0"},    {"edMasterPort", kText, 0, "51010"},
    {"edMasterHostName", kText, 0, kDefaultCenterHostName}, {"edPincode", kText, 0, ""},
};

}  // namespace

// A Qt Test case that drives the real window through TWindowDriver. A new window is made before
// each test function or data row and dropped after it.
class DefaultButtonTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowDriver> w_;

    using TPriorState = std::function<void(TWindowDriver&)>;

    // The state before the button is pressed, by row name.
    std::map<QString, TPriorState> priorStates_ = {
        {"fresh window", [](TWindowDriver&) {}},
        {"WAKEUP", [](TWindowDriver& w) { w.ChooseItem(QStringLiteral("cb_workmode"), 1); }},
        {"ONLY SMS", [](TWindowDriver& w) { w.ChooseItem(QStringLiteral("cb_workmode"), 2); }},
        {"Command mode ticked",
         [](TWindowDriver& w) {
             // The box is ticked by a Space key on the focused box, not by setChecked.
             QCheckBox* box = w.Check(QStringLiteral("cb_serial_ptcl"));
             w.FocusField(box);
             QTest::keyClick(box, Qt::Key_Space);
         }},
        {"QWIX", [](TWindowDriver& w) { w.ChooseItem(QStringLiteral("cbPtcl_select"), 1); }},
        {"ZK-LYN", [](TWindowDriver& w) { w.ChooseItem(QStringLiteral("cbPtcl_select"), 2); }},
        {"enable boxes already unticked",
         [](TWindowDriver& w) {
             // These boxes are unticked with setChecked directly, before Default unticks them
             // again.
             for (const char* name : {"cb_insert_enable", "ck_enable_heart", "ck_enable_heart_ack"})
                 w.Check(QLatin1String(name))->setChecked(false);
         }},
        {"refused value in a port field",
         [](TWindowDriver& w) {
             // 65536 is one above the largest port number. Tab then tries to leave the field, and
             // this row expects the focus to still be on ed_port1 after Default.
             TEdit* port = w.Edit(QStringLiteral("ed_port1"));
             w.FocusField(port);
             port->selectAll();
             QTest::keyClicks(port, QStringLiteral("65536"));
             QTest::keyClick(port, Qt::Key_Tab);
         }},
        {"emptied port field with the focus", [](TWindowDriver& w) { EmptyKeepingFocus(w, "ed_port2"); }},
        {"WAKEUP, idle interval emptied with the focus", [](TWindowDriver& w) { EmptyKeepingFocus(w, "ed_idletime"); }},
        {"emptied ID insert position with the focus", [](TWindowDriver& w) { EmptyKeepingFocus(w, "ed_insert_pos"); }},
        {"every field changed", [](TWindowDriver& w) { ChangeEveryField(w); }},
        {"Default pressed before", [](TWindowDriver& w) { PressDefault(w); }},
    };

    // The technician empties the field and has not left it yet.
    static void EmptyKeepingFocus(TWindowDriver& w, const char* name)
    {
        // Selects the whole text and deletes it with one Backspace, leaving the focus in the
        // field.
        TEdit* field = w.Edit(QLatin1String(name));
        w.FocusField(field);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
    }

    static void PressDefault(TWindowDriver& w)
    {
        // A left mouse click on the sb_default tool button.
        QTest::mouseClick(w.Find<QToolButton>(QStringLiteral("sb_default")), Qt::LeftButton);
    }

    // A value unlike the default in every parameter control.
    static void ChangeEveryField(TWindowDriver& w)
    {
        // Picks the last item of each list, flips each tick box, puts two pattern bytes in pattern
        // count fields and 77 in every other field.
        for (const TFieldInfo* field : ShownFields(TFieldBlock::ParamRecord)) {
            TControlValue& value = w.Window().Fields().Value(*field);
            switch (field->kind) {
            case TFieldKind::ListByText:
            case TFieldKind::Selector:
                value.SelectItem(value.ItemCount() - 1);
                break;
            case TFieldKind::FlagOne:
            case TFieldKind::FlagNotZero:
                value.SetTicked(!value.Ticked());
                break;
            case TFieldKind::PatternCount:
                value.SetText(QStringLiteral("01 02"));
                break;
            default:
                value.SetText(QStringLiteral("77"));
                break;
            }
        }
        // Then chooses ONLY SMS and QWIX, item 2 and item 1, the same choices as those rows of
        // priorStates_.
        w.ChooseItem(QStringLiteral("cb_workmode"), 2);
        w.ChooseItem(QStringLiteral("cbPtcl_select"), 1);
    }

    // Filled after the prior state and before the press, so VerifyUntouchedControls can tell
    // whether Default changed them.
    static void SetUntouchedControls(TWindowDriver& w)
    {
        for (const auto& [name, text] : kUntouchedTexts)
            w.Edit(QLatin1String(name))->SetText(QLatin1String(text));
        for (const auto& [name, item] : kUntouchedLists)
            w.List(QLatin1String(name))->setCurrentIndex(item);
        w.List(QStringLiteral("cb_com"))->setEditText(QLatin1String(kUntouchedPort));
    }

    void VerifyUntouchedControls()
    {
        for (const auto& [name, text] : kUntouchedTexts)
            QCOMPARE(w_->Edit(QLatin1String(name))->Text(), QLatin1String(text));
        for (const auto& [name, item] : kUntouchedLists)
            QCOMPARE(w_->List(QLatin1String(name))->currentIndex(), item);
        QCOMPARE(w_->List(QStringLiteral("cb_com"))->currentText(), QLatin1String(kUntouchedPort));
    }

    // Every parameter control shows the factory default record's value.
    void VerifyFactoryValues()
    {
        const TParamRecord defaults = FactoryDefaultRecord();
        for (const TFieldInfo* field : ShownFields(TFieldBlock::ParamRecord)) {
            // device_id is skipped, since the Default button leaves the Device ID alone.
            if (QLatin1String(field->name) == QLatin1String("device_id"))
                continue;
            // Patterns default to empty; their count field has no shown text of its own.
            const QString expected = field->kind == TFieldKind::PatternCount
                                         ? QString()
                                         : FieldValueText(defaults, *field);
            QCOMPARE(w_->ValueText(*field), expected);
        }
    }

    void VerifyDefaultView()
    {
        // Visibility is read with isHidden, so the result does not depend on whether parent
        // widgets are shown at that moment.
        for (const char* name : {"ed_packet_length", "ed_delay", "Label18", "Label19", "Label20", "Label21",
                                 "Panel3", "ed_reconnecttime", "Label30", "Label38"})
            QVERIFY2(!w_->Find(QLatin1String(name))->isHidden(), name);
        for (const char* name : {"ed_idletime", "Label28", "Label32", "ckbDropWakedata"})
            QVERIFY2(w_->Find(QLatin1String(name))->isHidden(), name);
        for (const char* name : {"ed_insert_pos", "Label96", "Label97", "m_heart", "m_heart_ack"})
            QVERIFY2(!w_->Find(QLatin1String(name))->isEnabled(), name);
        // The debug level list keeps four items, and the last one is AT.
        QComboBox* debugLevel = w_->List(QStringLiteral("cb_report"));
        QCOMPARE(debugLevel->count(), 4);
        QCOMPARE(debugLevel->itemText(3), QStringLiteral("AT"));
    }

private slots:
    // Qt Test runs init before each test function and each data row, so every row starts from a
    // new window, shown and active.
    void init()
    {
        w_ = std::make_unique<TWindowDriver>();
        QVERIFY(w_->ShowActive());
    }

    void cleanup() { w_.reset(); }

    // The where text gives the 1-based step number and the control, for example 31 cbPtcl_select
    // for the protocol list's rule step.
    void stepsAreTheDocumentedOnes()
    {
        const std::vector<TDefaultStep>& steps = FactoryDefaultSteps();
        // The sizes are compared first, and a failed QCOMPARE returns, so the loop reads both
        // within range.
        QCOMPARE(steps.size(), std::size(kExpectedSteps));
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const ExpectedStep& expected = kExpectedSteps[i];
            const QByteArray where = QByteArray::number(static_cast<int>(i) + 1) + ' ' + expected.control;
            QVERIFY2(QLatin1String(steps[i].field->control) == QLatin1String(expected.control), where);
            QVERIFY2(steps[i].action == expected.action, where);
            QVERIFY2(steps[i].item == expected.item, where);
            QVERIFY2(steps[i].text == QLatin1String(expected.text), where);
        }
    }

    // Each step's control must be of the widget class its action works on: a combo box for item
    // and rule steps, a check box for untick, and an edit or memo for text.
    void everyStepNamesAControlOfItsKind()
    {
        for (const TDefaultStep& step : FactoryDefaultSteps()) {
            const char* name = step.field->control;
            QWidget* control = w_->Window().Fields().Of(*step.field).control;
            switch (step.action) {
            case TDefaultStep::SelectItem:
            case TDefaultStep::RunListRule:
                QVERIFY2(qobject_cast<QComboBox*>(control), name);
                break;
            case TDefaultStep::Untick:
                QVERIFY2(qobject_cast<QCheckBox*>(control), name);
                break;
            case TDefaultStep::SetText:
                QVERIFY2(qobject_cast<TEdit*>(control) || qobject_cast<TMemo*>(control), name);
                break;
            }
        }
    }

    void fromPriorState_data()
    {
        QTest::addColumn<QString>("prior");
        QTest::addColumn<QString>("focusAfter");  // the field that keeps the focus, if any
        const std::pair<const char*, const char*> rows[] = {
            {"fresh window", ""},
            {"WAKEUP", ""},
            {"ONLY SMS", ""},
            {"Command mode ticked", ""},
            {"QWIX", ""},
            {"ZK-LYN", ""},
            {"enable boxes already unticked", ""},
            {"refused value in a port field", "ed_port1"},
            {"emptied port field with the focus", "ed_port2"},
            {"WAKEUP, idle interval emptied with the focus", ""},
            {"emptied ID insert position with the focus", ""},
            {"every field changed", ""},
            {"Default pressed before", ""},
        };
        // newRow uses the row name as its data tag, and the same name is the key into
        // priorStates_.
        for (const auto& [prior, focus] : rows)
            QTest::newRow(prior) << prior << focus;
    }

    // The prior state is set first, then the untouched values, then the button is pressed, so the
    // prior state cannot overwrite the values being checked.
    void fromPriorState()
    {
        QFETCH(QString, prior);
        QFETCH(QString, focusAfter);
        priorStates_.at(prior)(*w_);
        SetUntouchedControls(*w_);

        PressDefault(*w_);

        QCOMPARE(w_->Status(), kDefaultsStatus);
        VerifyFactoryValues();
        VerifyDefaultView();
        VerifyUntouchedControls();
        // Also when the work-mode rule hides, or an unticked "Enable" disables,
        // the field that has the focus: the program moved it, not the technician.
        QVERIFY(w_->boxes.empty());
        // Where a row names a field, the focus must still be on it. An empty name checks nothing
        // about the focus.
        if (!focusAfter.isEmpty())
            QCOMPARE(QApplication::focusWidget(), w_->Find(focusAfter));
    }

    void defaultCenterNameGoesToBothHostFields()
    {
        PressDefault(*w_);
        // kDefaultCenterHostName is the default of both ed_hostname1 and edMasterHostName, as in
        // the step table.
        QCOMPARE(w_->Edit(QStringLiteral("ed_hostname1"))->Text(), QLatin1String(kDefaultCenterHostName));
        QCOMPARE(w_->Edit(QStringLiteral("edMasterHostName"))->Text(), QLatin1String(kDefaultCenterHostName));
    }
};

// QTEST_MAIN makes the main function that runs every private slot as a test. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(DefaultButtonTest)
#include "DefaultButtonTest.moc"
