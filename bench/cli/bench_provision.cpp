// kestro-cli provision on 4 simulated units at 9600 baud: the whole run with
// the units at the same time against the longest single unit's time in that
// run (goal: at most 1.3 times), and against the same run with --jobs 1 (one
// unit after another). Each unit: connect, read its record and device
// information for the backup, set, read back for --verify, close.
//
// With "remote": 32 simulated units behind one ser2net, reached as
// rfc2217://127.0.0.1:PORT, all at once against the first of them alone
// (goal: at most 1.3 times).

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

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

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
    const QString all = WriteUnitsFile(ports);
    const QString first = WriteUnitsFile(ports.mid(0, 1));
    std::vector<double> allMs, oneMs;
    for (int round = 0; round < Rounds; ++round) {
        const TRun many = Provision(base, all, {});
        const TRun one = Provision(base, first, {});
        if (!many.ok || !one.ok)
            return 1;
        allMs.push_back(many.totalMs);
        oneMs.push_back(one.totalMs);
        std::printf("round %d: %d units behind one ser2net at once %.0f ms (longest unit %.0f ms); one unit alone %.0f ms\n",
                    round + 1, RemoteUnits, many.totalMs, many.longestUnitMs, one.totalMs);
    }
    const double many = Median(allMs);
    const double one = Median(oneMs);
    std::printf("median of %d rounds at %s baud over rfc2217: %d units at once %.0f ms, one unit %.0f ms: ratio %.2f "
                "(goal <= 1.3) %s\n",
                Rounds, Baud, RemoteUnits, many, one, many / one, many / one <= 1.3 ? "met" : "NOT MET");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool remote = argc > 1 && QByteArray(argv[1]) == "remote";
    std::vector<std::unique_ptr<TSimProcess>> sims;
    QStringList devices;
    for (int i = 0; i < (remote ? RemoteUnits : LocalUnits); ++i) {
        sims.push_back(std::make_unique<TSimProcess>(QStringList {"--baud", Baud}));
        if (!sims.back()->Started()) {
            std::printf("kestro-sim did not start\n");
            return 1;
        }
        devices << sims.back()->PortPath();
    }
    const QString base = TempFilePath(QStringLiteral("base.par"));
    if (!WriteParamFile(base, FactoryDefaultRecord()))
        return 1;
    return remote ? Remote(base, devices) : Local(base, devices);
}
