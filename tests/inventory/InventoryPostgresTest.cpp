// The inventory shared in PostgreSQL: a server of the distribution started
// for these tests on a temporary folder and port. Many writers at once, and
// a server that stops and comes back.

#include "inventory/Inventory.h"

#include "PostgresProcess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace {

TInventoryRow RowOf(const QString& serial)
{
    TInventoryRow row;
    row.Program = QStringLiteral("command line");
    row.Port = QStringLiteral("/dev/ttyUSB0");
    row.Serial = serial;
    row.Firmware = QStringLiteral("V2.6.3");
    row.Kind = QString::fromLatin1(kInventorySet);
    row.Result = QStringLiteral("verified");
    row.Record = QByteArray(690, '\x02');
    return row;
}

std::size_t RowCount(TInventory& inventory, const QString& serial)
{
    const TInventoryRead rows = inventory.RowsOf(serial);
    EXPECT_TRUE(rows) << qPrintable(rows.Reason());
    return rows ? rows->size() : 0;
}

} // namespace

// A server of its own and the local queue's file, for each test.
class InventoryPostgres : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Started()) << qPrintable(server.Problem()); }

    TPostgresProcess server;
    const TInventoryUrl url = ParseInventoryUrl(server.Url()).Value();
    QTemporaryDir dir;
    const QString queue = dir.filePath(QStringLiteral("queue.sqlite"));
};

TEST_F(InventoryPostgres, SixtyFourWritersOpeningTheNewDatabaseAtOnceLoseNothing)
{
    constexpr int Writers = 64;
    std::vector<std::thread> writers;
    std::vector<TInventoryWrite> kinds(Writers, TInventoryWrite::Off);
    for (int w = 0; w < Writers; ++w)
        writers.emplace_back([&, w] {
            // Each its own inventory, as 64 programs: they create the schema together.
            TInventory inventory(url, queue);
            kinds[w] = inventory.Record(RowOf(QStringLiteral("SN-ALL"))).Kind;
        });
    for (std::thread& writer : writers)
        writer.join();
    for (int w = 0; w < Writers; ++w)
        EXPECT_EQ(kinds[w], TInventoryWrite::Written) << w;
    TInventory reader(url, queue);
    EXPECT_EQ(RowCount(reader, QStringLiteral("SN-ALL")), std::size_t(Writers));
}

TEST_F(InventoryPostgres, RowsWaitInTheLocalQueueWhileTheServerIsStoppedAndGoOutOnceItIsBack)
{
    TInventory inventory(url, queue);
    ASSERT_TRUE(inventory.OpenProblem().isEmpty()) << qPrintable(inventory.OpenProblem());
    EXPECT_EQ(inventory.Record(RowOf(QStringLiteral("SN-Q"))).Kind, TInventoryWrite::Written);

    ASSERT_TRUE(server.Stop()) << qPrintable(server.Problem());
    TInventoryRow waiting = RowOf(QStringLiteral("SN-Q"));
    waiting.RowId = QStringLiteral("row-sent-twice");
    for (int i = 0; i < 3; ++i) {
        const TInventoryWritten written = inventory.Record(i == 0 ? waiting : RowOf(QStringLiteral("SN-Q")));
        EXPECT_EQ(written.Kind, TInventoryWrite::Queued);
        EXPECT_EQ(written.QueuePath, queue);
        EXPECT_TRUE(InventoryWriteText(written).startsWith(QStringLiteral("the inventory row waits in ")));
    }
    EXPECT_EQ(inventory.QueuedCount(), 3);

    ASSERT_TRUE(server.Start()) << qPrintable(server.Problem());
    // The next open sends them; one sent again is stored once.
    TInventory again(url, queue);
    ASSERT_TRUE(again.OpenProblem().isEmpty()) << qPrintable(again.OpenProblem());
    EXPECT_EQ(again.QueuedCount(), 0);
    EXPECT_EQ(RowCount(again, QStringLiteral("SN-Q")), 4u);
    EXPECT_EQ(again.Record(waiting).Kind, TInventoryWrite::Written);
    EXPECT_EQ(RowCount(again, QStringLiteral("SN-Q")), 4u);
}

// The server stops while rows are written, one after another: each row is
// stored or waits in the queue, whatever moment the stop falls on.
TEST_F(InventoryPostgres, EveryRowOfARunThatTheServerStopsDuringIsKept)
{
    constexpr int Rows = 60;
    constexpr int RowsBeforeStop = 10;
    std::promise<void> someWritten;
    std::promise<void> stopped;
    std::vector<TInventoryWrite> kinds(Rows, TInventoryWrite::Off);
    {
        TInventory inventory(url, queue);
        std::thread writer([&] {
            for (int i = 0; i < Rows; ++i) {
                // The rows before the last race with the stop; the last one
                // comes after it, however the threads are scheduled.
                if (i == Rows - 1)
                    stopped.get_future().wait();
                TInventoryRow row = RowOf(QStringLiteral("SN-STOP"));
                row.RowId = QStringLiteral("row-%1").arg(i);
                kinds[static_cast<std::size_t>(i)] = inventory.Record(row).Kind;
                if (i + 1 == RowsBeforeStop)
                    someWritten.set_value();
            }
        });
        // The stop falls among the rows: some are written before it.
        someWritten.get_future().wait();
        EXPECT_TRUE(server.Stop()) << qPrintable(server.Problem());
        stopped.set_value();
        writer.join();
    }
    EXPECT_EQ(kinds.front(), TInventoryWrite::Written);
    EXPECT_EQ(kinds.back(), TInventoryWrite::Queued);
    ASSERT_TRUE(server.Start()) << qPrintable(server.Problem());
    TInventory again(url, queue);
    EXPECT_EQ(again.QueuedCount(), 0);
    EXPECT_EQ(RowCount(again, QStringLiteral("SN-STOP")), std::size_t(Rows));
}
