// The serial panel's settings file: read when the window is created, written
// when it closes, edited in place so the rest of the file stays as it was.
#include "ui/settings/IniFile.h"
#include "ui/controls/TEdit.h"
#include "platform/System.h"
#include "WindowDriver.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <iterator>

namespace {

// A file that cannot be opened, including one that does not exist, reads as an empty array, so a
// comparison against it fails instead of the test stopping here.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file's lines as a new file has them on this system (CR LF on Windows).
QByteArray NativeLines(QByteArray lines)
{
    // The argument is taken by value, so replace() edits a copy: "[serial]\ncom=com1\n" becomes
    // "[serial]\r\ncom=com1\r\n" where NativeLineEnding() is CR LF.
    return lines.replace("\n", NativeLineEnding());
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // QVERIFY returns from this helper only, so after a failed open the calling test goes on and
    // meets a missing or stale file.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// Each test writes kestro.ini into its own temporary current directory, builds a TForm1 and checks
// what the panel shows. Where the written file is checked, the form lives in an inner block so
// that it is closed and destroyed before the file is read back.
class SettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TTempCurrentDir> dir_;
    // Texts of error boxes raised by forms passed to Catch; init empties it so a test sees only
    // its own boxes.
    QStringList errorBoxes_;

    // Windows made on their own, as the program makes its window; their error boxes are caught.
    void Catch(TForm1& form)
    {
        // The hook captures this, so a form must not outlive the test object; every form here is a
        // local of one test.
        form.ErrorBox().SetErrorHook([this](const QString&, const QString& text) { errorBoxes_ << text; });
    }

    // findChild gives null when no child has that object name.
    QComboBox* List(TForm1& form, const char* name) { return form.findChild<QComboBox*>(QString::fromLatin1(name)); }
    QString SwitchCommand(TForm1& form) { return form.findChild<TEdit*>(QStringLiteral("edSwitchChr"))->Text(); }

private slots:
    void init()
    {
        // Making the temporary directory switches the current directory to it; cleanup always
        // resets the previous one first, so one dir_ exists at a time.
        dir_ = std::make_unique<TTempCurrentDir>();
        errorBoxes_.clear();
    }

    // Destroying dir_ restores the current directory saved at its construction; QTemporaryDir then
    // removes its folder.
    void cleanup() { dir_.reset(); }

    // The written values are list positions, not texts: "115200" is position 0 of the baud list,
    // "1" is position 1 of the stop bits ({"2", "1"}), and "NONE" is position 0 of the parities.
    void noFileGivesTheDesignedPanelAndCloseWritesKeysInOrder()
    {
        {
            // close() writes the file; the block ends before ReadAll so the form is gone first.
            TForm1 form;
            Catch(form);
            QCOMPARE(List(form, "cb_com")->currentText(), QStringLiteral("com1"));
            QCOMPARE(List(form, "cbbaudrate")->currentText(), QStringLiteral("115200"));
            QCOMPARE(List(form, "cgStopbit")->currentText(), QStringLiteral("1"));
            QCOMPARE(List(form, "cbParitybit")->currentText(), QStringLiteral("NONE"));
            QCOMPARE(SwitchCommand(form), QStringLiteral("++++++"));
            QVERIFY(ShowActive(form));
            QVERIFY(form.close());
        }
        // A file made from nothing gets native line endings and the keys in the order com,
        // baudrate, stopbit, paritybit, conf.
        QCOMPARE(ReadAll(dir_->File("kestro.ini")),
                 NativeLines("[serial]\ncom=com1\nbaudrate=0\nstopbit=1\nparitybit=0\nconf=++++++\n"));
        QVERIFY(errorBoxes_.isEmpty());
    }

    // baud, stop and parity are list positions, and -1 means no item selected; com and conf are
    // texts shown as they are.
    void valuesRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("com");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("stop");
        QTest::addColumn<int>("parity");
        QTest::addColumn<QString>("conf");
        QTest::newRow("all keys") << QByteArray("[serial]\ncom=com3\nbaudrate=4\nstopbit=0\nparitybit=2\nconf=+++abc\n")
                                  << "com3" << 4 << 0 << 2 << "+++abc";
        // A number must parse whole or the default applies: "abc" gives baud 0, an empty stopbit
        // gives 1, and "1x" gives parity 0, not 1.
        QTest::newRow("garbage numbers take defaults")
            << QByteArray("[serial]\nbaudrate=abc\nstopbit=\nparitybit=1x\n") << "com1" << 0 << 1 << 0 << "++++++";
        // 12 is past the ten baud items and -1 is below any position, so neither selects an item;
        // the missing paritybit still takes 0.
        QTest::newRow("index out of range: no selection")
            << QByteArray("[serial]\nbaudrate=12\nstopbit=-1\n") << "com1" << -1 << -1 << 0 << "++++++";
        // An empty com value is kept as empty text, not replaced by "com1".
        QTest::newRow("empty com stays empty") << QByteArray("[serial]\ncom=\n") << "" << 0 << 1 << 0 << "++++++";
        QTest::newRow("long conf shown whole")
            << QByteArray("[serial]\nconf=++++++++++\n") << "com1" << 0 << 1 << 0 << "++++++++++";
        // Section and key names match whatever their case and the blanks around them; values are
        // trimmed and CR LF line ends are accepted.
        QTest::newRow("blanks and case")
            << QByteArray("[ SERIAL ]\r\n  Com =  /dev/ttyUSB0  \r\nBAUDRATE = 3\r\n") << "/dev/ttyUSB0" << 3 << 1 << 0
            << "++++++";
        // Keys are read only from the serial section, so these give the defaults.
        QTest::newRow("other section only") << QByteArray("[other]\ncom=com9\nbaudrate=5\n") << "com1" << 0 << 1 << 0
                                            << "++++++";
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[serial]\ncom=com2\n") << "com2" << 0 << 1 << 0
                                         << "++++++";
        // A port missing from the list still becomes the shown text.
        QTest::newRow("port name not in the list") << QByteArray("[serial]\ncom=com12\n") << "com12" << 0 << 1 << 0
                                                   << "++++++";
    }

    // QTEST compares each value with the column of the same name in the current data row.
    void valuesRead()
    {
        QFETCH(QByteArray, file);
        WriteAll(dir_->File("kestro.ini"), file);
        TForm1 form;
        Catch(form);
        QTEST(List(form, "cb_com")->currentText(), "com");
        QTEST(List(form, "cbbaudrate")->currentIndex(), "baud");
        QTEST(List(form, "cgStopbit")->currentIndex(), "stop");
        QTEST(List(form, "cbParitybit")->currentIndex(), "parity");
        QTEST(SwitchCommand(form), "conf");
    }

    // kestro.ini keeps the serial panel's choices as positions in its lists, so
    // these positions are the file's format: the baud list is kBaudItems, and
    // an item moved or put in before others would make every kept file
    // choose another speed (and so for the stop bits and the parity).
    void listPositionsAreTheFileFormat_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("parity");
        // These tables must list the items in the order of the form's lists. Each row also cycles
        // stop (i % 2) and parity (i % 3), so every position is checked: i = 4 writes baudrate=4,
        // stopbit=0, paritybit=1 and expects "9600", "2" and "ODD".
        const char* const bauds[] = {"115200", "57600", "38400", "19200", "9600", "4800", "2400", "1200", "600", "300"};
        const char* const stops[] = {"2", "1"};
        const char* const parities[] = {"NONE", "ODD", "EVEN"};
        for (std::size_t i = 0; i < std::size(bauds); ++i) {
            const std::size_t stop = i % std::size(stops);
            const std::size_t parity = i % std::size(parities);
            // addRow formats the row name like printf; toLatin1 suffices because the file text is
            // digits and ASCII only.
            QTest::addRow("baudrate=%zu stopbit=%zu paritybit=%zu", i, stop, parity)
                << QStringLiteral("[serial]\nbaudrate=%1\nstopbit=%2\nparitybit=%3\n").arg(i).arg(stop).arg(parity).toLatin1()
                << QString::fromLatin1(bauds[i]) << QString::fromLatin1(stops[stop])
                << QString::fromLatin1(parities[parity]);
        }
    }

    void listPositionsAreTheFileFormat()
    {
        QFETCH(QByteArray, file);
        WriteAll(dir_->File("kestro.ini"), file);
        TForm1 form;
        Catch(form);
        QTEST(List(form, "cbbaudrate")->currentText(), "baud");
        QTEST(List(form, "cgStopbit")->currentText(), "stop");
        QTEST(List(form, "cbParitybit")->currentText(), "parity");
        // The unit's data port lists the same speeds from the same table.
        QTEST(List(form, "cb_baudrate")->itemText(List(form, "cbbaudrate")->currentIndex()), "baud");
    }

    void outOfRangeIndexAndLongConfWrittenBack()
    {
        // The file uses "\n" line ends, and the expected result keeps them rather than taking the
        // native ending.
        WriteAll(dir_->File("kestro.ini"), "[serial]\ncom=\nbaudrate=12\nstopbit=1\nparitybit=0\nconf=++++++++\n");
        {
            TForm1 form;
            Catch(form);
            QVERIFY(ShowActive(form));
            form.close();
        }
        // baudrate=12 was read as no selection, so -1 is written back, not 12; the empty com and
        // the eight-character conf go back unchanged.
        QCOMPARE(ReadAll(dir_->File("kestro.ini")),
                 QByteArray("[serial]\ncom=\nbaudrate=-1\nstopbit=1\nparitybit=0\nconf=++++++++\n"));
    }

    void restOfTheFileKeptByteForByte()
    {
        // Comments, another section, a blank line, an unknown key and a last line with no line end
        // all have to come through unchanged.
        const QByteArray before =
            "; Kestro settings\r\n"
            "[Other]\r\n"
            "path=C:\\units\\a,b \"q\"\r\n"
            "\r\n"
            "[SERIAL]\r\n"
            "; port of the bench\r\n"
            "Com = com2\r\n"
            "BaudRate=1\r\n"
            "extra=keep me\r\n"
            "\r\n"
            "[last]\r\n"
            "x=1";
        WriteAll(dir_->File("kestro.ini"), before);
        {
            TForm1 form;
            Catch(form);
            // One choice is changed in the window, so the write carries a value that differs from
            // the one read.
            List(form, "cbParitybit")->setCurrentIndex(2);
            form.close();
        }
        // Known keys replaced in place, missing ones added after the section's last key.
        const QByteArray after =
            "; Kestro settings\r\n"
            "[Other]\r\n"
            "path=C:\\units\\a,b \"q\"\r\n"
            "\r\n"
            "[SERIAL]\r\n"
            "; port of the bench\r\n"
            "com=com2\r\n"
            "baudrate=1\r\n"
            "extra=keep me\r\n"
            "stopbit=1\r\n"
            "paritybit=2\r\n"
            "conf=++++++\r\n"
            "\r\n"
            "[last]\r\n"
            "x=1";
        QCOMPARE(ReadAll(dir_->File("kestro.ini")), after);
    }

    void missingSectionAppendedAtTheEnd()
    {
        // The file's last line has no line end; the result shows one "\n" added before the new
        // section, and the new lines use "\n" as the file does.
        WriteAll(dir_->File("kestro.ini"), "[other]\na=1");
        {
            TForm1 form;
            Catch(form);
            form.close();
        }
        QCOMPARE(ReadAll(dir_->File("kestro.ini")),
                 QByteArray("[other]\na=1\n[serial]\ncom=com1\nbaudrate=0\nstopbit=1\nparitybit=0\nconf=++++++\n"));
    }

    void saveGoesToTheCurrentDirectoryAtClose()
    {
        // later is made while dir_ is current and makes itself current, so the form starts there;
        // destroying it at the end makes dir_ current again.
        TTempCurrentDir later;  // changes the current directory after start-up
        {
            TForm1 form;
            Catch(form);
            // The current directory moves back between creation and close; the checks below show
            // that the path is taken at close time.
            QDir::setCurrent(dir_->Path());
            form.close();
        }
        QVERIFY(!QFile::exists(later.File("kestro.ini")));
        QVERIFY(QFile::exists(dir_->File("kestro.ini")));
    }

    void unwritableFileReportedAndTheWindowCloses()
    {
        // A folder with the file's name makes the write fail without any change to file
        // permissions.
        QVERIFY(QDir(dir_->Path()).mkdir(QStringLiteral("kestro.ini")));  // a folder in the file's place
        TForm1 form;
        Catch(form);
        QVERIFY(ShowActive(form));
        // close() still succeeds and hides the window even though the write failed, and only one
        // box is raised.
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        QCOMPARE(errorBoxes_, QStringList{QStringLiteral("Unable to write to .\\kestro.ini")});
    }

    void valueWithALineBreakStaysOneLine()
    {
        // The IniFile is used directly here, without a window; no file exists yet, so it starts
        // empty.
        IniFile ini(dir_->File("kestro.ini"));
        ini.WriteString(QStringLiteral("serial"), QStringLiteral("conf"), QStringLiteral("++\n[x]\r\n++"));
        // Line breaks are removed from the value, so "[x]" cannot start a section of its own when
        // the file is read again.
        QCOMPARE(ini.Contents(), NativeLines("[serial]\nconf=++[x]++\n"));
        QVERIFY(ini.Save());
        // Section and key are asked for in upper case, so this read also depends on matching that
        // ignores case.
        QCOMPARE(IniFile(dir_->File("kestro.ini")).ReadString(QStringLiteral("SERIAL"), QStringLiteral("CONF"), {}),
                 QStringLiteral("++[x]++"));
    }
    void longValuesWrittenBackWhole()
    {
        // Values of about a million characters check that nothing cuts a value short on reading or
        // on writing.
        const QByteArray port = "/dev/" + QByteArray(1'000'000, 'x');
        const QByteArray conf = QByteArray(1'000'000, '+');
        WriteAll(dir_->File("kestro.ini"), "[serial]\ncom=" + port + "\nconf=" + conf + "\n");
        {
            TForm1 form;
            Catch(form);
            QCOMPARE(List(form, "cb_com")->currentText().size(), port.size());
            QCOMPARE(SwitchCommand(form).size(), conf.size());
            form.close();
        }
        // The missing keys are added after conf, the section's last key, in the order baudrate,
        // stopbit, paritybit.
        QCOMPARE(ReadAll(dir_->File("kestro.ini")),
                 "[serial]\ncom=" + port + "\nconf=" + conf + "\nbaudrate=0\nstopbit=1\nparitybit=0\n");
    }

    // Valid UTF-8 is read as UTF-8, any other file as Latin-1 (a Windows 8-bit
    // code page); values go back in the file's own encoding, other lines untouched.
    void valuesKeepTheFileEncoding_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("8-bit") << QByteArray("[serial]\r\ncom=COM\xe9\r\nnote=caf\xe9 \xff\r\n")
                               << QStringLiteral("COM\u00e9")
                               << QByteArray("[serial]\r\ncom=COM\xe9\r\nnote=caf\xe9 \xff\r\nbaudrate=0\r\n"
                                             "stopbit=1\r\nparitybit=0\r\nconf=++++++\r\n");
        QTest::newRow("UTF-8") << QByteArray("[serial]\ncom=COM\xc3\xa9\nnote=\xe2\x82\xac\n")
                               << QStringLiteral("COM\u00e9")
                               << QByteArray("[serial]\ncom=COM\xc3\xa9\nnote=\xe2\x82\xac\nbaudrate=0\n"
                                             "stopbit=1\nparitybit=0\nconf=++++++\n");
        // Only one line is valid UTF-8; the other line is not, so the whole file counts as 8-bit
        // and the com line shows two characters.
        QTest::newRow("8-bit, UTF-8 sequence in one line")
            << QByteArray("[serial]\ncom=\xc3\xa9\nnote=\xe9\n") << QStringLiteral("\u00c3\u00a9")
            << QByteArray("[serial]\ncom=\xc3\xa9\nnote=\xe9\nbaudrate=0\nstopbit=1\nparitybit=0\nconf=++++++\n");
    }

    void valuesKeepTheFileEncoding()
    {
        QFETCH(QByteArray, before);
        WriteAll(dir_->File("kestro.ini"), before);
        {
            TForm1 form;
            Catch(form);
            QTEST(List(form, "cb_com")->currentText(), "port");
            form.close();
        }
        // The file is closed without a change, so the expected bytes are the original lines plus
        // the added keys.
        QTEST(ReadAll(dir_->File("kestro.ini")), "after");
    }

    void changedValueWrittenInTheFileEncoding_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("8-bit") << QByteArray("[serial]\ncom=COM\xe9\nnote=\xe9\n") << QStringLiteral("COM\u00e8")
                               << QByteArray("[serial]\ncom=COM\xe8\nnote=\xe9\n");
        QTest::newRow("UTF-8") << QByteArray("[serial]\ncom=x\nnote=\xc3\xa9\n") << QStringLiteral("COM\u00e8")
                               << QByteArray("[serial]\ncom=COM\xc3\xa8\nnote=\xc3\xa9\n");
        // A character no 8-bit file can hold turns the file into UTF-8 rather than lose it.
        QTest::newRow("8-bit, value beyond Latin-1")
            << QByteArray("[serial]\ncom=x\nnote=\xe9\n") << QStringLiteral("\u20ac")
            << QByteArray("[serial]\ncom=\xe2\x82\xac\nnote=\xc3\xa9\n");
    }

    // The IniFile is written directly; the read-back at the end shows that each encoding gives
    // back the same port text.
    void changedValueWrittenInTheFileEncoding()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, port);
        WriteAll(dir_->File("kestro.ini"), before);
        IniFile ini(dir_->File("kestro.ini"));
        ini.WriteString(QStringLiteral("serial"), QStringLiteral("com"), port);
        QVERIFY(ini.Save());
        QTEST(ReadAll(dir_->File("kestro.ini")), "after");
        QCOMPARE(IniFile(dir_->File("kestro.ini")).ReadString(QStringLiteral("serial"), QStringLiteral("com"), {}), port);
    }

    // A FIFO is never opened: reading it would wait for a writer before the window appears.
    void fifoCountsAsAnUnreadableFile()
    {
        const QString path = dir_->File("kestro.ini");
        // execute returns nonzero when mkfifo fails and negative when it cannot be started, so
        // systems without it skip the test.
        if (QProcess::execute(QStringLiteral("mkfifo"), {path}) != 0)
            QSKIP("this system makes no FIFOs");
        {
            TForm1 form;
            Catch(form);
            QVERIFY(ShowActive(form));
            QCOMPARE(List(form, "cb_com")->currentText(), QStringLiteral("com1"));
            QCOMPARE(SwitchCommand(form), QStringLiteral("++++++"));
            QVERIFY(form.close());
        }
        // The read was skipped and the save fails as it does for a folder, with the same single
        // box.
        QCOMPARE(errorBoxes_, QStringList{QStringLiteral("Unable to write to .\\kestro.ini")});
        QVERIFY(!QFileInfo(path).isFile());  // still the FIFO
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs each private slot with
// init and cleanup around it.
QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
