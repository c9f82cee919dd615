#include "params/SetLog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <string>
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
    entry.time = QDateTime(QDate(2026, 12, 13), QTime(14, 2, 33), QTimeZone(3600));
    entry.program = QString::fromLatin1(kSetLogWindow);
    entry.port = QStringLiteral("/dev/ttyUSB0");
    entry.serial = QStringLiteral("KS20260001234");
    entry.firmware = QStringLiteral("V2.6.3");
    entry.outcome = outcome;
    entry.backup = QStringLiteral("backups/KS20260001234-20261213-140233.par");
    entry.changes = QStringList{QStringLiteral("apn: cmnet -> fleet.example"), QStringLiteral("ppp_password: \"\" -> ********")};
    return entry;
}

std::vector<QString> Fields(const TSetLogEntry& e)
{
    return {e.time.toString(Qt::ISODate), e.program, e.port, e.serial, e.firmware, e.outcome, e.backup,
            e.changes.join(QStringLiteral("; "))};
}

class SetLogFile : public ::testing::Test {
protected:
    QString Path() const { return dir.filePath(QString::fromLatin1(kSetLogFileName)); }
    QTemporaryDir dir;
};

} // namespace

TEST(SetLog, FieldsAreQuotedExactlyWhenTheyMustBe)
{
    struct Case {
        const char* value;
        const char* written;
    };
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

TEST(SetLog, ALineHasTheEightColumnsOfTheHeaderInOrder)
{
    EXPECT_EQ(SetLogHeader().toStdString(), "time,program,port,serial,firmware,outcome,backup,changes\r\n");
    EXPECT_EQ(SetLogLine(Entry(QStringLiteral("Set parameter success"))).toStdString(),
              "2026-12-13T14:02:33+01:00,window,/dev/ttyUSB0,KS20260001234,V2.6.3,Set parameter success,"
              "backups/KS20260001234-20261213-140233.par,"
              "\"apn: cmnet -> fleet.example; ppp_password: \"\"\"\" -> ********\"\r\n");
}

TEST_F(SetLogFile, AcceptedRefusedAndTimedOutSetsReadBackFieldForField)
{
    std::vector<TSetLogEntry> entries = {Entry(QStringLiteral("Set parameter success")),
                                         Entry(QStringLiteral("Set parameter failed cause by device checksum")),
                                         Entry(QStringLiteral("Set parameter failed cause by timeout"))};
    // Values that need every kind of quoting.
    entries[1].port = QStringLiteral("COM3, \"the long cable\"");
    entries[1].firmware = QStringLiteral("V2\r\n.6");
    entries[2].serial.clear();
    entries[2].backup.clear();
    entries[2].changes = QStringList{QStringLiteral("apn: \"a,b\" -> \"c\nd\"")};
    entries[2].program = QString::fromLatin1(kSetLogCommandLine);

    for (const TSetLogEntry& entry : entries) {
        QString error;
        ASSERT_TRUE(AppendSetLog(Path(), entry, &error)) << error.toStdString();
    }
    const Rows rows = ParseCsv(QString::fromUtf8(ReadAll(Path())));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<QString>{"time", "program", "port", "serial", "firmware", "outcome", "backup", "changes"}));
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
    EXPECT_EQ(both.count(SetLogHeader()), 1);
    EXPECT_EQ(both.mid(first.size()), SetLogLine(Entry(QStringLiteral("Set parameter failed cause by timeout"))));
}

TEST_F(SetLogFile, AnUnfinishedLastLineIsEndedBeforeTheNewOne)
{
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SetLogHeader() + "cut off in the midd");
    }
    ASSERT_TRUE(AppendSetLog(Path(), Entry(QStringLiteral("Set parameter success"))));
    EXPECT_EQ(ReadAll(Path()),
              SetLogHeader() + "cut off in the midd\r\n" + SetLogLine(Entry(QStringLiteral("Set parameter success"))));
}

TEST_F(SetLogFile, ALogThatCannotBeOpenedSaysWhy)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(kSetLogFileName)));  // a folder in its place
    QString error;
    EXPECT_FALSE(AppendSetLog(Path(), Entry(QStringLiteral("Set parameter success")), &error));
    EXPECT_FALSE(error.isEmpty());
}
