// Key filters on the real window: typed characters a field cannot hold are
// swallowed, backspace passes, the shortcut control characters and Enter are
// swallowed, and keys that type nothing (arrows, Home, End, Delete) still work.
#include "ui/binding/FieldControls.h"
#include "ui/controls/TEdit.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QTestEventList>

namespace {

// Drives one real window, made once in initTestCase and shared by every case, through
// TWindowDriver; init puts back the start texts and focus before each case so that one case's text
// or refused value does not carry into the next. The _data functions build named rows from the
// field-name tables, and each test function clears or sets the field's text through its binding,
// focuses it, delivers keys, a single key event or an input-method commit, then compares the
// binding's text.
const QStringList kDigitFields = {
    "ed_packet_length", "ed_delay",       "edPingIvl",        "ed_heart",
    "ed_port1",         "ed_port2",       "ed_port3",         "ed_insert_pos",
    "ed_idletime",      "ed_reconnecttime", "edAuto_cnt_interval", "edMasterPort",
};
const QStringList kAddressFields = {"edprimaryDNS", "edSecondaryDNS", "ed_ip1", "ed_ip2", "ed_ip3", "edMasterIP"};
const QStringList kPhoneFields = {"ed_phone", "edPincode"};
const QStringList kPatternFields = {"m_heart", "m_heart_ack"};

// How the characters of a case reach the field.
enum TTyping { KeyByKey, OneKey, InputMethod };

// fields points at one of the name lists above; every field in it is fed typed and must end up
// holding exactly kept.
struct TFilterCase {
    const QStringList* fields;
    const char* typed;
    const char* kept;
};

// One typed string gives a different kept per list; for instance the pattern fields keep digits,
// letters and spaces but drop the x of "0xFf Ab", leaving "0Ff Ab".
const TFilterCase kFilterCases[] = {
    {&kDigitFields, "1a.+G -2", "12"},
    {&kAddressFields, "1a.+G -2", "1.2"},
    {&kPhoneFields, "1a.+G -2", "1+2"},
    {&kPatternFields, "1a.+G -2", "1a 2"},
    {&kPatternFields, "0xFf Ab", "0Ff Ab"},
};

}  // namespace

class KeyFiltersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowDriver> w_;

    QWidget* Field(const QString& name) { return w_->Find(name); }

    // Looks the control up in the window's field table and dereferences the entry, so the control
    // must be a bound field.
    TControlValue& Value(QWidget* field) { return *w_->Window().Fields().Find(field)->value; }
    QString TextOf(QWidget* field) { return Value(field).Text(); }
    void SetTextOf(QWidget* field, const QString& text) { Value(field).SetText(text); }

private slots:
    void initTestCase()
    {
        w_ = std::make_unique<TWindowDriver>();
        QVERIFY(w_->ShowActive());
    }

    // Runs before every row; a failed focus move fails that row rather than letting it run on a
    // focused field.
    void init() { QVERIFY(w_->RestoreTexts()); }

    void cleanupTestCase() { w_.reset(); }

    // Characters that one key types together, or that an input method commits
    // (a dead key, a compose sequence), are typed too: the same filter applies
    // to each of them.
    void typedCharacters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("typing");
        // Each field of each case gives three rows; the two that append é expect the same kept
        // text, so é has to be dropped on every path.
        for (const TFilterCase& c : kFilterCases)
            for (const QString& field : *c.fields) {
                QTest::addRow("%s \"%s\"", qPrintable(field), c.typed) << field << c.typed << c.kept << int(KeyByKey);
                QTest::addRow("%s \"%s\\u00e9\" one key", qPrintable(field), c.typed)
                    << field << c.typed + QStringLiteral("\u00e9") << c.kept << int(OneKey);
                QTest::addRow("%s \"%s\\u00e9\" input method", qPrintable(field), c.typed)
                    << field << c.typed + QStringLiteral("\u00e9") << c.kept << int(InputMethod);
            }
    }

    void typedCharacters()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, typing);
        QWidget* control = Field(field);
        // Emptied first so the comparison sees only what this row typed.
        SetTextOf(control, QString());
        QVERIFY(w_->FocusField(control));
        switch (TTyping(typing)) {
        case KeyByKey:
            QTest::keyClicks(control, typed);
            break;
        case OneKey: {
            // Key code 0 with all the characters as the event's text: one key press that types the
            // whole string at once.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, typed);
            QApplication::sendEvent(control, &key);
            break;
        }
        case InputMethod: {
            // Only a commit string, no preedit, so the field gets the whole text in a single
            // event.
            QInputMethodEvent event;
            event.setCommitString(typed);
            QApplication::sendEvent(control, &event);
            break;
        }
        }
        QCOMPARE(TextOf(control), kept);
    }

    // An input method's text keeps the typing limit too.
    void inputMethodKeepsTheTypingLimit()
    {
        TEdit* id = w_->Edit(QStringLiteral("ed_dtuid"));
        // Fourteen characters; after the commit of "abc" only "a" may remain, giving fifteen.
        id->SetText(QStringLiteral("12345678901234"));
        QVERIFY(w_->FocusField(id));
        // Cursor to the end without selecting, so the commit is appended rather than replacing a
        // selection.
        id->end(false);
        QInputMethodEvent event;
        event.setCommitString(QStringLiteral("abc"));
        QApplication::sendEvent(id, &event);
        QCOMPARE(id->Text(), QStringLiteral("12345678901234a"));
    }

    void keysThatTypeNoCharacter_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QTestEventList>("keys");
        QTest::addColumn<QString>("expected");

        QTestEventList backspace;
        backspace.addKeyClick(Qt::Key_End);
        backspace.addKeyClick(Qt::Key_Backspace);
        QTestEventList enter;
        enter.addKeyClick(Qt::Key_Home);
        enter.addKeyClick(Qt::Key_Return);
        enter.addKeyClick(Qt::Key_Enter);
        QTestEventList paste;
        paste.addKeyClick(Qt::Key_End);
        paste.addKeyClick(Qt::Key_V, Qt::ControlModifier);
        QTestEventList cut;
        cut.addKeyClick(Qt::Key_A, Qt::ControlModifier);
        cut.addKeyClick(Qt::Key_X, Qt::ControlModifier);
        QTestEventList undo;
        undo.addKeyClick(Qt::Key_End);
        undo.addKeyClick(Qt::Key_1);
        undo.addKeyClick(Qt::Key_Z, Qt::ControlModifier);
        QTestEventList editing;  // "123" -> "23" -> "2" -> "92"
        editing.addKeyClick(Qt::Key_Home);
        editing.addKeyClick(Qt::Key_Delete);
        editing.addKeyClick(Qt::Key_End);
        editing.addKeyClick(Qt::Key_Left);
        editing.addKeyClick(Qt::Key_Delete);
        editing.addKeyClick(Qt::Key_Left);
        editing.addKeyClick(Qt::Key_9);

        // Every filtered kind starts from "123"; the rows expect Enter, Ctrl+V and Ctrl+A Ctrl+X
        // to leave it untouched and Ctrl+Z to leave the typed 1 in place, giving "1231".
        const std::pair<const char*, const char*> filtered[] = {
            {"ed_port1", "123"}, {"ed_ip1", "123"}, {"ed_phone", "123"}, {"m_heart", "123"}};
        for (const auto& [field, start] : filtered) {
            QTest::addRow("%s backspace", field) << field << start << backspace << "12";
            QTest::addRow("%s Enter", field) << field << start << enter << "123";
            QTest::addRow("%s Ctrl+V", field) << field << start << paste << "123";
            QTest::addRow("%s Ctrl+A Ctrl+X", field) << field << start << cut << "123";
            QTest::addRow("%s Ctrl+Z", field) << field << start << undo << "1231";
            QTest::addRow("%s Home Delete End Left Delete Left", field) << field << start << editing << "92";
        }
        // Where no filter stands, the same shortcuts reach the field.
        QTest::newRow("ed_apn Ctrl+V") << "ed_apn" << "123" << paste << "123pasted";
        QTest::newRow("ed_apn Ctrl+A Ctrl+X") << "ed_apn" << "123" << cut << "";
    }

    void keysThatTypeNoCharacter()
    {
        QFETCH(QString, field);
        QFETCH(QString, start);
        QFETCH(QTestEventList, keys);
        QFETCH(QString, expected);
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Set on every row so the paste rows know what arrives and the cut rows can show whether
        // the clipboard was replaced.
        clipboard->setText(QStringLiteral("pasted"));
        QWidget* control = Field(field);
        SetTextOf(control, start);
        QVERIFY(w_->FocusField(control));
        keys.simulate(control);
        QCOMPARE(TextOf(control), expected);
        // The ed_apn cut row really cuts "123" into the clipboard, so the clipboard check is left
        // out for that field.
        if (field != QLatin1String("ed_apn"))
            QCOMPARE(clipboard->text(), QStringLiteral("pasted"));
    }

    // Only typing is filtered: the context menu's paste puts any text in.
    void contextMenuPastePassesNoFilter()
    {
        TEdit* port = w_->Edit(QStringLiteral("ed_port1"));
        QGuiApplication::clipboard()->setText(QStringLiteral("-1x"));
        QVERIFY(w_->FocusField(port));
        // Selecting all first makes PasteLimited replace the whole text, so the result is the
        // clipboard's "-1x" as it stands, characters that typing into this field would drop.
        port->selectAll();
        port->PasteLimited();
        QCOMPARE(port->Text(), QStringLiteral("-1x"));
    }
};

QTEST_MAIN(KeyFiltersTest)
#include "KeyFiltersTest.moc"
