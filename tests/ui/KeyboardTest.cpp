// The window driven from the keyboard through the window system's queue
// (xdotool under Xvfb, the xcb platform): the Tab order reaches every button,
// the action keys run their buttons, the page keys move between pages from
// anywhere, the wheel chooses in a list only with the focus, Alt+letter types
// nothing, and each field has its label as buddy.
//
// Every check waits for an effect it knows will come (a focus change, a typed
// marker letter, a dialog shown); the long limits only end a run that hangs.

#include "WindowDriver.h"

#include "ui/look/KeyboardAccess.h"

#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace {

constexpr int kHangMs = 60000;

// Keys through the X server, one after the other (xdotool key names).
bool XKeys(const QStringList& keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), QStringList{"key", "--delay", "30"} + keys) == 0;
}

// Answers (rejects) the dialog of that name as soon as it shows; counts how often.
class TDialogWatch : public QObject {
public:
    explicit TDialogWatch(const QString& name) : name_(name)
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = top->findChild<QDialog*>(name_);
                if (top->objectName() == name_)
                    dialog = qobject_cast<QDialog*>(top);
                if (dialog != nullptr && dialog->isVisible()) {
                    ++Shown;
                    dialog->reject();
                }
            }
        });
        timer_.start(20);
    }
    int Shown = 0;

private:
    QString name_;
    QTimer timer_;
};

// Counts the wheel turns over a widget as the application gets them, before
// the window's own handling.
class TWheelCount : public QObject {
public:
    explicit TWheelCount(QWidget& widget) : widget_(widget) { qApp->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &widget_ && event->type() == QEvent::Wheel)
            ++Count;
        return false;
    }

private:
    QWidget& widget_;
};

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowDriver> w_;
    QStringList focused_;

private slots:
    void init()
    {
        w_ = std::make_unique<TWindowDriver>();
        QVERIFY(w_->ShowActive());
        focused_.clear();
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now != nullptr)
                focused_ << now->objectName();
        });
    }

    void cleanup()
    {
        disconnect(qApp, &QApplication::focusChanged, this, nullptr);
        w_.reset();
    }

    void tabReachesEveryButtonAndTheTracePane()
    {
        w_->Find<QDockWidget>("TraceDock")->show();
        QVERIFY(w_->FocusField(w_->Find<QWidget>("cb_com")));
        const int presses = 150;
        focused_.clear();
        QVERIFY(XKeys(QStringList(presses, QStringLiteral("Tab"))));
        QTRY_VERIFY_WITH_TIMEOUT(focused_.size() >= presses, kHangMs);
        const QSet<QString> reached(focused_.begin(), focused_.end());
        // Disconnected, Close serial, Get and Set are disabled and so not in the order.
        for (const char* name : {"sb_com_open", "SpeedButton2", "SpeedButton1", "sb_compare", "bt_history", "sb_default", "sb_trace",
                                 "sb_about", "sb_trace_clear", "sb_trace_copy", "sb_trace_save"})
            QVERIFY2(reached.contains(QLatin1String(name)), qPrintable(QStringLiteral("%1 is not in the Tab order: %2")
                                                                           .arg(QLatin1String(name), focused_.join(' '))));
    }

    void tabReachesTheExchangeButtonsOnceEnabled()
    {
        for (const char* name : {"sb_com_close", "sb_getpar", "sb_setpar"})
            w_->Button(QLatin1String(name))->setEnabled(true);
        QVERIFY(w_->FocusField(w_->Find<QWidget>("edSwitchChr")));
        focused_.clear();
        QVERIFY(XKeys(QStringList(11, QStringLiteral("Tab"))));
        QTRY_VERIFY_WITH_TIMEOUT(focused_.size() >= 11, kHangMs);
        // Connect, Close serial, then the operate bar in its row's order.
        QCOMPARE(focused_.mid(0, 11), QStringList({"sb_com_open", "sb_com_close", "SpeedButton2", "SpeedButton1",
                                                   "sb_compare", "bt_history", "sb_default", "sb_getpar", "sb_setpar", "sb_trace",
                                                   "sb_about"}));
    }

    void actionKeysRunTheirButtons()
    {
        // Each key is in its button's tool tip.
        for (const TActionKey& action : ActionKeys()) {
            const QString tip = w_->Find<QWidget>(QLatin1String(action.button))->toolTip();
            QVERIFY2(tip.endsWith(QStringLiteral("(%1)").arg(action.key.toString(QKeySequence::NativeText))),
                     qPrintable(tip));
        }

        // Trace shows and hides the pane.
        auto* dock = w_->Find<QDockWidget>("TraceDock");
        QVERIFY(XKeys({"F8"}));
        QTRY_VERIFY_WITH_TIMEOUT(dock->isVisible(), kHangMs);
        QVERIFY(XKeys({"F8"}));
        QTRY_VERIFY_WITH_TIMEOUT(!dock->isVisible(), kHangMs);

        // Read from file and Save to file open the file dialog, typing in a field or not.
        TDialogWatch files(QStringLiteral("OpenDialog1"));
        QVERIFY(w_->FocusField(w_->Find<QWidget>("ed_apn")));
        QVERIFY(XKeys({"ctrl+o"}));
        QTRY_COMPARE_WITH_TIMEOUT(files.Shown, 1, kHangMs);
        // With no window manager, the X focus goes back to the window by hand.
        QVERIFY(w_->ShowActive());
        QVERIFY(XKeys({"ctrl+s"}));
        QTRY_COMPARE_WITH_TIMEOUT(files.Shown, 2, kHangMs);
        QVERIFY(w_->ShowActive());

        // History opens its window.
        TDialogWatch history(QStringLiteral("HistoryDialog"));
        QVERIFY(XKeys({"F9"}));
        QTRY_COMPARE_WITH_TIMEOUT(history.Shown, 1, kHangMs);
        QVERIFY(w_->ShowActive());

        // Connect: to a port that is not there.
        w_->List("cb_com")->setEditText(QStringLiteral("/dev/kestro-no-such-port"));
        QVERIFY(XKeys({"F2"}));
        QTRY_COMPARE_WITH_TIMEOUT(w_->Status(), QStringLiteral("Open serial failed"), kHangMs);
    }

    void pageKeysMoveBetweenPagesFromAnywhere()
    {
        QTabWidget* pages = w_->Pages();
        const int count = pages->count();
        QComboBox* baud = w_->List("cb_baudrate");
        pages->setCurrentIndex(0);
        // From a list, which would take Ctrl+PgDn as a move of its own, and from the serial panel.
        QVERIFY(w_->FocusField(baud));
        QVERIFY(XKeys({"ctrl+Next"}));
        QTRY_COMPARE_WITH_TIMEOUT(pages->currentIndex(), 1, kHangMs);
        QVERIFY(XKeys({"ctrl+Prior", "ctrl+Prior"}));
        QTRY_COMPARE_WITH_TIMEOUT(pages->currentIndex(), count - 1, kHangMs);
        QCOMPARE(baud->currentIndex(), 0);
        QVERIFY(w_->FocusField(w_->List("cb_com")));
        QVERIFY(XKeys({"ctrl+Tab", "ctrl+Tab"}));
        QTRY_COMPARE_WITH_TIMEOUT(pages->currentIndex(), 1, kHangMs);
        QVERIFY(XKeys({"ctrl+shift+Tab"}));
        QTRY_COMPARE_WITH_TIMEOUT(pages->currentIndex(), 0, kHangMs);
        QCOMPARE(baud->currentIndex(), 0);
    }

    void theDefaultKeyRunsDefault()
    {
        w_->Edit("ed_apn")->setText(QStringLiteral("typed"));
        QVERIFY(XKeys({"ctrl+shift+d"}));
        QTRY_COMPARE_WITH_TIMEOUT(w_->Status(), QStringLiteral("All parameters have been set by default value."), kHangMs);
        QCOMPARE(w_->Edit("ed_apn")->text(), QStringLiteral("cmnet"));
    }

    // The wheel over a list that has not the focus scrolls the page and
    // leaves the list's value; with the focus, it chooses.
    void theWheelChangesAListOnlyWithTheFocus()
    {
        QComboBox* baud = w_->List("cb_baudrate");
        w_->Pages()->setCurrentIndex(0);
        baud->setCurrentIndex(0);
        QVERIFY(w_->FocusField(w_->Edit("ed_packet_length")));
        const QPoint at = baud->mapToGlobal(baud->rect().center());
        const auto wheelDown = [&] {
            return QProcess::execute(QStringLiteral("xdotool"),
                                     {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "5"}) == 0;
        };
        TWheelCount turns(*baud);
        QVERIFY(wheelDown());
        QTRY_COMPARE_WITH_TIMEOUT(turns.Count, 1, kHangMs);
        QVERIFY(w_->FocusField(baud));
        QVERIFY(wheelDown());
        QTRY_COMPARE_WITH_TIMEOUT(turns.Count, 2, kHangMs);
        // The one turn with the focus moved by one item; the one before moved nothing.
        QCOMPARE(baud->currentIndex(), 1);
    }

    void altLettersTypeNothing()
    {
        auto* port = w_->List("cb_com")->lineEdit();
        port->setText(QStringLiteral("/dev/ttyS0"));
        QVERIFY(w_->FocusField(w_->List("cb_com")));
        port->end(false);
        // The plain letter after them shows that they were handled.
        QVERIFY(XKeys({"alt+r", "alt+g", "alt+o", "z"}));
        QTRY_COMPARE_WITH_TIMEOUT(port->text(), QStringLiteral("/dev/ttyS0z"), kHangMs);

        auto* apn = w_->Edit("ed_apn");
        QVERIFY(w_->FocusField(apn));
        apn->setText(QStringLiteral("apn"));
        QVERIFY(XKeys({"alt+x", "z"}));
        QTRY_COMPARE_WITH_TIMEOUT(apn->text(), QStringLiteral("apnz"), kHangMs);
    }

    // A field with a label beside it in its row has that label as buddy: the
    // field's accessible name is the label's text.
    void eachFieldsLabelIsItsBuddy()
    {
        QStringList without;
        int fields = 0;
        for (auto* edit : w_->Window().findChildren<QLineEdit*>()) {
            if (edit->objectName().isEmpty() || edit->parentWidget() == nullptr)
                continue;
            auto* grid = qobject_cast<QGridLayout*>(edit->parentWidget()->layout());
            const int index = grid != nullptr ? grid->indexOf(edit) : -1;
            if (index < 0)
                continue;
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            QLayoutItem* before = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
            auto* label = before != nullptr ? qobject_cast<QLabel*>(before->widget()) : nullptr;
            if (label == nullptr)
                continue;
            ++fields;
            if (label->buddy() != edit)
                without << edit->objectName();
        }
        QVERIFY(fields > 20);
        QVERIFY2(without.isEmpty(), qPrintable(without.join(' ')));
        QCOMPARE(w_->Find<QLabel>("Label18")->buddy(), w_->Find<QWidget>("ed_packet_length"));
    }
};

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
