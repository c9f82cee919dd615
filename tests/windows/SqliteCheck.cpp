// Opens an SQLite database through Qt's QSQLITE driver, writes a row and
// reads it back: the driver, and the SQLite built into it, work where the
// program runs. Prints the row and SQLite's version.
//   SqliteCheck.exe FILE      (FILE is made afresh)
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: SqliteCheck.exe FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile::remove(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    QSqlQuery query(db);
    const bool done = db.open() && query.exec(QStringLiteral("CREATE TABLE units (sn TEXT PRIMARY KEY, port TEXT)"))
        && query.exec(QStringLiteral("INSERT INTO units VALUES ('SN-1', 'COM7')"))
        && query.exec(QStringLiteral("SELECT port, sqlite_version() FROM units WHERE sn = 'SN-1'")) && query.next();
    if (!done) {
        const QSqlError error = db.lastError().isValid() ? db.lastError() : query.lastError();
        std::fprintf(stderr, "SqliteCheck: %s (drivers: %s)\n", qPrintable(error.text()),
                     qPrintable(QSqlDatabase::drivers().join(QLatin1Char(' '))));
        return 1;
    }
    const QString port = query.value(0).toString();
    std::printf("SN-1 on %s, SQLite %s\n", qPrintable(port), qPrintable(query.value(1).toString()));
    return port == QLatin1String("COM7") ? 0 : 1;
}
