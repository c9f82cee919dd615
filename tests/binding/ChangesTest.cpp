// The baseline, the marks of changed fields, Compare, the close question and
// the check of a file before it is read, on the real window.
#include "BindingSupport.h"

#include "ui/changes/ChangeMarks.h"
#include "ui/changes/ChangeTracker.h"
#include "ui/changes/CompareDialog.h"

#include "params/FactoryDefaults.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// Reads the window's status line, where Read and Save report how they ended; the tests compare it
// with exact texts.
QString Status(const TWindowDriver& f)
{
    return f.Window().StatusText();
}

void WriteRecord(const QString& path, const TParamRecord& record)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // RecordToBytes gives 690 bytes for a record, so anything short of exactly that fails here
    // rather than in the test that reads the file later.
    QCOMPARE(file.write(RecordToBytes(record)), qint64(690));
}

// A record a technician might keep: the factory values with a few of its own.
TParamRecord UnitRecord()
{
    // Starts from the factory values so that only the fields set below differ from them; pressing
    // Default later marks fields against this record.
    TParamRecord record = FactoryDefaultRecord();
    SetText(record, Field("apn"), "fleet.example");
    SetText(record, Field("ppp_password"), "s3cret");
    SetText(record, Field("device_id"), "DTU-0042");
    SetUnsigned(record, Field("center1_port"), 5000);
    SetUnsigned(record, Field("work_mode"), 1);
    SetFlag(record, Field("heart_enable"), true);
    // Two pattern bytes, shown by Compare as "01 02" in the heart_len row and by the memo as "01
    // 02 " with a trailing space.
    SetPattern(record, Field("heart_data"), QByteArray("\x01\x02", 2));
    return record;
}

// Keeps the order of the fields it is given, so comparing two name lists also checks that both
// sides list the fields in the same order.
std::vector<std::string> Names(const std::vector<const TFieldInfo*>& fields)
{
    std::vector<std::string> names;
    for (const TFieldInfo* field : fields)
        names.push_back(field->name);
    return names;
}

} // namespace

// Each test gets a new window from init that cleanup destroys; the helpers read the baseline
// label, the marked fields and the tabs that carry a mark icon.
class ChangesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowDriver> f;

    TChangeTracker& Changes() const { return f->Window().Changes(); }
    // Reads "no baseline", or "file NAME — no changes", "— 1 change" or "— N changes", as the
    // tests below expect.
    QString Label() const { return f->Find<QLabel>("lb_baseline")->text(); }
    // The marks follow once the window is back in its event loop.
    std::vector<std::string> Marked() const
    {
        // Pending events run first so that the marks reflect the last edit before they are read.
        QCoreApplication::processEvents();
        std::vector<std::string> marked;
        // Walks the shown fields in field order, so the result lists marked names in that order
        // whatever order they were edited in.
        for (const TFieldInfo* field : ShownFields(TFieldBlock::ParamRecord))
            if (f->Window().ChangeMarks().IsMarked(*field))
                marked.push_back(field->name);
        return marked;
    }
    // A page counts as marked while its tab carries an icon; pages come in tab order, one entry
    // per page however many of its fields changed.
    QStringList MarkedPages() const
    {
        QCoreApplication::processEvents();
        QStringList pages;
        auto* tabs = f->Find<QTabWidget>("PageControl2");
        for (int page = 0; page < tabs->count(); ++page)
            if (!tabs->tabIcon(page).isNull())
                pages << tabs->tabText(page);
        return pages;
    }
    // The record is written to the test folder first, then Read is pressed with the driver giving
    // that path to the file dialog; status and questions are left to the caller.
    void ReadFile(const QString& name, const TParamRecord& record)
    {
        WriteRecord(f->dir.File(name), record);
        f->Press("SpeedButton2", f->dir.File(name));
    }
    // Clicks the Compare button, then looks the dialog up by object name; the caller checks the
    // result, which is null if nothing of that name exists.
    TCompareDialog* OpenCompare()
    {
        f->Find<QToolButton>("sb_compare")->click();
        return f->Find<TCompareDialog>("CompareDialog");
    }

private slots:
    // The window must be shown and active before a test starts, since some tests send key clicks
    // and check focus.
    void init()
    {
        f = std::make_unique<TWindowDriver>();
        QVERIFY(f->ShowActive());
    }

    // Destroys the window after each test, so no marks or baseline carry over into the next one.
    void cleanup() { f.reset(); }

public:
    // A fresh window; the old one goes first.
    void Restart()
    {
        f.reset();
        // Builds the new window the same way each test's own window is built.
        init();
    }

private slots:
    // Read and Save both set the baseline; Default changes the window's fields against whichever
    // baseline is current.
    void readSaveAndDefaultMoveTheBaseline()
    {
        QCOMPARE(Label(), QStringLiteral("no baseline"));
        QVERIFY(Marked().empty());

        ReadFile(QStringLiteral("unit7.par"), UnitRecord());
        QCOMPARE(Status(*f), QStringLiteral("Reading Parameter file has completed"));
        QCOMPARE(Label(), QStringLiteral("file unit7.par — no changes"));
        QVERIFY(Marked().empty());

        // Default is a change, not a baseline.
        f->Find<QToolButton>("sb_default")->click();
        // device_id, set in UnitRecord, is not expected; heart_len is, and it is the name under
        // which the pattern's changes show, as Compare's rows below also show.
        const std::vector<std::string> fromDefault = {"apn", "ppp_password", "center1_port", "heart_len", "work_mode",
                                                      "heart_enable"};
        std::vector<std::string> marked = Marked();
        // Both lists are sorted because Marked returns field order and this list is written in
        // another order.
        std::sort(marked.begin(), marked.end());
        std::vector<std::string> expected = fromDefault;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(marked, expected);
        QCOMPARE(Label(), QStringLiteral("file unit7.par — 6 changes"));
        // The six marked fields lie on four pages, each named once.
        QCOMPARE(MarkedPages(), (QStringList{"Network", "Connection", "Protocal", "Work mode"}));

        // After the save the saved file is the baseline, so the same window content no longer
        // differs from it.
        f->Press("SpeedButton1", f->dir.File(QStringLiteral("defaults.par")));
        QCOMPARE(Status(*f), QStringLiteral("Current parameter has saved to file"));
        QCOMPARE(Label(), QStringLiteral("file defaults.par — no changes"));
        QVERIFY(Marked().empty());
        QVERIFY(MarkedPages().isEmpty());
    }

    void marksFollowTypingChoicesAndHiddenOrDisabledFields()
    {
        ReadFile(QStringLiteral("unit.par"), UnitRecord());
        TEdit* apn = f->Edit("ed_apn");
        apn->setFocus();
        // With the cursor at the end, the typed x is appended to the file's text.
        apn->setCursorPosition(apn->text().size());
        QTest::keyClicks(apn, QStringLiteral("x"));
        QCOMPARE(Marked(), std::vector<std::string>{"apn"});
        QCOMPARE(MarkedPages(), QStringList{"Network"});
        // One change takes the singular; six above took "changes".
        QCOMPARE(Label(), QStringLiteral("file unit.par — 1 change"));
        // The mark is the field's caption label: marking gives it a style sheet and a bold font,
        // and unmarking removes both.
        QWidget* mark = f->Window().ChangeMarks().MarkOf(Field("apn"));
        QCOMPARE(mark->objectName().isEmpty(), false);
        QVERIFY(qobject_cast<QLabel*>(mark));
        QCOMPARE(static_cast<QLabel*>(mark)->text(), QStringLiteral("APN"));
        QVERIFY(!mark->styleSheet().isEmpty());
        QVERIFY(mark->font().bold());

        // Deleting the x restores the file's text, so the mark goes: marks compare values with the
        // baseline, not whether an edit was made.
        QTest::keyClick(apn, Qt::Key_Backspace);
        QVERIFY(Marked().empty());
        QVERIFY(mark->styleSheet().isEmpty());
        QVERIFY(!mark->font().bold());
        QCOMPARE(Label(), QStringLiteral("file unit.par — no changes"));

        // WAKEUP hides the reconnect interval; ONLINE hides the idle interval.
        f->ChooseItem("cb_workmode", 0);
        // The file has work_mode 1, shown at index 1, so choosing index 0 marks only work_mode.
        QCOMPARE(Marked(), std::vector<std::string>{"work_mode"});
        // A field counts even while hidden: the idle interval set here is marked below.
        QVERIFY(f->Edit("ed_idletime")->isHidden());
        f->Edit("ed_idletime")->SetText(QStringLiteral("600"));
        QVERIFY(!f->Check("cb_insert_enable")->isChecked());
        QVERIFY(!f->Edit("ed_insert_pos")->isEnabled());
        // The same holds for a disabled field: id_insert_pos is marked after 7 is typed into its
        // disabled edit.
        f->Edit("ed_insert_pos")->SetText(QStringLiteral("7"));
        // Listed in field order, as Marked walks the fields, not in the order they were edited.
        QCOMPARE(Marked(), (std::vector<std::string>{"id_insert_pos", "work_mode", "idle_interval"}));

        // A pattern counts only while its box is ticked: unticked, its memo may hold anything.
        f->Memo("m_heart")->SetText(QStringLiteral("01 03"));
        // A changed memo marks heart_len, the name the pattern is tracked under.
        QVERIFY(Marked() == (std::vector<std::string>{"id_insert_pos", "heart_len", "work_mode", "idle_interval"}));
        f->Check("ck_enable_heart")->setChecked(false);
        // Unticking adds heart_enable; heart_len stays in the list beside it.
        QVERIFY(Marked() == (std::vector<std::string>{"id_insert_pos", "heart_enable", "heart_len", "work_mode", "idle_interval"}));
    }

    void aFieldThatCannotBeBuiltCountsAsChanged_data()
    {
        QTest::addColumn<int>("baseline");
        QTest::newRow("baseline 40002") << 40002;
        // An empty field builds nothing, not 0: it is a change against 0 too.
        QTest::newRow("baseline 0") << 0;
    }
    // Emptying the port edit leaves a field that cannot be built; it is marked and listed as
    // unsent, and typing the baseline's number back clears both.
    void aFieldThatCannotBeBuiltCountsAsChanged()
    {
        QFETCH(int, baseline);
        TParamRecord unit = UnitRecord();
        SetUnsigned(unit, Field("center2_port"), static_cast<std::uint32_t>(baseline));
        ReadFile(QStringLiteral("unit.par"), unit);
        QVERIFY(Marked().empty());
        f->Edit("ed_port2")->SetText(QString());
        QCOMPARE(Marked(), std::vector<std::string>{"center2_port"});
        // The tracker's own list of unsent changes agrees with the mark.
        QVERIFY(!Changes().UnsentChanges().empty());
        f->Edit("ed_port2")->SetText(QString::number(baseline));
        QVERIFY(Marked().empty());
    }

    void compareListsExactlyTheChangedFieldsAndReverts()
    {
        const TParamRecord unit = UnitRecord();
        ReadFile(QStringLiteral("unit.par"), unit);
        // A comma and quotes in the text check that Compare shows the value exactly as typed.
        f->Edit("ed_apn")->SetText(QStringLiteral("other, \"apn\""));
        f->Edit("ed_port1")->SetText(QStringLiteral("6000"));
        f->ChooseItem("cb_workmode", 2);
        f->Memo("m_heart")->SetText(QStringLiteral("AA"));
        f->Edit("ed_pw")->SetText(QStringLiteral("changed"));

        TCompareDialog* compare = OpenCompare();
        QVERIFY(compare);
        // The dialog's rows and the tracker's ChangedFields name the same fields in the same
        // order.
        QCOMPARE(Names(compare->Rows()), Names(Changes().ChangedFields()));
        // ONLY SMS ticks the SMS box: a change the rule made counts as well.
        QCOMPARE(Names(compare->Rows()), (std::vector<std::string>{"work_mode", "apn", "ppp_password", "center1_port",
                                                                  "heart_len", "sms_retransmit"}));
        auto* table = compare->findChild<QTableWidget*>(QStringLiteral("tw_compare"));
        // The four columns of a row: caption with its page, field name, the baseline's value and
        // the window's value.
        const auto rowTexts = [table](int row) {
            QStringList texts;
            for (int column = 0; column < 4; ++column)
                texts << table->item(row, column)->text();
            return texts;
        };
        // List fields show their item texts: WAKEUP for the file's value and ONLY SMS for index 2.
        QCOMPARE(rowTexts(0), (QStringList{"Mode select (Work mode)", "work_mode", "WAKEUP", "ONLY SMS"}));
        QCOMPARE(rowTexts(1), (QStringList{"APN (Network)", "apn", "fleet.example", "other, \"apn\""}));
        // While the window hides the password, both sides of its row show asterisks.
        QCOMPARE(rowTexts(2), (QStringList{"User pwd (Network)", "ppp_password", "********", "********"}));
        QCOMPARE(rowTexts(4), (QStringList{"Custom heartbeat package (Protocal)", "heart_len", "01 02", "AA"}));
        // Flags show as "ticked" or "unticked".
        QCOMPARE(rowTexts(5), (QStringList{"Allow to retransmit the SMS (Work mode)", "sms_retransmit", "unticked", "ticked"}));

        // Revealed in the window, the secret shows in Compare too.
        f->Check("ed_pwShow")->setChecked(true);
        // The table is filled again with the same sides before it is checked, so the revealed
        // password is shown.
        compare->CompareSides(TCompareDialog::TSides::BaselineAndWindow);
        QCOMPARE(rowTexts(2), (QStringList{"User pwd (Network)", "ppp_password", "s3cret", "changed"}));

        // Each row's revert button is named pb_revert_ followed by the field name; reverting apn
        // puts back the file's text and drops that row.
        compare->findChild<QPushButton*>(QStringLiteral("pb_revert_apn"))->click();
        QCOMPARE(f->Edit("ed_apn")->text(), QStringLiteral("fleet.example"));
        QCOMPARE(Names(compare->Rows()), (std::vector<std::string>{"work_mode", "ppp_password", "center1_port", "heart_len", "sms_retransmit"}));

        // The work mode's rule runs as on the technician's choice: WAKEUP shows the idle interval.
        compare->findChild<QPushButton*>(QStringLiteral("pb_revert_work_mode"))->click();
        // Reverting sets back index 1, the file's work mode.
        QCOMPARE(f->List("cb_workmode")->currentIndex(), 1);
        QVERIFY(!f->Edit("ed_idletime")->isHidden());

        // Revert all empties both the row list and the table; the built record then matches the
        // file byte for byte, sms_retransmit included.
        compare->findChild<QPushButton*>(QStringLiteral("pb_revert_all"))->click();
        QVERIFY(compare->Rows().empty());
        QCOMPARE(table->rowCount(), 0);
        // A byte comparison covers every field, including those no mark or row showed.
        QCOMPARE(Bytes(f->Built()), Bytes(unit));
        QVERIFY(Marked().empty());
        compare->close();
    }

    void revertingOnePatternRowTicksItsBoxAgain()
    {
        const TParamRecord unit = UnitRecord();   // heart_enable ticked, heart_data 01 02
        ReadFile(QStringLiteral("unit.par"), unit);
        // Unticked and emptied, the pattern gives two rows: heart_enable and heart_len.
        f->Check("ck_enable_heart")->setChecked(false);
        f->Memo("m_heart")->SetText(QString());

        TCompareDialog* compare = OpenCompare();
        QCOMPARE(Names(compare->Rows()), (std::vector<std::string>{"heart_enable", "heart_len"}));
        // Reverting only the pattern row also ticks the box again, so heart_enable's row goes with
        // it.
        compare->findChild<QPushButton*>(QStringLiteral("pb_revert_heart_len"))->click();
        QVERIFY(f->Check("ck_enable_heart")->isChecked());
        // The memo shows each pattern byte followed by a space.
        QCOMPARE(f->Memo("m_heart")->Text(), QStringLiteral("01 02 "));
        QVERIFY(compare->Rows().empty());
        QVERIFY(Marked().empty());
        // An empty note means everything that was asked for was reverted.
        QCOMPARE(compare->RevertNote(), QString());
        compare->close();
    }

    void revertAllSaysWhatItCouldNotRevert()
    {
        TParamRecord odd = UnitRecord();
        SetUnsigned(odd, Field("baud_rate"), 14400);   // no item of the list
        SetUnsigned(odd, Field("work_mode"), 7);
        f->answer = true;                              // read it although the window cannot hold all of it
        ReadFile(QStringLiteral("odd.par"), odd);
        f->Edit("ed_apn")->SetText(QStringLiteral("typed"));

        TCompareDialog* compare = OpenCompare();
        // work_mode and baud_rate are rows before any edit, since the window cannot hold the
        // file's values; the typed apn is the third row.
        QCOMPARE(Names(compare->Rows()), (std::vector<std::string>{"work_mode", "baud_rate", "apn"}));
        auto* note = compare->findChild<QLabel*>(QStringLiteral("lb_revert_note"));
        // The note stays hidden until a revert fails.
        QVERIFY(note->isHidden());
        compare->findChild<QPushButton*>(QStringLiteral("pb_revert_all"))->click();
        // What it could revert it did; the rest stays, and the dialog says why.
        QCOMPARE(f->Edit("ed_apn")->text(), QStringLiteral("fleet.example"));
        QCOMPARE(Names(compare->Rows()), (std::vector<std::string>{"work_mode", "baud_rate"}));
        QVERIFY(!note->isHidden());
        // Each field the window could not take back is named by caption and page together with the
        // value it refused; the names are joined by semicolons and end with a full stop.
        QCOMPARE(note->text(), QStringLiteral("Not reverted: Mode select (Work mode) (the window cannot hold 7); "
                                              "Baud rate (Serial) (the window cannot hold 14400)."));

        // One row the same way; a row that reverts clears the note.
        compare->RevertRow(0);
        // Row 0 is work_mode; reverting it alone fails again, and the note now names only that
        // field.
        QCOMPARE(note->text(), QStringLiteral("Not reverted: Mode select (Work mode) (the window cannot hold 7)."));
        f->Edit("ed_port1")->SetText(QStringLiteral("6000"));
        // CompareNow makes the open dialog take up the new window edit, which becomes the third
        // row.
        Changes().CompareNow();
        QCOMPARE(Names(compare->Rows()), (std::vector<std::string>{"work_mode", "baud_rate", "center1_port"}));
        // Row 2 reverts, and a revert that succeeds hides the note, although work_mode and
        // baud_rate are still listed.
        compare->RevertRow(2);
        QVERIFY(note->isHidden());
        compare->close();
    }

    // A mark taken away leaves the caption as it was before, in the window's font.
    void aCaptionUnmarkedLooksAsBefore()
    {
        ReadFile(QStringLiteral("unit.par"), UnitRecord());
        QWidget* caption = f->Window().ChangeMarks().MarkOf(Field("apn"));
        // Taken before any mark, so the check compares with the caption as it was first laid out.
        const QFont before = caption->font();
        const QString apn = f->Edit("ed_apn")->text();
        f->Edit("ed_apn")->SetText(QStringLiteral("typed"));
        QCOMPARE(Marked(), std::vector<std::string>{"apn"});
        // QFontInfo checks the font as it is resolved, not only the bold property set on it.
        QVERIFY(QFontInfo(caption->font()).bold());
        f->Edit("ed_apn")->SetText(apn);
        QCOMPARE(Marked(), std::vector<std::string>{});
        // Checked both as a QFont and by resolved pixel size, so unmarking must not leave behind a
        // font of another size.
        QCOMPARE(caption->font(), before);
        QCOMPARE(QFontInfo(caption->font()).pixelSize(), QFontInfo(before).pixelSize());
    }

    // An empty table says why: nothing to compare yet, or no differences;
    // its columns are named either way.
    void anEmptyCompareSaysWhy()
    {
        // The first pass has no file read, so there is nothing to compare; the second reads one
        // with no edits, so there are no differences.
        for (const bool baseline : {false, true}) {
            if (baseline)
                ReadFile(QStringLiteral("unit.par"), UnitRecord());
            TCompareDialog* compare = OpenCompare();
            QVERIFY(compare);
            auto* table = compare->findChild<QTableWidget*>(QStringLiteral("tw_compare"));
            QCOMPARE(table->rowCount(), 0);
            QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Field"));
            QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("Window"));
            auto* note = compare->findChild<QLabel*>(QStringLiteral("lb_compare_empty"));
            QVERIFY(note->isVisibleTo(compare));
            QVERIFY2(baseline ? note->text() == QStringLiteral("No differences")
                              : note->text().startsWith(QStringLiteral("Nothing to compare yet")),
                     qPrintable(note->text()));
            compare->close();
            // Deleting the dialog leaves nothing named CompareDialog behind, so the second pass
            // checks whatever the button opens next.
            delete compare;
        }
    }

    void compareAgainstAFile()
    {
        const TParamRecord unit = UnitRecord();
        ReadFile(QStringLiteral("unit.par"), unit);
        // other differs from unit in just two fields, center2_port (41000) and apn
        // (second.example).
        TParamRecord other = unit;
        SetUnsigned(other, Field("center2_port"), 41000);
        SetText(other, Field("apn"), "second.example");
        WriteRecord(f->dir.File("other.par"), other);
        f->Edit("ed_apn")->SetText(QStringLiteral("typed"));

        TCompareDialog* compare = OpenCompare();
        // FileAndWindow compares other.par with the window; apn differs from the typed text and
        // center2_port from unit's value.
        QVERIFY(compare->CompareSides(TCompareDialog::TSides::FileAndWindow, f->dir.File("other.par")));
        QCOMPARE(Names(compare->Rows()), (std::vector<std::string>{"apn", "center2_port"}));
        QVERIFY(compare->findChild<QPushButton*>(QStringLiteral("pb_revert_center2_port")));
        // Row 1 is center2_port; reverting it takes the compared file's 41000, not the baseline's
        // value.
        compare->RevertRow(1);
        QCOMPARE(f->Edit("ed_port2")->text(), QStringLiteral("41000"));

        // BaselineAndFile compares unit.par with other.par, which differ in the same two fields;
        // the window is not one of the sides.
        QVERIFY(compare->CompareSides(TCompareDialog::TSides::BaselineAndFile));
        QCOMPARE(Names(compare->Rows()), (std::vector<std::string>{"apn", "center2_port"}));
        // Neither side is the window: nothing to revert.
        QVERIFY(!compare->findChild<QPushButton*>(QStringLiteral("pb_revert_all"))->isEnabled());
        // The typed apn is still there, so nothing in the window was reverted.
        QCOMPARE(f->Edit("ed_apn")->text(), QStringLiteral("typed"));

        // A missing file makes CompareSides fail, and the dialog keeps its previous choice of
        // sides.
        QVERIFY(!compare->CompareSides(TCompareDialog::TSides::FileAndWindow, f->dir.File("missing.par")));
        QVERIFY(compare->findChild<QRadioButton*>(QStringLiteral("rb_baseline_file"))->isChecked());
        compare->close();
    }

    void closingAsksOnlyAboutUnsentUnsavedChanges()
    {
        // Nothing changed since the window opened.
        QVERIFY(f->Window().close());
        // With nothing changed since the window opened, closing asks no question.
        QVERIFY(f->questions.isEmpty());

        Restart();
        f->Edit("ed_apn")->SetText(QStringLiteral("typed"));
        // Answering no keeps the window open and makes close return false.
        f->answer = false;
        QVERIFY(!f->Window().close());
        // The question names what the changes are measured against: the window's opening here, and
        // the file read later.
        QCOMPARE(f->questions, QStringList{"Parameters changed since the window opened have not been set or saved. "
                                           "Close anyway?"});
        QVERIFY(f->Window().isVisible());

        // Reading the file replaces the typed change once the question is answered yes.
        f->answer = true;
        // Yes is needed here because reading over the typed change asks first.
        ReadFile(QStringLiteral("unit7.par"), UnitRecord());
        f->answer = false;
        f->questions.clear();
        // 1 differs from the file's 5000, so closing asks again, now naming the file.
        f->Edit("ed_port1")->SetText(QStringLiteral("1"));
        QVERIFY(!f->Window().close());
        QCOMPARE(f->questions, QStringList{"Parameters changed since file unit7.par have not been set or saved. "
                                           "Close anyway?"});
        // Back to the file's value: nothing to ask.
        f->Edit("ed_port1")->SetText(QStringLiteral("5000"));
        f->questions.clear();
        QVERIFY(f->Window().close());
        QVERIFY(f->questions.isEmpty());

        Restart();
        f->Edit("ed_apn")->SetText(QStringLiteral("typed"));
        // Answering yes lets the close go ahead after exactly one question.
        f->answer = true;
        QVERIFY(f->Window().close());
        QCOMPARE(f->questions.size(), 1);
    }

    void aFileThatIsNoRecordIsReadOnlyWhenTheTechnicianSaysSo()
    {
        // The test program's first 4096 bytes give a file longer than a record but not one; the
        // read looks at its first 690 bytes, so its length alone does not give it away.
        QFile program(QCoreApplication::applicationFilePath());  // this test program
        QVERIFY(program.open(QIODevice::ReadOnly));
        const QByteArray elf = program.read(4096);
        QFile copy(f->dir.File("kestro"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(elf);
        copy.close();

        // A known status shows that the declined read leaves the status alone.
        f->Window().ShowStatus(QStringLiteral("before"));
        const QByteArray before = Bytes(f->Built());
        f->answer = false;
        f->Press("SpeedButton2", f->dir.File("kestro"));
        QCOMPARE(f->questions.size(), 1);
        // The question names the file, starts listing the fields whose values the window cannot
        // show, and cuts the list short with "...".
        QVERIFY2(f->questions[0].startsWith(QStringLiteral("kestro does not look like a parameter file: ")),
                 qPrintable(f->questions[0]));
        QVERIFY2(f->questions[0].contains(QStringLiteral("fields hold values the window cannot show (baud_rate = ")),
                 qPrintable(f->questions[0]));
        QVERIFY(f->questions[0].endsWith(QStringLiteral(", ...). Read it anyway?")));
        QCOMPARE(Status(*f), QStringLiteral("before"));
        // When declined, neither the built record nor the baseline changes.
        QCOMPARE(Bytes(f->Built()), before);
        QCOMPARE(Label(), QStringLiteral("no baseline"));

        f->answer = true;
        f->Press("SpeedButton2", f->dir.File("kestro"));
        QCOMPARE(Status(*f), QStringLiteral("Reading Parameter file has completed"));
        // Only the start of the label is checked, so the test does not depend on how many changes
        // follow the name.
        QCOMPARE(Label().left(12), QStringLiteral("file kestro "));

        // A parameter record asks nothing about its values (only, as the
        // window cannot hold all of the file's, about replacing them).
        f->questions.clear();
        ReadFile(QStringLiteral("unit.par"), UnitRecord());
        // Every question asked is checked; the loop also passes when none was asked.
        for (const QString& question : f->questions)
            QVERIFY2(!question.contains(QStringLiteral("does not look like a parameter file")), qPrintable(question));
    }
};

QTEST_MAIN(ChangesTest)
#include "ChangesTest.moc"
