#pragma once

// The inventory: one row per Get and per Set, from every program and PC that
// writes into the same database, with the record read or sent. It stands
// beside the set log and the backups and changes nothing of them.
//
// Rows are only ever inserted, in transactions, and each carries an ID made
// where it was recorded: two writers at once lose nothing, and a row sent
// twice (from the queue) is stored once. Rows recorded by several threads
// while one transaction is under way go together in the next one, so units
// that end together do not wait for each other's commits. A shared
// inventory that cannot be reached within its bound does not hold up the
// Set: the row waits in the queue table of the local SQLite file and goes
// out with the next row or the next open.
//
//     TInventory inventory(url, QStringLiteral("kestro-inventory.sqlite"));
//     const TInventoryWritten written = inventory.Record(row);
//     if (written.Kind != TInventoryWrite::Written) ShowWarning(InventoryWriteText(written));
//
// The schema (every database, SQLite or PostgreSQL; BLOB is BYTEA and the
// id a BIGSERIAL in PostgreSQL):
//
//   kestro_inventory_version (version INTEGER NOT NULL)   -- one row
//   kestro_exchange (
//     id       INTEGER PRIMARY KEY,     -- the order rows reached this database
//     row_id   TEXT NOT NULL UNIQUE,    -- a UUID made where the row was recorded
//     time     TEXT NOT NULL,           -- UTC, "2026-12-14T19:02:33.120Z"
//     host     TEXT NOT NULL,           -- the PC's host name
//     program  TEXT NOT NULL,           -- "window" or "command line"
//     port     TEXT NOT NULL,           -- the port or remote name
//     serial   TEXT NOT NULL,           -- the unit's serial number; empty: not read
//     firmware TEXT NOT NULL,
//     kind     TEXT NOT NULL,           -- "get" or "set"
//     result   TEXT NOT NULL,           -- "read"; a Set's: the set log's result column
//     changes  TEXT NOT NULL,           -- "name: old -> new; ...", secrets masked
//     record   BLOB)                    -- the 690 bytes read or sent; NULL: none
//   kestro_queue (the columns of kestro_exchange, and
//     target   TEXT NOT NULL)           -- the shared inventory the row waits for
//   index kestro_exchange_serial on kestro_exchange (serial, time)   -- version 2

#include "inventory/InventoryUrl.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

inline constexpr char kInventoryGet[] = "get";
inline constexpr char kInventorySet[] = "set";
inline constexpr char kInventoryRead[] = "read";   // a Get's result

struct TInventoryRow {
    QString RowId;        // made by Record when empty
    QDateTime Time;       // now when not valid; kept in UTC
    QString Host;         // this PC's name when empty
    QString Program;      // kSetLogWindow or kSetLogCommandLine
    QString Port;
    QString Serial;
    QString Firmware;
    QString Kind;         // kInventoryGet or kInventorySet
    QString Result;
    QStringList Changes;  // masked as the set log's
    QByteArray Record;    // the record's bytes; empty: none
};

// What became of a row.
enum class TInventoryWrite {
    Off,          // no inventory
    Written,
    Queued,       // waits in the local queue for the shared inventory
    NotWritten,
};
struct TInventoryWritten {
    TInventoryWrite Kind = TInventoryWrite::Off;
    QString Reason;       // Queued, NotWritten: why, in the database's words
    QString QueuePath;    // Queued: the local file it waits in
};
// "written", "queued", "not written", "off": as the report names it.
QString InventoryWriteName(TInventoryWrite kind);
// "the inventory row waits in kestro-inventory.sqlite (could not connect
// ...)", "the inventory row was not written (...)"; empty for Written and Off.
QString InventoryWriteText(const TInventoryWritten& written);

// The schema's version this program writes, and the statements that bring a
// database from one version to the next ("%ID%" and "%BLOB%" stand for the
// database's own words).
inline constexpr int kInventoryVersion = 2;
const std::vector<QStringList>& InventorySchemaSteps();

// Where History and kestro-cli read: rows newest first.
using TInventoryRows = std::vector<TInventoryRow>;
using TInventoryRead = TResult<TInventoryRows, QString>;

class TInventory {
public:
    // Opens the inventory: creates or migrates its schema, then sends the
    // rows queued for it. Never fails: a problem is kept (OpenProblem) and
    // each Record says what became of its row. queuePath is the local
    // SQLite file where rows for a shared inventory wait.
    TInventory(const TInventoryUrl& url, const QString& queuePath);
    TInventory(const TInventory&) = delete;
    TInventory& operator=(const TInventory&) = delete;

    const TInventoryUrl& Url() const { return url_; }
    // Why the inventory could not be opened; empty when it was.
    const QString& OpenProblem() const { return openProblem_; }
    // The rows still waiting in the local queue for this inventory.
    int QueuedCount();

    // Records the row; safe from any thread. Bounded in time: a shared
    // inventory that cannot be reached within its connect timeout is left
    // alone for a while and the rows wait in the queue. The rows of threads
    // that record at the same moment share one transaction and its outcome.
    TInventoryWritten Record(TInventoryRow row);

    // The unit's rows, newest first.
    TInventoryRead RowsOf(const QString& serial);
    // Each unit's newest row (units with a serial number only), by serial
    // number; withRecord: the newest row that holds a record.
    TInventoryRead LastOfEachUnit(bool withRecord = false);

private:
    struct TPending {
        const TInventoryRow* row;
        std::optional<TInventoryWritten> written;
    };
    // The rows in one transaction; only one thread at a time writes.
    TInventoryWritten Write(const std::vector<TInventoryRow>& rows);
    QString SendQueued();

    TInventoryUrl url_;
    TInventoryUrl queue_;
    QString openProblem_;
    std::mutex mutex_;
    std::condition_variable written_;
    std::vector<TPending*> pending_;   // rows waiting for the next transaction
    bool writing_ = false;
    // The writer's own: a shared inventory that did not answer is tried
    // again from then on, and why it did not.
    std::chrono::steady_clock::time_point retryAfter_{};
    QString lastProblem_;
};
