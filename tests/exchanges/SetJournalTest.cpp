// What a Set does and leaves behind, through the real window against
// kestro-sim: the backup of what the unit holds now, written before the set
// frame goes out, the read-back, one line in kestro-log.csv per Set; the
// baseline a Get gives; the unit guard's question; Cancel held while the
// record is on its way; a close during a Set; the question before Get and
// Read from file replace unsent changes.
#include "WindowOnSim.h"

#include "params/ParamFile.h"
#include "params/SetLog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QStatusBar>
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// The first bytes of a set frame as the sim logs them; the tests search the sim's receive log for
// them to tell whether a set frame went out at all.
const QByteArray kSetFrameHead = QByteArray::fromHex("AA04B802");

// Backup file names in the window's backups folder, sorted by name, so a test can take the first
// one as the backup of its single Set.
QStringList Backups(TWindowOnSim& w)
{
    // An absent backups folder, or one that is a plain file as in
    // aBackupThatCannotBeWrittenStopsTheSet, lists no entries, so the count is zero.
    return QDir(QDir(w.dir.Path()).filePath("backups")).entryList(QDir::Files, QDir::Name);
}

// The log's lines without the header (none of these values needs quoting).
QList<QStringList> LogLines(TWindowOnSim& w)
{
    QFile file(QDir(w.dir.Path()).filePath("kestro-log.csv"));
    // No log file yet means no Set has been logged, so the result is no rows.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    // QCOMPARE returns from the function it sits in when it fails, so it runs inside a lambda
    // returning void; the failure is still recorded, and LogLines goes on to return the rows.
    [&] { QCOMPARE(lines.first() + '\n', SetLogHeader()); }();
    QList<QStringList> rows;
    // Splitting on '\n' leaves each line's final byte in place (the carriage return where lines
    // end in CRLF), and chopped(1) drops it; fields are then split on plain commas, since no value
    // is quoted.
    for (const QByteArray& line : lines.mid(1))
        if (!line.isEmpty())
            rows << QString::fromUtf8(line.chopped(1)).split(QLatin1Char(','));
    return rows;
}

QString Reason(TWindowOnSim& w)
{
    // The whole reason sits in the label's tool tip; a hidden label counts as no reason, so an
    // empty string means none is shown.
    return w.Find<QLabel>("lb_reason")->isVisible() ? w.Find<QLabel>("lb_reason")->toolTip() : QString();
}

} // namespace

class SetJournalTest : public QObject {
    Q_OBJECT

private slots:
    // Runs the test twice: once where the sim accepts the Set (verdict 1) and once where it
    // refuses it (verdict 0), each with the status and log result that outcome should give.
    void getGivesTheBaselineAndSetBacksUpWhatTheUnitHeld_data()
    {
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("result");
        QTest::newRow("accepted") << "1" << "Set parameter success" << "verified";
        QTest::newRow("refused") << "0" << "Set parameter failed cause by device checksum" << "refused";
    }
    void getGivesTheBaselineAndSetBacksUpWhatTheUnitHeld()
    {
        QFETCH(QString, verdict);
        QFETCH(QString, status);
        QFETCH(QString, result);
        // The verdict option decides how this row's sim answers the set frame.
        TWindowOnSim w({"--set-verdict", verdict});
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressGet();
        QCOMPARE(w.Status(), QStringLiteral("Get parameter success"));
        auto* label = w.Find<QLabel>("lb_baseline");
        // The port is named beside it, by the open link.
        const QRegularExpression unit(QStringLiteral("^unit SN KS20260001234, \\d\\d:\\d\\d — no changes$"));
        QVERIFY2(unit.match(label->text()).hasMatch(), qPrintable(label->text()));

        // One edit against the baseline, so the Set has a change to log, apn cmnet -> kestro.test.
        w.Find<QLineEdit>("ed_apn")->setText(QStringLiteral("kestro.test"));
        // "Set parameter..." is shown right after the set frame has been
        // written: by then the backup is there (that it is written before the
        // frame is SetHooksTest's, on the fake link).
        int backupsWhenFrameWasOut = -1;
        QObject watching;  // gone before the count it writes
        QObject::connect(w.Find<QStatusBar>("StatusBar1"), &QStatusBar::messageChanged, &watching, [&](const QString& text) {
            if (text == QLatin1String("Set parameter..."))
                backupsWhenFrameWasOut = static_cast<int>(Backups(w).size());
        });
        w.PressSet();
        QCOMPARE(w.Status(), status);
        // Exactly one backup already existed when the frame went out; -1 would mean the status
        // never showed "Set parameter...".
        QCOMPARE(backupsWhenFrameWasOut, 1);
        // Waits until the sim has received at least 18 + 696 bytes; past the first 18, what it
        // received must begin with the set frame head, so the set frame follows them directly.
        QVERIFY(w.Received(18 + 696).mid(18).startsWith(kSetFrameHead));
        QVERIFY(w.Errors().isEmpty());

        const QStringList backups = Backups(w);
        QCOMPARE(backups.size(), 1);
        // Backup names are the unit's serial number, then 8 digits, then 6 digits, then .par.
        QVERIFY2(QRegularExpression(QStringLiteral("^KS20260001234-\\d{8}-\\d{6}\\.par$")).match(backups[0]).hasMatch(),
                 qPrintable(backups[0]));
        // The backup holds what the unit held before the Set, which for a fresh sim is
        // SimFactoryRecord; comparing the serialized bytes catches a difference in any field.
        const auto held = ReadParamFile(QDir(w.dir.Path()).filePath("backups/" + backups[0]));
        QVERIFY(held.Ok());
        QCOMPARE(RecordToBytes(held.Value()), RecordToBytes(SimFactoryRecord()));

        const QList<QStringList> log = LogLines(w);
        QCOMPARE(log.size(), 1);
        // Column 0 is the time stamp, checked below; the others are source, port, serial number,
        // the unit's version string, status, result, the backup path relative to the log's folder,
        // and the change in old -> new form.
        QCOMPARE(log[0].mid(1), (QStringList{"window", w.Sim().PortPath(), "KS20260001234", "V2.6.3", status, result,
                                             "backups/" + backups[0], "apn: cmnet -> kestro.test"}));
        // The time stamp must parse as ISO 8601.
        QVERIFY(QDateTime::fromString(log[0][0], Qt::ISODate).isValid());

        // The record read back is what the unit holds from now on: the one
        // accepted, or the earlier one where it refused.
        const bool accepted = verdict == "1";
        // (Whole in the tool tip: beside a reason the label may show its count alone.)
        QCOMPARE(label->toolTip().endsWith(QStringLiteral(" — no changes")), accepted);
        QCOMPARE(label->toolTip().endsWith(QStringLiteral(" — 1 change")), !accepted);
    }

    // With no Get first, Set reads the unit and backs it up anyway; the log is compared only in
    // columns 1 to 7, leaving the change column out, and the baseline label then names the unit.
    void aSetWithoutGetReadsAndBacksUpWhatTheUnitHoldsFirst()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressSet();
        QCOMPARE(w.Status(), QStringLiteral("Set parameter success"));
        const QStringList backups = Backups(w);
        QCOMPARE(backups.size(), 1);
        const auto held = ReadParamFile(QDir(w.dir.Path()).filePath("backups/" + backups[0]));
        QVERIFY(held.Ok());
        QCOMPARE(RecordToBytes(held.Value()), RecordToBytes(SimFactoryRecord()));
        const QList<QStringList> log = LogLines(w);
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].mid(1, 7), (QStringList{"window", w.Sim().PortPath(), "KS20260001234", "V2.6.3",
                                                "Set parameter success", "verified", "backups/" + backups[0]}));
        QVERIFY2(w.Find<QLabel>("lb_baseline")->text().startsWith(QStringLiteral("unit SN KS20260001234, ")),
                 qPrintable(w.Find<QLabel>("lb_baseline")->text()));
    }

    // The backups path is taken by a plain file, so the backup cannot be written; the Set must
    // then send nothing, show the reason, and still log one "not sent" line.
    void aBackupThatCannotBeWrittenStopsTheSet()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressGet();
        {
            QFile blocker(QDir(w.dir.Path()).filePath("backups"));  // a file where the folder goes
            // Opening for writing creates the empty file, and the closing brace closes it before
            // the Set starts.
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        w.PressSet();
        QCOMPARE(w.Errors().size(), 1);
        QVERIFY2(w.Errors()[0].contains(QStringLiteral("could not be backed up")) &&
                     w.Errors()[0].endsWith(QStringLiteral("Nothing was sent.")),
                 qPrintable(w.Errors()[0]));
        QCOMPARE(w.Status(), QStringLiteral("Set parameter not sent"));
        QVERIFY2(Reason(w).startsWith(QStringLiteral("nothing was sent: the backup failed: ")), qPrintable(Reason(w)));
        // The switch command and the two get requests, and nothing after them.
        QVERIFY(!w.Received(18 + 696, 300).contains(kSetFrameHead));
        const QList<QStringList> log = LogLines(w);
        QCOMPARE(log.size(), 1);
        // Column 6 is the result.
        QCOMPARE(log[0][6], QStringLiteral("not sent"));
    }

    void theUnitGuardAsksBeforeSettingAnotherUnitsValues_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("set anyway") << true;
        QTest::newRow("declined") << false;
    }
    // The window takes its values from one unit, then connects to a second sim with another serial
    // number, so Set must ask first; w.answer is the reply given to the question and w.questions
    // records each question asked.
    void theUnitGuardAsksBeforeSettingAnotherUnitsValues()
    {
        QFETCH(bool, yes);
        TWindowOnSim w;
        QVERIFY(w.Ready());
        // A second sim with its own port and serial number.
        TSimProcess other({"--sn", "KS20269999999"});
        QVERIFY(other.Started());
        w.PressConnect();
        w.PressGet();
        // The first link is closed and the other sim's port is connected, while the window keeps
        // the values it got from the first unit.
        w.PressClose();
        w.List("cb_com")->setEditText(other.PortPath());
        w.PressConnect();
        QCOMPARE(w.Status(), QStringLiteral("Connected DTU"));
        w.answer = yes;
        w.PressSet();
        QCOMPARE(w.questions, QStringList{QStringLiteral("The unit on %1 is SN KS20269999999; the window's values came "
                                                         "from SN KS20260001234. Set them anyway?")
                                              .arg(other.PortPath())});
        QCOMPARE(w.Status(), yes ? QStringLiteral("Set parameter success") : QStringLiteral("Set parameter not sent"));
        QCOMPARE(Reason(w), yes ? QString()
                                : QStringLiteral("nothing was sent: the unit on %1 is SN KS20269999999; the values "
                                                 "came from SN KS20260001234").arg(other.PortPath()));
        // Beside the status text, whole at the window's designed size.
        QCOMPARE(w.Find<QLabel>("lb_reason")->text(), Reason(w));
        const QStringList backups = Backups(w);
        // Declined, nothing is backed up; accepted, the backup is named after the unit on the
        // link, not the one the values came from.
        QCOMPARE(backups.size(), yes ? 1 : 0);
        if (yes) {
            QVERIFY2(backups[0].startsWith(QStringLiteral("KS20269999999-")), qPrintable(backups[0]));
        }
        const QList<QStringList> log = LogLines(w);
        QCOMPARE(log.size(), 1);
        // The log names the connected unit's serial number in column 3, even when nothing was
        // sent.
        QCOMPARE(log[0][3], QStringLiteral("KS20269999999"));
        QCOMPARE(log[0][6], yes ? QStringLiteral("verified") : QStringLiteral("not sent"));
    }

    void anotherUnitsBackupReadFromFileAsksBeforeItIsSet_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("set anyway") << true;
        QTest::newRow("declined") << false;
    }
    // The other unit's Set leaves a backup and a log line; once that backup is read into the
    // window, a Set on the first unit must ask before going on.
    void anotherUnitsBackupReadFromFileAsksBeforeItIsSet()
    {
        QFETCH(bool, yes);
        TWindowOnSim w;
        QVERIFY(w.Ready());
        TSimProcess other({"--sn", "KS20269999999"});
        QVERIFY(other.Started());
        // Kept before switching, since cb_com will point at the other sim for a while.
        const QString port = w.Sim().PortPath();
        // A Set on the other unit leaves its backup and its line in the log.
        w.List("cb_com")->setEditText(other.PortPath());
        w.PressConnect();
        w.PressSet();
        QCOMPARE(Backups(w).size(), 1);
        const QString backup = QDir(w.dir.Path()).filePath("backups/" + Backups(w)[0]);
        w.PressClose();

        w.List("cb_com")->setEditText(port);
        w.PressConnect();
        w.Press("SpeedButton2", backup);
        QCOMPARE(w.Status(), QStringLiteral("Reading Parameter file has completed"));
        w.answer = yes;
        w.PressSet();
        QCOMPARE(w.questions, QStringList{QStringLiteral("The unit on %1 is SN KS20260001234; the window's values came "
                                                         "from SN KS20269999999. Set them anyway?")
                                              .arg(port)});
        QCOMPARE(w.Status(), yes ? QStringLiteral("Set parameter success") : QStringLiteral("Set parameter not sent"));
        // value() gives empty strings when the second line is missing, so a missing log line fails
        // the compare rather than crashing.
        QCOMPARE(LogLines(w).value(1).value(6), yes ? QStringLiteral("verified") : QStringLiteral("not sent"));
    }

    void aFileOfNoUnitsBackupIsSetWithoutAQuestion()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        // Named like a backup, but no Set of such a unit is in the log.
        const QString file = QDir(w.dir.Path()).filePath("KS20269999999-20261213-140233.par");
        QVERIFY(WriteParamFile(file, SimFactoryRecord()));
        w.PressConnect();
        w.Press("SpeedButton2", file);
        w.PressSet();
        QVERIFY(w.questions.isEmpty());
        QCOMPARE(w.Status(), QStringLiteral("Set parameter success"));
    }

    // What the status line, its reason and the baseline label say after each
    // outcome of a Set, the port lost during it included: the outcome first,
    // and no change counted against a baseline the unit may have left.
    void theLineSaysWhatTheSetCameTo_data()
    {
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<int>("baud");
        QTest::addColumn<bool>("verify");
        QTest::addColumn<int>("pullAfterFrameMs");   // -1: the port stays
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("baselineEnd");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("connected");
        const QString success = QStringLiteral("Set parameter success");
        const QString timeout = QStringLiteral("Set parameter failed cause by timeout");
        const QString mayHave = QStringLiteral("the unit may have stored the record: Get to check");
        // Where the outcome is unknown, the change is still counted, but marked as perhaps set.
        const QString inDoubt = QStringLiteral(" — 1 change, perhaps set: Get to check");
        QTest::newRow("verified") << QStringList() << 115200 << true << -1 << success << "" << " — no changes"
                                  << "verified" << true;
        QTest::newRow("accepted, not read back") << QStringList() << 115200 << false << -1 << success << ""
                                                 << " — no changes" << "accepted" << true;
        QTest::newRow("refused, not read back")
            << QStringList{"--set-verdict", "0"} << 115200 << false << -1
            << "Set parameter failed cause by device checksum" << "the unit refused the record; see Trace"
            << " — 1 change" << "refused" << true;
        // With no verdict from the unit, the window waits 3 s, reports a timeout, and leaves the
        // change in doubt.
        QTest::newRow("no verdict, not read back")
            << QStringList{"--no-verdict"} << 115200 << false << -1 << timeout << "no reply within 3 s; " + mayHave
            << inDoubt << "unknown" << true;
        QTest::newRow("stores something else")
            << QStringList{"--store-other"} << 115200 << true << -1 << "Set parameter failed cause by read-back"
            << "the unit holds other values: ping_interval 1 (sent 0)" << " — 1 change" << "differs: ping_interval"
            << true;
        // The sim drops its port while the verdict is awaited, so the link is lost, and the
        // disconnected set of buttons is what comes back.
        QTest::newRow("port gone awaiting the verdict")
            << QStringList{"--unplug-on", "4"} << 115200 << true << -1 << timeout << "the port disappeared; " + mayHave
            << inDoubt << "unknown" << false;
        // At 1200 baud the set frame leaves in 5.8 s from its first byte on,
        // the verdict follows in 0.06 s, the read-back's reply takes 5.8 s.
        QTest::newRow("port gone during the read-back")
            << QStringList() << 1200 << true << 8800 << success
            << "the record could not be read back (the port disappeared)" << " — no changes" << "accepted" << false;
    }
    void theLineSaysWhatTheSetCameTo()
    {
        QFETCH(QStringList, simOptions);
        QFETCH(int, baud);
        QFETCH(bool, verify);
        QFETCH(int, pullAfterFrameMs);
        QFETCH(QString, status);
        QFETCH(QString, reason);
        QFETCH(QString, baselineEnd);
        QFETCH(QString, result);
        QFETCH(bool, connected);
        // The row's sim options and line speed; the window's serial panel is set to the same
        // speed.
        TWindowOnSim w(simOptions, baud);
        QVERIFY(w.Ready());
        // Unchecked, the Set ends on the unit's verdict and is not read back.
        w.Find<QCheckBox>("ck_verify")->setChecked(verify);
        w.PressConnect();
        w.PressGet();
        w.Edit("ed_apn")->setText(QStringLiteral("kestro.test"));
        QObject watching;
        QObject::connect(w.Find<QStatusBar>("StatusBar1"), &QStatusBar::messageChanged, &watching, [&](const QString& text) {
            // The unplug is timed from the moment the status says the frame is out; in the
            // 1200-baud row, 8800 ms lands after the frame and verdict (5.8 + 0.06 = 5.86 s) and
            // before the read-back reply ends (at least 11.66 s), so the port goes during the
            // read-back.
            if (text == QLatin1String("Set parameter...") && pullAfterFrameMs >= 0)
                QTimer::singleShot(pullAfterFrameMs, Qt::PreciseTimer, &watching, [&] { w.Sim().Signal(SIGUSR1); });
        });
        w.PressSet();
        // An exchange is over once the buttons it locks come back; a lost port leaves only the
        // disconnected set, and kHungAfterMs bounds the wait.
        QTRY_COMPARE_WITH_TIMEOUT(w.EnabledExchangeButtons(), connected ? ConnectedButtons() : DisconnectedButtons(),
                                  kHungAfterMs);
        QCOMPARE(w.Status(), status);
        QCOMPARE(Reason(w), reason);
        const QString label = w.Find<QLabel>("lb_baseline")->toolTip();
        QVERIFY2(label.endsWith(baselineEnd), qPrintable(label));
        QCOMPARE(LogLines(w).value(0).value(6), result);
    }

    // A refused Set leaves a reason; reading a file is a new action, and it must clear and hide
    // that reason.
    void aNewActionTakesTheReasonAway()
    {
        TWindowOnSim w({"--set-verdict", "0"});
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressGet();
        w.PressSet();
        QVERIFY(!Reason(w).isEmpty());
        const QString file = QDir(w.dir.Path()).filePath("unit.par");
        QVERIFY(WriteParamFile(file, SimFactoryRecord()));
        w.Press("SpeedButton2", file);
        QCOMPARE(w.Status(), QStringLiteral("Reading Parameter file has completed"));
        QCOMPARE(Reason(w), QString());
        QVERIFY(!w.Find<QLabel>("lb_reason")->isVisible());
    }

    void cancelAndEscWaitForTheVerdictOnceTheRecordIsOnItsWay()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressGet();
        auto* cancel = w.Find<QPushButton>("bt_cancel");
        bool heldAtFrame = false;
        QString tip;
        QObject watching;
        QObject::connect(w.Find<QStatusBar>("StatusBar1"), &QStatusBar::messageChanged, &watching, [&](const QString& text) {
            if (text != QLatin1String("Set parameter..."))
                return;
            // Once the frame is out, Cancel must be visible but disabled, with the tip below; the
            // click and Esc that follow then change nothing, the Set completes and is logged
            // verified, and afterwards Cancel is hidden and enabled again.
            heldAtFrame = cancel->isVisible() && !cancel->isEnabled();
            tip = cancel->toolTip();
            // Neither reaches the Set now.
            cancel->click();
            QTest::keyClick(&w.Window(), Qt::Key_Escape);
        });
        w.PressSet();
        QVERIFY(heldAtFrame);
        QCOMPARE(tip, QStringLiteral("The record is on its way; the unit's verdict follows"));
        QCOMPARE(w.Status(), QStringLiteral("Set parameter success"));
        QCOMPARE(LogLines(w).value(0).value(6), QStringLiteral("verified"));
        QVERIFY(!cancel->isVisible());
        QVERIFY(cancel->isEnabled());
    }

    void aCloseDuringASetWaitsForItsOutcome_data()
    {
        QTest::addColumn<int>("closes");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("result");
        // The unit stores the record and never answers: reading back shows it stored.
        QTest::newRow("once: closes when the Set has ended") << 1 << "Set parameter success" << "verified";
        // Twice: the second close goes through without waiting, so the outcome is never read and
        // stays unknown, reported as a timeout.
        QTest::newRow("twice: closes at once") << 2 << "Set parameter failed cause by timeout" << "unknown";
    }
    void aCloseDuringASetWaitsForItsOutcome()
    {
        QFETCH(int, closes);
        QFETCH(QString, status);
        QFETCH(QString, result);
        TWindowOnSim w({"--no-verdict"});
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressGet();
        w.Edit("ed_apn")->setText(QStringLiteral("kestro.test"));
        bool openAfterFirstClose = false;
        QObject watching;
        QObject::connect(w.Find<QStatusBar>("StatusBar1"), &QStatusBar::messageChanged, &watching, [&](const QString& text) {
            if (text != QLatin1String("Set parameter..."))
                return;
            // Once the frame is out, while the verdict is awaited.
            QTimer::singleShot(0, &watching, [&] {
                w.Window().close();
                // The first close does not end the window while the Set runs, so it is still
                // visible here.
                openAfterFirstClose = w.Window().isVisible();
                if (closes == 2)
                    w.Window().close();
            });
        });
        w.PressSet();
        QVERIFY(openAfterFirstClose);
        QVERIFY(!w.Window().isVisible());
        // Closing during a Set asks no question.
        QVERIFY(w.questions.isEmpty());
        QCOMPARE(w.Status(), status);
        QCOMPARE(LogLines(w).value(0).value(6), result);
    }

    void getAndReadFromFileAskBeforeReplacingUnsentChanges()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressGet();
        const QString file = QDir(w.dir.Path()).filePath("unit.par");
        QVERIFY(WriteParamFile(file, SimFactoryRecord()));
        w.Edit("ed_apn")->setText(QStringLiteral("kestro.test"));
        // With an unsent edit, Get and Read from file each ask before replacing it; answering no
        // keeps the edit, and the later yes lets Get put back the unit's apn, cmnet.
        w.answer = false;
        w.PressGet();
        w.Press("SpeedButton2", file);
        QCOMPARE(w.questions.size(), 2);
        QVERIFY2(w.questions[0].endsWith(QStringLiteral("have not been set or saved. Replace them with the unit's values?")),
                 qPrintable(w.questions[0]));
        QVERIFY2(w.questions[1].endsWith(QStringLiteral("have not been set or saved. Replace them with the file's values?")),
                 qPrintable(w.questions[1]));
        QCOMPARE(w.Edit("ed_apn")->text(), QStringLiteral("kestro.test"));
        w.answer = true;
        w.PressGet();
        QCOMPARE(w.Edit("ed_apn")->text(), QStringLiteral("cmnet"));
        // The third question is the accepted Get's: each Get over unsent changes asks again.
        QCOMPARE(w.questions.size(), 3);
    }

    // The verify box starts checked; unchecked, the Set is logged "accepted" rather than
    // "verified", and the unchecked state is restored in a new window.
    void theVerifyBoxIsRememberedAndASetWithoutItIsNotReadBack()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        auto* verify = w.Find<QCheckBox>("ck_verify");
        QVERIFY(verify->isChecked());
        verify->setChecked(false);
        w.PressConnect();
        w.PressGet();
        w.PressSet();
        QCOMPARE(w.Status(), QStringLiteral("Set parameter success"));
        QCOMPARE(LogLines(w).value(0).value(6), QStringLiteral("accepted"));
        w.Window().close();
        // NewWindow points the fresh window at the same sim.
        w.NewWindow();
        QVERIFY(!w.Find<QCheckBox>("ck_verify")->isChecked());
    }

    void aConversionErrorEndsTheSetWithItsProgressAndCancel()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        // An empty port field cannot be turned into the record, so the Set stops before any
        // exchange: one error, the status back to connected, no progress bar or Cancel left
        // showing, and no log written.
        w.Edit("ed_port1")->setText(QString());
        w.PressSet();
        QCOMPARE(w.Errors().size(), 1);
        QCOMPARE(w.Status(), QStringLiteral("Connected DTU"));
        QVERIFY(!w.Find<QPushButton>("bt_cancel")->isVisible());
        QVERIFY(!w.Find<QProgressBar>("pb_transfer")->isVisible());
        QVERIFY(!QFile::exists(QDir(w.dir.Path()).filePath("kestro-log.csv")));
    }
};

QTEST_MAIN(SetJournalTest)
#include "SetJournalTest.moc"
