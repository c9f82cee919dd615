// kestro-cli provision on 4 simulated units at 9600 baud: the whole run with
// the units at the same time against the longest single unit's time in that
// run (goal: at most 1.3 times), and against the same run with --jobs 1 (one
// unit after another). Each unit: connect, read its record and device
// information for the backup, set, read back for --verify, close.
//
// With "remote": 32 simulated units behind one ser2net, reached as
// rfc2217://127.0.0.1:PORT, all at once against the first of them alone
// (goal: at most 1.3 times).
//
// With "scale": 16 and 64 units at 9600 baud, each run against the first
// unit alone (goal: at most 1.1 times), with the simulators handing their
// bytes over one at a time and 15 at a time (as a USB adapter does).
//
// With "many [N]": N units (default 500) at 115200 baud in one run: the wall
// time, the peak of kestro-cli's threads and open files (sampled from /proc
// every 5 ms), its CPU time per unit, and whether every unit heard the close
// request last (none left in configuration mode).
//
// With "failing-open": 1 and 201 units on ports that do not exist, one after
// another: the CPU time of each failing open (goal: at most 1 ms).
//
// With "inventory": 64 units at once at 9600 baud (15 bytes handed over at a
// time), recorded into a PostgreSQL inventory (a server of its own, as the
// tests start it) and into the SQLite file beside the log, each against the
// same run with --inventory none (goal: at most 1.05 times).

#include "PostgresProcess.h"
#include "Ser2netProcess.h"
#include "SimProcess.h"

#include "params/FactoryDefaults.h"
#include "params/ParamFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int LocalUnits = 4;
constexpr int RemoteUnits = 32;
constexpr int Rounds = 3;
const char Baud[] = "9600";

struct TRun {
    bool ok = false;
    double totalMs = 0;
    double longestUnitMs = 0;
};

TRun Provision(const QString& base, const QString& unitsFile, const QStringList& extra)
{
    const QString report = TempFilePath(QStringLiteral("report.json"));
    QProcess cli;
    cli.setProgram(QStringLiteral(KESTRO_CLI_PATH));
    cli.setArguments(QStringList {"provision", base, "--units", unitsFile, "--verify", "--baud", Baud, "--report", report,
                                  "--backup-dir", TempFilePath("backups"), "--log", TempFilePath("log.csv")}
                     + extra);
    QElapsedTimer timer;
    timer.start();
    cli.start();
    cli.waitForFinished(120000);
    TRun run;
    run.totalMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    run.ok = cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0;
    if (!run.ok)
        std::printf("provision failed: %s\n", cli.readAllStandardError().constData());
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        return run;
    for (const QJsonValue unit : QJsonDocument::fromJson(file.readAll()).object().value("units").toArray()) {
        const QDateTime start = QDateTime::fromString(unit.toObject().value("start").toString(), Qt::ISODateWithMs);
        const QDateTime end = QDateTime::fromString(unit.toObject().value("end").toString(), Qt::ISODateWithMs);
        run.longestUnitMs = std::max(run.longestUnitMs, static_cast<double>(start.msecsTo(end)));
    }
    return run;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString WriteUnitsFile(const QStringList& ports)
{
    QString rows = QStringLiteral("port,device_id,center1_port\n");
    for (int i = 0; i < ports.size(); ++i)
        rows += QStringLiteral("%1,86000000%2,%3\n").arg(ports.at(i)).arg(i, 3, 10, QLatin1Char('0')).arg(7000 + i);
    const QString path = TempFilePath(QStringLiteral("units.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rows.toUtf8()) != rows.toUtf8().size())
        return QString();
    return path;
}

int Local(const QString& base, const QStringList& ports)
{
    const QString unitsFile = WriteUnitsFile(ports);
    std::vector<double> parallelMs, longestMs, sequentialMs;
    for (int round = 0; round < Rounds; ++round) {
        const TRun parallel = Provision(base, unitsFile, {});
        const TRun sequential = Provision(base, unitsFile, {"--jobs", "1"});
        if (!parallel.ok || !sequential.ok)
            return 1;
        parallelMs.push_back(parallel.totalMs);
        longestMs.push_back(parallel.longestUnitMs);
        sequentialMs.push_back(sequential.totalMs);
        std::printf("round %d: %d units at once %.0f ms (longest unit %.0f ms, ratio %.2f); one after another %.0f ms\n",
                    round + 1, LocalUnits, parallel.totalMs, parallel.longestUnitMs, parallel.totalMs / parallel.longestUnitMs,
                    sequential.totalMs);
    }
    const double total = Median(parallelMs);
    const double one = Median(longestMs);
    const double sequential = Median(sequentialMs);
    std::printf("median of %d rounds at %s baud: %d units at once %.0f ms, one unit %.0f ms: ratio %.2f (goal <= 1.3); "
                "one after another %.0f ms (%.2f times the parallel run)\n",
                Rounds, Baud, LocalUnits, total, one, total / one, sequential, sequential / total);
    return 0;
}

// Rounds of all the ports at once against the first alone; prints each
// round and the medians' ratio against the goal. False when a run failed.
bool AllAgainstFirst(const QString& base, const QStringList& ports, const char* how, double goal)
{
    const QString all = WriteUnitsFile(ports);
    const QString first = WriteUnitsFile(ports.mid(0, 1));
    std::vector<double> allMs, oneMs;
    for (int round = 0; round < Rounds; ++round) {
        const TRun many = Provision(base, all, {});
        const TRun one = Provision(base, first, {});
        if (!many.ok || !one.ok)
            return false;
        allMs.push_back(many.totalMs);
        oneMs.push_back(one.totalMs);
        std::printf("round %d: %d units%s at once %.0f ms (longest unit %.0f ms); one unit alone %.0f ms\n", round + 1,
                    static_cast<int>(ports.size()), how, many.totalMs, many.longestUnitMs, one.totalMs);
    }
    const double many = Median(allMs);
    const double one = Median(oneMs);
    std::printf("median of %d rounds at %s baud: %d units%s at once %.0f ms, one unit %.0f ms: ratio %.2f (goal <= %.2g) %s\n",
                Rounds, Baud, static_cast<int>(ports.size()), how, many, one, many / one, goal,
                many / one <= goal ? "met" : "NOT MET");
    return true;
}

int Remote(const QString& base, const QStringList& devices)
{
    TSer2netProcess server(devices);
    if (!server.Started()) {
        std::printf("ser2net did not start: %s\n", qPrintable(server.Error()));
        return 1;
    }
    QStringList ports;
    for (int i = 0; i < devices.size(); ++i)
        ports << server.Rfc2217Name(static_cast<std::size_t>(i));
    return AllAgainstFirst(base, ports, " behind one ser2net", 1.3) ? 0 : 1;
}

// One kestro-cli run watched from outside: its time, CPU and peaks.
struct TWatchedRun {
    bool ok = false;
    double wallMs = 0;
    double cpuMs = 0;
    int peakThreads = 0;
    int peakFiles = 0;
};

int CountEntries(const QByteArray& folder)
{
    DIR* dir = opendir(folder.constData());
    if (!dir)
        return 0;
    int count = 0;
    while (const dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
}

int ThreadsOf(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return 0;
}

TWatchedRun Watch(const QStringList& arguments)
{
    std::vector<std::string> args = {KESTRO_CLI_PATH};
    for (const QString& argument : arguments)
        args.push_back(argument.toStdString());
    args.push_back("--report");
    args.push_back(TempFilePath(QStringLiteral("report.json")).toStdString());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    TWatchedRun run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return run;
    posix_spawn_file_actions_destroy(&actions);
    const QByteArray fdFolder = QStringLiteral("/proc/%1/fd").arg(pid).toLatin1();
    int status = 0;
    rusage usage {};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        run.peakThreads = std::max(run.peakThreads, ThreadsOf(pid));
        run.peakFiles = std::max(run.peakFiles, CountEntries(fdFolder));
        QThread::msleep(5);
    }
    run.wallMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.ok = WIFEXITED(status);
    return run;
}

std::vector<std::unique_ptr<TSimProcess>> StartSims(int count, const char* baud, QStringList* ports, QStringList* rxLogs,
                                                    const QStringList& extraOptions = {})
{
    std::vector<std::unique_ptr<TSimProcess>> sims;
    for (int i = 0; i < count; ++i) {
        QStringList options = QStringList{"--baud", baud} + extraOptions;
        if (rxLogs) {
            *rxLogs << TempFilePath(QStringLiteral("rx.log"));
            options << "--rx-log" << rxLogs->back();
        }
        sims.push_back(std::make_unique<TSimProcess>(options));
        if (!sims.back()->Started()) {
            std::printf("kestro-sim %d did not start\n", i + 1);
            sims.clear();
            return sims;
        }
        *ports << sims.back()->PortPath();
    }
    return sims;
}

int Scale(const QString& base)
{
    // Handing each byte over on its own costs every simulator a wake-up per
    // byte, about 0.85 of a core for 64 of them at 9600 baud: on a small
    // machine that load, not kestro-cli, sets the pace. A USB serial adapter
    // hands over what it received every 16 ms, 15 bytes at 9600 baud.
    struct TDelivery {
        const char* how;
        QStringList options;
    };
    const TDelivery deliveries[] = {{" (bytes one at a time)", {}}, {" (15 bytes at a time)", {"--chunk", "15"}}};
    for (const int count : {16, 64}) {
        for (const TDelivery& delivery : deliveries) {
            QStringList ports;
            const auto sims = StartSims(count, Baud, &ports, nullptr, delivery.options);
            if (sims.empty())
                return 1;
            if (!AllAgainstFirst(base, ports, delivery.how, 1.1))
                return 1;
        }
    }
    return 0;
}

int Many(const QString& base, int count)
{
    QStringList ports;
    QStringList rxLogs;
    const auto sims = StartSims(count, "115200", &ports, &rxLogs);
    if (sims.empty())
        return 1;
    const TWatchedRun run = Watch({"provision", base, "--units", WriteUnitsFile(ports), "--baud", "115200", "--backup-dir",
                                   TempFilePath("backups"), "--log", TempFilePath("log.csv")});
    int closed = 0;
    const QByteArray close = QByteArray::fromHex("aa020600b2bb");
    for (const QString& log : rxLogs)
        closed += WaitForFileSize(log, 1, 1000).endsWith(close);
    std::printf("%d units at 115200 baud in one run: %s, %.0f ms, peak %d threads and %d open files, CPU %.2f ms a unit; "
                "%d of %d units heard the close request last\n",
                count, run.ok ? "ended" : "did not end", run.wallMs, run.peakThreads, run.peakFiles, run.cpuMs / count,
                closed, count);
    return run.ok && closed == count ? 0 : 1;
}

int Inventory(const QString& base)
{
    TPostgresProcess server;
    if (!server.Started()) {
        std::printf("PostgreSQL did not start: %s\n", qPrintable(server.Problem()));
        return 1;
    }
    constexpr int Units = 64;
    QStringList ports;
    const auto sims = StartSims(Units, Baud, &ports, nullptr, {"--chunk", "15"});
    if (sims.empty())
        return 1;
    const QString units = WriteUnitsFile(ports);
    struct TWay {
        const char* name;
        QStringList options;
        std::vector<double> ms;
    };
    TWay ways[] = {{"no inventory", {"--inventory", "none"}, {}},
                   {"PostgreSQL inventory", {"--inventory", server.Url()}, {}},
                   {"SQLite inventory", {}, {}}};
    // In turns, so a change of the machine's load falls on all three.
    for (int round = 0; round < Rounds; ++round)
        for (TWay& way : ways) {
            const TRun run = Provision(base, units, way.options);
            if (!run.ok)
                return 1;
            way.ms.push_back(run.totalMs);
            std::printf("round %d: %d units, %s: %.0f ms (longest unit %.0f ms)\n", round + 1, Units, way.name, run.totalMs,
                        run.longestUnitMs);
        }
    const double without = Median(ways[0].ms);
    for (const TWay& way : ways) {
        const double ratio = Median(way.ms) / without;
        std::printf("median of %d rounds, %d units at %s baud, %s: %.0f ms, ratio %.3f to no inventory (goal <= 1.05) %s\n",
                    Rounds, Units, Baud, way.name, Median(way.ms), ratio, ratio <= 1.05 ? "met" : "NOT MET");
    }
    return 0;
}

int FailingOpen(const QString& base)
{
    const auto missingPorts = [](int count) {
        QStringList ports;
        for (int i = 0; i < count; ++i)
            ports << QStringLiteral("/dev/kestro-missing-%1").arg(i);
        return ports;
    };
    constexpr int Count = 201;
    std::vector<double> perOpen;
    for (int round = 0; round < Rounds; ++round) {
        const TWatchedRun one = Watch({"provision", base, "--units", WriteUnitsFile(missingPorts(1)), "--jobs", "1"});
        const TWatchedRun many = Watch({"provision", base, "--units", WriteUnitsFile(missingPorts(Count)), "--jobs", "1"});
        perOpen.push_back((many.cpuMs - one.cpuMs) / (Count - 1));
        std::printf("round %d: CPU %.1f ms for 1 missing port, %.1f ms for %d: %.3f ms a failing open\n", round + 1,
                    one.cpuMs, many.cpuMs, Count, perOpen.back());
    }
    const double median = Median(perOpen);
    std::printf("median of %d rounds: %.3f ms CPU a failing open (goal <= 1 ms) %s\n", Rounds, median,
                median <= 1.0 ? "met" : "NOT MET");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const QString base = TempFilePath(QStringLiteral("base.par"));
    if (!WriteParamFile(base, FactoryDefaultRecord()))
        return 1;
    if (mode == "scale")
        return Scale(base);
    if (mode == "many")
        return Many(base, argc > 2 ? std::max(1, std::atoi(argv[2])) : 500);
    if (mode == "failing-open")
        return FailingOpen(base);
    if (mode == "inventory")
        return Inventory(base);
    const bool remote = mode == "remote";
    QStringList devices;
    const auto sims = StartSims(remote ? RemoteUnits : LocalUnits, Baud, &devices, nullptr);
    if (sims.empty())
        return 1;
    return remote ? Remote(base, devices) : Local(base, devices);
}
