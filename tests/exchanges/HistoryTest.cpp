// History and Compare after a Set, through the real window against
// kestro-sim: the unit's backups and log lines newest first, a backup
// compared and restored into the window and set onto the unit again, the
// unit's Gets and Sets in the inventory with a stored record restored, and
// after a Set the unit stored otherwise, the record sent against the one
// read back.
#include "PostgresProcess.h"
#include "WindowOnSim.h"

#include "ui/changes/ChangeMarks.h"
#include "ui/changes/ChangeTracker.h"
#include "ui/changes/CompareDialog.h"
#include "ui/changes/HistoryDialog.h"

#include "params/ParamFile.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

std::vector<std::string> Names(const std::vector<const TFieldInfo*>& fields)
{
    std::vector<std::string> names;
    for (const TFieldInfo* field : fields)
        names.push_back(field->name);
    return names;
}

// The fields the window marks as changed, once the marks have followed.
std::vector<std::string> Marked(TWindowOnSim& w)
{
    QCoreApplication::processEvents();
    std::vector<std::string> marked;
    for (const TFieldInfo* field : ShownFields(TFieldBlock::ParamRecord))
        if (w.Window().ChangeMarks().IsMarked(*field))
            marked.push_back(field->name);
    return marked;
}

QStringList Column(QTableWidget* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

QStringList Headers(QTableWidget* table)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << table->horizontalHeaderItem(column)->text();
    return texts;
}

TParamRecord ReadBackup(const TBackupListing& backup)
{
    const auto read = ReadParamFile(backup.Path);
    [&] { QVERIFY2(read.Ok(), qPrintable(backup.Path)); }();
    return read.Ok() ? read.Value() : TParamRecord{};
}

// History opened from the operate bar.
THistoryDialog* OpenHistory(TWindowOnSim& w)
{
    w.Press("bt_history");
    return w.Window().findChild<THistoryDialog*>(QStringLiteral("HistoryDialog"));
}

// A choice made in History: its button, then what the window does with it.
void Choose(THistoryDialog* history, int backup, const char* button)
{
    history->ChooseBackup(backup);
    history->findChild<QPushButton*>(QLatin1String(button))->click();
    QCoreApplication::processEvents();
}

TCompareDialog* OpenedCompare(TWindowOnSim& w)
{
    const QList<TCompareDialog*> open = w.Window().findChildren<TCompareDialog*>(QStringLiteral("CompareDialog"));
    for (TCompareDialog* dialog : open)
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

class HistoryTest : public QObject {
    Q_OBJECT

private slots:
    void historyListsTheUnitsBackupsAndRestoresOne()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressGet();
        w.Edit("ed_apn")->SetText(QStringLiteral("first.example"));
        w.Edit("ed_port1")->SetText(QStringLiteral("6001"));
        w.PressSet();
        QCOMPARE(w.Status(), QStringLiteral("Set parameter success"));
        w.Edit("ed_apn")->SetText(QStringLiteral("second.example"));
        w.PressSet();
        QCOMPARE(w.Status(), QStringLiteral("Set parameter success"));
        const TParamRecord afterSecond = w.Built();

        THistoryDialog* history = OpenHistory(w);
        QVERIFY(history);
        QCOMPARE(history->windowTitle(), QStringLiteral("History of SN KS20260001234"));
        QCOMPARE(history->History().Serial, QStringLiteral("KS20260001234"));
        // Newest first: the second Set's backup holds what the first one set.
        const std::vector<TBackupListing>& backups = history->History().Backups;
        QCOMPARE(backups.size(), std::size_t(2));
        QCOMPARE(GetText(ReadBackup(backups[0]), Field("apn")), QByteArray("first.example"));
        QCOMPARE(RecordToBytes(ReadBackup(backups[1])), RecordToBytes(SimFactoryRecord()));
        auto* files = history->findChild<QTableWidget*>(QStringLiteral("tw_history_backups"));
        QCOMPARE(Column(files, 1), (QStringList{backups[0].FileName, backups[1].FileName}));
        QCOMPARE(history->ChosenBackup(), 0);
        auto* log = history->findChild<QTableWidget*>(QStringLiteral("tw_history_log"));
        QCOMPARE(Column(log, 1), (QStringList{"verified", "verified"}));
        QCOMPARE(Column(log, 2), (QStringList{"apn: first.example -> second.example",
                                              "apn: cmnet -> first.example; center1_port: 51001 -> 6001"}));
        QCOMPARE(Column(log, 4), (QStringList{backups[0].FileName, backups[1].FileName}));
        // A log line chooses its backup.
        log->setCurrentCell(1, 0);
        QCOMPARE(history->ChosenBackup(), 1);
        QVERIFY(history->findChild<QPushButton*>(QStringLiteral("pb_history_compare_unit"))->isEnabled());

        // Restore: the backup's values in the window, the unit's as the baseline.
        const TParamRecord oldest = ReadBackup(backups[1]);
        Choose(history, 1, "pb_history_restore");
        QCOMPARE(w.FieldsDiffering(oldest), QStringList());
        QCOMPARE(Marked(w), Names(TChangeTracker::DifferingFields(afterSecond, oldest)));
        QCOMPARE(Marked(w), (std::vector<std::string>{"apn", "center1_port"}));
        QCOMPARE(w.Status(), QStringLiteral("Backup restored into the window: Set puts it on the unit"));

        // Compared with the window, the restored backup differs nowhere.
        history = OpenHistory(w);
        QCOMPARE(history->History().Backups.size(), std::size_t(2));
        Choose(history, 1, "pb_history_compare_window");
        TCompareDialog* compare = OpenedCompare(w);
        QVERIFY(compare);
        QVERIFY(compare->findChild<QRadioButton*>(QStringLiteral("rb_file_window"))->isChecked());
        QVERIFY(compare->Rows().empty());
        compare->close();

        // Set puts the backup back on the unit; a Get shows it there.
        w.PressSet();
        QCOMPARE(w.Status(), QStringLiteral("Set parameter success"));
        w.Edit("ed_apn")->SetText(QStringLiteral("typed"));
        w.answer = true;
        w.PressGet();
        QCOMPARE(w.FieldsDiffering(oldest), QStringList());
        QCOMPARE(RecordToBytes(w.Built()), RecordToBytes(oldest));

        // Compared with the unit: read by Get, then against the backup chosen.
        history = OpenHistory(w);
        QCOMPARE(history->History().Backups.size(), std::size_t(3));
        w.Edit("ed_apn")->SetText(QStringLiteral("typed"));
        w.answer = true;
        w.questions.clear();
        Choose(history, 1, "pb_history_compare_unit");   // the second Set's backup: first.example
        QCOMPARE(w.questions.size(), 1);
        QCOMPARE(w.Status(), QStringLiteral("Get parameter success"));
        QCOMPARE(w.Edit("ed_apn")->text(), QStringLiteral("cmnet"));
        compare = OpenedCompare(w);
        QVERIFY(compare);
        QVERIFY(compare->findChild<QRadioButton*>(QStringLiteral("rb_baseline_file"))->isChecked());
        QCOMPARE(Names(compare->Rows()), (std::vector<std::string>{"apn", "center1_port"}));
        compare->close();
    }

    void historyListsTheInventorysRowsAndRestoresAStoredRecord()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressGet();
        const TParamRecord got = w.Built();
        w.Edit("ed_apn")->SetText(QStringLiteral("stored.example"));
        w.PressSet();
        QCOMPARE(w.Status(), QStringLiteral("Set parameter success"));
        const TParamRecord sent = w.Built();

        THistoryDialog* history = OpenHistory(w);
        QVERIFY(history);
        // Newest first: the Set with the record sent, then the Get with the one read.
        const TInventoryRows& rows = history->InventoryRows();
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows[0].Record, RecordToBytes(sent));
        QCOMPARE(rows[1].Record, RecordToBytes(got));
        QCOMPARE(rows[0].Program, QStringLiteral("window"));
        QCOMPARE(rows[0].Serial, QStringLiteral("KS20260001234"));
        auto* table = history->findChild<QTableWidget*>(QStringLiteral("tw_history_inventory"));
        QCOMPARE(Headers(table), (QStringList{"Time", "Get or Set", "Result", "Changes", "PC", "Port"}));
        QCOMPARE(Column(table, 1), (QStringList{"Set", "Get"}));
        QCOMPARE(Column(table, 2), (QStringList{"verified", "read"}));
        QCOMPARE(Column(table, 3), (QStringList{"apn: cmnet -> stored.example", ""}));
        auto* restore = history->findChild<QPushButton*>(QStringLiteral("pb_history_restore_record"));
        QVERIFY(!restore->isEnabled());   // no row chosen yet

        // The Get's record back into the window, marked where the unit holds otherwise.
        table->selectRow(1);
        QVERIFY(restore->isEnabled());
        restore->click();
        QCoreApplication::processEvents();
        QCOMPARE(w.FieldsDiffering(got), QStringList());
        QCOMPARE(Marked(w), (std::vector<std::string>{"apn"}));
        QCOMPARE(w.Status(), QStringLiteral("Stored record restored into the window: Set puts it on the unit"));
    }

    // An inventory file that goes bad under the window: the Set succeeds,
    // and a box says once that its row was not written.
    void aRowNotWrittenIsSaidOnceAndTheSetSucceeds()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressGet();
        // History waits for the Get's row: the inventory is open and idle.
        THistoryDialog* history = OpenHistory(w);
        QVERIFY(history);
        QCOMPARE(history->InventoryRows().size(), std::size_t(1));
        history->close();
        QFile file(w.dir.File(QString::fromLatin1(kInventoryFileName)));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(QByteArray(8192, 'x')), qint64(8192));
        file.close();
        for (int set = 0; set < 2; ++set) {
            w.PressSet();
            QCOMPARE(w.Status(), QStringLiteral("Set parameter success"));
        }
        // History reads the rows once those made so far are in (or not).
        history = OpenHistory(w);
        QVERIFY(history);
        QCOMPARE(w.Errors().size(), 1);
        QVERIFY2(w.Errors().front().startsWith(QStringLiteral("The inventory row was not written: ")),
                 qPrintable(w.Errors().front()));
        QVERIFY(history->InventoryRows().empty());
        QVERIFY(history->findChild<QLabel*>(QStringLiteral("lb_history_inventory"))
                    ->text()
                    .startsWith(QStringLiteral("The inventory cannot be read: ")));
    }

    // [inventory] url= in kestro.ini chooses the inventory; one it cannot
    // use leaves every Set as it was, and a box says why once.
    void kestroIniChoosesTheInventory()
    {
        struct TCase {
            const char* url;
            const char* file;    // where the rows go; null: nowhere
            const char* error;   // the start of the one box; null: none
        };
        const TCase cases[] = {
            {"none", nullptr, nullptr},
            {"sqlite:bench.sqlite", "bench.sqlite", nullptr},
            {"postgresql://tech:secret@db.example.net/fleet", nullptr,
             "The inventory row was not written: kestro.ini, [inventory] url=postgresql://tech:secret@db.example.net/fleet: "
             "a password does not belong in the inventory's URL"},
        };
        for (const TCase& c : cases) {
            TWindowOnSim w;
            QVERIFY(w.Ready());
            QFile ini(w.dir.File(QStringLiteral("kestro.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(QByteArray("[inventory]\nurl=") + c.url + "\n");
            ini.close();
            w.NewWindow(TLinkOwner::Window);
            w.PressConnect();
            for (int set = 0; set < 2; ++set) {
                w.PressSet();
                QCOMPARE(w.Status(), QStringLiteral("Set parameter success"));
            }
            THistoryDialog* history = OpenHistory(w);
            QVERIFY(history);
            QCOMPARE(history->InventoryRows().size(), std::size_t(c.file ? 2 : 0));
            if (c.file)
                QVERIFY2(QFile::exists(w.dir.File(QLatin1String(c.file))), c.url);
            QCOMPARE(w.Errors().size(), c.error ? 1 : 0);
            if (c.error)
                QVERIFY2(w.Errors().front().startsWith(QLatin1String(c.error)), qPrintable(w.Errors().front()));
            history->close();
        }
    }

    // kestro.ini names a PostgreSQL inventory (a server started for the
    // test). Stopped, it gets no row: the row waits beside kestro.ini and the
    // box says so; the next window sends it once the server is back.
    void aSharedInventoryThatStopsGetsItsRowsOnceItIsBack()
    {
        TPostgresProcess server;
        QVERIFY2(server.Started(), qPrintable(server.Problem()));
        TWindowOnSim w;
        QVERIFY(w.Ready());
        QFile ini(w.dir.File(QStringLiteral("kestro.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(("[inventory]\nurl=" + server.Url() + "\n").toUtf8());
        ini.close();
        w.NewWindow(TLinkOwner::Window);
        w.PressConnect();
        w.PressGet();
        QVERIFY(server.Stop());
        w.PressSet();
        QCOMPARE(w.Status(), QStringLiteral("Set parameter success"));
        THistoryDialog* history = OpenHistory(w);
        QVERIFY(history);
        QCOMPARE(w.Errors().size(), 1);
        QVERIFY2(w.Errors().front().startsWith(QStringLiteral("The inventory cannot be reached (")), qPrintable(w.Errors().front()));
        QVERIFY2(w.Errors().front().contains(QStringLiteral("its rows wait in kestro-inventory.sqlite")), qPrintable(w.Errors().front()));
        QVERIFY(history->findChild<QLabel*>(QStringLiteral("lb_history_inventory"))
                    ->text()
                    .startsWith(QStringLiteral("The inventory cannot be read: ")));
        history->close();

        QVERIFY(server.Start());
        w.NewWindow(TLinkOwner::Window);
        w.PressConnect();
        w.PressGet();
        history = OpenHistory(w);
        QVERIFY(history);
        QCOMPARE(w.Errors().size(), 1);
        QStringList kinds;
        for (const TInventoryRow& row : history->InventoryRows())
            kinds << row.Kind;
        QCOMPARE(kinds, (QStringList{"get", "set", "get"}));
    }

    void compareWithUnitWaitsForAConnectedUnit()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressSet();
        QCOMPARE(w.Status(), QStringLiteral("Set parameter success"));
        for (const bool connected : {false, true}) {
            if (connected)
                w.PressConnect();
            else
                w.PressClose();
            THistoryDialog* history = OpenHistory(w);
            QVERIFY(history);
            history->ChooseBackup(0);
            auto* compareUnit = history->findChild<QPushButton*>(QStringLiteral("pb_history_compare_unit"));
            QVERIFY(history->findChild<QPushButton*>(QStringLiteral("pb_history_compare_window"))->isEnabled());
            QCOMPARE(compareUnit->isEnabled(), connected);
            QCOMPARE(compareUnit->toolTip() == QStringLiteral("Connect to the unit first"), !connected);
            history->close();
            delete history;
        }
    }

    void historyOfNoKnownUnitListsNothing()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        THistoryDialog* history = OpenHistory(w);
        QVERIFY(history);
        QVERIFY(history->History().Serial.isEmpty());
        QVERIFY(history->History().Backups.empty());
        QCOMPARE(history->ChosenBackup(), -1);
        for (const char* name :
             {"pb_history_compare_window", "pb_history_compare_unit", "pb_history_restore", "pb_history_restore_record"})
            QVERIFY2(!history->findChild<QPushButton*>(QLatin1String(name))->isEnabled(), name);
        history->close();
    }

    void compareShowsSentAgainstReadBackUntilTheNextBaseline()
    {
        TWindowOnSim w({"--store-other"});
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressGet();
        w.Edit("edPingIvl")->SetText(QStringLiteral("5"));
        w.PressSet();
        QCOMPARE(w.Status(), QStringLiteral("Set parameter failed cause by read-back"));
        // The record read back is the baseline: the window still shows what was sent.
        QCOMPARE(GetUnsigned(w.Window().Changes().Baseline(), Field("ping_interval")), 6u);
        QCOMPARE(Marked(w), std::vector<std::string>{"ping_interval"});

        w.Press("sb_compare");
        TCompareDialog* compare = OpenedCompare(w);
        QVERIFY(compare);
        QVERIFY(compare->findChild<QRadioButton*>(QStringLiteral("rb_sent_readback"))->isChecked());
        auto* table = compare->findChild<QTableWidget*>(QStringLiteral("tw_compare"));
        QCOMPARE(Headers(table).mid(2, 2), (QStringList{"Sent", "Read back"}));
        QCOMPARE(Names(compare->Rows()), std::vector<std::string>{"ping_interval"});
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("5"));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("6"));
        QVERIFY(!compare->findChild<QPushButton*>(QStringLiteral("pb_revert_all"))->isEnabled());
        // Typing changes the window, not what was sent.
        w.Edit("ed_apn")->SetText(QStringLiteral("typed"));
        w.Window().Changes().CompareNow();
        QCOMPARE(Names(compare->Rows()), std::vector<std::string>{"ping_interval"});

        // A Get is the next baseline: the pair is gone, from the open dialog too.
        w.answer = true;
        w.PressGet();
        QVERIFY(!w.Window().Changes().Sent());
        QVERIFY(compare->findChild<QRadioButton*>(QStringLiteral("rb_baseline_window"))->isChecked());
        QVERIFY(!compare->findChild<QRadioButton*>(QStringLiteral("rb_sent_readback"))->isEnabled());
        QCOMPARE(Headers(table).mid(2, 2), (QStringList{"Baseline", "Window"}));
        compare->close();
        w.Press("sb_compare");
        QVERIFY(OpenedCompare(w)->findChild<QRadioButton*>(QStringLiteral("rb_baseline_window"))->isChecked());
    }
};

QTEST_MAIN(HistoryTest)
#include "HistoryTest.moc"
