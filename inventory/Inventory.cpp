#include "inventory/Inventory.h"

#include "platform/System.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUuid>
#include <QVariant>

#include <atomic>
#include <optional>

namespace {

// A shared inventory's bounds: the wait for a connection (libpq's
// connect_timeout, whole seconds), for any one statement, and how long one
// that did not answer is left alone before it is tried again.
constexpr int ConnectSeconds = 3;
constexpr int StatementMs = 10000;
constexpr auto RetryAfter = std::chrono::seconds(30);
// Another writer's transaction on an SQLite file is waited for this long.
constexpr int SqliteBusyMs = 10000;

// The row's columns after id, in the order every statement names them.
const char* const kRowColumns[] = {"row_id", "time", "host",   "program", "port",  "serial",
                                   "firmware", "kind", "result", "changes", "record"};
constexpr int kRecordColumn = 10;

const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ");
const QString kChangesSeparator = QStringLiteral("; ");

QString ColumnList(bool withRecord)
{
    QStringList names;
    for (const char* column : kRowColumns)
        names << QLatin1String(column);
    if (!withRecord)
        names.removeLast();
    return names.join(QStringLiteral(", "));
}

// The database's words on one line (libpq's run over several). Never
// empty: an empty text is how success is told here, and a connection that
// is gone can fail a statement without a word (Qt's PostgreSQL driver).
QString Words(const QSqlError& error)
{
    const QString words = error.text().simplified();
    return words.isEmpty() ? QStringLiteral("the database did not answer") : words;
}

bool IsPostgres(const TInventoryUrl& url) { return url.Kind == TInventoryKind::Postgresql; }

// One connection in the calling thread (Qt's connections belong to the
// thread that made them), closed and removed when it goes.
class TConnection {
public:
    explicit TConnection(const TInventoryUrl& url)
        : name_(QStringLiteral("kestro-inventory-%1").arg(++counter_)), postgres_(IsPostgres(url))
    {
        const QString driver = postgres_ ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
        if (!QSqlDatabase::isDriverAvailable(driver)) {
            error_ = QStringLiteral("Qt's %1 driver is not installed").arg(driver);
            return;
        }
        db_ = QSqlDatabase::addDatabase(driver, name_);
        if (postgres_) {
            db_->setHostName(url.Host);
            db_->setPort(url.Port);
            db_->setDatabaseName(url.Database);
            if (!url.User.isEmpty())
                db_->setUserName(url.User);
            // No password is set: libpq reads PGPASSWORD and ~/.pgpass.
            // The server's notices ("already exists, skipping") are no news.
            db_->setConnectOptions(QStringLiteral("connect_timeout=%1;options='-c statement_timeout=%2 -c client_min_messages=warning'")
                                       .arg(ConnectSeconds)
                                       .arg(StatementMs));
        } else {
            // Made by its owner for its owner: the records hold the SIM PIN
            // and the dial-up password. One that is there is left as it is.
            if (!QFileInfo::exists(url.Path))
                (void)CreateNewFile(url.Path, QByteArray());
            db_->setDatabaseName(url.Path);
            db_->setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteBusyMs));
        }
        if (!db_->open())
            error_ = Words(db_->lastError());
    }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;
    ~TConnection()
    {
        if (!db_)
            return;
        db_->close();
        db_.reset();
        QSqlDatabase::removeDatabase(name_);
    }

    bool Ok() const { return error_.isEmpty(); }
    const QString& Error() const { return error_; }
    bool Postgres() const { return postgres_; }

    // Runs the statement; its error in the database's words, empty when none.
    QString Exec(const QString& sql)
    {
        QSqlQuery query(*db_);
        return query.exec(sql) ? QString() : Words(query.lastError());
    }
    QSqlQuery Query() { return QSqlQuery(*db_); }

    // A write transaction; an SQLite file is locked for writing from its start.
    QString Begin() { return Exec(postgres_ ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")); }
    QString Commit() { return Exec(QStringLiteral("COMMIT")); }
    void Rollback() { (void)Exec(QStringLiteral("ROLLBACK")); }

    // The database's own words for a step of the schema.
    QString Dialect(QString sql) const
    {
        sql.replace(QStringLiteral("%ID%"), postgres_ ? QStringLiteral("BIGSERIAL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY"));
        sql.replace(QStringLiteral("%BLOB%"), postgres_ ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"));
        return sql;
    }

private:
    static std::atomic<unsigned> counter_;
    QString name_;
    bool postgres_;
    std::optional<QSqlDatabase> db_;
    QString error_;
};
std::atomic<unsigned> TConnection::counter_{0};

// The statements of a transaction, all or none; the first error.
template <class Body>
QString InTransaction(TConnection& connection, const Body& body)
{
    if (QString error = connection.Begin(); !error.isEmpty())
        return error;
    QString error = body();
    if (error.isEmpty())
        error = connection.Commit();
    if (!error.isEmpty())
        connection.Rollback();
    return error;
}

std::optional<int> SchemaVersion(TConnection& connection)
{
    QSqlQuery query = connection.Query();
    if (!query.exec(QStringLiteral("SELECT MAX(version) FROM kestro_inventory_version")) || !query.next())
        return std::nullopt;
    return query.value(0).isNull() ? 0 : query.value(0).toInt();
}

// Brings the schema to this program's version. Writers that open the same
// database at once take turns (the SQLite file's write lock, a PostgreSQL
// advisory lock held to the transaction's end); one of them migrates.
QString Migrate(TConnection& connection)
{
    if (const std::optional<int> version = SchemaVersion(connection); version && *version >= kInventoryVersion)
        return QString();
    return InTransaction(connection, [&]() -> QString {
        constexpr qint64 MigrationLock = 0x4b657374726f;   // "Kestro"
        if (connection.Postgres())
            if (QString error = connection.Exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(MigrationLock));
                !error.isEmpty())
                return error;
        if (QString error = connection.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS kestro_inventory_version "
                                                           "(version INTEGER NOT NULL)"));
            !error.isEmpty())
            return error;
        const std::optional<int> version = SchemaVersion(connection);
        if (!version)
            return QStringLiteral("the schema's version cannot be read");
        const std::vector<QStringList>& steps = InventorySchemaSteps();
        for (std::size_t step = static_cast<std::size_t>(*version); step < steps.size(); ++step)
            for (const QString& statement : steps[step])
                if (QString error = connection.Exec(connection.Dialect(statement)); !error.isEmpty())
                    return error;
        if (*version >= kInventoryVersion)
            return QString();
        if (QString error = connection.Exec(QStringLiteral("DELETE FROM kestro_inventory_version")); !error.isEmpty())
            return error;
        return connection.Exec(QStringLiteral("INSERT INTO kestro_inventory_version (version) VALUES (%1)").arg(kInventoryVersion));
    });
}

// Inserts the row into the table (with the target, into the queue); a row
// of that ID already there is left as it is.
QString Insert(TConnection& connection, const TInventoryRow& row, const QString& table, const QString& target = {})
{
    QString columns = ColumnList(true);
    QStringList marks;
    for (int i = 0; i <= kRecordColumn; ++i)
        marks << QStringLiteral("?");
    if (!target.isEmpty()) {
        columns += QStringLiteral(", target");
        marks << QStringLiteral("?");
    }
    QSqlQuery query = connection.Query();
    if (!query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (row_id) DO NOTHING")
                           .arg(table, columns, marks.join(QStringLiteral(", ")))))
        return Words(query.lastError());
    // A null text would be bound as NULL: the text columns hold '' for none.
    const auto text = [&query](const QString& value) { query.addBindValue(value.isNull() ? QStringLiteral("") : value); };
    text(row.RowId);
    text(row.Time.toUTC().toString(kTimeFormat));
    text(row.Host);
    text(row.Program);
    text(row.Port);
    text(row.Serial);
    text(row.Firmware);
    text(row.Kind);
    text(row.Result);
    text(row.Changes.join(kChangesSeparator));
    query.addBindValue(row.Record.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(row.Record));
    if (!target.isEmpty())
        query.addBindValue(target);
    return query.exec() ? QString() : Words(query.lastError());
}

TInventoryRow RowOf(const QSqlQuery& query, bool withRecord)
{
    TInventoryRow row;
    row.RowId = query.value(0).toString();
    row.Time = QDateTime::fromString(query.value(1).toString(), Qt::ISODateWithMs);
    row.Host = query.value(2).toString();
    row.Program = query.value(3).toString();
    row.Port = query.value(4).toString();
    row.Serial = query.value(5).toString();
    row.Firmware = query.value(6).toString();
    row.Kind = query.value(7).toString();
    row.Result = query.value(8).toString();
    const QString changes = query.value(9).toString();
    if (!changes.isEmpty())
        row.Changes = changes.split(kChangesSeparator);
    if (withRecord)
        row.Record = query.value(kRecordColumn).toByteArray();
    return row;
}

// Runs a query that has its bindings; its rows, or the error.
TInventoryRead RowsFrom(QSqlQuery& query, bool withRecord)
{
    if (!query.exec())
        return Failure(Words(query.lastError()));
    TInventoryRows rows;
    while (query.next())
        rows.push_back(RowOf(query, withRecord));
    return rows;
}

} // namespace

QString InventoryWriteName(TInventoryWrite kind)
{
    switch (kind) {
    case TInventoryWrite::Off:
        return QStringLiteral("off");
    case TInventoryWrite::Written:
        return QStringLiteral("written");
    case TInventoryWrite::Queued:
        return QStringLiteral("queued");
    case TInventoryWrite::NotWritten:
        break;
    }
    return QStringLiteral("not written");
}

QString InventoryWriteText(const TInventoryWritten& written)
{
    switch (written.Kind) {
    case TInventoryWrite::Off:
    case TInventoryWrite::Written:
        return QString();
    case TInventoryWrite::Queued:
        return QStringLiteral("the inventory row waits in %1 until the inventory can be reached (%2)")
            .arg(written.QueuePath, written.Reason);
    case TInventoryWrite::NotWritten:
        break;
    }
    return QStringLiteral("the inventory row was not written (%1)").arg(written.Reason);
}

const std::vector<QStringList>& InventorySchemaSteps()
{
    // A queued row is a row and the inventory it waits for.
    static const QString row = QStringLiteral("id %ID%, row_id TEXT NOT NULL UNIQUE, time TEXT NOT NULL, host TEXT NOT NULL, "
                                       "program TEXT NOT NULL, port TEXT NOT NULL, serial TEXT NOT NULL, "
                                       "firmware TEXT NOT NULL, kind TEXT NOT NULL, result TEXT NOT NULL, "
                                       "changes TEXT NOT NULL, record %BLOB%");
    static const std::vector<QStringList> steps = {
        {
            QStringLiteral("CREATE TABLE kestro_exchange (%1)").arg(row),
            QStringLiteral("CREATE TABLE kestro_queue (%1, target TEXT NOT NULL)").arg(row),
        },
        // A unit's rows are found without reading every row.
        {QStringLiteral("CREATE INDEX kestro_exchange_serial ON kestro_exchange (serial, time)")},
    };
    return steps;
}

TInventory::TInventory(const TInventoryUrl& url, const QString& queuePath) : url_(url)
{
    queue_.Kind = TInventoryKind::Sqlite;
    queue_.Path = queuePath;
    if (url_.Kind == TInventoryKind::None)
        return;
    TConnection connection(url_);
    openProblem_ = connection.Ok() ? Migrate(connection) : connection.Error();
    if (!openProblem_.isEmpty()) {
        retryAfter_ = std::chrono::steady_clock::now() + RetryAfter;
        lastProblem_ = openProblem_;
        return;
    }
    if (IsPostgres(url_))
        (void)SendQueued();
}

QString TInventory::SendQueued()
{
    if (!QFileInfo::exists(queue_.Path))
        return QString();
    TConnection local(queue_);
    if (!local.Ok())
        return local.Error();
    QSqlQuery query = local.Query();
    query.prepare(QStringLiteral("SELECT %1 FROM kestro_queue WHERE target = ? ORDER BY id").arg(ColumnList(true)));
    query.addBindValue(url_.Text());
    const TInventoryRead waiting = RowsFrom(query, true);
    if (!waiting)
        return waiting.Reason();
    if (waiting->empty())
        return QString();
    TConnection remote(url_);
    if (!remote.Ok())
        return remote.Error();
    const QString sent = InTransaction(remote, [&]() -> QString {
        for (const TInventoryRow& row : *waiting)
            if (QString error = Insert(remote, row, QStringLiteral("kestro_exchange")); !error.isEmpty())
                return error;
        return QString();
    });
    if (!sent.isEmpty())
        return sent;
    // Only rows that are stored go; one sent twice is stored once (its ID).
    return InTransaction(local, [&]() -> QString {
        for (const TInventoryRow& row : *waiting) {
            QSqlQuery remove = local.Query();
            remove.prepare(QStringLiteral("DELETE FROM kestro_queue WHERE row_id = ?"));
            remove.addBindValue(row.RowId);
            if (!remove.exec())
                return Words(remove.lastError());
        }
        return QString();
    });
}

int TInventory::QueuedCount()
{
    if (!IsPostgres(url_) || !QFileInfo::exists(queue_.Path))
        return 0;
    TConnection local(queue_);
    if (!local.Ok())
        return 0;
    QSqlQuery query = local.Query();
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM kestro_queue WHERE target = ?"));
    query.addBindValue(url_.Text());
    if (!query.exec() || !query.next())
        return 0;
    return query.value(0).toInt();
}

TInventoryWritten TInventory::Record(TInventoryRow row)
{
    if (url_.Kind == TInventoryKind::None)
        return {};
    if (row.RowId.isEmpty())
        row.RowId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!row.Time.isValid())
        row.Time = QDateTime::currentDateTimeUtc();
    if (row.Host.isEmpty())
        row.Host = QSysInfo::machineHostName();
    TPending mine{&row, std::nullopt};
    std::unique_lock<std::mutex> lock(mutex_);
    pending_.push_back(&mine);
    while (!mine.written) {
        if (writing_) {
            written_.wait(lock);
            continue;
        }
        // This thread writes every row waiting now, its own among them or
        // after them.
        writing_ = true;
        std::vector<TPending*> batch;
        batch.swap(pending_);
        lock.unlock();
        std::vector<TInventoryRow> rows;
        for (const TPending* pending : batch)
            rows.push_back(*pending->row);
        const TInventoryWritten outcome = Write(rows);
        lock.lock();
        for (TPending* pending : batch)
            pending->written = outcome;
        writing_ = false;
        written_.notify_all();
    }
    return *mine.written;
}

TInventoryWritten TInventory::Write(const std::vector<TInventoryRow>& rows)
{
    const auto insert = [&](const TInventoryUrl& url, const QString& table, const QString& target) -> QString {
        TConnection connection(url);
        if (!connection.Ok())
            return connection.Error();
        return InTransaction(connection, [&]() -> QString {
            for (const TInventoryRow& row : rows)
                if (QString error = Insert(connection, row, table, target); !error.isEmpty())
                    return error;
            return QString();
        });
    };
    const auto now = std::chrono::steady_clock::now();
    if (!IsPostgres(url_) || now >= retryAfter_) {
        if (IsPostgres(url_))
            (void)SendQueued();
        const QString reason = insert(url_, QStringLiteral("kestro_exchange"), QString());
        if (reason.isEmpty())
            return {TInventoryWrite::Written, {}, {}};
        if (!IsPostgres(url_))
            return {TInventoryWrite::NotWritten, reason, {}};
        retryAfter_ = now + RetryAfter;
        lastProblem_ = reason;
    }
    // The queue's schema is that of any SQLite inventory.
    QString queued;
    {
        TConnection local(queue_);
        queued = local.Ok() ? Migrate(local) : local.Error();
    }
    if (queued.isEmpty())
        queued = insert(queue_, QStringLiteral("kestro_queue"), url_.Text());
    if (!queued.isEmpty())
        return {TInventoryWrite::NotWritten, QStringLiteral("%1; the local queue %2: %3").arg(lastProblem_, queue_.Path, queued), {}};
    return {TInventoryWrite::Queued, lastProblem_, queue_.Path};
}

TInventoryRead TInventory::RowsOf(const QString& serial)
{
    TConnection connection(url_);
    if (!connection.Ok())
        return Failure(connection.Error());
    QSqlQuery query = connection.Query();
    query.prepare(QStringLiteral("SELECT %1 FROM kestro_exchange WHERE serial = ? ORDER BY time DESC, id DESC")
                      .arg(ColumnList(true)));
    query.addBindValue(serial);
    return RowsFrom(query, true);
}

TInventoryRead TInventory::LastOfEachUnit(bool withRecord)
{
    TConnection connection(url_);
    if (!connection.Ok())
        return Failure(connection.Error());
    QSqlQuery query = connection.Query();
    query.prepare(QStringLiteral("SELECT %1 FROM kestro_exchange WHERE serial <> ''%2 ORDER BY serial, time DESC, id DESC")
                      .arg(ColumnList(withRecord), withRecord ? QStringLiteral(" AND record IS NOT NULL") : QString()));
    TInventoryRead all = RowsFrom(query, withRecord);
    if (!all)
        return all;
    TInventoryRows last;
    for (TInventoryRow& row : all.Value())
        if (last.empty() || last.back().Serial != row.Serial)
            last.push_back(std::move(row));
    return last;
}
