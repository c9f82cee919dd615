// Save to file and Read from file on the real window, with the one file
// dialog answered by the test from inside its own event loop.
#include "BindingSupport.h"


#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QToolButton>

namespace {

// The exact status texts the window shows; init puts kBefore in the status so a test can tell
// whether an action wrote any.
const QString kSaved = QStringLiteral("Current parameter has saved to file");
const QString kSaveFailed = QStringLiteral("Save parameter file failed");
const QString kRead = QStringLiteral("Reading Parameter file has completed");
const QString kReadFailed = QStringLiteral("Read parameter file failed");
const QString kTooShort = QStringLiteral("Read parameter file failed, file too short");
const QString kBefore = QStringLiteral("before");

// Gives an empty array when the file cannot be opened, so a missing file and an empty one compare
// alike.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fails the test unless every byte was written.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray Filler(int size, char byte)
{
    return QByteArray(size, byte);
}

struct SaveCase {
    QByteArray existing;  // the file's content before; null: no such file
    bool replace;         // the answer to the question
    QByteArray after;     // null: the built record
    // The status text expected after the save.
    QString status;
};

struct ReadCase {
    QByteArray content;  // null: no such file; "dir": a folder of that name
    QString status;
};

} // namespace

// Registered so that QTest data columns can hold these structs.
Q_DECLARE_METATYPE(SaveCase)
Q_DECLARE_METATYPE(ReadCase)

class FilesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowDriver> f;

    // The one file dialog that both Save and Read use, found by its object name.
    QFileDialog* Dialog() const { return f->Find<QFileDialog>("OpenDialog1"); }
    // how tells the driver whether to accept or cancel the dialog; ForceAccept is used where the
    // path is a folder.
    void Press(const char* button, const QString& path, Answer how = Answer::Accept) { f->Press(button, path, how); }

    void Save(const QString& path, Answer how = Answer::Accept) { Press("SpeedButton1", path, how); }
    void Read(const QString& path, Answer how = Answer::Accept) { Press("SpeedButton2", path, how); }

    // The same seed always shows the same record, so runs can be repeated.
    void ShowRandom(quint32 seed)
    {
        QRandomGenerator rng(seed);
        f->Window().ShowParamRecord(RandomSoundRecord(rng));
    }

private slots:
    void init()
    {
        f = std::make_unique<TWindowDriver>();
        QVERIFY(f->ShowActive());
        f->Window().ShowStatus(kBefore);
    }

    void cleanup() { f.reset(); }

    void oneDialogWithNothingOfItsOwnOffersTheLastName()
    {
        // Made when first opened, so that start-up reads no folder.
        QVERIFY(f->Window().findChildren<QFileDialog*>().isEmpty());
        // The first save creates the dialog; the later Read must reuse it and offer this name.
        const QString first = f->dir.File("first.par");
        Save(first);
        QCOMPARE(ReadAll(first).size(), 690);
        QFileDialog* dialog = Dialog();
        QVERIFY(dialog);
        // Qt's own dialog rather than the platform's, so the driver can answer it from inside its
        // event loop.
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
        // With no suffix and no filter added, the name given is the name written.
        QVERIFY(dialog->defaultSuffix().isEmpty());
        QVERIFY(dialog->nameFilters().isEmpty() || dialog->nameFilters() == QStringList{QFileDialog::tr("All Files (*)")});

        // The cancelled read still offered first.par, the last name used, and used the same
        // dialog.
        Read(f->dir.File("missing.par"), Answer::Cancel);
        QCOMPARE(f->offered, first);
        QCOMPARE(Dialog(), dialog);
    }

    void saveToANewNameWritesTheBuiltRecord()
    {
        ShowRandom(1);
        const QByteArray built = Bytes(f->Built());
        // A name with spaces and no extension is written exactly as given.
        const QString path = f->dir.File("new name without extension");
        Save(path);
        QCOMPARE(ReadAll(path), built);
        QCOMPARE(f->Window().StatusText(), kSaved);
        // A new name raises no replace question.
        QVERIFY(f->questions.isEmpty());
    }

    void cancelledDialogsChangeNothing()
    {
        const QString path = f->dir.File("a.par");
        // Cancelling Save creates no file; cancelling Read leaves the status as it was.
        Save(path, Answer::Cancel);
        QVERIFY(!QFile::exists(path));
        Read(path, Answer::Cancel);
        QCOMPARE(f->Window().StatusText(), kBefore);
    }

    // The whole file is replaced by exactly the record, or left alone.
    void saveOverAnExistingFile_data()
    {
        QTest::addColumn<SaveCase>("c");
        // Files longer than, shorter than and equal to nothing: after replacing, the file holds
        // only the record.
        QTest::addRow("1000 bytes, replaced") << SaveCase{Filler(1000, 'k'), true, {}, kSaved};
        QTest::addRow("100 bytes, replaced") << SaveCase{Filler(100, 'k'), true, {}, kSaved};
        QTest::addRow("empty, replaced") << SaveCase{QByteArray(""), true, {}, kSaved};
        // Declining keeps the old 1000 bytes and the status.
        QTest::addRow("declined") << SaveCase{Filler(1000, 'k'), false, Filler(1000, 'k'), kBefore};
    }

    void saveOverAnExistingFile()
    {
        QFETCH(SaveCase, c);
        const QString path = f->dir.File("old.par");
        WriteAll(path, c.existing);
        f->answer = c.replace;
        Save(path);
        // The replace question is asked in every row, whatever the answer.
        QCOMPARE(f->questions, QStringList{QStringLiteral("old.par already exists. Replace it?")});
        // A null after means the file must equal the built record.
        QCOMPARE(ReadAll(path), c.after.isNull() ? Bytes(f->Built()) : c.after);
        QCOMPARE(f->Window().StatusText(), c.status);
    }

    // Built before any file is touched: no empty file is left behind, and an
    // existing file keeps its content.
    void failedBuildTouchesNoFile()
    {
        const QString fresh = f->dir.File("fresh.par");
        // An empty port cannot be built, so Save stops with that error before any file is created.
        f->Edit("ed_port1")->SetText(QString());
        Save(fresh);
        QCOMPARE(f->Errors(), QStringList{QStringLiteral("Port: '' is not a valid integer value.")});
        QVERIFY(!QFile::exists(fresh));
        QCOMPARE(f->Window().StatusText(), kBefore);

        // 70000 would otherwise be written as 4464.
        f->Edit("ed_port1")->SetText(QStringLiteral("70000"));
        const QString old = f->dir.File("old.par");
        // A full 690-byte file shows that a failed build leaves an existing file's content alone.
        WriteAll(old, Filler(690, 'k'));
        Save(old);
        QCOMPARE(f->Window().StatusText(), QStringLiteral("Invalid values, pls retry"));
        // The window manager gives the window back its activation when the dialog closes.
        QVERIFY(ShowActive(f->Window()));
        // QTRY waits until focus lands on the failing edit, whose text is selected and whose page
        // is current.
        QTRY_COMPARE(QApplication::focusWidget(), f->Edit("ed_port1"));
        QCOMPARE(f->Edit("ed_port1")->selectedText(), QStringLiteral("70000"));
        QCOMPARE(f->CurrentPage(), QStringLiteral("TabSheet9"));
        QCOMPARE(ReadAll(old), Filler(690, 'k'));
        // No replace question was asked, since the build fails before the existing file is looked
        // at.
        QVERIFY(f->questions.isEmpty());
    }

    // Run as root, a file's permissions stop nothing; a missing folder and a
    // folder's own name are destinations nobody can write.
    void saveFailures()
    {
        // A path inside a folder that does not exist cannot be written; the status says so and no
        // file appears.
        const QString inMissing = f->dir.File("no such folder/a.par");
        Save(inMissing);
        QCOMPARE(f->Window().StatusText(), kSaveFailed);
        QVERIFY(!QFile::exists(inMissing));

        f->Window().ShowStatus(kBefore);
        QVERIFY(QDir(f->dir.Path()).mkdir(QStringLiteral("folder")));
        // The folder's own path as the destination: the save fails, the folder stays a folder, and
        // no replace question is asked.
        Save(f->dir.File("folder"), Answer::ForceAccept);
        QCOMPARE(f->Window().StatusText(), kSaveFailed);
        QVERIFY(QFileInfo(f->dir.File("folder")).isDir());
        QVERIFY(f->questions.isEmpty());
    }

    void readShowsTheFirst690Bytes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addRow("690 bytes") << 690;
        QTest::addRow("1000 bytes") << 1000;
    }

    void readShowsTheFirst690Bytes()
    {
        QFETCH(int, size);
        QRandomGenerator rng(7);
        const QByteArray record = Bytes(RandomSoundRecord(rng));
        const QString path = f->dir.File("unit.par");
        // Bytes past 690 are filled with 0xEE; the 690-byte row adds none.
        WriteAll(path, record + Filler(size - 690, '\xEE'));
        Read(path);
        QCOMPARE(f->Window().StatusText(), kRead);
        QCOMPARE(Bytes(f->Built()), record);
        // The buffer holds exactly the 690 bytes that were read, not the extra bytes.
        QCOMPARE(Bytes(f->Window().ParamFileBuffer()), record);
    }

    // After a sound file A, nothing that fails to read changes the window or
    // the buffer: a short file is never mixed with the file read before.
    void failedReadsChangeNothing_data()
    {
        QTest::addColumn<ReadCase>("c");
        QTest::addRow("100 bytes") << ReadCase{Filler(100, '\x11'), kTooShort};
        QTest::addRow("689 bytes") << ReadCase{Filler(689, '\x11'), kTooShort};
        QTest::addRow("empty") << ReadCase{QByteArray(""), kTooShort};
        QTest::addRow("a folder") << ReadCase{QByteArray("dir"), kReadFailed};
        // For a missing file even the status is left as it was.
        QTest::addRow("no such file") << ReadCase{QByteArray(), kBefore};
    }

    void failedReadsChangeNothing()
    {
        QFETCH(ReadCase, c);
        QRandomGenerator rng(11);
        const QByteArray a = Bytes(RandomSoundRecord(rng));
        WriteAll(f->dir.File("a.par"), a);
        Read(f->dir.File("a.par"));
        ShowRandom(12);  // the window moves on from file A
        const QByteArray shown = Bytes(f->Built());

        const QString path = f->dir.File("b.par");
        // "dir" makes b.par a folder rather than a file.
        if (c.content == "dir")
            QVERIFY(QDir(f->dir.Path()).mkdir(QStringLiteral("b.par")));
        else if (!c.content.isNull())
            WriteAll(path, c.content);
        f->Window().ShowStatus(kBefore);
        // A folder needs ForceAccept for the dialog to hand over its path.
        Read(path, c.content == "dir" ? Answer::ForceAccept : Answer::Accept);
        QCOMPARE(f->Window().StatusText(), c.status);
        QCOMPARE(Bytes(f->Built()), shown);
        // The buffer still holds file A's bytes, though the window has moved on.
        QCOMPARE(Bytes(f->Window().ParamFileBuffer()), a);
    }

    void roundTripThroughSaveAndRead()
    {
        // For each of ten seeds: save A, show another random record, read A back and save B; both
        // files must equal the original record.
        for (quint32 seed = 100; seed < 110; ++seed) {
            QRandomGenerator rng(seed);
            const QByteArray record = Bytes(RandomSoundRecord(rng));
            f->Window().ShowParamRecord(FromBytes(record));
            const QString a = f->dir.File(QStringLiteral("a%1.par").arg(seed));
            const QString b = f->dir.File(QStringLiteral("b%1.par").arg(seed));
            Save(a);
            ShowRandom(seed + 1000);
            Read(a);
            Save(b);
            QCOMPARE(ReadAll(a), record);
            QCOMPARE(ReadAll(b), record);
        }
    }
};

QTEST_MAIN(FilesTest)
#include "FilesTest.moc"
