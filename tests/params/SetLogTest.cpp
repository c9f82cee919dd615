/*
 * Tests the set log, a CSV file with one row per parameter-set attempt. CsvField quotes a field
 * only when needed. SetLogLine writes an entry's nine columns ending in CRLF. AppendSetLog creates
 * the file with SetLogHeader, appends lines, and returns the path it wrote plus a note. A local
 * RFC 4180 parser reads the file back so rows can be compared field by field with the entries. The
 * SetLogFile fixture gives each file test a fresh temporary folder, and the last test has several
 * threads appending at once.
 */
#include "params/SetLog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using Rows = std::vector<std::vector<QString>>;

// An RFC 4180 reader, as a spreadsheet reads the log: quoted fields may hold
// commas, doubled quotes and line breaks; records end with CRLF.
Rows ParseCsv(const QString& text)
{
    Rows rows;
    std::vector<QString> row;
    QString field;
    bool quoted = false;
    // Inside quotes, a quote followed by another quote is one literal quote and a lone quote ends
    // the quoting. Outside quotes, a comma ends a field and CRLF ends a record, while a bare CR or
    // LF stays part of the field.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row.push_back(field);
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // The text must end right after a CRLF outside quotes; anything else means the last line was
    // torn.
    EXPECT_FALSE(quoted) << "unterminated quote";
    EXPECT_TRUE(row.empty() && field.isEmpty()) << "last record without CRLF";
    return rows;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TSetLogEntry Entry(const QString& outcome)
{
    TSetLogEntry entry;
    // The one-hour offset makes the ISO time end in +01:00. The changes hold an empty quoted
    // value, so that column always needs quoting.
    entry.time = QDateTime(QDate(2026, 12, 13), QTime(14, 2, 33), QTimeZone(3600));
    entry.program = QString::fromLatin1(kSetLogWindow);
    entry.port = QStringLiteral("/dev/ttyUSB0");
    entry.serial = QStringLiteral("KS20260001234");
    entry.firmware = QStringLiteral("V2.6.3");
    entry.outcome = outcome;
    // The result column follows the outcome, so success and failure entries differ in more than
    // one column.
    entry.result = outcome == QLatin1String("Set parameter success") ? QStringLiteral("verified") : QStringLiteral("refused");
    entry.backup = QStringLiteral("backups/KS20260001234-20261213-140233.par");
    entry.changes = QStringList{QStringLiteral("apn: cmnet -> fleet.example"), QStringLiteral("ppp_password: \"\" -> ********")};
    return entry;
}

std::vector<QString> Fields(const TSetLogEntry& e)
{
    // The expected columns in header order, with the changes joined by "; " as SetLogLine joins
    // them.
    return {e.time.toString(Qt::ISODate), e.program, e.port, e.serial, e.firmware, e.outcome, e.result, e.backup,
            e.changes.join(QStringLiteral("; "))};
}

class SetLogFile : public ::testing::Test {
protected:
    QString Path() const { return dir.filePath(QString::fromLatin1(kSetLogFileName)); }
    // QTemporaryDir removes the folder and its log when each test ends.
    QTemporaryDir dir;
};

} // namespace

TEST(SetLog, FieldsAreQuotedExactlyWhenTheyMustBe)
{
    struct Case {
        const char* value;
        const char* written;
    };
    // Comma, quote, CR, LF and a leading space each force quoting, and inner quotes are doubled. A
    // semicolon alone does not. CsvField keeps line breaks as they are inside the quotes.
    const Case cases[] = {
        {"", ""},
        {"Set parameter success", "Set parameter success"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"cr\ronly", "\"cr\ronly\""},
        {" padded", "\" padded\""},
        {"semi;colon", "semi;colon"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvField(QString::fromUtf8(c.value)).toStdString(), c.written) << c.value;
}

TEST(SetLog, ALineHasTheNineColumnsOfTheHeaderInOrder)
{
    EXPECT_EQ(SetLogHeader().toStdString(), "time,program,port,serial,firmware,outcome,result,backup,changes\r\n");
    // The old password's empty quotes "" are doubled by quoting into four quotes in the changes
    // column.
    EXPECT_EQ(SetLogLine(Entry(QStringLiteral("Set parameter success"))).toStdString(),
              "2026-12-13T14:02:33+01:00,window,/dev/ttyUSB0,KS20260001234,V2.6.3,Set parameter success,verified,"
              "backups/KS20260001234-20261213-140233.par,"
              "\"apn: cmnet -> fleet.example; ppp_password: \"\"\"\" -> ********\"\r\n");
}

// A unit's texts reach the log as they came: a control byte in any of them
// is written as \xNN, so the log shows the same on a terminal as in a
// spreadsheet.
TEST(SetLog, ControlBytesInAnyFieldAreWrittenAsHex)
{
    TSetLogEntry entry = Entry(QStringLiteral("Set parameter success"));
    entry.port = QStringLiteral("/dev/tty\x07USB0");
    entry.serial = QStringLiteral("KS\x1b[2J");
    entry.firmware = QStringLiteral("V2.6\x1b[31m");
    entry.backup = QStringLiteral("backups/KS\x1b[2J.par");
    entry.changes = QStringList{QStringLiteral("apn: a\tb -> c")};
    // Control bytes become \x followed by two uppercase hex digits; the tab becomes \x09. No comma
    // or quote remains, so no column here is quoted.
    EXPECT_EQ(SetLogLine(entry).toStdString(),
              "2026-12-13T14:02:33+01:00,window,/dev/tty\\x07USB0,KS\\x1B[2J,V2.6\\x1B[31m,Set parameter success,verified,"
              "backups/KS\\x1B[2J.par,apn: a\\x09b -> c\r\n");
}

TEST_F(SetLogFile, AcceptedRefusedAndTimedOutSetsReadBackFieldForField)
{
    std::vector<TSetLogEntry> entries = {Entry(QStringLiteral("Set parameter success")),
                                         Entry(QStringLiteral("Set parameter failed cause by device checksum")),
                                         Entry(QStringLiteral("Set parameter failed cause by timeout"))};
    // Values that need every kind of quoting (line breaks are control
    // characters, written as \xNN).
    entries[1].port = QStringLiteral("COM3, \"the long cable\"");
    // Padding spaces force quoting; the cleared serial and backup must come back as empty columns,
    // and the program column takes the command-line name.
    entries[1].firmware = QStringLiteral(" V2.6 ");
    entries[2].serial.clear();
    entries[2].backup.clear();
    entries[2].changes = QStringList{QStringLiteral("apn: \"a,b\" -> \"c d\"")};
    entries[2].result = QStringLiteral("differs: ping_interval, apn");
    entries[2].program = QString::fromLatin1(kSetLogCommandLine);

    for (const TSetLogEntry& entry : entries) {
        const TSetLogResult written = AppendSetLog(Path(), entry);
        ASSERT_TRUE(written) << ReasonText(written.Reason()).toStdString();
        // Each append reports the file it wrote, and the note stays empty because the log already
        // has the current columns.
        EXPECT_EQ(written->Path, Path());
        EXPECT_TRUE(written->Note.isEmpty());
    }
    const Rows rows = ParseCsv(QString::fromUtf8(ReadAll(Path())));
    // The header plus three rows: the header is written only when the file is created.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<QString>{"time", "program", "port", "serial", "firmware", "outcome", "result",
                                             "backup", "changes"}));
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(rows[i + 1], Fields(entries[i])) << "line " << i + 1;
}

TEST_F(SetLogFile, AppendingNeverRewritesEarlierLines)
{
    ASSERT_TRUE(AppendSetLog(Path(), Entry(QStringLiteral("Set parameter success"))));
    const QByteArray first = ReadAll(Path());
    ASSERT_TRUE(AppendSetLog(Path(), Entry(QStringLiteral("Set parameter failed cause by timeout"))));
    const QByteArray both = ReadAll(Path());
    EXPECT_TRUE(both.startsWith(first));
    // Exactly one header, and the new bytes are exactly the new line.
    EXPECT_EQ(both.count(SetLogHeader()), 1);
    EXPECT_EQ(both.mid(first.size()), SetLogLine(Entry(QStringLiteral("Set parameter failed cause by timeout"))));
}

TEST_F(SetLogFile, AnUnfinishedLastLineIsEndedBeforeTheNewOne)
{
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is left without a final CRLF. AppendSetLog ends that line first, so the cut
        // text stays a row of its own instead of merging with the new one.
        file.write(SetLogHeader() + "cut off in the midd");
    }
    ASSERT_TRUE(AppendSetLog(Path(), Entry(QStringLiteral("Set parameter success"))));
    EXPECT_EQ(ReadAll(Path()),
              SetLogHeader() + "cut off in the midd\r\n" + SetLogLine(Entry(QStringLiteral("Set parameter success"))));
}

TEST_F(SetLogFile, ALogThatCannotBeOpenedSaysWhy)
{
    // A folder at the log's path makes opening fail. The reason names the path with native
    // separators, then gives the cause in parentheses.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(kSetLogFileName)));  // a folder in its place
    const TSetLogResult written = AppendSetLog(Path(), Entry(QStringLiteral("Set parameter success")));
    ASSERT_FALSE(written);
    EXPECT_TRUE(ReasonText(written.Reason()).startsWith(QStringLiteral("the set log %1 cannot be written (").arg(QDir::toNativeSeparators(Path()))))
        << ReasonText(written.Reason()).toStdString();
}

// A log written by an earlier version, with the columns before "result": no
// line of another shape is added to it. The lines go to a new file beside
// it, which is said once, when it begins.
TEST_F(SetLogFile, ALogOfEarlierColumnsIsLeftAloneAndANewOneBeginsBesideIt)
{
    // These columns lack result, so appending a nine-column line here would mix shapes in one
    // file.
    const QByteArray earlier = "time,program,port,serial,firmware,outcome,backup,changes\r\n"
                               "2026-01-02T03:04:05+01:00,window,com1,KS1,V2.6.3,Set parameter success,,\r\n";
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    // The new file sits beside the old one, with -2 added before the extension.
    const QString beside = dir.filePath(QStringLiteral("kestro-log-2.csv"));
    const TSetLogResult first = AppendSetLog(Path(), Entry(QStringLiteral("Set parameter success")));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Path, beside);
    EXPECT_TRUE(first->Note.contains(QStringLiteral("kestro-log.csv has the columns of an earlier version")))
        << first->Note.toStdString();
    EXPECT_TRUE(first->Note.contains(QDir::toNativeSeparators(beside))) << first->Note.toStdString();

    // The second append finds the file beside the old one already started and writes there with an
    // empty note.
    const TSetLogResult second = AppendSetLog(Path(), Entry(QStringLiteral("Set parameter failed cause by timeout")));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Path, beside);
    EXPECT_TRUE(second->Note.isEmpty()) << "said once";

    // The earlier file is byte for byte unchanged, and the new file holds its own header followed
    // by both lines.
    EXPECT_EQ(ReadAll(Path()), earlier);
    EXPECT_EQ(ReadAll(beside), SetLogHeader() + SetLogLine(Entry(QStringLiteral("Set parameter success")))
                                   + SetLogLine(Entry(QStringLiteral("Set parameter failed cause by timeout"))));
}

// Units set side by side append to one log: every line whole, one header.
TEST_F(SetLogFile, WritersSideBySideNeverTearALineOrRepeatTheHeader)
{
    constexpr int Writers = 6;
    // Six writers times 15 lines give 90 rows plus one header. Every row must have nine columns,
    // so no line was torn or mixed with another.
    constexpr int LinesEach = 15;
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int w = 0; w < Writers; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < LinesEach; ++i) {
                TSetLogEntry entry = Entry(QStringLiteral("Set parameter success"));
                entry.port = QStringLiteral("/dev/pts/%1").arg(w);
                if (!AppendSetLog(Path(), entry))
                    ++failed;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failed, 0);
    const Rows rows = ParseCsv(QString::fromUtf8(ReadAll(Path())));
    ASSERT_EQ(rows.size(), 1u + Writers * LinesEach);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].size(), 9u) << "line " << i;
    // No .lock file is left beside the log once all writers are done.
    EXPECT_FALSE(QFileInfo::exists(Path() + QStringLiteral(".lock")));
}
