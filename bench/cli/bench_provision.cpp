// kestro-cli provision on 4 simulated units at 9600 baud: the whole run with
// the units at the same time against the longest single unit's time in that
// run (goal: at most 1.3 times), and against the same run with --jobs 1 (one
// unit after another). Each unit: connect, read its record and device
// information for the backup, set, read back for --verify, close.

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

constexpr int Units = 4;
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::unique_ptr<TSimProcess>> sims;
    QString rows = QStringLiteral("port,device_id,center1_port\n");
    for (int i = 0; i < Units; ++i) {
        sims.push_back(std::make_unique<TSimProcess>(QStringList {"--baud", Baud}));
        if (!sims.back()->Started()) {
            std::printf("kestro-sim did not start\n");
            return 1;
        }
        rows += QStringLiteral("%1,8600000000%2,%3\n").arg(sims.back()->PortPath()).arg(i).arg(7000 + i);
    }
    const QString unitsFile = TempFilePath(QStringLiteral("units.csv"));
    const QString base = TempFilePath(QStringLiteral("base.par"));
    QFile file(unitsFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(rows.toUtf8()) != rows.toUtf8().size() || !WriteParamFile(base, FactoryDefaultRecord()))
        return 1;
    file.close();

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
                    round + 1, Units, parallel.totalMs, parallel.longestUnitMs, parallel.totalMs / parallel.longestUnitMs,
                    sequential.totalMs);
    }
    const double total = Median(parallelMs);
    const double one = Median(longestMs);
    const double sequential = Median(sequentialMs);
    std::printf("median of %d rounds at %s baud: %d units at once %.0f ms, one unit %.0f ms: ratio %.2f (goal <= 1.3); "
                "one after another %.0f ms (%.2f times the parallel run)\n",
                Rounds, Baud, Units, total, one, total / one, sequential, sequential / total);
    return 0;
}
