/*
 * Tests how one unit's history is gathered from a backup folder and a CSV Set log. BackupsOf lists
 * the .par backups named with one serial number, newest first. SetLogLinesOf reads that serial's
 * log lines, newest first, and ReadUnitHistory returns both lists for one serial. BackupOwner
 * gives a backup's serial only when its file name and a log line agree. The fixture writes real
 * backups with WriteBackup and real log lines with AppendSetLog into a temporary folder, so each
 * test reads what the writers produced.
 */
#include "params/FactoryDefaults.h"
#include "params/ParamBackup.h"
#include "params/SetLog.h"
#include "params/UnitHistory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Every time used here falls on this one day, which is why each expected backup name carries
// 20261213 as its date part.
const QDate kDay(2026, 12, 13);

// Builds a local time on kDay; At(14, 2, 33) is the time that shows as 140233 in a backup name
// such as KS20260001234-20261213-140233.par.
QDateTime At(int h, int m, int s) { return QDateTime(kDay, QTime(h, m, s)); }

class UnitHistoryTest : public ::testing::Test {
protected:
    // The backup folder and the log file sit in the temporary folder under the names the params
    // layer defines, so the readers under test find them by those names.
    QString Folder() const { return dir.filePath(QString::fromLatin1(kBackupFolderName)); }
    QString Log() const { return dir.filePath(QString::fromLatin1(kSetLogFileName)); }

    void Backup(const QString& serial, const QDateTime& time)
    {
        // Writes the factory default record as a backup of serial at time. A failed ASSERT_TRUE
        // inside this void helper ends only the helper, not the calling test.
        ASSERT_TRUE(WriteBackup(Folder(), serial, QStringLiteral("/dev/ttyUSB0"), FactoryDefaultRecord(), time).Ok());
    }
    // Appends one full log line for serial at time to the log at path, with fixed program, port,
    // firmware and outcome columns and the given result text.
    void LogLine(const QString& serial, const QDateTime& time, const QString& result, const QString& path)
    {
        TSetLogEntry entry;
        entry.time = time;
        entry.program = QString::fromLatin1(kSetLogWindow);
        entry.port = QStringLiteral("/dev/ttyUSB0");
        entry.serial = serial;
        entry.firmware = QStringLiteral("V2.6.3");
        entry.outcome = QStringLiteral("Set parameter success");
        entry.result = result;
        // One change holds a comma and quotes inside it, so reading it back checks that the
        // changes column survives CSV quoting.
        entry.changes = {QStringLiteral("apn: cmnet -> \"a, b\""), QStringLiteral("center1_port: 1 -> 2")};
        ASSERT_TRUE(AppendSetLog(path, entry).Ok());
    }

    // Each test gets its own empty folder, which QTemporaryDir removes when the fixture is
    // destroyed.
    QTemporaryDir dir;
};

// Reduces listings to file names, so a whole list compares in one assertion and a failure prints
// readable names.
std::vector<std::string> Names(const std::vector<TBackupListing>& backups)
{
    std::vector<std::string> names;
    for (const TBackupListing& backup : backups)
        names.push_back(backup.FileName.toStdString());
    return names;
}

// Reduces log entries to their result texts, which are unique per line in these tests and so
// identify each line.
std::vector<std::string> Results(const std::vector<TSetLogEntry>& lines)
{
    std::vector<std::string> results;
    for (const TSetLogEntry& line : lines)
        results.push_back(line.result.toStdString());
    return results;
}

} // namespace

// Each value is quoted with CsvField and all are joined with commas. CsvFields must split the
// joined line back into the same seven values, including the embedded comma, the quotes and the
// leading and trailing spaces.
TEST(CsvFields, ReadsBackWhatCsvFieldWrites)
{
    const QStringList values = {"plain", "a, b", "say \"hi\"", " lead", "", "trail ", "x"};
    QStringList written;
    for (const QString& value : values)
        written << CsvField(value);
    const std::optional<QStringList> read = CsvFields(written.join(QLatin1Char(',')));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, values);
    // An empty line reads as one empty field, not as no fields at all.
    EXPECT_EQ(CsvFields(QString()), QStringList{QString()});
    // A quote that is never closed, and text right after a closing quote, both make the line
    // unreadable.
    EXPECT_FALSE(CsvFields(QStringLiteral("\"open,b")).has_value());
    EXPECT_FALSE(CsvFields(QStringLiteral("\"a\"b,c")).has_value());
}

// Six backups are written, but only three of them belong to KS20260001234.
TEST_F(UnitHistoryTest, TheUnitsBackupsNewestFirstAndNoOtherUnits)
{
    Backup(QStringLiteral("KS20260001234"), At(14, 2, 33));
    Backup(QStringLiteral("KS20260001234"), At(9, 0, 0));
    Backup(QStringLiteral("KS20260001234"), At(14, 2, 33));   // a second Set within the second: "-2"
    Backup(QStringLiteral("KS202600012345"), At(15, 0, 0));   // a serial number that begins alike
    Backup(QStringLiteral("KS2026"), At(16, 0, 0));
    Backup(QString(), At(17, 0, 0));                          // named after the port
    // An empty file that starts with the serial but has no date and time after it must not be
    // listed.
    QFile(QDir(Folder()).filePath("KS20260001234-notes.par")).open(QIODevice::WriteOnly);

    const std::vector<TBackupListing> backups = BackupsOf(Folder(), QStringLiteral("KS20260001234"));
    // Asserted: the entries below are read by position.
    ASSERT_EQ(Names(backups), (std::vector<std::string>{"KS20260001234-20261213-140233-2.par",
                                                        "KS20260001234-20261213-140233.par",
                                                        "KS20260001234-20261213-090000.par"}));
    // The oldest entry, last in the list, carries the time it was written with and its full path
    // inside the folder.
    EXPECT_EQ(backups[2].Time, At(9, 0, 0));
    EXPECT_EQ(backups[2].Path, QDir(Folder()).filePath("KS20260001234-20261213-090000.par"));
    // An empty serial lists nothing, even though a backup named after the port exists in the
    // folder.
    EXPECT_TRUE(BackupsOf(Folder(), QString()).empty());
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(BackupsOf(dir.filePath("missing"), QStringLiteral("KS20260001234")).empty());
}

// Two lines of the unit share 11:00, and one line belongs to another unit.
TEST_F(UnitHistoryTest, TheUnitsLogLinesNewestFirstFromTheLogAndTheOnesItWentOnIn)
{
    LogLine(QStringLiteral("KS20260001234"), At(9, 0, 0), QStringLiteral("verified"), Log());
    LogLine(QStringLiteral("KS20269999999"), At(10, 0, 0), QStringLiteral("other unit"), Log());
    LogLine(QStringLiteral("KS20260001234"), At(11, 0, 0), QStringLiteral("refused"), Log());
    LogLine(QStringLiteral("KS20260001234"), At(11, 0, 0), QStringLiteral("differs: ping_interval"), Log());
    // A log of an earlier version's columns is passed by; the log went on beside it.
    const QString earlier = dir.filePath("earlier.csv");
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The header names only three columns, so this file is in an earlier format. LogLine then
        // appends a full line after it.
        file.write("time,port,serial\r\n2026-12-13T08:00:00,/dev/ttyUSB0,KS20260001234\r\n");
    }
    LogLine(QStringLiteral("KS20260001234"), At(12, 0, 0), QStringLiteral("later"), earlier);

    const std::vector<TSetLogEntry> lines = SetLogLinesOf(Log(), QStringLiteral("KS20260001234"));
    // Both 11:00 lines are kept, the one appended later first. The other unit's line is left out.
    ASSERT_EQ(Results(lines), (std::vector<std::string>{"differs: ping_interval", "refused", "verified"}));
    // The changes column comes back as the two changes written, the quoted comma included.
    EXPECT_EQ(lines[0].changes, (QStringList{"apn: cmnet -> \"a, b\"", "center1_port: 1 -> 2"}));
    EXPECT_EQ(lines[0].time, At(11, 0, 0));
    EXPECT_EQ(lines[0].port, QStringLiteral("/dev/ttyUSB0"));
    // Only the appended line is read. The earlier-format row for the same serial gives no entry.
    EXPECT_EQ(Results(SetLogLinesOf(earlier, QStringLiteral("KS20260001234"))), std::vector<std::string>{"later"});
    EXPECT_TRUE(SetLogLinesOf(Log(), QString()).empty());
    EXPECT_TRUE(SetLogLinesOf(dir.filePath("none.csv"), QStringLiteral("KS20260001234")).empty());

    // The other unit has a log line but no backups, so its history has an empty backup list.
    const TUnitHistory history = ReadUnitHistory(Folder(), Log(), QStringLiteral("KS20269999999"));
    EXPECT_EQ(history.Serial, QStringLiteral("KS20269999999"));
    EXPECT_TRUE(history.Backups.empty());
    EXPECT_EQ(Results(history.LogLines), std::vector<std::string>{"other unit"});
}

TEST(SetLogLine, ALineOfOtherColumnsOrNoTimeIsNoEntry)
{
    // Three columns are too few for a log line.
    EXPECT_FALSE(ParseSetLogLine(QStringLiteral("a,b,c")).has_value());
    // Nine columns with a time that does not parse give no entry.
    EXPECT_FALSE(ParseSetLogLine(QStringLiteral("noon,window,p,s,f,o,r,b,c")).has_value());
    // An empty last column reads as no changes, and the time keeps its +01:00 offset, which is
    // 3600 seconds.
    const std::optional<TSetLogEntry> entry = ParseSetLogLine(QStringLiteral("2026-12-13T14:02:33+01:00,window,p,s,f,o,r,b,"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(entry->changes.isEmpty());
    EXPECT_EQ(entry->time.offsetFromUtc(), 3600);
}

TEST_F(UnitHistoryTest, ABackupsOwnerIsTheSerialNumberItsNameAndTheLogAgreeOn)
{
    // The log holds a Set of KS20260001234 only, so only backups named with that serial get an
    // owner.
    LogLine(QStringLiteral("KS20260001234"), At(9, 0, 0), QStringLiteral("verified"), Log());
    const struct {
        const char* file;
        const char* owner;
    } cases[] = {
        {"KS20260001234-20261213-140233.par", "KS20260001234"},
        {"KS20260001234-20261213-140233-2.par", "KS20260001234"},
        {"KS20269999999-20261213-140233.par", ""},   // no Set of that unit in the log
        {"dev_ttyUSB0-20261213-140233.par", ""},     // named after a port
        {"unit7.par", ""},
    };
    // Each case runs against the same log. The streamed file name labels whichever case fails.
    for (const auto& c : cases)
        EXPECT_EQ(BackupOwner(dir.filePath(QLatin1String(c.file)), Log()), QLatin1String(c.owner)) << c.file;
}
