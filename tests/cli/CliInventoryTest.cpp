// kestro-cli's inventory against kestro-sim units: the rows of get and set
// in the SQLite file beside the log and what the inventory command reads
// back, an inventory file that cannot be written (the Set goes on), and a
// PostgreSQL inventory started for the test: 64 units provisioned into it at
// once, and a server that is stopped during the runs.

#include "CliRun.h"
#include "CliSimUnit.h"

#include "PostgresProcess.h"

#include "inventory/Inventory.h"
#include "params/FactoryDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// A folder of one run: the log, the backups and the default inventory
// beside the log.
struct TRunFolder {
    QStringList Options() const
    {
        return {"--log", dir.filePath("log.csv"), "--backup-dir", dir.filePath("backups"), "--report", Report()};
    }
    // The SQLite file that runs given Options() use as their inventory when none is named, since
    // it lies beside their log; its name comes from kInventoryFileName, and the tests read it,
    // spoil it or check that it is absent.
    QString Inventory() const { return dir.filePath(QString::fromLatin1(kInventoryFileName)); }
    QString Report() const { return dir.filePath("report.json"); }
    // Reads the report file anew on each call. A missing or unparsable report gives an empty
    // array, so a later .at(0) yields an undefined value and the string checks fail.
    QJsonArray ReportUnits() const
    {
        return QJsonDocument::fromJson(FileBytes(Report())).object().value("units").toArray();
    }
    // QTemporaryDir removes the folder and everything in it when the TRunFolder goes, so each test
    // or loop case starts from an empty folder with no inventory in it.
    QTemporaryDir dir;
};

// Parses the run's standard output as one JSON object, for commands run with --json; output that
// is not JSON gives an empty object, and the checks on it then fail.
QJsonObject JsonOf(const TCliRun& run)
{
    return QJsonDocument::fromJson(run.out).object();
}

// The units file of the units, a row each, with the serial number expected.
QString UnitsFileOf(const std::vector<std::unique_ptr<TUnit>>& units)
{
    // The header names the three columns that each row below fills: the port, the serial number
    // the row expects, and a device_id.
    QString text = QStringLiteral("port,sn,device_id\n");
    // Row i expects serial SN-i, the serial StartUnits gave unit i, and sets device_id to
    // 86000000000 + i, done in 64 bits; the fourth unit (i = 3), for example, gets SN-3 and
    // 86000000003.
    for (std::size_t i = 0; i < units.size(); ++i)
        text += QStringLiteral("%1,SN-%2,%3\n").arg(units[i]->Port()).arg(i).arg(86000000000 + qint64(i));
    // The returned path is what --units takes.
    return UnitsFileWith(text);
}

// Starts count simulated units, unit i reporting serial SN-i. A unit that does not start is a
// non-fatal failure tagged with its index, and it stays in the vector, so indices keep matching
// the rows of UnitsFileOf.
std::vector<std::unique_ptr<TUnit>> StartUnits(int count)
{
    std::vector<std::unique_ptr<TUnit>> units;
    for (int i = 0; i < count; ++i) {
        units.push_back(std::make_unique<TUnit>(QStringList{"--sn", QStringLiteral("SN-%1").arg(i)}));
        EXPECT_TRUE(units.back()->sim->Started()) << i;
    }
    return units;
}

} // namespace

TEST(CliInventory, GetAndSetAreRecordedAndListedShownAndFoundWithSecretsMasked)
{
    // The unit starts from the factory defaults, so the set below shows its changes as default ->
    // new in the inventory.
    const TUnit unit({"--sn", "SN-INV", "--state", StateFile(FactoryDefaultRecord())});
    ASSERT_TRUE(unit.sim->Started());
    const TRunFolder run;
    const QString file = run.dir.filePath("unit.par");
    // Only --report is given here, with no --log, so the get's inventory row does not go into the
    // run folder's inventory.
    const TCliRun get = RunCli(QStringList{"--port", unit.Port(), "get", file} + QStringList{"--report", run.Report()});
    ASSERT_EQ(get.status, 0) << qPrintable(get.Err());
    // get takes no --log: its inventory is beside the default log, in the folder it runs in.
    const QString getInventory = QDir(CliWorkFolder()).filePath(QString::fromLatin1(kInventoryFileName));
    // The get recorded its row as well; the report says written even though it went to the work
    // folder's inventory.
    EXPECT_EQ(run.ReportUnits().at(0).toObject().value("inventory").toString(), "written");
    // Two fields are changed in the fetched file before the set: a host, and sim_pin, which the
    // find at the end treats as a secret, so its value must not appear in any listing below.
    ASSERT_EQ(RunCli({"edit", file, "center1_host=old.example.net", "sim_pin=4321"}).status, 0);
    const TCliRun set = RunCli(QStringList{"--port", unit.Port(), "set", file} + run.Options());
    ASSERT_EQ(set.status, 0) << qPrintable(set.Err());
    // An empty stderr means that writing the inventory row raised no warning.
    EXPECT_EQ(set.Err(), QString());
    EXPECT_EQ(run.ReportUnits().at(0).toObject().value("inventory").toString(), "written");
    // The get's row went into the other inventory: this one has the set alone.
    const TCliRun getRows = RunCli({"inventory", "SN-INV", "--inventory", getInventory});
    ASSERT_EQ(getRows.status, 0) << qPrintable(getRows.Err());
    // The first output line holds the get's single row, with its result shown as read.
    EXPECT_TRUE(getRows.OutLines().front().contains("  get: read  (")) << qPrintable(getRows.Out());

    // The sqlite: prefix names run.Inventory() in URL form; ParseInventoryUrl below takes the same
    // string.
    const QString url = "sqlite:" + run.Inventory();
    const TCliRun list = RunCli({"inventory", "--inventory", url});
    ASSERT_EQ(list.status, 0) << qPrintable(list.Err());
    // A listing with no serial prints one line per unit and then a count line, so two lines mean
    // exactly one unit in this file.
    ASSERT_EQ(list.OutLines().size(), 2);
    EXPECT_TRUE(list.OutLines().at(0).startsWith("SN-INV  ")) << qPrintable(list.Out());
    EXPECT_TRUE(list.OutLines().at(0).contains("  set: verified  (")) << qPrintable(list.Out());
    // The row carries its source (command line), the port and the firmware the sim reported.
    EXPECT_TRUE(list.OutLines().at(0).contains(", command line, " + unit.Port() + ", firmware V2.6.3)"));
    EXPECT_EQ(list.OutLines().at(1), "1 unit");

    const TCliRun shown = RunCli({"inventory", "SN-INV", "--inventory", url});
    ASSERT_EQ(shown.status, 0) << qPrintable(shown.Err());
    EXPECT_TRUE(shown.OutLines().contains("    center1_host: dtucenter.example.com -> old.example.net")) << qPrintable(shown.Out());
    // The old value shows as empty quotes, while the new one is masked in place of the 4321 it
    // holds.
    EXPECT_TRUE(shown.OutLines().contains("    sim_pin: \"\" -> ********")) << qPrintable(shown.Out());

    const TCliRun found = RunCli({"inventory", "find", "center1_host=old.example.net", "--json", "--inventory", url});
    ASSERT_EQ(found.status, 0) << qPrintable(found.Err());
    const QJsonArray units = JsonOf(found).value("units").toArray();
    ASSERT_EQ(units.size(), 1);
    EXPECT_EQ(units.at(0).toObject().value("serial").toString(), "SN-INV");
    EXPECT_EQ(units.at(0).toObject().value("result").toString(), "verified");
    // The value from before the set matches no unit: find looks at the values the units were set
    // to.
    const TCliRun none = RunCli({"inventory", "find", "center1_host=dtucenter.example.com", "--inventory", url});
    EXPECT_EQ(none.OutLines(), QStringList{"0 units with center1_host = dtucenter.example.com"});

    // The record keeps the secret (a restore needs it); no listing shows it.
    for (const TCliRun& output : {list, shown, found})
        EXPECT_FALSE(output.Out().contains("4321"));
    const TCliRun secret = RunCli({"inventory", "find", "sim_pin=4321", "--inventory", url});
    // Searching by a secret is refused as a usage error (status 2), with a message that names the
    // field.
    EXPECT_EQ(secret.status, 2);
    EXPECT_EQ(secret.Err(), "kestro-cli: sim_pin is a secret: inventory find does not search it\n");
    // Goes to the library directly, not through kestro-cli's listing, so what it returns has not
    // been masked.
    TInventory inventory(ParseInventoryUrl(url).Value(), run.Inventory());
    const TInventoryRead rows = inventory.RowsOf("SN-INV");
    ASSERT_TRUE(rows && rows->size() == 1);
    // The stored record equals the set file byte for byte, sim_pin included.
    EXPECT_EQ(rows->front().Record, FileBytes(file));
}

TEST(CliInventory, UsageIsCheckedBeforeAnything)
{
    struct TCase {
        QStringList arguments;
        const char* error;
    };
    // Every case is a usage error: kestro-cli must exit with 2 and name the problem. The URL cases
    // point at a host, db, that the test never starts.
    const TCase cases[] = {
        {{"inventory", "--inventory", "postgresql://tech:pw@db/fleet"}, "--inventory: a password does not belong"},
        {{"inventory", "--inventory", "postgresql://db/"}, "--inventory: postgresql://db/ names no database"},
        {{"inventory", "find"}, "inventory find needs one FIELD=VALUE"},
        {{"inventory", "find", "apn"}, "inventory find needs FIELD=VALUE"},
        {{"inventory", "find", "nosuchfield=1"}, "nosuchfield"},
        {{"inventory", "--inventory", "none"}, "inventory needs an inventory to read"},
        {{"show", "x.par", "--inventory", "none"}, "show does not take --inventory"},
    };
    for (const TCase& c : cases) {
        const TCliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, 2) << qPrintable(c.arguments.join(' '));
        // The check is contains and not equality, so only the quoted part has to appear in the
        // error.
        EXPECT_TRUE(run.Err().contains(QLatin1String(c.error))) << qPrintable(run.Err());
    }
}

TEST(CliInventory, AnInventoryFileThatCannotBeWrittenDoesNotStopTheSet)
{
    const TUnit unit({"--sn", "SN-RO", "--state", StateFile(FactoryDefaultRecord())});
    ASSERT_TRUE(unit.sim->Started());
    // The same sample record is set in every case, so only the state of the inventory file differs
    // between them.
    const QString record = RecordFile(SampleRecord());
    struct TCase {
        const char* name;
        // The read-only case needs an existing inventory file, made by a set, before its mode can
        // be changed.
        bool setFirst;   // an earlier set makes the inventory
        // Returns false when the file cannot be put into that state here; the loop then reports
        // the case and moves on.
        std::function<bool(const QString& path)> spoil;   // false: this system cannot make it so
    };
    const TCase cases[] = {
        {"corrupt", false,
         [](const QString& path) {
             QFile file(path);
             // Writes 8192 bytes of 'x' as the file, so it exists but is no SQLite database. No
             // set ran before, so this is the first inventory the run meets.
             return file.open(QIODevice::WriteOnly) && file.write(QByteArray(8192, 'x')) == 8192;
         }},
        {"read-only", true,
         [](const QString& path) {
             // Made by the earlier set, then made read-only; root writes
             // any file whose mode forbids it, but no immutable one.
             if (!QFile(path).setPermissions(QFileDevice::ReadOwner))
                 return false;
             // Mode bits do not stop root from writing, so as root the file is also made
             // immutable. If chattr fails, whether it is missing or the file system lacks the
             // flag, the case cannot be arranged.
             if (::geteuid() == 0 && QProcess::execute("chattr", {"+i", path}) != 0)
                 return false;
             QFile probe(path);
             // The probe confirms that the file really cannot be opened for writing before the
             // case counts as arranged.
             return !probe.open(QIODevice::ReadWrite);
         }},
    };
    for (const TCase& c : cases) {
        const TRunFolder run;
        if (c.setFirst) {
            ASSERT_EQ(RunCli(QStringList{"--port", unit.Port(), "set", record} + run.Options()).status, 0);
        }
        // A case that cannot be arranged is reported as a failure and skipped, not passed in
        // silence.
        if (!c.spoil(run.Inventory())) {
            ADD_FAILURE() << c.name << ": the inventory file cannot be made so here";
            continue;
        }
        // The file's bytes before the set, compared at the end to show that kestro-cli left the
        // file as it was.
        const QByteArray before = FileBytes(run.Inventory());
        const TCliRun set = RunCli(QStringList{"--port", unit.Port(), "set", record} + run.Options());
        // Removes the immutable flag at once, before any ASSERT can end the test, so that
        // QTemporaryDir can delete the file. The result is ignored, since the flag was set only as
        // root.
        QProcess::execute("chattr", {"-i", run.Inventory()});
        EXPECT_EQ(set.status, 0) << c.name << qPrintable(set.Err());
        EXPECT_TRUE(set.OutLines().contains("Set parameter success")) << c.name;
        // Exactly one line on stderr, the warning; the inventory failure adds no second error
        // line.
        ASSERT_EQ(set.ErrLines().size(), 1) << c.name << qPrintable(set.Err());
        EXPECT_TRUE(set.ErrLines().front().startsWith("kestro-cli: warning: " + unit.Port()
                                                      + ": the inventory row was not written ("))
            << qPrintable(set.Err());
        // The report marks the row as not written, but the unit's outcome stays ok.
        EXPECT_EQ(run.ReportUnits().at(0).toObject().value("inventory").toString(), "not written") << c.name;
        EXPECT_EQ(run.ReportUnits().at(0).toObject().value("outcome").toString(), "ok") << c.name;
        EXPECT_EQ(FileBytes(run.Inventory()), before) << c.name;
    }
}

TEST(CliInventoryPostgres, SixtyFourUnitsProvisionedAtOnceAreAllRecorded)
{
    TPostgresProcess server;
    ASSERT_TRUE(server.Started()) << qPrintable(server.Problem());
    // All 64 units run in one provisioning run, so their rows reach the PostgreSQL inventory from
    // one run at the same time.
    constexpr int Units = 64;
    const std::vector<std::unique_ptr<TUnit>> units = StartUnits(Units);
    const TRunFolder run;
    const TCliRun provision = RunCli(QStringList{"provision", RecordFile(SampleRecord()), "--units", UnitsFileOf(units),
                                                 "--inventory", server.Url()}
                                     + run.Options());
    ASSERT_EQ(provision.status, 0) << qPrintable(provision.Err());
    EXPECT_EQ(provision.Err(), QString());
    // Each of the 64 report entries must say written; a row that had to wait would say queued.
    for (const QJsonValue unit : run.ReportUnits())
        EXPECT_EQ(unit.toObject().value("inventory").toString(), "written");

    const TCliRun list = RunCli({"inventory", "--json", "--inventory", server.Url()});
    ASSERT_EQ(list.status, 0) << qPrintable(list.Err());
    const QJsonArray listed = JsonOf(list).value("units").toArray();
    // Exactly 64 rows are listed; together with the serial check below, this means each unit
    // appears once.
    ASSERT_EQ(listed.size(), Units);
    QStringList serials;
    for (const QJsonValue unit : listed) {
        serials << unit.toObject().value("serial").toString();
        EXPECT_EQ(unit.toObject().value("result").toString(), "verified");
    }
    for (int i = 0; i < Units; ++i)
        EXPECT_TRUE(serials.contains(QStringLiteral("SN-%1").arg(i))) << i;
    // No SQLite file: nothing had to wait.
    EXPECT_FALSE(QFile::exists(run.Inventory()));
}

// The server asks for a password: kestro-cli has it from where libpq looks,
// PGPASSWORD or the password file, and without it the row waits.
TEST(CliInventoryPostgres, ThePasswordComesFromPgpasswordOrThePasswordFile)
{
    // The password contains a space, so it must survive both the environment variable and the
    // password file whole.
    const QString password = QStringLiteral("s3cret pw");
    TPostgresProcess server(password);
    ASSERT_TRUE(server.Started()) << qPrintable(server.Problem());
    const TUnit unit({"--sn", "SN-PW", "--state", StateFile(FactoryDefaultRecord())});
    ASSERT_TRUE(unit.sim->Started());
    const QTemporaryDir home;
    const QString passFile = home.filePath("pgpass");
    {
        QFile file(passFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("127.0.0.1:%1:kestro:kestro:%2\n").arg(server.Port()).arg(password).toUtf8());
        file.close();
        // libpq ignores a password file that group or others can read, so it is made readable and
        // writable by the owner alone.
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    struct TCase {
        const char* name;
        const char* variable;   // set for the run; null: none
        QString value;
        const char* inventory;
    };
    const TCase cases[] = {
        {"no password", nullptr, {}, "queued"},
        {"PGPASSWORD", "PGPASSWORD", password, "written"},
        {"password file", "PGPASSFILE", passFile, "written"},
    };
    for (const TCase& c : cases) {
        // None of the user's own: HOME is a folder of the test's.
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        if (c.variable)
            qputenv(c.variable, c.value.toUtf8());
        const TRunFolder run;
        const TCliRun get = RunCli(QStringList{"--port", unit.Port(), "get", run.dir.filePath("unit.par"), "--inventory",
                                               server.Url(), "--report", run.Report()});
        // The variable and HOME are restored right after the run, so the next case and later tests
        // do not inherit them.
        if (c.variable)
            qunsetenv(c.variable);
        qputenv("HOME", oldHome);
        EXPECT_EQ(get.status, 0) << c.name << qPrintable(get.Err());
        EXPECT_EQ(run.ReportUnits().at(0).toObject().value("inventory").toString(), c.inventory) << c.name;
        // stderr mentions the password exactly in the queued case, and in no other.
        EXPECT_EQ(get.Err().contains("password"), QString(c.inventory) == "queued") << c.name << qPrintable(get.Err());
    }
    // PGPASSWORD is set for this one read only, and unset again right after it.
    qputenv("PGPASSWORD", password.toUtf8());
    const TCliRun rows = RunCli({"inventory", "SN-PW", "--json", "--inventory", server.Url()});
    qunsetenv("PGPASSWORD");
    ASSERT_EQ(rows.status, 0) << qPrintable(rows.Err());
    // The row that waited went out with the next one.
    EXPECT_EQ(JsonOf(rows).value("rows").toArray().size(), 3);
}

TEST(CliInventoryPostgres, RowsOfARunWhileTheServerIsStoppedWaitAndAreSentOnceItIsBack)
{
    TPostgresProcess server;
    ASSERT_TRUE(server.Started()) << qPrintable(server.Problem());
    const std::vector<std::unique_ptr<TUnit>> units = StartUnits(4);
    const QString unitsFile = UnitsFileOf(units);
    const TRunFolder run;
    // The same argument list is run three times: with the server up, with it stopped and after it
    // is back, all with one run folder and so one local queue file.
    const QStringList provision = QStringList{"provision", RecordFile(SampleRecord()), "--units", unitsFile,
                                              "--inventory", server.Url()}
                                  + run.Options();
    ASSERT_EQ(RunCli(provision).status, 0);

    ASSERT_TRUE(server.Stop()) << qPrintable(server.Problem());
    const TCliRun stopped = RunCli(provision);
    EXPECT_EQ(stopped.status, 0) << qPrintable(stopped.Err());
    // One warning per unit, each naming the local file that now holds the row.
    EXPECT_EQ(stopped.ErrLines().size(), 4) << qPrintable(stopped.Err());
    for (const QString& line : stopped.ErrLines())
        EXPECT_TRUE(line.contains(": the inventory row waits in " + run.Inventory() + " until the inventory can be reached ("))
            << qPrintable(line);
    for (const QJsonValue unit : run.ReportUnits()) {
        EXPECT_EQ(unit.toObject().value("inventory").toString(), "queued");
        // The units themselves were set; only their rows wait.
        EXPECT_EQ(unit.toObject().value("outcome").toString(), "ok");
    }
    const TCliRun unreachable = RunCli({"inventory", "--inventory", server.Url()});
    // Reading an unreachable inventory is a runtime failure (1), not a usage error (2).
    EXPECT_EQ(unreachable.status, 1);
    EXPECT_TRUE(unreachable.Err().startsWith("kestro-cli: the inventory " + server.Url() + " cannot be opened ("))
        << qPrintable(unreachable.Err());

    ASSERT_TRUE(server.Start()) << qPrintable(server.Problem());
    // The next run sends what waits, then its own rows.
    const TCliRun back = RunCli(provision);
    EXPECT_EQ(back.status, 0) << qPrintable(back.Err());
    EXPECT_EQ(back.Err(), QString());
    for (int i = 0; i < 4; ++i) {
        const TCliRun rows = RunCli({"inventory", QStringLiteral("SN-%1").arg(i), "--json", "--inventory", server.Url()});
        ASSERT_EQ(rows.status, 0) << qPrintable(rows.Err());
        // Three rows per serial: the first run's, the one that waited during the stopped run, and
        // this run's own.
        EXPECT_EQ(JsonOf(rows).value("rows").toArray().size(), 3) << i;
    }
    TInventory queue(ParseInventoryUrl(server.Url()).Value(), run.Inventory());
    // The local queue is now empty, since each row that waited went out.
    EXPECT_EQ(queue.QueuedCount(), 0);
}
