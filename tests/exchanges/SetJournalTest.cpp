// What a Set leaves behind, through the real window against kestro-sim: the
// backup of what the unit held, written before the set frame goes out, and
// one line in kestro-log.csv per Set; and the baseline a Get gives.
#include "WindowOnSim.h"

#include "params/ParamFile.h"
#include "params/SetLog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QStatusBar>

namespace {

const QByteArray kSetFrameHead = QByteArray::fromHex("AA04B802");

QStringList Backups(TWindowOnSim& w)
{
    return QDir(QDir(w.dir.Path()).filePath("backups")).entryList(QDir::Files, QDir::Name);
}

// The log's lines without the header (none of these values needs quoting).
QList<QStringList> LogLines(TWindowOnSim& w)
{
    QFile file(QDir(w.dir.Path()).filePath("kestro-log.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    [&] { QCOMPARE(lines.first() + '\n', SetLogHeader()); }();
    QList<QStringList> rows;
    for (const QByteArray& line : lines.mid(1))
        if (!line.isEmpty())
            rows << QString::fromUtf8(line.chopped(1)).split(QLatin1Char(','));
    return rows;
}

} // namespace

class SetJournalTest : public QObject {
    Q_OBJECT

private slots:
    void getGivesTheBaselineAndSetBacksUpWhatTheUnitHeld_data()
    {
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("status");
        QTest::newRow("accepted") << "1" << "Set parameter success";
        QTest::newRow("refused") << "0" << "Set parameter failed cause by device checksum";
    }
    void getGivesTheBaselineAndSetBacksUpWhatTheUnitHeld()
    {
        QFETCH(QString, verdict);
        QFETCH(QString, status);
        TWindowOnSim w({"--set-verdict", verdict});
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressGet();
        QCOMPARE(w.Status(), QStringLiteral("Get parameter success"));
        auto* label = w.Find<QLabel>("lb_baseline");
        const QRegularExpression unit(QStringLiteral("^unit SN KS20260001234 on %1, \\d\\d:\\d\\d — no changes$")
                                          .arg(QRegularExpression::escape(w.Sim().PortPath())));
        QVERIFY2(unit.match(label->text()).hasMatch(), qPrintable(label->text()));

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
        QCOMPARE(backupsWhenFrameWasOut, 1);
        QVERIFY(w.Received(18 + 696).mid(18).startsWith(kSetFrameHead));
        QVERIFY(w.Errors().isEmpty());

        const QStringList backups = Backups(w);
        QCOMPARE(backups.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^KS20260001234-\\d{8}-\\d{6}\\.par$")).match(backups[0]).hasMatch(),
                 qPrintable(backups[0]));
        const auto held = ReadParamFile(QDir(w.dir.Path()).filePath("backups/" + backups[0]));
        QVERIFY(held.Ok());
        QCOMPARE(RecordToBytes(held.Value()), RecordToBytes(SimFactoryRecord()));

        const QList<QStringList> log = LogLines(w);
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].mid(1), (QStringList{"window", w.Sim().PortPath(), "KS20260001234", "V2.6.3", status, "",
                                             "backups/" + backups[0], "apn: cmnet -> kestro.test"}));
        QVERIFY(QDateTime::fromString(log[0][0], Qt::ISODate).isValid());

        // An accepted record is what the unit holds from now on; a refused one changed nothing.
        const bool accepted = verdict == "1";
        QCOMPARE(label->text().endsWith(QStringLiteral(" — no changes")), accepted);
        QCOMPARE(label->text().endsWith(QStringLiteral(" — 1 change")), !accepted);
    }

    void aSetWithoutGetHasNoBackupAndSaysSo()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        {
            TSimPaused paused(w);
            w.PressSet();
        }
        QCOMPARE(w.Status(), QStringLiteral("Set parameter failed cause by timeout"));
        QVERIFY(Backups(w).isEmpty());
        const QList<QStringList> log = LogLines(w);
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].mid(1), (QStringList{"window", w.Sim().PortPath(), "", "V2.6.3",
                                             "Set parameter failed cause by timeout", "", "", ""}));
        QVERIFY(w.Find<QLabel>("lb_reason")->toolTip().endsWith(QStringLiteral("; no backup: no Get since Connect")));
    }

    void aBackupThatCannotBeWrittenStopsTheSet()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressGet();
        {
            QFile blocker(QDir(w.dir.Path()).filePath("backups"));  // a file where the folder goes
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        w.PressSet();
        QCOMPARE(w.Errors().size(), 1);
        QVERIFY2(w.Errors()[0].contains(QStringLiteral("could not be backed up")) &&
                     w.Errors()[0].endsWith(QStringLiteral("Nothing was sent.")),
                 qPrintable(w.Errors()[0]));
        QCOMPARE(w.Status(), QStringLiteral("Get parameter success"));
        // The switch command and the two get requests, and nothing after them.
        QVERIFY(!w.Received(18 + 696, 300).contains(kSetFrameHead));
        QVERIFY(!QFile::exists(QDir(w.dir.Path()).filePath("kestro-log.csv")));
    }
};

QTEST_MAIN(SetJournalTest)
#include "SetJournalTest.moc"
