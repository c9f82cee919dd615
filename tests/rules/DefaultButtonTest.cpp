// The Default button on the real window: from several states before, every
// parameter field ends with the factory default the params layer holds, the
// rules leave the window in the default view, and the Device ID, the serial
// panel and the "Version" page keep what they showed.
#include "ControlBindings.h"
#include "FactoryDefaultSteps.h"
#include "RulesWindow.h"
#include "params/FactoryDefaults.h"
#include "params/FieldText.h"

#include <QToolButton>

#include <functional>

namespace {

const QString kDefaultsStatus = QStringLiteral("All parameters have been set by default value.");

// Controls the Default button leaves alone, each with a value it must keep.
const std::pair<const char*, const char*> kUntouchedTexts[] = {
    {"ed_dtuid", "X-0042"},        {"edSwitchChr", "abc+-x"}, {"edProductType", "DTU"},
    {"edProductModel", "K-100"},   {"edSerialType", "RS232"},  {"ed_ver", "V3.1.7"},
    {"edsn", "SN0001"},
};
const std::pair<const char*, int> kUntouchedLists[] = {{"cbbaudrate", 4}, {"cgStopbit", 0}, {"cbParitybit", 2}};
const char kUntouchedPort[] = "com3";

}  // namespace

class DefaultButtonTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TRulesWindow> w_;

    using TPriorState = std::function<void(TRulesWindow&)>;

    // The state before the button is pressed, by row name.
    std::map<QString, TPriorState> priorStates_ = {
        {"fresh window", [](TRulesWindow&) {}},
        {"WAKEUP", [](TRulesWindow& w) { w.ChooseItem(QStringLiteral("cb_workmode"), 1); }},
        {"ONLY SMS", [](TRulesWindow& w) { w.ChooseItem(QStringLiteral("cb_workmode"), 2); }},
        {"Command mode ticked",
         [](TRulesWindow& w) {
             QCheckBox* box = w.Box(QStringLiteral("cb_serial_ptcl"));
             w.FocusField(box);
             QTest::keyClick(box, Qt::Key_Space);
         }},
        {"QWIX", [](TRulesWindow& w) { w.ChooseItem(QStringLiteral("cbPtcl_select"), 1); }},
        {"ZK-LYN", [](TRulesWindow& w) { w.ChooseItem(QStringLiteral("cbPtcl_select"), 2); }},
        {"enable boxes already unticked",
         [](TRulesWindow& w) {
             for (const char* name : {"cb_insert_enable", "ck_enable_heart", "ck_enable_heart_ack"})
                 w.Box(QLatin1String(name))->setChecked(false);
         }},
        {"refused value in a port field",
         [](TRulesWindow& w) {
             TEdit* port = w.Edit(QStringLiteral("ed_port1"));
             w.FocusField(port);
             port->selectAll();
             QTest::keyClicks(port, QStringLiteral("65536"));
             QTest::keyClick(port, Qt::Key_Tab);
         }},
        {"emptied port field with the focus", [](TRulesWindow& w) { EmptyKeepingFocus(w, "ed_port2"); }},
        {"WAKEUP, idle interval emptied with the focus", [](TRulesWindow& w) { EmptyKeepingFocus(w, "ed_idletime"); }},
        {"emptied ID insert position with the focus", [](TRulesWindow& w) { EmptyKeepingFocus(w, "ed_insert_pos"); }},
        {"every field changed", [](TRulesWindow& w) { ChangeEveryField(w); }},
        {"Default pressed before", [](TRulesWindow& w) { PressDefault(w); }},
    };

    // The technician empties the field and has not left it yet.
    static void EmptyKeepingFocus(TRulesWindow& w, const char* name)
    {
        TEdit* field = w.Edit(QLatin1String(name));
        w.FocusField(field);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
    }

    static void PressDefault(TRulesWindow& w)
    {
        QTest::mouseClick(w.Find<QToolButton>(QStringLiteral("sb_default")), Qt::LeftButton);
    }

    // A value unlike the default in every parameter control.
    static void ChangeEveryField(TRulesWindow& w)
    {
        for (const ControlBinding& binding : ParamBindings()) {
            QWidget* control = w.Find(QLatin1String(binding.control));
            if (auto* list = qobject_cast<QComboBox*>(control))
                list->setCurrentIndex(list->count() - 1);
            else if (auto* box = qobject_cast<QCheckBox*>(control))
                box->setChecked(!box->isChecked());
            else if (auto* memo = qobject_cast<TMemo*>(control))
                memo->SetText(QStringLiteral("01 02"));
            else if (auto* edit = qobject_cast<TEdit*>(control))
                edit->SetText(QStringLiteral("77"));
        }
        w.ChooseItem(QStringLiteral("cb_workmode"), 2);
        w.ChooseItem(QStringLiteral("cbPtcl_select"), 1);
    }

    static void SetUntouchedControls(TRulesWindow& w)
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

    // What the control shows, in the form the params layer writes a field's value.
    static QString ShownValue(QWidget* control)
    {
        if (auto* list = qobject_cast<QComboBox*>(control))
            return list->currentText();
        if (auto* box = qobject_cast<QCheckBox*>(control))
            return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        if (auto* memo = qobject_cast<TMemo*>(control))
            return memo->Text();
        return qobject_cast<TEdit*>(control)->Text();
    }

    // Every parameter control shows the factory default record's value.
    void VerifyFactoryValues()
    {
        const TParamRecord defaults = FactoryDefaultRecord();
        for (const ControlBinding& binding : ParamBindings()) {
            if (QLatin1String(binding.field) == QLatin1String("device_id"))
                continue;
            // Patterns default to empty; their count field has no shown text of its own.
            const QString expected = binding.kind == BindKind::Pattern
                                         ? QString()
                                         : FieldValueText(defaults, Field(binding.field));
            QCOMPARE(ShownValue(w_->Find(QLatin1String(binding.control))), expected);
        }
    }

    void VerifyDefaultView()
    {
        for (const char* name : {"ed_packet_length", "ed_delay", "Label18", "Label19", "Label20", "Label21",
                                 "Panel3", "ed_reconnecttime", "Label30", "Label38"})
            QVERIFY2(!w_->Find(QLatin1String(name))->isHidden(), name);
        for (const char* name : {"ed_idletime", "Label28", "Label32", "ckbDropWakedata"})
            QVERIFY2(w_->Find(QLatin1String(name))->isHidden(), name);
        for (const char* name : {"ed_insert_pos", "Label96", "Label97", "m_heart", "m_heart_ack"})
            QVERIFY2(!w_->Find(QLatin1String(name))->isEnabled(), name);
        QComboBox* debugLevel = w_->List(QStringLiteral("cb_report"));
        QCOMPARE(debugLevel->count(), 4);
        QCOMPARE(debugLevel->itemText(3), QStringLiteral("AT"));
    }

private slots:
    void init()
    {
        w_ = std::make_unique<TRulesWindow>();
        QVERIFY(w_->ShowActive());
    }

    void cleanup() { w_.reset(); }

    void everyStepNamesAControlOfItsKind()
    {
        for (const TDefaultStep& step : FactoryDefaultSteps()) {
            QWidget* control = w_->Find(QLatin1String(step.control));
            QVERIFY2(control, step.control);
            switch (step.action) {
            case TDefaultStep::SelectItem:
            case TDefaultStep::RunListRule:
                QVERIFY2(qobject_cast<QComboBox*>(control), step.control);
                break;
            case TDefaultStep::Untick:
                QVERIFY2(qobject_cast<QCheckBox*>(control), step.control);
                break;
            case TDefaultStep::SetText:
                QVERIFY2(qobject_cast<TEdit*>(control) || qobject_cast<TMemo*>(control), step.control);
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
        for (const auto& [prior, focus] : rows)
            QTest::newRow(prior) << prior << focus;
    }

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
        if (!focusAfter.isEmpty())
            QCOMPARE(QApplication::focusWidget(), w_->Find(focusAfter));
    }

    void defaultCenterNameGoesToBothHostFields()
    {
        PressDefault(*w_);
        QCOMPARE(w_->Edit(QStringLiteral("ed_hostname1"))->Text(), QLatin1String(kDefaultCenterHostName));
        QCOMPARE(w_->Edit(QStringLiteral("edMasterHostName"))->Text(), QLatin1String(kDefaultCenterHostName));
    }
};

QTEST_MAIN(DefaultButtonTest)
#include "DefaultButtonTest.moc"
