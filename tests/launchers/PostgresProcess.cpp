/*
 * Starts a throwaway PostgreSQL cluster for tests with the distribution's server programs (initdb,
 * pg_ctl, createdb) from the newest version folder found. The constructor finds the programs,
 * prepares the temporary folder, runs initdb, tries Start on fresh ports, then creates the
 * client's database. A failing step leaves its reason in problem_ and ends the construction there,
 * so Started() is false. Every program goes through Run, which switches to the unprivileged server
 * user when the tests run as root and keeps the failure's output. Stop and Start may be called
 * again on the same port, and the destructor stops the server at once.
 */
#include "PostgresProcess.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>

#include <unistd.h>

namespace {

// The newest server version's programs: /usr/lib/postgresql/VERSION/bin.
QString ServerBinFolder()
{
    // Each entry is a version folder named by its number.
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorts numerically and descending, so "9", "16", "14" become 16, 14, 9; a name that is not a
    // number counts as 0 and goes last.
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : found) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        // A version folder without an executable initdb is passed over for the next older one.
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable())
            return bin;
    }
    // Empty when no version has initdb; the constructor stops with its reason.
    return QString();
}

// A port nothing listens on just now.
int FreePort()
{
    // Port 0 lets the system choose. The probe closes when this function returns, so the port is
    // only known to be free at that moment; 0 when listening fails.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

// Effective user id, so a root-owned process counts as root.
bool RunsAsRoot() { return ::geteuid() == 0; }

// kServerUser runs the server under root; kClientUser is the cluster's superuser and the name of
// the database that createdb makes.
const QString kServerUser = QStringLiteral("nobody");
const QString kClientUser = QStringLiteral("kestro");
// The whole wait for a server to start or stop.
constexpr int ServerWaitSeconds = 120;

} // namespace

TPostgresProcess::TPostgresProcess(const QString& password)
{
    binFolder_ = ServerBinFolder();
    if (binFolder_.isEmpty()) {
        problem_ = QStringLiteral("no PostgreSQL server in /usr/lib/postgresql (scripts/deps installs it)");
        return;
    }
    if (!folder_.isValid()) {
        problem_ = QStringLiteral("no temporary folder");
        return;
    }
    // Under root the server runs as kServerUser, which must own the folder to create the data
    // folder in it.
    if (RunsAsRoot() && QProcess::execute(QStringLiteral("chown"), {kServerUser, folder_.path()}) != 0) {
        problem_ = QStringLiteral("chown %1 %2 failed").arg(kServerUser, folder_.path());
        return;
    }
    dataFolder_ = folder_.filePath(QStringLiteral("data"));
    // Without a password, both socket and TCP connections are trusted.
    QStringList auth{QStringLiteral("-A"), QStringLiteral("trust")};
    if (!password.isEmpty()) {
        const QString file = folder_.filePath(QStringLiteral("password"));
        QFile out(file);
        // The password followed by a newline is the file's one line; a write of zero bytes counts
        // as failure too.
        if (!out.open(QIODevice::WriteOnly) || out.write(password.toUtf8() + '\n') <= 0) {
            problem_ = QStringLiteral("%1 cannot be written").arg(file);
            return;
        }
        out.close();
        // The socket in the folder stays open to the tests' own steps.
        auth = QStringList{QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=scram-sha-256"),
                           QStringLiteral("--pwfile=") + file};
    }
    // -U makes kClientUser the superuser; --no-sync skips flushing the new cluster to disk.
    if (!Run(QStringLiteral("initdb"), QStringList{QStringLiteral("-D"), dataFolder_} + auth
                                           + QStringList{QStringLiteral("-U"), kClientUser, QStringLiteral("-E"),
                                                         QStringLiteral("UTF8"), QStringLiteral("--no-sync")}))
        return;
    // Another program may take the port between the look and the start.
    constexpr int Tries = 5;
    // Each attempt takes a new port. Start clears problem_ and Run sets it only on failure, so
    // after five failed starts problem_ holds the last one's output.
    for (int attempt = 0; attempt < Tries; ++attempt) {
        port_ = FreePort();
        if (Start())
            break;
    }
    if (!problem_.isEmpty())
        return;
    // Connects over the socket in the temporary folder (Start's -k puts it there), which local
    // trust lets in even with a password set; a failure here sets problem_, so Started() reports
    // it.
    Run(QStringLiteral("createdb"), {QStringLiteral("-h"), folder_.path(), QStringLiteral("-p"), QString::number(port_),
                                     QStringLiteral("-U"), kClientUser, kClientUser});
}

TPostgresProcess::~TPostgresProcess()
{
    // dataFolder_ stays empty when construction ended before it, and then there is no cluster to
    // stop; immediate mode stops without waiting for clients.
    if (!dataFolder_.isEmpty())
        Run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataFolder_, QStringLiteral("-m"), QStringLiteral("immediate"),
                                       QStringLiteral("-w"), QStringLiteral("stop")});
}

QString TPostgresProcess::Url() const
{
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%1").arg(kClientUser).arg(port_);
}

bool TPostgresProcess::Start()
{
    // Cleared first so that Started() reflects this start only.
    problem_.clear();
    // Written through at once and not flushed: the tests' data is thrown away.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200")
                                .arg(port_)
                                .arg(folder_.path());
    return Run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataFolder_, QStringLiteral("-o"), options, QStringLiteral("-l"),
                                          folder_.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                                          QStringLiteral("-t"), QString::number(ServerWaitSeconds), QStringLiteral("start")});
}

bool TPostgresProcess::Stop()
{
    // Fast mode disconnects the clients instead of waiting for them to leave.
    return Run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataFolder_, QStringLiteral("-m"), QStringLiteral("fast"),
                                          QStringLiteral("-w"), QStringLiteral("-t"), QString::number(ServerWaitSeconds),
                                          QStringLiteral("stop")});
}

bool TPostgresProcess::Run(const QString& program, const QStringList& arguments)
{
    // Under root, pg_ctl becomes runuser -u nobody -- BIN/pg_ctl followed by the same arguments.
    QString path = QDir(binFolder_).filePath(program);
    QStringList all = arguments;
    if (RunsAsRoot()) {
        all = QStringList{QStringLiteral("-u"), kServerUser, QStringLiteral("--"), path} + arguments;
        path = QStringLiteral("runuser");
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The server's user may not read the folder the tests run in.
    process.setWorkingDirectory(folder_.path());
    process.start(path, all);
    // 130 seconds, ten more than pg_ctl's own -t wait, so pg_ctl can report its timeout first; a
    // crash or a nonzero exit code also fails.
    if (!process.waitForFinished((ServerWaitSeconds + 10) * 1000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        // The full command line and the program's merged output are kept for Problem().
        problem_ = QStringLiteral("%1 %2 failed: %3").arg(path, all.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}
