// The text fields' typing limit and key filter, on standalone fields.
#include "ui/controls/TEdit.h"
#include "ui/controls/TMemo.h"
#include "WindowDriver.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>

// Before each test slot, init builds a fresh window with one TEdit and one TMemo, so a limit or
// filter set in one test cannot carry into the next.
class ControlsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    TEdit* edit_ = nullptr;
    TMemo* memo_ = nullptr;
    // Appended to by the filter lambdas and cleared in init.
    QString keys_;  // characters the filter saw

private slots:
    void init()
    {
        window_ = std::make_unique<QWidget>();
        // The layout is parented to the window and adopts both fields, so window_.reset() in
        // cleanup deletes them; edit_ and memo_ dangle until init sets them again.
        auto* layout = new QVBoxLayout(window_.get());
        edit_ = new TEdit;
        memo_ = new TMemo;
        layout->addWidget(edit_);
        layout->addWidget(memo_);
        keys_.clear();
        // Key clicks only reach the focused field once the window is shown and active.
        QVERIFY(ShowActive(*window_));
    }

    void cleanup() { window_.reset(); }

    // The limit applies to typing only: 16 characters set by the program under a limit of 15 are
    // kept whole, as are the memo's 8 characters under a limit of 4.
    void programTextIsNotCut()
    {
        edit_->setTypingLimit(15);
        edit_->SetText(QStringLiteral("13812345678abcde"));
        QCOMPARE(edit_->Text(), QStringLiteral("13812345678abcde"));
        memo_->setTypingLimit(4);
        memo_->SetText(QStringLiteral("01 02 03"));
        QCOMPARE(memo_->Text(), QStringLiteral("01 02 03"));
    }

    void typingStopsAtTheLimit()
    {
        edit_->setTypingLimit(4);
        edit_->setFocus();
        // With a limit of 4, "123456" keeps "1234"; the extra keys are dropped and replace
        // nothing.
        QTest::keyClicks(edit_, QStringLiteral("123456"));
        QCOMPARE(edit_->Text(), QStringLiteral("1234"));
        // A selection is replaced, so typing over it is allowed.
        edit_->selectAll();
        QTest::keyClicks(edit_, QStringLiteral("9"));
        QCOMPARE(edit_->Text(), QStringLiteral("9"));

        memo_->setTypingLimit(5);
        memo_->setFocus();
        // The space counts toward the memo's limit: "AB CD EF" stops at the five characters "AB
        // CD".
        QTest::keyClicks(memo_, QStringLiteral("AB CD EF"));
        QCOMPARE(memo_->Text(), QStringLiteral("AB CD"));
    }

    // A key event carrying two characters is taken whole or not at all: at "ab" with a limit of 3,
    // "éé" would make 4, so nothing is inserted; raising the limit to 4 lets both in.
    void severalCharactersFromOneKeyKeepTheLimit()
    {
        edit_->setTypingLimit(3);
        edit_->SetText(QStringLiteral("ab"));
        edit_->setFocus();
        edit_->end(false);
        // Key code 0 with two characters of text, as a composed input would arrive.
        QKeyEvent composed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u00e9\u00e9"));
        QApplication::sendEvent(edit_, &composed);
        QCOMPARE(edit_->Text(), QStringLiteral("ab"));
        edit_->setTypingLimit(4);
        QApplication::sendEvent(edit_, &composed);
        QCOMPARE(edit_->Text(), QStringLiteral("ab\u00e9\u00e9"));
    }

    // Typing a at 16 characters under a limit of 15 is refused; Backspace brings the text to 15,
    // and typing a again is still refused because it would make 16.
    void overlongProgramTextCanBeShortenedNotLengthened()
    {
        edit_->setTypingLimit(15);
        edit_->SetText(QStringLiteral("13812345678abcde"));
        edit_->setFocus();
        edit_->end(false);
        QTest::keyClick(edit_, Qt::Key_A);
        QCOMPARE(edit_->Text().size(), 16);
        QTest::keyClick(edit_, Qt::Key_Backspace);
        QCOMPARE(edit_->Text(), QStringLiteral("13812345678abcd"));
        QTest::keyClick(edit_, Qt::Key_A);
        QCOMPARE(edit_->Text(), QStringLiteral("13812345678abcd"));
    }

    // Into "ab" with a limit of 6 only the first four clipboard characters fit, giving "ab1234";
    // in the memo, 60 A's are cut to the limit of 48.
    void pastingIsCutToTheLimit()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("1234567890"));
        edit_->setTypingLimit(6);
        edit_->SetText(QStringLiteral("ab"));
        edit_->setFocus();
        edit_->end(false);
        QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit_->Text(), QStringLiteral("ab1234"));

        memo_->setTypingLimit(48);
        memo_->setFocus();
        QGuiApplication::clipboard()->setText(QString(60, QLatin1Char('A')));
        QTest::keyClick(memo_, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo_->Text(), QString(48, QLatin1Char('A')));
    }

    // No limit is set here; the paste stops at the line break because a single-line edit keeps
    // only the part before it.
    void pastedLineBreakEndsTheEditsPaste()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("12\n34"));
        edit_->setFocus();
        QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit_->Text(), QStringLiteral("12"));
    }

    void filterSeesTypedCharactersAndSwallows()
    {
        // The filter receives each typed character by reference; setting it to a null QChar
        // swallows it, so the filter sees all of "a1b2" and only "ab" is inserted.
        edit_->SetKeyFilter([this](QChar& key) {
            keys_ += key;
            if (key.isDigit())
                key = QChar();
        });
        edit_->setFocus();
        QTest::keyClicks(edit_, QStringLiteral("a1b2"));
        QCOMPARE(keys_, QStringLiteral("a1b2"));
        QCOMPARE(edit_->Text(), QStringLiteral("ab"));
    }

    void filterCanReplaceTheCharacter()
    {
        // Whatever the filter leaves in the character is what gets inserted.
        edit_->SetKeyFilter([](QChar& key) { key = key.toUpper(); });
        edit_->setFocus();
        QTest::keyClicks(edit_, QStringLiteral("ab"));
        QCOMPARE(edit_->Text(), QStringLiteral("AB"));
    }

    void navigationKeysPassNoFilter()
    {
        edit_->SetText(QStringLiteral("abc"));
        // This filter swallows everything, so an empty keys_ proves that navigation and Delete
        // never reach it.
        edit_->SetKeyFilter([this](QChar& key) { keys_ += key; key = QChar(); });
        edit_->setFocus();
        for (Qt::Key key : {Qt::Key_End, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_Delete})
            QTest::keyClick(edit_, key);
        QCOMPARE(keys_, QString());
        QCOMPARE(edit_->Text(), QStringLiteral("bc"));  // Delete at the start still deletes
    }

    void shortcutsReachTheFilterAsControlCharacters()
    {
        edit_->SetText(QStringLiteral("abc"));
        edit_->SetKeyFilter([this](QChar& key) { keys_ += key; key = QChar(); });
        edit_->setFocus();
        edit_->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("zz"));
        QTest::keyClick(edit_, Qt::Key_Backspace);
        QTest::keyClick(edit_, Qt::Key_Return);
        QTest::keyClick(edit_, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(edit_, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(edit_, Qt::Key_Z, Qt::ControlModifier);
        // Each shortcut arrives as its ASCII control code, its letter's place in the alphabet: C
        // gives 3, X 24, V 22, Z 26; Backspace gives 8 and Return 13.
        const QString expected = QString(QChar(8)) + QChar(13) + QChar(3) + QChar(24) + QChar(22) + QChar(26);
        QCOMPARE(keys_, expected);
        // Swallowed, so none of them did anything.
        QCOMPARE(edit_->Text(), QStringLiteral("abc"));
        // The clipboard still holds "zz", so the swallowed Ctrl+C and Ctrl+X copied nothing.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("zz"));
    }

    void memoFilterSwallowsEnter()
    {
        memo_->SetKeyFilter([](QChar& key) {
            // Swallowing 13 keeps Return from adding a line break to the memo.
            if (key.unicode() == 13)
                key = QChar();
        });
        memo_->setFocus();
        QTest::keyClicks(memo_, QStringLiteral("AB"));
        QTest::keyClick(memo_, Qt::Key_Return);
        QCOMPARE(memo_->Text(), QStringLiteral("AB"));
    }

    // A paste from the context menu skips the key filter, which here swallows everything, but the
    // limit of 5 still cuts "x.y-z!12" to "x.y-z".
    void contextMenuPastePassesNoFilterButTheLimit()
    {
        edit_->setTypingLimit(5);
        edit_->SetKeyFilter([](QChar& key) { key = QChar(); });
        edit_->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("x.y-z!12"));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit_->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit_, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // The menu's paste action is looked up by its object name, not by its visible text.
        auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
        QVERIFY(paste);
        paste->trigger();
        menu->close();
        QCOMPARE(edit_->Text(), QStringLiteral("x.y-z"));
    }
};

// Creates the application and runs each private slot in turn, with init and cleanup around every
// one.
QTEST_MAIN(ControlsTest)
#include "ControlsTest.moc"
