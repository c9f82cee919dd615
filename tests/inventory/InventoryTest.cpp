// The inventory on SQLite files: its URLs, rows in and out, the file's mode,
// a file that cannot be written, a schema of an earlier version, and many
// writers at once.

#include "inventory/Inventory.h"

#include "params/ParamRecord.h"
#include "params/SetLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Takes Value() unchecked, so the path must parse: an empty one is refused.
TInventoryUrl SqliteAt(const QString& path)
{
    return ParseInventoryUrl(QStringLiteral("sqlite:") + path).Value();
}

// One set row with two change lines; Time and RowId are left as constructed, so tests that check
// order set Time themselves.
TInventoryRow SetRow(const QString& serial, const QString& result, const QByteArray& record = QByteArray(690, '\x01'))
{
    TInventoryRow row;
    row.Program = QString::fromLatin1(kSetLogCommandLine);
    row.Port = QStringLiteral("/dev/ttyUSB0");
    row.Serial = serial;
    row.Firmware = QStringLiteral("V2.6.3");
    row.Kind = QString::fromLatin1(kInventorySet);
    row.Result = result;
    row.Changes = QStringList{QStringLiteral("apn: cmnet -> fleet"), QStringLiteral("sim_pin: \"\" -> ********")};
    row.Record = record;
    return row;
}

// Runs one statement on the SQLite file outside the inventory; its first value.
QVariant Sql(const QString& path, const QString& statement)
{
    // The inner block ends the connection and query before removeDatabase, which Qt requires of a
    // connection that is no longer in use.
    QVariant value;
    {
        // A named connection, opened again on each call, so the default connection is never
        // touched.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(statement)) << qPrintable(statement);
        if (query.next())
            value = query.value(0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test"));
    // Invalid when the statement returns no row.
    return value;
}

} // namespace

// A bare path is read as a SQLite file, postgres is read as postgresql, and a missing port becomes
// 5432. A password, an empty database or host, query options and an empty file name are refused.
TEST(InventoryUrl, TextsAreReadOrRefusedWithAReason)
{
    struct TCase {
        const char* text;
        bool ok;
        TInventoryKind kind;
        // Only one word of the reason is checked, so its wording may change around it.
        const char* back;   // Text() of what was read, or a word of the reason
    };
    const TCase cases[] = {
        {"none", true, TInventoryKind::None, "none"},
        {"sqlite:/var/lib/kestro/inv.sqlite", true, TInventoryKind::Sqlite, "sqlite:/var/lib/kestro/inv.sqlite"},
        {"inv.sqlite", true, TInventoryKind::Sqlite, "sqlite:inv.sqlite"},
        {"postgresql://tech@db.example.net:5433/fleet", true, TInventoryKind::Postgresql,
         "postgresql://tech@db.example.net:5433/fleet"},
        {"postgresql://db.example.net/fleet", true, TInventoryKind::Postgresql, "postgresql://db.example.net:5432/fleet"},
        {"postgres://tech@db/fleet", true, TInventoryKind::Postgresql, "postgresql://tech@db:5432/fleet"},
        {"postgresql://tech:secret@db/fleet", false, TInventoryKind::None, "PGPASSWORD"},
        {"postgresql://tech@db:5432/", false, TInventoryKind::None, "database"},
        {"postgresql:///fleet", false, TInventoryKind::None, "host"},
        {"postgresql://db/fleet?sslmode=disable", false, TInventoryKind::None, "options"},
        {"sqlite:", false, TInventoryKind::None, "file name"},
    };
    for (const TCase& c : cases) {
        const auto url = ParseInventoryUrl(QString::fromLatin1(c.text));
        // ASSERT ends the test on a wrong Ok, so the value is never read from a refused result.
        ASSERT_EQ(url.Ok(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(url->Kind, c.kind) << c.text;
            EXPECT_EQ(url->Text(), QString::fromLatin1(c.back)) << c.text;
        } else {
            EXPECT_TRUE(url.Reason().contains(QString::fromLatin1(c.back))) << c.text << ": " << qPrintable(url.Reason());
        }
    }
}

TEST(InventorySqlite, RowsComeBackNewestFirstWithTheirRecordsInAFileOnlyItsOwnerReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inv.sqlite"));
    // The queue path given is the inventory file itself.
    TInventory inventory(SqliteAt(path), path);
    ASSERT_TRUE(inventory.OpenProblem().isEmpty()) << qPrintable(inventory.OpenProblem());
    // Every group and other bit, none of which may be set; the owner must both read and write.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(path).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    // Times at start, +30 s and +60 s make the expected order independent of the order of writing.
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-12-14T10:00:00.000Z"), Qt::ISODateWithMs);
    QByteArray record(690, '\0');
    record[10] = '7';
    TInventoryRow get = SetRow(QStringLiteral("SN-A"), QString::fromLatin1(kInventoryRead));
    get.Kind = QString::fromLatin1(kInventoryGet);
    get.Changes.clear();
    get.Time = start;
    TInventoryRow set = SetRow(QStringLiteral("SN-A"), QStringLiteral("verified"), record);
    set.Time = start.addSecs(60);
    TInventoryRow other = SetRow(QStringLiteral("SN-B"), QStringLiteral("unknown"));
    other.Time = start.addSecs(30);
    // No serial and no record: stored, but belongs to no unit.
    TInventoryRow unread = SetRow(QString(), QStringLiteral("not sent"), QByteArray());
    for (const TInventoryRow& row : {get, set, other, unread})
        EXPECT_EQ(inventory.Record(row).Kind, TInventoryWrite::Written);

    // Worked order for SN-A: set at +60 s comes before get at +0 s.
    const TInventoryRead rows = inventory.RowsOf(QStringLiteral("SN-A"));
    ASSERT_TRUE(rows) << qPrintable(rows.Reason());
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(rows->at(0).Result, QStringLiteral("verified"));
    EXPECT_EQ(rows->at(0).Time, set.Time);
    // The record comes back byte for byte, including the '7' at index 10.
    EXPECT_EQ(rows->at(0).Record, record);
    EXPECT_EQ(rows->at(0).Changes, set.Changes);
    // Host is filled by the inventory, since SetRow leaves it empty.
    EXPECT_FALSE(rows->at(0).Host.isEmpty());
    EXPECT_EQ(rows->at(1).Kind, QString::fromLatin1(kInventoryGet));
    EXPECT_TRUE(rows->at(1).Changes.isEmpty());

    const TInventoryRead last = inventory.LastOfEachUnit();
    ASSERT_TRUE(last);
    ASSERT_EQ(last->size(), 2u);   // the row of no serial number is no unit
    // SN-A's latest row is the set at +60 s, not the get; SN-A comes before SN-B by time and by
    // serial alike.
    EXPECT_EQ(last->at(0).Serial, QStringLiteral("SN-A"));
    EXPECT_EQ(last->at(0).Result, QStringLiteral("verified"));
    EXPECT_EQ(last->at(1).Serial, QStringLiteral("SN-B"));
}

TEST(InventorySqlite, AFileThatCannotBeUsedLeavesTheRowNotWrittenWithTheReason)
{
    QTemporaryDir dir;
    // 4096 bytes of 'x' where SQLite expects its header.
    const QString corrupt = dir.filePath(QStringLiteral("corrupt.sqlite"));
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    // A folder where a file is expected.
    const QString folderInstead = dir.filePath(QStringLiteral("folder.sqlite"));
    ASSERT_TRUE(QDir().mkdir(folderInstead));
    for (const QString& path : {corrupt, folderInstead}) {
        TInventory inventory(SqliteAt(path), path);
        // Opening reports the problem, yet Record still answers with NotWritten instead of
        // failing.
        EXPECT_FALSE(inventory.OpenProblem().isEmpty()) << qPrintable(path);
        const TInventoryWritten written = inventory.Record(SetRow(QStringLiteral("SN-A"), QStringLiteral("verified")));
        EXPECT_EQ(written.Kind, TInventoryWrite::NotWritten) << qPrintable(path);
        EXPECT_TRUE(InventoryWriteText(written).startsWith(QStringLiteral("the inventory row was not written ("))) << qPrintable(path);
    }
    // The inventory did not replace or rebuild the unreadable file.
    EXPECT_EQ(QFileInfo(corrupt).size(), 4096);   // left as it was
}

TEST(InventorySqlite, ASchemaOfAnEarlierVersionIsMigratedWithItsRowsKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.sqlite"));
    // The file as the first version left it, with one row.
    Sql(path, QStringLiteral("CREATE TABLE kestro_inventory_version (version INTEGER NOT NULL)"));
    Sql(path, QStringLiteral("INSERT INTO kestro_inventory_version (version) VALUES (1)"));
    // The first schema step holds the statements of version 1, with %ID% and %BLOB% left for each
    // database to fill; the statement is a copy, so replacing it leaves the steps unchanged.
    for (QString statement : InventorySchemaSteps().front()) {
        statement.replace(QStringLiteral("%ID%"), QStringLiteral("INTEGER PRIMARY KEY")).replace(QStringLiteral("%BLOB%"), QStringLiteral("BLOB"));
        Sql(path, statement);
    }
    // An empty changes text and a NULL record, as a row of that version may hold.
    Sql(path, QStringLiteral("INSERT INTO kestro_exchange (row_id, time, host, program, port, serial, firmware, kind, "
                             "result, changes, record) VALUES ('r1', '2026-01-01T00:00:00.000Z', 'bench1', 'window', "
                             "'COM3', 'SN-OLD', 'V2.6.1', 'set', 'verified', '', NULL)"));

    TInventory inventory(SqliteAt(path), path);
    ASSERT_TRUE(inventory.OpenProblem().isEmpty()) << qPrintable(inventory.OpenProblem());
    // The version row is updated to the current version rather than added, so the table keeps one
    // row.
    EXPECT_EQ(Sql(path, QStringLiteral("SELECT version FROM kestro_inventory_version")).toInt(), kInventoryVersion);
    EXPECT_EQ(Sql(path, QStringLiteral("SELECT COUNT(*) FROM kestro_inventory_version")).toInt(), 1);
    // The serial index must exist after migration.
    EXPECT_EQ(Sql(path, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'kestro_exchange_serial'")).toInt(), 1);
    const TInventoryRead rows = inventory.RowsOf(QStringLiteral("SN-OLD"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().Host, QStringLiteral("bench1"));
    // A NULL record reads back as an empty array.
    EXPECT_TRUE(rows->front().Record.isEmpty());
}

TEST(InventorySqlite, WritersAtOnceLoseNoRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.sqlite"));
    // Each writer an inventory of its own, as programs of their own are.
    constexpr int Writers = 8;
    // 8 writers of 25 rows give 200 rows in one file.
    constexpr int RowsEach = 25;
    std::vector<std::thread> writers;
    std::vector<int> written(Writers, 0);
    for (int w = 0; w < Writers; ++w)
        writers.emplace_back([&, w] {
            // Each thread opens its own inventory, so the writers contend only through the file.
            TInventory inventory(SqliteAt(path), path);
            for (int i = 0; i < RowsEach; ++i)
                if (inventory.Record(SetRow(QStringLiteral("SN-%1").arg(w), QStringLiteral("verified"))).Kind
                    == TInventoryWrite::Written)
                    ++written[w];
        });
    for (std::thread& writer : writers)
        writer.join();
    for (int w = 0; w < Writers; ++w)
        EXPECT_EQ(written[w], RowsEach) << w;
    // Both counts must be 200: no row is lost, and since SetRow sets no RowId, each distinct
    // row_id means no row was stored twice.
    EXPECT_EQ(Sql(path, QStringLiteral("SELECT COUNT(*) FROM kestro_exchange")).toInt(), Writers * RowsEach);
    EXPECT_EQ(Sql(path, QStringLiteral("SELECT COUNT(DISTINCT row_id) FROM kestro_exchange")).toInt(), Writers * RowsEach);
}

TEST(InventorySqlite, NoneRecordsNothing)
{
    // The file name is relative to the working folder, and none is created there.
    TInventory inventory(ParseInventoryUrl(QStringLiteral("none")).Value(), QStringLiteral("unused.sqlite"));
    // Off: the inventory records nothing and is no failure.
    EXPECT_EQ(inventory.Record(SetRow(QStringLiteral("SN-A"), QStringLiteral("verified"))).Kind, TInventoryWrite::Off);
    EXPECT_FALSE(QFile::exists(QStringLiteral("unused.sqlite")));
}
