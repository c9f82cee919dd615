// The live window against its definition, and the behaviour the handlers rely
// on: focus and exit checks, refusals, tool buttons, the error box guard.
#include "ui/controls/ConvertError.h"
#include "ui/controls/TEdit.h"
#include "ui/controls/TMemo.h"
#include "WindowDriver.h"
#include "dist/ProgramVersion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Decides how everyControlAsDefined checks a row. Edit rows are checked as TEdit and Memo rows as
// TMemo. List and Combo rows are both checked as QComboBox and differ only in editability: a Combo
// must be editable and a List must not. Check rows are checked as QCheckBox and Tool rows as
// QToolButton.
enum class Kind { Edit, Memo, List, Combo, Check, Tool };

// One control's expected state right after the window first shows. Columns a kind does not use
// hold "", {} or 0. For example, cb_com is an editable list whose text is "com1", while a Check
// row keeps its tick state in `index`.
struct ControlRow {
    const char* name;
    Kind kind;
    const char* text;  // edit/memo/combo text, check/tool caption
    QStringList items;
    int index;  // list selection; check: 1 ticked
    // The typing limit of an edit or memo, compared with typingLimit(). Rows with 0 here are
    // skipped by typingLimitsLeaveProgramTextWhole.
    int limit;
    // Compared with isEnabled() for every row. The Version page's fields, sb_com_close, sb_getpar
    // and sb_setpar are the rows that start disabled.
    bool enabled;
};

// Both cbbaudrate on the serial panel and cb_baudrate on the Serial page use this list. The order
// is compared exactly, so index 0 means 115200.
const QStringList kBaud = {"115200", "57600", "38400", "19200", "9600", "4800", "2400", "1200", "600", "300"};
const QStringList kParity = {"NONE", "ODD", "EVEN"};
const QStringList kTcpUdp = {"TCP", "UDP"};

// The table everyControlAsDefined walks in order. Each QVERIFY2 carries the row's name, so the
// first mismatch ends the test and names the control. The `limit` column also drives
// typingLimitsLeaveProgramTextWhole.
const ControlRow kControls[] = {
    // serial panel
    {"cb_com", Kind::Combo, "com1", {"com1", "com2", "com3", "com4"}, 0, 0, true},
    {"cbbaudrate", Kind::List, "", kBaud, 0, 0, true},
    {"cgStopbit", Kind::List, "", {"2", "1"}, 1, 0, true},
    {"cbParitybit", Kind::List, "", kParity, 0, 0, true},
    {"edSwitchChr", Kind::Edit, "++++++", {}, 0, 6, true},
    {"sb_com_open", Kind::Tool, "Connect", {}, 0, 0, true},
    {"sb_com_close", Kind::Tool, "Close serial", {}, 0, 0, false},
    // operate bar
    {"SpeedButton2", Kind::Tool, "Read from file", {}, 0, 0, true},
    {"SpeedButton1", Kind::Tool, "Save to file", {}, 0, 0, true},
    {"sb_default", Kind::Tool, "Default", {}, 0, 0, true},
    {"sb_getpar", Kind::Tool, "Get", {}, 0, 0, false},
    {"sb_setpar", Kind::Tool, "Set", {}, 0, 0, false},
    // Serial
    {"cb_baudrate", Kind::List, "", kBaud, 0, 0, true},
    {"cb_databit", Kind::List, "", {"8"}, 0, 0, true},
    {"cb_stopbit", Kind::List, "", {"1", "2"}, 0, 0, true},
    {"cb_paritybit", Kind::List, "", kParity, 0, 0, true},
    {"cb_serial_ptcl", Kind::Check, "Command mode", {}, 0, 0, true},
    {"ed_packet_length", Kind::Edit, "1024", {}, 0, 4, true},
    {"ed_delay", Kind::Edit, "300", {}, 0, 4, true},
    {"cb_report", Kind::List, "", {"NONE", "STATUS", "DEBUG", "AT"}, 2, 0, true},
    // Network
    {"ed_apn", Kind::Edit, "cmnet", {}, 0, 63, true},
    {"ed_pppname", Kind::Edit, "", {}, 0, 63, true},
    {"ed_pw", Kind::Edit, "", {}, 0, 63, true},
    {"edprimaryDNS", Kind::Edit, "0.0.0.0", {}, 0, 15, true},
    {"edSecondaryDNS", Kind::Edit, "0.0.0.0", {}, 0, 15, true},
    {"edPingIP", Kind::Edit, "10.12.133.134", {}, 0, 15, true},
    {"edPinghost", Kind::Edit, "", {}, 0, 63, true},
    {"edPingIvl", Kind::Edit, "30", {}, 0, 3, true},
    // Connection
    {"ed_ip1", Kind::Edit, "0.0.0.0", {}, 0, 15, true},
    {"ed_port1", Kind::Edit, "40009", {}, 0, 5, true},
    {"cb_connecttype1", Kind::List, "", kTcpUdp, 0, 0, true},
    {"ed_hostname1", Kind::Edit, "", {}, 0, 63, true},
    {"ed_ip2", Kind::Edit, "0.0.0.0", {}, 0, 15, true},
    {"ed_port2", Kind::Edit, "40009", {}, 0, 5, true},
    {"cb_connecttype2", Kind::List, "", kTcpUdp, 0, 0, true},
    {"ed_hostname2", Kind::Edit, "", {}, 0, 63, true},
    {"ed_ip3", Kind::Edit, "0.0.0.0", {}, 0, 15, true},
    {"ed_port3", Kind::Edit, "40009", {}, 0, 5, true},
    {"cb_connecttype3", Kind::List, "", kTcpUdp, 0, 0, true},
    {"ed_hostname3", Kind::Edit, "", {}, 0, 63, true},
    {"ed_heart", Kind::Edit, "30", {}, 0, 5, true},
    // Protocal
    {"ed_dtuid", Kind::Edit, "13812345678abcde", {}, 0, 15, true},
    {"cbPtcl_select", Kind::List, "", {"NONE", "QWIX", "ZK-LYN"}, 0, 0, true},
    {"cb_insert_enable", Kind::Check, "Enable", {}, 1, 0, true},
    {"ed_insert_pos", Kind::Edit, "0", {}, 0, 2, true},
    {"ck_enable_heart", Kind::Check, "Enable", {}, 1, 0, true},
    {"m_heart", Kind::Memo, "", {}, 0, 48, true},
    {"ck_enable_heart_ack", Kind::Check, "Enable", {}, 1, 0, true},
    {"m_heart_ack", Kind::Memo, "", {}, 0, 48, true},
    // Work mode
    {"cb_workmode", Kind::List, "", {"ONLINE", "WAKEUP", "ONLY SMS"}, 0, 0, true},
    {"ed_idletime", Kind::Edit, "300", {}, 0, 5, true},
    {"ed_reconnecttime", Kind::Edit, "300", {}, 0, 5, true},
    {"ckbDropWakedata", Kind::Check, "Abandon wakeup data pack", {}, 0, 0, true},
    {"ed_phone", Kind::Edit, "", {}, 0, 31, true},
    {"ck_enable_recv_sms", Kind::Check, "Allow to retransmit the SMS", {}, 0, 0, true},
    {"edPincode", Kind::Edit, "", {}, 0, 4, true},
    {"edConf", Kind::Edit, "++++++", {}, 0, 6, true},
    // Remote management
    {"edAuto_cnt_interval", Kind::Edit, "1440", {}, 0, 5, true},
    {"edMasterIP", Kind::Edit, "0.0.0.0", {}, 0, 15, true},
    {"edMasterPort", Kind::Edit, "40008", {}, 0, 5, true},
    {"edMasterHostName", Kind::Edit, "", {}, 0, 63, true},
    // Version
    {"edProductType", Kind::Edit, "", {}, 0, 63, false},
    {"edProductModel", Kind::Edit, "", {}, 0, 63, false},
    {"edSerialType", Kind::Edit, "", {}, 0, 63, false},
    {"ed_ver", Kind::Edit, "", {}, 0, 63, false},
    {"edsn", Kind::Edit, "", {}, 0, 63, false},
};

// Controls the visibility rules show and hide: their state after the first
// showing belongs to the rules.
const QStringList kRuledVisibility = {"ed_packet_length", "ed_delay", "ed_idletime", "ed_reconnecttime",
                                      "ckbDropWakedata"};

// An object name paired with the text expected on it. It is used for label texts, group box titles
// and, in pagesInOrderSerialInFront, page names with their tab texts.
struct NamedText {
    const char* name;
    const char* text;
};

// Named labels, each compared exactly with QLabel::text(), including spacing and wording.
const NamedText kLabels[] = {
    {"Label18", "Max package length"}, {"Label19", "Min interval between two package's"},
    {"Label20", "100~1000 ms"},        {"Label21", "1~1024 bytes"},
    {"Label96", "position"},           {"Label97", "0~24 byte"},
    {"Label28", "Idle interval"},      {"Label30", "Reconnect interval"},
    {"Label32", "5~65535 second"},     {"Label38", "5~65535 second"},
};

// Compared with QGroupBox::title() exactly. The trailing space of "Serial communication " must be
// there, and GroupBox1 must have an empty title.
const NamedText kGroups[] = {
    {"GroupBox4", "Serial communication "},
    {"GroupBox6", "Serial package identification"},
    {"GroupBox7", "Debug information"},
    {"GroupBox2", "Dial"},
    {"GroupBox11", "DNS"},
    {"GroupBox17", "PING"},
    {"GroupBox5", "Connection"},
    {"GroupBox10", "Heartbeat"},
    {"GroupBox16", "Custom ID"},
    {"GroupBox18", "Protocal select"},
    {"GroupBox19", "ID insert into package"},
    {"GroupBox20", "Custom heartbeat package"},
    {"GroupBox21", "Custom ack of hearbeat package"},
    {"GroupBox8", "Work mode"},
    {"GroupBox9", "The shift of configuration mode and transmit mode"},
    {"GroupBox3", "Remote management"},
    {"GroupBox1", ""},
};

// Field captions of unnamed labels, each somewhere in the window.
const QStringList kCaptions = {
    "Serial", "Baud rate", "Stop bit", "Parity bit", "Switch command", "Operate", "Data bit", "Debug level",
    "APN", "User name", "User pwd", "Main DNS", "Second  DNS", "IP address", "Domain name", "Interval",
    "0~255 minite", "First center IP", "Second center IP", "Third center IP", "Port", "Connection type",
    "0~65535 second", "Device ID", "Mode select", "SMS number", "SIM PIN",
    "Caution: The error PIN code will damage SIM card.", "Start interval", "0,10~65535 minite", "Remote IP",
    "Remote port", "Remote domain name", "Product type", "Product model", "Serial type", "Firmware version", "SN",
};

// A widget whose height must not change when the window is resized.
struct FixedHeight {
    const char* name;
    int height;
};

// Checked at both sizes in barsKeepTheirHeightsWhenResized. The first size is the window's
// designed size.
const FixedHeight kHeights[] = {
    {"StatusBar1", 19}, {"Panel2", 41},     {"Panel8", 31},     {"GroupBox4", 89},  {"GroupBox6", 180},
    {"GroupBox2", 145}, {"GroupBox17", 171}, {"GroupBox10", 63}, {"GroupBox16", 58}, {"GroupBox18", 61},
    {"GroupBox19", 67}, {"GroupBox20", 115}, {"GroupBox8", 332},
};

}  // namespace

// init and cleanup give every test function a new driver, and with it a new window in a fresh
// temporary current directory. No focus, text or connection state carries over from one test to
// the next.
class WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowDriver> w_;
    // Points at the driver's window. It is valid only between init and cleanup, because cleanup
    // destroys the window it points to.
    TForm1* form_ = nullptr;

    // Looks a control up through the driver by name. When none is found it logs a warning naming
    // the control, so a later failed check can be traced to that name; it still returns nullptr.
    template <class T = QWidget>
    T* Find(const char* name) const
    {
        T* w = w_->Find<T>(QString::fromLatin1(name));
        if (!w)
            qWarning("no control %s", name);
        return w;
    }

    TEdit* Edit(const char* name) const { return Find<TEdit>(name); }

    // QVERIFY returns only from this helper. On a failure the test is marked failed, but the
    // caller's remaining steps still run.
    void FocusField(const char* name) { QVERIFY(w_->FocusField(Find(name))); }

private slots:
    // Qt Test calls this before each test function. The focus and exit tests need the window
    // active, so a failure to activate fails the test at once.
    void init()
    {
        // With the default owner, the window uses the driver's own serial link rather than making
        // one.
        w_ = std::make_unique<TWindowDriver>();
        form_ = &w_->Window();
        QVERIFY(w_->ShowActive());
    }

    // Destroying the driver destroys the window and puts the previous current directory back.
    void cleanup() { w_.reset(); }

    // The top-level frame: name, title, the designed size of 852×524 and its position, a minimize
    // button but no maximize button, and the window and status bar fonts.
    void frameOfTheWindow()
    {
        QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
        // The project's version, as the build gives it to every program.
        QCOMPARE(form_->windowTitle(), QStringLiteral("Kestro v%1").arg(QLatin1String(KestroVersion())));
        QCOMPARE(form_->size(), QSize(852, 524));
        QCOMPARE(form_->pos(), QPoint(359, 138));
        QVERIFY(!form_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(form_->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QCOMPARE(form_->font().pointSize(), 9);
        QVERIFY(form_->font().family().contains(QStringLiteral("Arial")));
        auto* status = Find<QStatusBar>("StatusBar1");
        QCOMPARE(status->palette().color(QPalette::WindowText), QColor(Qt::blue));
        // value(0) yields an empty string when no family is set, so a missing font fails the
        // comparison instead of reading past the list.
        QCOMPARE(status->font().families().value(0), QStringLiteral("Microsoft YaHei"));
        // The status line before any serial port action.
        QCOMPARE(form_->StatusText(), QStringLiteral("Serial port not opened"));
    }

    void everyControlAsDefined()
    {
        for (const ControlRow& row : kControls) {
            const QByteArray name(row.name);
            QWidget* w = Find(row.name);
            QVERIFY2(w, name);
            QVERIFY2(w->isEnabled() == row.enabled, name);
            // Visibility rules decide whether these controls show, so only the controls outside
            // kRuledVisibility must be visible.
            if (!kRuledVisibility.contains(QString::fromLatin1(row.name)))
                QVERIFY2(!w->isHidden(), name);
            switch (row.kind) {
            case Kind::Edit: {
                auto* e = qobject_cast<TEdit*>(w);
                QVERIFY2(e, name);
                QCOMPARE(e->Text(), QString::fromUtf8(row.text));
                QVERIFY2(e->typingLimit() == row.limit, name);
                break;
            }
            case Kind::Memo: {
                auto* m = qobject_cast<TMemo*>(w);
                QVERIFY2(m, name);
                QCOMPARE(m->Text(), QString::fromUtf8(row.text));
                QVERIFY2(m->typingLimit() == row.limit, name);
                // Each memo must be exactly 23 pixels high, a single-line height.
                QVERIFY2(m->height() == 23, name);
                break;
            }
            case Kind::List:
            case Kind::Combo: {
                auto* c = qobject_cast<QComboBox*>(w);
                QVERIFY2(c, name);
                // Editability is what tells a Combo row from a List row.
                QVERIFY2(c->isEditable() == (row.kind == Kind::Combo), name);
                QStringList items;
                for (int i = 0; i < c->count(); ++i)
                    items << c->itemText(i);
                QCOMPARE(items, row.items);
                // For example, cgStopbit has index 1, so "1" is selected. cb_report has index 2,
                // so "DEBUG" is selected.
                QVERIFY2(c->currentIndex() == row.index, name);
                if (row.kind == Kind::Combo)
                    QCOMPARE(c->currentText(), QString::fromUtf8(row.text));
                break;
            }
            case Kind::Check: {
                auto* c = qobject_cast<QCheckBox*>(w);
                QVERIFY2(c, name);
                QCOMPARE(c->text(), QString::fromUtf8(row.text));
                // An index of 1 means ticked. cb_insert_enable, ck_enable_heart and
                // ck_enable_heart_ack are the rows that start ticked.
                QVERIFY2(c->isChecked() == (row.index == 1), name);
                break;
            }
            case Kind::Tool: {
                auto* b = qobject_cast<QToolButton*>(w);
                QVERIFY2(b, name);
                QCOMPARE(b->text(), QString::fromUtf8(row.text));
                // A click leaves the focus in the field; Tab reaches the button.
                QVERIFY2(b->focusPolicy() == Qt::TabFocus, name);
                QVERIFY2(b->autoRaise(), name);
                QVERIFY2(b->font().bold(), name);
                QVERIFY2(b->height() == 25, name);
                // Every tool button must carry an icon.
                QVERIFY2(!b->icon().isNull(), name);
                break;
            }
            }
        }
    }

    // Named labels and groups are checked exactly. Unnamed captions are gathered from every QLabel
    // in the window, and each needs only to appear somewhere; order and repeats do not matter.
    void labelsGroupsAndContainers()
    {
        for (const NamedText& l : kLabels)
            QCOMPARE(Find<QLabel>(l.name)->text(), QString::fromUtf8(l.text));
        for (const NamedText& g : kGroups)
            QCOMPARE(Find<QGroupBox>(g.name)->title(), QString::fromUtf8(g.text));
        QStringList captions;
        for (QLabel* l : form_->findChildren<QLabel*>())
            captions << l->text();
        for (const QString& caption : kCaptions)
            QVERIFY2(captions.contains(caption), qPrintable(caption));
        // Any QFrame subclass with the name passes, so this checks only that each panel exists.
        for (const char* panel : {"Panel1", "Panel2", "Panel3", "Panel5", "Panel7", "Panel8", "Panel9"})
            QVERIFY2(Find<QFrame>(panel), panel);
        QVERIFY(Find<QLabel>("lb_caution")->palette().color(QPalette::WindowText) == QColor(Qt::red));
    }

    // Seven pages in a fixed order, with tabs along the bottom and the Serial page in front.
    void pagesInOrderSerialInFront()
    {
        auto* pages = Find<QTabWidget>("PageControl2");
        QCOMPARE(pages->tabPosition(), QTabWidget::South);
        const NamedText expected[] = {{"TabSheet7", "Serial"},   {"TabSheet8", "Network"},
                                      {"TabSheet9", "Connection"}, {"TabSheet5", "Protocal"},
                                      {"TabSheet3", "Work mode"}, {"TabSheet2", "Remote management"},
                                      {"TabSheet4", "Version"}};
        // The count is compared before the loop, so a missing page fails here and widget(i) is
        // never read for an index that does not exist.
        QCOMPARE(pages->count(), 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(pages->widget(i)->objectName(), QString::fromLatin1(expected[i].name));
            QCOMPARE(pages->tabText(i), QString::fromLatin1(expected[i].text));
        }
        QCOMPARE(pages->currentIndex(), 0);
    }

    // Heights are checked at both sizes. The loop ends at 1200×800, so `small` holds the page
    // control's height at that size. After shrinking back, the page control must lose exactly 800
    // − 524 = 276 pixels, which means all of the vertical change goes to it and none to the bars.
    void barsKeepTheirHeightsWhenResized()
    {
        for (QSize size : {QSize(852, 524), QSize(1200, 800)}) {
            form_->resize(size);
            // Lets the layouts apply the resize before any height is read.
            QCoreApplication::processEvents();
            for (const FixedHeight& h : kHeights)
                QVERIFY2(Find(h.name)->height() == h.height, h.name);
        }
        const int small = Find("PageControl2")->height();
        form_->resize(852, 524);
        QCoreApplication::processEvents();
        QCOMPARE(Find("PageControl2")->height(), small - (800 - 524));
    }

    // Walks the focus chain from cb_com and keeps only the names in `expected`, each at its first
    // visit. Anything else in the chain, such as the tool buttons or the reveal boxes, is ignored,
    // so only the relative order of the listed fields is compared.
    void tabOrder()
    {
        const QStringList expected = {
            "cb_com", "cbbaudrate", "cgStopbit", "cbParitybit", "edSwitchChr",
            "cb_baudrate", "cb_databit", "cb_stopbit", "cb_paritybit", "cb_serial_ptcl", "ed_packet_length",
            "ed_delay", "cb_report", "ed_apn", "ed_pppname", "ed_pw", "edprimaryDNS", "edSecondaryDNS",
            "edPingIP", "edPinghost", "edPingIvl", "ed_ip1", "ed_port1", "cb_connecttype1", "ed_hostname1",
            "ed_ip2", "ed_port2", "cb_connecttype2", "ed_hostname2", "ed_ip3", "ed_port3", "cb_connecttype3",
            "ed_hostname3", "ed_heart", "ed_dtuid", "cbPtcl_select", "cb_insert_enable", "ed_insert_pos",
            "ck_enable_heart", "m_heart", "ck_enable_heart_ack", "m_heart_ack", "cb_workmode", "ed_idletime",
            "ed_reconnecttime", "ckbDropWakedata", "ed_phone", "ck_enable_recv_sms", "edPincode", "edConf",
            "edAuto_cnt_interval", "edMasterIP", "edMasterPort", "edMasterHostName"};
        QStringList chain;
        QWidget* start = Find("cb_com");
        // The 400-step bound ends the walk even if the chain never returns to cb_com.
        for (QWidget* w = start; chain.size() < 400; w = w->nextInFocusChain()) {
            if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
                chain << w->objectName();
            // The next widget is checked before stepping, so cb_com is not visited a second time.
            if (w->nextInFocusChain() == start)
                break;
        }
        QCOMPARE(chain, expected);
    }

    // Text set by the program may exceed a field's typing limit and stays whole; only keyboard
    // typing is cut off at the limit.
    void typingLimitsLeaveProgramTextWhole()
    {
        for (const ControlRow& row : kControls) {
            if (row.limit == 0)
                continue;
            // Three characters over the limit. For example, ed_delay has a limit of 4, so it gets
            // "7777777".
            const QString longer(row.limit + 3, QLatin1Char('7'));
            if (auto* e = form_->findChild<TEdit*>(QString::fromLatin1(row.name))) {
                e->SetText(longer);
                QCOMPARE(e->Text(), longer);
            } else if (auto* m = form_->findChild<TMemo*>(QString::fromLatin1(row.name))) {
                m->SetText(longer);
                QCOMPARE(m->Text(), longer);
            }
        }
        FocusField("ed_apn");
        // Removes the default "cmnet", so the length checked below counts typed characters only:
        // 70 typed, 63 kept.
        Edit("ed_apn")->clear();
        QTest::keyClicks(Edit("ed_apn"), QString(70, QLatin1Char('x')));
        QCOMPARE(Edit("ed_apn")->Text().size(), 63);
    }

    // The password and PIN fields show their text masked. Ticking the reveal box unmasks it, and
    // unticking masks it again, without touching the text.
    void secretsMaskedUntilRevealed()
    {
        for (auto [field, reveal] : {std::pair{"ed_pw", "ed_pwShow"}, std::pair{"edPincode", "edPincodeShow"}}) {
            TEdit* e = Edit(field);
            e->SetText(QStringLiteral("1234"));
            QCOMPARE(e->echoMode(), QLineEdit::Password);
            Find<QCheckBox>(reveal)->setChecked(true);
            QCOMPARE(e->echoMode(), QLineEdit::Normal);
            Find<QCheckBox>(reveal)->setChecked(false);
            QCOMPARE(e->echoMode(), QLineEdit::Password);
            QCOMPARE(e->Text(), QStringLiteral("1234"));
        }
    }

    // A second status text replaces the first, and the form's StatusText and the status bar's
    // current message agree.
    void showStatusReplacesTheLine()
    {
        form_->ShowStatus(QStringLiteral("Get parameter..."));
        form_->ShowStatus(QStringLiteral("Get parameter success"));
        QCOMPARE(form_->StatusText(), QStringLiteral("Get parameter success"));
        QCOMPARE(Find<QStatusBar>("StatusBar1")->currentMessage(), QStringLiteral("Get parameter success"));
    }

    // Hiding, showing again, minimizing and restoring must not add "AT" a second time. The list
    // stays at four items, with "AT" last.
    void firstShowingOnlyAddsAT()
    {
        form_->hide();
        QVERIFY(w_->ShowActive());
        form_->showMinimized();
        form_->showNormal();
        QCoreApplication::processEvents();
        auto* report = Find<QComboBox>("cb_report");
        QCOMPARE(report->count(), 4);
        QCOMPARE(report->itemText(3), QStringLiteral("AT"));
    }

    // The file dialog does not exist at start-up. It is created the first time a file command
    // opens it, and the same object then serves both reading and saving.
    void openDialogAsTheFileCommandsNeedIt()
    {
        // Made when first opened: start-up reads no folder.
        QVERIFY(form_->findChildren<QFileDialog*>().isEmpty());
        w_->Press(QStringLiteral("SpeedButton2"), QStringLiteral("none.par"), Answer::Cancel);
        auto* dialog = Find<QFileDialog>("OpenDialog1");
        QVERIFY(dialog);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        QVERIFY(dialog->defaultSuffix().isEmpty());
        // With no filter set, Qt reports at most its single default filter.
        QVERIFY(dialog->nameFilters().size() <= 1);  // none set: Qt's "All Files (*)"
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Read from file"));
        // The same dialog saves under its own title and button.
        w_->Press(QStringLiteral("SpeedButton1"), QStringLiteral("none.par"), Answer::Cancel);
        // The save command reuses the dialog the read command created and switches it to save
        // mode.
        QCOMPARE(Find<QFileDialog>("OpenDialog1"), dialog);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Save to file"));
        QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));   // the window asks itself
    }

    // Clicking a tool button must leave the focus in the field and must not count as leaving it.
    // This matches the buttons' Tab-only focus policy checked in everyControlAsDefined.
    void toolButtonLeavesFocusAndRunsNoExit()
    {
        QSignalSpy exits(form_, &TForm1::FieldExited);
        FocusField("ed_port1");
        QTest::mouseClick(Find("sb_default"), Qt::LeftButton);
        QVERIFY(Find("ed_port1")->hasFocus());
        QCOMPARE(exits.count(), 0);
    }

    // The `way` column: 0 presses Tab, 1 clicks another field, and 2 clicks the Serial tab.
    void exitRunsWhenFocusMovesWithinTheWindow_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("tab") << 0;
        QTest::newRow("click") << 1;
        QTest::newRow("page switch") << 2;
    }

    void exitRunsWhenFocusMovesWithinTheWindow()
    {
        QFETCH(int, way);
        QSignalSpy exits(form_, &TForm1::FieldExited);
        FocusField("ed_port1");
        auto* tabs = Find<QTabWidget>("PageControl2")->tabBar();
        switch (way) {
        case 0: QTest::keyClick(Find("ed_port1"), Qt::Key_Tab); break;
        case 1: QTest::mouseClick(Find("ed_hostname1"), Qt::LeftButton); break;
        // ed_port1 sits on the Connection page, so clicking tab 0 is a real page switch.
        default: QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center()); break;
        }
        QCOMPARE(exits.count(), 1);
        QCOMPARE(exits.at(0).at(0).value<QWidget*>(), Find("ed_port1"));
        // When no check refuses the field, the page switch goes through to Serial.
        if (way == 2)
            QCOMPARE(Find<QTabWidget>("PageControl2")->currentIndex(), 0);
    }

    // The program disabling or hiding the focused field moves the focus away without a
    // FieldExited. The spy is cleared after each FocusField, because focusing may itself report an
    // exit from the field focused before.
    void noExitWhenTheProgramDisablesOrHidesTheField()
    {
        QSignalSpy exits(form_, &TForm1::FieldExited);
        FocusField("ed_insert_pos");
        exits.clear();
        Find("ed_insert_pos")->setEnabled(false);
        QCOMPARE(exits.count(), 0);
        FocusField("ed_port1");
        exits.clear();
        Find("ed_port1")->hide();
        QCOMPARE(exits.count(), 0);
    }

    // Another top-level window takes the focus and then the form is activated again. The focus
    // comes back to ed_port1 with no exit; an exit is reported only when the technician then tabs
    // away.
    void noExitWhenTheWindowLosesActivation()
    {
        QSignalSpy exits(form_, &TForm1::FieldExited);
        FocusField("ed_port1");
        QWidget other;
        other.setFocusPolicy(Qt::StrongFocus);
        QVERIFY(ShowActive(other));
        other.setFocus();
        QVERIFY(w_->ShowActive());
        QCOMPARE(exits.count(), 0);
        QCOMPARE(QApplication::focusWidget(), Find("ed_port1"));
        // Leaving the field afterwards is an exit again.
        QTest::keyClick(Find("ed_port1"), Qt::Key_Tab);
        QCOMPARE(exits.count(), 1);
    }

    // Every exited field is refused. The Tab is undone, the field's text is selected and the
    // status line asks for a retry. A later click on a tab is also undone, with ed_port1 reported
    // as the exited field each time.
    void refusedFieldKeepsTheFocusAndNoOtherCheckRuns()
    {
        QSignalSpy exits(form_, &TForm1::FieldExited);
        // form_ is the connection's context object, so the connection ends when cleanup destroys
        // the window.
        connect(form_, &TForm1::FieldExited, form_, [this](QWidget* field) {
            form_->RefuseField(field);
        });
        FocusField("ed_port1");
        QTest::keyClick(Find("ed_port1"), Qt::Key_Tab);  // into ed_port2, which would refuse too
        QCOMPARE(exits.count(), 1);
        QVERIFY(Find("ed_port1")->hasFocus());
        QCOMPARE(Edit("ed_port1")->selectedText(), QStringLiteral("40009"));
        QCOMPARE(form_->StatusText(), QStringLiteral("Invalid values, pls retry"));

        // A page switch is undone: the field's page stays in front.
        auto* pages = Find<QTabWidget>("PageControl2");
        const int page = pages->currentIndex();
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
        QCoreApplication::processEvents();
        QCOMPARE(pages->currentIndex(), page);
        QVERIFY(Find("ed_port1")->hasFocus());
        QCOMPARE(exits.count(), 2);
        for (const QList<QVariant>& exit : exits)
            QCOMPARE(exit.at(0).value<QWidget*>(), Find("ed_port1"));
    }

    // The page switch here comes from the program, not a click. QTRY_COMPARE processes events
    // while it waits, so a page return that happens after setCurrentIndex returns is still seen.
    void refusalAfterAKeyboardPageSwitchBringsThePageBack()
    {
        connect(form_, &TForm1::FieldExited, form_, [this](QWidget* field) {
            form_->RefuseField(field);
        });
        FocusField("ed_port1");
        auto* pages = Find<QTabWidget>("PageControl2");
        const int page = pages->currentIndex();
        pages->setCurrentIndex(0);  // the page switch takes the focus away
        QTRY_COMPARE(pages->currentIndex(), page);
        // TabSheet9 is the Connection page, the page of ed_port1.
        QCOMPARE(pages->currentWidget(), Find("TabSheet9"));
        QVERIFY(Find("TabSheet9")->isVisible());
        QVERIFY(Find("ed_port1")->hasFocus());
    }

    // RunGuarded stops the handler at the conversion error, so `ranOn` stays false. The error
    // appears in a caught box whose caption is the program file's base name, not the window title.
    void conversionErrorEndsTheHandlerInTheErrorBox()
    {
        bool ranOn = false;
        form_->RunGuarded([&] {
            StrToInt(QString());
            ranOn = true;
        });
        QVERIFY(!ranOn);
        QCOMPARE(w_->Errors(), QStringList{QStringLiteral("'' is not a valid integer value.")});
        const QString caption = w_->boxes[0].caption;
        QCOMPARE(caption, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        QVERIFY(caption != form_->windowTitle());
    }
};

// Creates the QApplication that the widgets need and runs the private slots as test functions,
// with init and cleanup around each one.
QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
