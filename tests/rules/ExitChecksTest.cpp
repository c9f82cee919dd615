// Exit checks through the real window: the technician types or pastes a value,
// presses Tab, and the field either lets the focus go, keeps it with the status
// "Invalid values, pls retry", or ends in the conversion box.
#include "ui/binding/FieldControls.h"
#include "ui/controls/TEdit.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// The status that every refusal must leave; `Refused` rows compare against it.
const QString kRefusedStatus = QStringLiteral("Invalid values, pls retry");
// Written just before Tab so that a status left alone can be told apart from one the check wrote;
// `Pass` and `ConversionBox` rows expect it to still be there.
const QString kMarker = QStringLiteral("status before leaving the field");

// How the case's text reaches the field, which decides whether the field's key filter sees it.
enum TEntry {
    Typed,   // keys into the field, its key filter applies
    Pasted,  // the context menu's paste: no key filter
    // Goes through the field's `SetText`, with neither the key filter nor the paste path.
    SetByProgram,
};

// `Pass`: the focus leaves, the status is unchanged and no box appears. `Refused`: the field keeps
// the focus and shows `kRefusedStatus`. `ConversionBox`: one message box appears and the focus
// still moves on.
enum TOutcome {
    Pass,
    Refused,
    ConversionBox,
};

// One row of the exit table; `otherField`, when set, gets `otherText` from the program before the
// tested field takes the focus.
struct TExitCase {
    const char* field;
    const char* text;
    TOutcome outcome;
    TEntry entry = Typed;
    const char* otherField = nullptr;  // set by the program before, e.g. the primary DNS
    const char* otherText = nullptr;
};

// The outcome can depend on the entry: pasted "-1" passes on `ed_port1`, but pasted "-500" is
// refused on `ed_delay`. An empty text gives the conversion box on `ed_port1` yet a refusal on
// `edConf` and `ed_ip1`.
const TExitCase kExitCases[] = {
    // Ports and the heartbeat interval: no number above 65535.
    {"ed_port1", "0", Pass},
    {"ed_port1", "65535", Pass},
    {"ed_port1", "65536", Refused},
    {"ed_port2", "65535", Pass},
    {"ed_port2", "65536", Refused},
    {"ed_port3", "65536", Refused},
    {"edMasterPort", "65535", Pass},
    {"edMasterPort", "65536", Refused},
    {"ed_heart", "0", Pass},
    {"ed_heart", "65536", Refused},
    {"ed_port1", "-1", Pass, Pasted},
    {"ed_port1", " 80", Pass, Pasted},
    {"ed_port1", "", ConversionBox},
    {"ed_heart", "", ConversionBox},
    {"ed_port1", "0x50", ConversionBox, Pasted},
    {"ed_port1", "99999999999", ConversionBox, SetByProgram},
    // Package length 1 to 1024.
    {"ed_packet_length", "0", Refused},
    {"ed_packet_length", "1", Pass},
    {"ed_packet_length", "1024", Pass},
    {"ed_packet_length", "1025", Refused},
    {"ed_packet_length", "-5", Pass, Pasted},
    // Interval between packages 100 to 1000.
    {"ed_delay", "99", Refused},
    {"ed_delay", "100", Pass},
    {"ed_delay", "1000", Pass},
    {"ed_delay", "1001", Refused},
    {"ed_delay", "-500", Refused, Pasted},
    // Idle and reconnect interval 5 to 65535.
    {"ed_idletime", "4", Refused},
    {"ed_idletime", "5", Pass},
    {"ed_idletime", "65535", Pass},
    {"ed_idletime", "65536", Refused},
    {"ed_reconnecttime", "4", Refused},
    {"ed_reconnecttime", "5", Pass},
    {"ed_reconnecttime", "65535", Pass},
    {"ed_reconnecttime", "65536", Refused},
    {"ed_reconnecttime", "", ConversionBox},
    // Start interval: 0 or from 10 up.
    {"edAuto_cnt_interval", "0", Pass},
    {"edAuto_cnt_interval", "1", Refused},
    {"edAuto_cnt_interval", "9", Refused},
    {"edAuto_cnt_interval", "10", Pass},
    {"edAuto_cnt_interval", "99999", Pass},
    {"edAuto_cnt_interval", "-5", Pass, Pasted},
    // ID insert position up to 32.
    {"ed_insert_pos", "24", Pass},
    {"ed_insert_pos", "25", Pass},
    {"ed_insert_pos", "32", Pass},
    {"ed_insert_pos", "33", Refused},
    {"ed_insert_pos", "-1", Pass, Pasted},
    // The unit's switch command: exactly six characters of any kind.
    {"edConf", "+++++", Refused},
    {"edConf", "++++++", Pass},
    {"edConf", "abc12Z", Pass},
    {"edConf", "", Refused},
    {"edConf", "+++++++", Refused, SetByProgram},
    // Addresses, read as inet_addr reads them.
    {"ed_ip1", "0.0.0.0", Pass},
    {"ed_ip1", "192.168.1.1", Pass},
    {"ed_ip1", "", Refused},
    {"ed_ip1", "255.255.255.255", Refused},
    {"ed_ip1", "256.1.1.1", Refused},
    {"ed_ip1", "1.2.3.4.5", Refused},
    {"ed_ip1", "010.0.0.1", Pass},  // octal part
    {"ed_ip1", "08.1.1.1", Refused},  // 8 is no octal digit
    {"ed_ip1", "10.1", Pass},
    {"ed_ip1", "10.65536", Pass},  // the last part fills three bytes
    {"ed_ip1", "10.1.65536", Refused},  // ...or two
    {"ed_ip1", "4294967294", Pass},
    {"ed_ip1", "4294967295", Refused},
    {"ed_ip1", "0x7f.1", Pass, Pasted},
    {"ed_ip2", "256.1.1.1", Refused},
    {"ed_ip2", "10.0.0.2", Pass},
    {"ed_ip3", "1.2.3.4.5", Refused},
    {"ed_ip3", "10.0.0.3", Pass},
    {"edMasterIP", "", Refused},
    {"edMasterIP", "10.0.0.4", Pass},
    {"edprimaryDNS", "255.255.255.255", Refused},
    {"edprimaryDNS", "8.8.8.8", Pass},
    // The primary's check never looks at the secondary field.
    {"edprimaryDNS", "0.0.0.0", Pass, Typed, "edSecondaryDNS", "8.8.8.8"},
    // Secondary DNS: with the primary text exactly "0.0.0.0" only "0.0.0.0" passes.
    {"edSecondaryDNS", "0.0.0.0", Pass, Typed, "edprimaryDNS", "0.0.0.0"},
    {"edSecondaryDNS", "8.8.8.8", Refused, Typed, "edprimaryDNS", "0.0.0.0"},
    {"edSecondaryDNS", "0.0.0.00", Refused, Typed, "edprimaryDNS", "0.0.0.0"},
    {"edSecondaryDNS", "", Refused, Typed, "edprimaryDNS", "0.0.0.0"},
    {"edSecondaryDNS", "8.8.8.8", Pass, Typed, "edprimaryDNS", "8.8.4.4"},
    {"edSecondaryDNS", "0.0.0.00", Pass, Typed, "edprimaryDNS", "8.8.4.4"},
    {"edSecondaryDNS", "256.1.1.1", Refused, Typed, "edprimaryDNS", "8.8.4.4"},
    {"edSecondaryDNS", "255.255.255.255", Refused, Typed, "edprimaryDNS", "8.8.4.4"},
    {"edSecondaryDNS", "8.8.8.8", Pass, Typed, "edprimaryDNS", "0.0.0.00"},
    {"edSecondaryDNS", "8.8.8.8", Pass, Typed, "edprimaryDNS", ""},
};

// Supplies the entry word used in each data row's name.
const char* EntryName(TEntry entry)
{
    switch (entry) {
    case Typed:
        return "typed";
    case Pasted:
        return "pasted";
    case SetByProgram:
        return "set";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

}  // namespace

// A single window serves every row (`initTestCase`), and `init` restores its texts before each row
// so that a row's text never carries into the next.
class ExitChecksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowDriver> w_;

    // Puts the text into the focused field the way the case says.
    void Enter(TEdit* field, const QString& text, TEntry entry)
    {
        // With the old contents selected, the typed, pasted or set text replaces them.
        field->selectAll();
        switch (entry) {
        case Typed:
            // `keyClicks` with an empty string sends no key, so an empty case deletes the
            // selection with Backspace instead.
            if (text.isEmpty())
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                QTest::keyClicks(field, text);
            break;
        case Pasted:
            // The text is placed on the system clipboard, and the field's `PasteLimited` then
            // reads it from there.
            QGuiApplication::clipboard()->setText(text);
            field->PasteLimited();
            break;
        case SetByProgram:
            field->SetText(text);
            break;
        }
    }

    // Types a refused value into the field and leaves it with Tab.
    void Refuse(TEdit* field, const QString& text)
    {
        // The key press below must reach this field, so a failed focus fails the test here.
        QVERIFY(w_->FocusField(field));
        Enter(field, text, Typed);
        QTest::keyClick(field, Qt::Key_Tab);
        // `QTRY_COMPARE` polls until its timeout, so a focus taken back during later event
        // processing still counts.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QCOMPARE(w_->Status(), kRefusedStatus);
    }

    // Checks every mark of a refusal: the focus and the current page stay, the status is
    // `kRefusedStatus`, the text is unchanged and fully selected, and the driver recorded no box.
    void VerifyRefusedFieldHoldsFocus(TEdit* field, const QString& text, QWidget* page)
    {
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        QCOMPARE(w_->Pages()->currentWidget(), page);
        QCOMPARE(w_->Status(), kRefusedStatus);
        QCOMPARE(field->Text(), text);
        // The whole refused text is selected, so typing at once replaces it.
        QCOMPARE(field->selectedText(), text);
        QVERIFY(w_->boxes.empty());
    }

private slots:
    void initTestCase()
    {
        // Built once for the whole class; each row only restores texts instead of rebuilding the
        // window.
        w_ = std::make_unique<TWindowDriver>();
        QVERIFY(w_->ShowActive());
    }

    // Verified, because a row that starts from another row's text would test the wrong thing.
    void init() { QVERIFY(w_->RestoreTexts()); }

    void cleanupTestCase() { w_.reset(); }

    void leavingAField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("otherField");
        QTest::addColumn<QString>("otherText");
        for (const TExitCase& c : kExitCases) {
            const QString other = c.otherField ? QStringLiteral(" %1=\"%2\"").arg(c.otherField, c.otherText) : QString();
            // The enums travel as `int` columns and are cast back in `leavingAField`.
            QTest::addRow("%s %s \"%s\"%s", c.field, EntryName(c.entry), c.text, qPrintable(other))
                << c.field << c.text << int(c.entry) << int(c.outcome) << QString(c.otherField)
                << QString(c.otherText);
        }
    }

    void leavingAField()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, entry);
        QFETCH(int, outcome);
        QFETCH(QString, otherField);
        QFETCH(QString, otherText);

        TEdit* edit = w_->Edit(field);
        QVERIFY(edit);
        // Set by the program before the focus reaches the tested field.
        if (!otherField.isEmpty())
            w_->Edit(otherField)->SetText(otherText);
        QVERIFY(w_->FocusField(edit));
        Enter(edit, text, TEntry(entry));
        // Confirms that the entry produced exactly the case's text, so the outcome belongs to the
        // exit check and not to a key filter or to the paste.
        QCOMPARE(edit->Text(), text);

        w_->Window().ShowStatus(kMarker);
        // Tab is the move that runs the field's exit check.
        QTest::keyClick(edit, Qt::Key_Tab);

        switch (TOutcome(outcome)) {
        case Pass:
            // Waits for the focus to move on, then checks that neither the status nor a box shows
            // any trace of a check.
            QTRY_VERIFY(QApplication::focusWidget() != edit);
            QCOMPARE(w_->Status(), kMarker);
            QVERIFY(w_->boxes.empty());
            break;
        case Refused:
            VerifyRefusedFieldHoldsFocus(edit, text, w_->PageOf(edit));
            break;
        case ConversionBox:
            // Exactly one box is expected.
            QTRY_COMPARE(w_->boxes.size(), std::size_t{1});
            // The executable's name without extension, not the window's caption.
            QCOMPARE(w_->boxes[0].caption, QStringLiteral("kestro-rules-exit-test"));
            // The field named first: which one holds no number.
            QCOMPARE(w_->boxes[0].text, QStringLiteral("%1: '%2' is not a valid integer value.")
                                            .arg(FieldCaption(*w_->Window().Fields().Find(edit)->field), text));
            // The box leaves the status alone, the focus still moves on, and the text stays as
            // entered.
            QCOMPARE(w_->Status(), kMarker);
            QVERIFY(QApplication::focusWidget() != edit);
            QCOMPARE(edit->Text(), text);
            break;
        }
    }

    // After a refusal, both Tab and Shift+Tab leave the focus, the page and the text exactly as
    // the refusal left them.
    void refusedFieldKeepsFocusOnTabAgain()
    {
        TEdit* port = w_->Edit(QStringLiteral("ed_port1"));
        Refuse(port, QStringLiteral("65536"));
        w_->Window().ShowStatus(kMarker);
        QTest::keyClick(port, Qt::Key_Tab);
        VerifyRefusedFieldHoldsFocus(port, QStringLiteral("65536"), w_->PageOf(port));
        QTest::keyClick(port, Qt::Key_Tab, Qt::ShiftModifier);
        VerifyRefusedFieldHoldsFocus(port, QStringLiteral("65536"), w_->PageOf(port));
    }

    void refusedFieldKeepsFocusWhenAnotherPageIsClicked()
    {
        TEdit* delay = w_->Edit(QStringLiteral("ed_delay"));
        Refuse(delay, QStringLiteral("99"));
        QWidget* page = w_->PageOf(delay);
        w_->Window().ShowStatus(kMarker);
        QTabBar* tabs = w_->Pages()->tabBar();
        // The page that holds `ed_apn` is used to find that page's tab in the bar, whose centre is
        // clicked.
        const int network = w_->Pages()->indexOf(w_->PageOf(w_->Edit(QStringLiteral("ed_apn"))));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(network).center());
        // The click does not change the current page; the refused field's page stays in front.
        VerifyRefusedFieldHoldsFocus(delay, QStringLiteral("99"), page);
    }

    void refusedFieldKeepsFocusWhenPagesAreSwitchedByKeyboard()
    {
        TEdit* conf = w_->Edit(QStringLiteral("edConf"));
        Refuse(conf, QStringLiteral("+++++"));
        QWidget* page = w_->PageOf(conf);
        w_->Window().ShowStatus(kMarker);
        // Ctrl+Tab is the tab widget's key for the next page; the refused field keeps both the
        // focus and its page.
        QTest::keyClick(conf, Qt::Key_Tab, Qt::ControlModifier);
        VerifyRefusedFieldHoldsFocus(conf, QStringLiteral("+++++"), page);
    }

    // Taking the focus back is no move of the technician's: the field the focus
    // had reached runs no check, so an emptied neighbour raises no box.
    void refusedFieldLeftForAnEmptiedOneRaisesNoBox_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<bool>("byClick");
        QTest::newRow("Tab from package length into interval")
            << "ed_packet_length" << "0" << "ed_delay" << false;
        QTest::newRow("click from port 1 into port 2") << "ed_port1" << "65536" << "ed_port2" << true;
    }

    // When the focus is taken back from the neighbour, the neighbour's check does not run, so its
    // empty text stays empty and no box is raised.
    void refusedFieldLeftForAnEmptiedOneRaisesNoBox()
    {
        QFETCH(QString, refused);
        QFETCH(QString, text);
        QFETCH(QString, emptied);
        QFETCH(bool, byClick);
        TEdit* field = w_->Edit(refused);
        TEdit* neighbour = w_->Edit(emptied);
        // An empty numeric field raises the conversion box when its check runs, as the `ed_port1
        // ""` row shows, so a box here would mean the neighbour's check ran.
        neighbour->SetText(QString());
        QVERIFY(w_->FocusField(field));
        Enter(field, text, Typed);
        w_->Window().ShowStatus(kMarker);
        if (byClick)
            QTest::mouseClick(neighbour, Qt::LeftButton, {}, neighbour->rect().center());
        else
            QTest::keyClick(field, Qt::Key_Tab);
        // The refusal must look the same whether the technician left by Tab or by clicking the
        // neighbour.
        VerifyRefusedFieldHoldsFocus(field, text, w_->PageOf(field));
        QCOMPARE(neighbour->Text(), QString());
    }

    void toolButtonRunsNoExitCheck()
    {
        TEdit* port = w_->Edit(QStringLiteral("ed_port1"));
        QVERIFY(w_->FocusField(port));
        Enter(port, QString(), Typed);
        QWidget* defaults = w_->Find(QStringLiteral("sb_default"));
        // A click on `sb_default` with `ed_port1` emptied leaves the focus on the port and raises
        // no box.
        QTest::mouseClick(defaults, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(port));
        QVERIFY(w_->boxes.empty());
    }
};

// Creates the application and runs the slots, with `initTestCase` before the first row and `init`
// before each one.
QTEST_MAIN(ExitChecksTest)
#include "ExitChecksTest.moc"
